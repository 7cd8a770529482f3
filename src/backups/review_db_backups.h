// The retained copy of each review database in the backups folder, refreshed at session start and
// before bulk changes.
//
// Each database has one copy, "review-db-<16 hex digits>-<stem>.sqlite3", named by the hash of its
// canonical path text and replaced whole at every backup; "review-db-index.txt" maps each database's key
// to its copy, one line "<name>\t<key>\n" per database in byte order of the key. Runs on the thread that
// owns the open database; takes no locks.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/result.h"
#include "engine/review_store.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// Writes a consistent copy of the open review database into `destination`, a file that does not exist
// yet; on failure, the text of the store's error.
using ReviewDbSnapshot = std::function<Result<void, std::string>(const std::filesystem::path& destination)>;

// The copy's path: the folder joined with "review-db-", the 16 hexadecimal digits of the hash of the
// database's canonical path text, "-", the database file's stem as passed ("reviews" when it is missing,
// empty or not UTF-8) and ".sqlite3".
std::filesystem::path review_db_backup_path(const std::filesystem::path& review_db,
                                            const std::filesystem::path& folder);

// The index's map from key to copy name: lines split at LF (a CR before it dropped), each split at its
// first TAB; lines without a TAB are dropped and of several lines with one key the last wins.
std::map<std::string, std::string> parse_review_db_backup_index(std::string_view text);

// The index text of a map, in byte order of the key. An entry whose name or key holds a CR, LF or TAB is
// left out, since a line cannot carry it.
std::string review_db_backup_index_text(const std::map<std::string, std::string>& entries);

// Creates the folder, takes the snapshot into a temporary file beside the copy, flushes it and moves it
// over the previous copy, then records the copy in the index. Returns the copy's path.
// Errors: "could not create backup directory" (folder), the errors of allocate_temporary_file_path, the
// snapshot's text alone (kind Other), the system's error alone when the replace fails (the temporary file
// is removed in both cases and the old copy stays), "could not read review database backup index" (also
// for a text that is not UTF-8; the new copy stays) and the errors of write_file_atomically.
[[nodiscard]] Result<std::filesystem::path, FileOpError> backup_review_database(
    const std::filesystem::path& review_db, const std::filesystem::path& folder,
    const ReviewDbSnapshot& snapshot, FileSystem& fs = system_file_system());

// The same with the snapshot of the open store (`snapshot_review_database`); a failing snapshot gives the
// text of its ReviewStoreError.
[[nodiscard]] Result<std::filesystem::path, FileOpError> backup_review_database(
    const std::filesystem::path& review_db, const std::filesystem::path& folder, ReviewStore& store,
    FileSystem& fs = system_file_system());

}  // namespace brelin
