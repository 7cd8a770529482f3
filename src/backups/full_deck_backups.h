// Manual and automatic full-deck backups: deck bundles written into the backups folder.
//
// Manual backups (and the safety backups of restores) are named "<slug>-<stamp>.zip" (then "-2" ... "-9999"
// before ".zip") and get one line "<name>\t<deck key>\n" appended to "deck-bundle-index.txt". Each deck has
// one automatic backup, "automatic-full-deck-<hash>-<slug>.zip", written at most once per 86400 seconds and
// recorded in "automatic-deck-bundle-index.txt" ("<name>\t<seconds>\t<deck key>\n" per deck, in byte order of
// the key, rewritten whole). The deck key is canonical_path_text of the deck file.
//
// Times are Unix seconds passed in by the caller. Nothing here keeps state or takes a lock; any thread may
// call it. Every failure is a FileOpError; the FileSystem argument exists for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "backups/backup_keys.h"
#include "backups/deck_backups.h"
#include "backups/deck_bundle.h"
#include "common/result.h"
#include "engine/review_store.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// One line of automatic-deck-bundle-index.txt.
struct AutomaticBackupIndexEntry {
  std::string backup_name;
  std::string deck_key;  // everything after the second TAB
  std::int64_t seconds = 0;

  friend bool operator==(const AutomaticBackupIndexEntry&, const AutomaticBackupIndexEntry&) = default;
};

// "YYYY-MM-DD-hh-mm" (UTC, proleptic Gregorian, at least four year digits; seconds dropped).
std::string backup_time_stamp(std::int64_t seconds);

// The entry of a line "<name>\t<seconds>\t<key>", or none when the line has fewer than two TABs or its time
// is not an optionally signed decimal within the signed 64-bit range.
std::optional<AutomaticBackupIndexEntry> parse_automatic_backup_index_line(std::string_view line);

// "automatic-full-deck-<16 hexadecimal digits of the deck key's hash>-<slug>.zip". Touches no file.
std::string automatic_backup_file_name(const std::filesystem::path& deck, const std::string& deck_key);

// "<slug>-<stamp>.zip" and "<slug>-with-study-history-<stamp>.zip". Touch no file.
std::string default_export_file_name(const std::filesystem::path& deck, std::int64_t now);
std::string default_export_with_history_file_name(const std::filesystem::path& deck, std::int64_t now);

// The first of "<base><extension>", "<base>-2<extension>" ... "<base>-9999<extension>" in `folder` whose
// metadata cannot be read (taken to be free); "<base>-10000<extension>" untested when all are taken. A base
// made of a deck's name leaves room for the longest number, kLongestNumberSuffix.
inline constexpr std::string_view kLongestNumberSuffix = "-10000";
std::filesystem::path unique_numbered_file_name(const std::filesystem::path& folder, std::string_view base,
                                                std::string_view extension,
                                                FileSystem& fs = system_file_system());

// The first of "<slug>-<stamp>.zip", "<slug>-<stamp>-2.zip" ... "-9999.zip" in `folder` whose metadata cannot
// be read (taken to be free); "<slug>-<stamp>-10000.zip" untested when all are taken.
std::filesystem::path unique_backup_file_name(const std::filesystem::path& deck,
                                              const std::filesystem::path& folder, std::int64_t now,
                                              FileSystem& fs = system_file_system());

// The name an export is suggested under in `folder`: default_export_file_name, or with `with_history`
// default_export_with_history_file_name, when no file has it; else numbered as unique_backup_file_name
// numbers, so that the suggestion never names a backup of the same minute.
std::string unused_export_file_name(const std::filesystem::path& deck, const std::filesystem::path& folder,
                                    std::int64_t now, bool with_history,
                                    FileSystem& fs = system_file_system());

// True when deck-bundle-index.txt or automatic-deck-bundle-index.txt in the file's folder names the file as
// a backup, or when either index is there but cannot be read (it may name it).
bool is_listed_bundle_backup(const std::filesystem::path& file, FileSystem& fs = system_file_system());

// True when `name` has the shape unique_backup_file_name gives the backups of `deck` at any time of
// four-digit years and any number: the deck's slug, a dash, and ".zip" at the end. Touches no file.
bool is_backup_file_name_of(const std::filesystem::path& deck, std::string_view name);

// Appends "<bundle name>\t<deck key>\n" to deck-bundle-index.txt in the bundle's folder (text kept as it is,
// no line break added before). A name or key holding a CR, LF or TAB, which a line cannot carry, leaves the
// index as it was. Errors: "could not read deck bundle backup index" (also for text that is not UTF-8), the
// errors of write_file_atomically.
[[nodiscard]] Result<void, FileOpError> append_deck_bundle_backup_index(
    const std::filesystem::path& deck, const std::filesystem::path& bundle,
    FileSystem& fs = system_file_system());

// Writes the deck's bundle without review database under unique_backup_file_name and records it in the index.
// Errors: "could not create backup directory", the bundle writer's, the index's (the bundle then stays).
[[nodiscard]] Result<BundleWriteResult, FileOpError> write_manual_full_deck_backup(
    const std::filesystem::path& deck, const std::filesystem::path& folder, std::int64_t now,
    FileSystem& fs = system_file_system(), const ProgressSink& progress = {});

// Sets the deck's line of automatic-deck-bundle-index.txt in the bundle's folder to the bundle's name and
// `seconds`; the other lines stay (unparsable ones are dropped). A key a line cannot carry is not recorded.
// Errors: "could not read automatic full-deck backup index", the errors of write_file_atomically.
[[nodiscard]] Result<void, FileOpError> update_automatic_backup_index(const std::filesystem::path& deck,
                                                                      const std::filesystem::path& bundle,
                                                                      std::int64_t seconds,
                                                                      FileSystem& fs = system_file_system());

// The outcome of write_automatic_full_deck_backup: a new bundle, or the path of the recent one that made it
// unnecessary.
struct AutomaticBackupWritten {
  BundleWriteResult result;
};
struct AutomaticBackupSkipped {
  std::filesystem::path recent_backup;
};
using AutomaticBackupOutcome = std::variant<AutomaticBackupWritten, AutomaticBackupSkipped>;

// Skips when the index names an existing backup of the deck less than 86400 seconds old; otherwise writes the
// deck's automatic bundle (with a snapshot of `store` when `review_db` is an existing regular file) and
// records it. The caller must not use `store` meanwhile. Errors: "could not create backup directory", "could
// not read automatic full-deck backup index", "could not check automatic full-deck backup file", the bundle
// writers' and the index's (the bundle then stays).
[[nodiscard]] Result<AutomaticBackupOutcome, FileOpError> write_automatic_full_deck_backup(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& folder, std::int64_t now, FileSystem& fs = system_file_system());

// Keeps the newest existing backup per deck key that the index names, deletes the others the index names and
// every "automatic-full-deck-*.zip" it does not name, and rewrites the index with the kept lines. Without an
// index nothing is touched and 0, 0 returns. Stops at the first file it cannot delete (the index then keeps
// its old text). Errors: "could not check automatic full-deck backup index", "could not read automatic
// full-deck backup index", "could not check automatic full-deck backup file", "could not check backup
// directory", "could not read backup directory", "could not remove obsolete automatic full-deck backup file",
// the errors of write_file_atomically.
[[nodiscard]] Result<BackupPruneCounts, FileOpError> prune_automatic_full_deck_backups(
    const std::filesystem::path& folder, FileSystem& fs = system_file_system());

}  // namespace brelin
