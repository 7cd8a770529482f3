// A large key move made by writing the database anew: every table copied in order into a new file beside
// the database, the moved keys written as the rows go by and the indexes built after the rows, and that file
// then put in the database's place. Each row is written once, where a move in place rewrote every moved
// answer in random order, rebuilt the answers' key index and passed every changed page through the log and
// back into the file. Internal to the review store's sources.
//
// Threads: on the thread that owns the store, as every store operation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "common/result.h"
#include "engine/review_store.h"
#include "engine/review_store_error.h"
#include "engine/review_store_maintenance.h"
#include "platform/file_system.h"

namespace brelin::key_copy {

// A free file name beside the store's database for its copy; the file is removed when this goes, unless it
// was put in the database's place.
class CopyFile {
 public:
  // Errors: Sqlite with the text of the failed file step.
  [[nodiscard]] static Result<CopyFile, ReviewStoreError> beside(ReviewStore& store, FileSystem& fs);
  CopyFile(CopyFile&& other) noexcept;
  CopyFile& operator=(CopyFile&&) = delete;
  CopyFile(const CopyFile&) = delete;
  CopyFile& operator=(const CopyFile&) = delete;
  ~CopyFile();

  const std::filesystem::path& path() const { return path_; }
  // The database the copy is of.
  const std::filesystem::path& database() const { return database_; }
  FileSystem& fs() const { return *fs_; }
  // The copy became the database: nothing is left to remove.
  void placed() { placed_ = true; }

 private:
  CopyFile(std::filesystem::path path, std::filesystem::path database, FileSystem& fs)
      : path_(std::move(path)), database_(std::move(database)), fs_(&fs) {}

  std::filesystem::path path_;
  std::filesystem::path database_;
  FileSystem* fs_;
  bool placed_ = false;
};

// Whether `store` can be moved by a copy: a database file on SQLite's default file-system layer in
// write-ahead-log mode (whose log shows at the swap whether another connection has the file open), with a
// schema of plain tables and their indexes that the copy can build again exactly. Errors: Sqlite.
[[nodiscard]] Result<bool, ReviewStoreError> can_move_by_copy(ReviewStore& store);

// Writes every table of the store's database into `copy` with the keys of `applied` moved in the key-bearing
// `key_tables` (the first rename of an old key winning): the schema, the rows with their ids and the file's
// own settings as the database has them, the indexes built after the rows. Returns the review events moved.
// Run inside the caller's write transaction on `store`, which keeps other writers off the database while the
// rows are read. The copy is not synced. Errors: Sqlite; the copy may then hold part of the rows.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> write_moved_copy(
    ReviewStore& store, const CopyFile& copy, std::span<const std::string_view> key_tables,
    std::span<const DatumKeyRename> applied);

// Closes `store`, puts the copy in the database's place (synced, renamed over it, the folder synced) and
// opens `store` on it. Returns false, with `store` open again on the database as it was, when another
// connection kept the file open (its log was still there once `store` closed): it would go on with the old
// file. Errors: Sqlite with the text of a failed file step (the database as it was and `store` open on it
// again), and those of opening the copy or reopening the database, after which `store` holds no connection.
[[nodiscard]] Result<bool, ReviewStoreError> put_copy_in_place(ReviewStore& store, CopyFile& copy);

}  // namespace brelin::key_copy
