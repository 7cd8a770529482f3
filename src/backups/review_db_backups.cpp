/*
 * Keeps one replaceable copy of each review database in a folder, with a text index telling which
 * database a copy came from. Both forms of the backup run through the one that takes a snapshot
 * function; the other only wraps an open store in such a function. Data goes from the snapshot to
 * a temporary file, then over the old copy, and only then is the index read, changed in memory and
 * rewritten whole. Since that rewrite starts from what was read, backups into one folder must run
 * one after another, or a line could be lost.
 */
#include "backups/review_db_backups.h"
#include "backups/backup_keys.h"

#include "common/file_name_safe.h"
#include "common/text.h"
#include "engine/review_store_error.h"
#include "engine/review_store_maintenance.h"

namespace brelin {

namespace {

constexpr std::string_view kIndexName = "review-db-index.txt";

Result<std::map<std::string, std::string>, FileOpError> read_index(const std::filesystem::path& index_path,
                                                                   FileSystem& fs) {
  auto text = fs.read_whole_file(index_path, kMaxBackupIndexBytes);
  if (!text) {
    // No index yet is the normal state before the first backup into a folder. Any other error must
    // stop the update: going on with an empty map would rewrite the index without the lines of the
    // other databases.
    if (text.error().kind == IoErrorKind::NotFound) return std::map<std::string, std::string>();
    return Err{
        io_error_with_context("could not read review database backup index", index_path, text.error())};
  }
  if (!is_valid_utf8(*text)) {
    return Err{io_error_with_context("could not read review database backup index", index_path,
                                     IoError{IoErrorKind::InvalidData, "the file is not valid UTF-8"})};
  }
  return parse_review_db_backup_index(*text);
}

// Assigning by key replaces this database's old line, if any, and carries the other entries over
// as read.
Result<void, FileOpError> record_in_index(const std::filesystem::path& copy,
                                          const std::filesystem::path& review_db, FileSystem& fs) {
  auto index_path = folder_or_current(copy) / kIndexName;
  auto entries = read_index(index_path, fs);
  if (!entries) return fail(std::move(entries).error());
  (*entries)[canonical_path_text(review_db)] = path_file_name_text_or(copy, "unknown-review-db-backup");
  return replaced_without_warning(
      write_file_atomically(index_path, review_db_backup_index_text(*entries), fs));
}

}  // namespace

std::filesystem::path review_db_backup_path(const std::filesystem::path& review_db,
                                            const std::filesystem::path& folder) {
  // The hash keeps databases with equal stems apart, such as "a/reviews.db" and "b/reviews.db".
  // Head and tail take 27 + 8 = 35 bytes, and only the stem is fitted around them, so the hash and
  // the suffix stay whole.
  const std::string head = "review-db-" + hash_hex16(path_text_hash(canonical_path_text(review_db))) + "-";
  constexpr std::string_view kTail = ".sqlite3";
  const std::string stem = path_file_stem_text(review_db).value_or("reviews");
  return folder / (head + fit_file_name_part(stem, head.size() + kTail.size()) + std::string(kTail));
}

std::map<std::string, std::string> parse_review_db_backup_index(std::string_view text) {
  std::map<std::string, std::string> entries;
  for (auto line : split_lf_lines(text)) {
    auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    // The name comes first in the line but is the map's value: "x.sqlite3\t/d/x.db" gives
    // entries["/d/x.db"] = "x.sqlite3".
    entries[std::string(line.substr(tab + 1))] = std::string(line.substr(0, tab));
  }
  return entries;
}

std::string review_db_backup_index_text(const std::map<std::string, std::string>& entries) {
  std::string text;
  for (const auto& [key, name] : entries) {
    // Skipping is not an error, so a backup can succeed with its copy in place and no line in the
    // index.
    if (!fits_in_index_line(name) || !fits_in_index_line(key)) continue;
    text += name;
    text += '\t';
    text += key;
    text += '\n';
  }
  return text;
}

Result<std::filesystem::path, FileOpError> backup_review_database(const std::filesystem::path& review_db,
                                                                  const std::filesystem::path& folder,
                                                                  const ReviewDbSnapshot& snapshot,
                                                                  FileSystem& fs) {
  if (auto created = create_backup_folder(folder, fs); !created) return fail(std::move(created).error());
  auto target = review_db_backup_path(review_db, folder);
  auto temporary = allocate_temporary_file_path(target, fs);
  if (!temporary) return fail(std::move(temporary).error());
  auto taken = snapshot(*temporary);
  // The result of the removal is dropped so that the caller hears why the snapshot failed.
  if (!taken) {
    (void)fs.remove_file(*temporary);
    return Err{FileOpError{IoErrorKind::Other, taken.error()}};
  }
  auto replaced = replace_file_atomically(*temporary, target, fs);
  if (!replaced) {
    (void)fs.remove_file(*temporary);
    return fail(std::move(replaced).error());
  }
  // Recorded last, so that a first backup that fails earlier leaves no line naming a missing copy.
  auto recorded = record_in_index(target, review_db, fs);
  if (!recorded) return fail(std::move(recorded).error());
  return target;
}

Result<std::filesystem::path, FileOpError> backup_review_database(const std::filesystem::path& review_db,
                                                                  const std::filesystem::path& folder,
                                                                  ReviewStore& store, FileSystem& fs) {
  // Holding the store by reference is enough, as the snapshot is called before this function
  // returns.
  auto snapshot = [&store](const std::filesystem::path& destination) -> Result<void, std::string> {
    auto taken = snapshot_review_database(store, destination);
    if (!taken) return Err{review_store_error_text(taken.error())};
    return Ok{};
  };
  return backup_review_database(review_db, folder, snapshot, fs);
}

}  // namespace brelin
