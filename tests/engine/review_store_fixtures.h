// Test fixtures for review databases: a plain SQLite connection that bypasses the store, and databases in the
// shapes that earlier program versions (schema versions 1 to 13) left behind.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/review_store.h"
#include "engine/review_store_error.h"

namespace brelin::test {

// A raw connection for building and inspecting fixtures; every failure fails the running test.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql);
  // The first column of every row, as text ("NULL" for NULL).
  std::vector<std::string> column(const std::string& sql);
  std::int64_t count(const std::string& sql);
  // The stored CREATE text of a table or index, empty when it is missing.
  std::string definition(const std::string& name);

 private:
  sqlite3* db_ = nullptr;
};

// Builds, at `path`, a database in the shape schema version `version` (1 to 13) had, with that version
// stored.
void build_older_review_database(const std::filesystem::path& path, int version);

// The answers a copy of the database file at `db` alone holds, without its log; the copy is made in
// `scratch_dir`.
std::int64_t answers_in_file_alone(const std::filesystem::path& db, const std::filesystem::path& scratch_dir);

// Names of the tables and of the indexes (ours, not SQLite's automatic ones) of the main database, sorted.
std::vector<std::string> table_names(RawDb& db);
std::vector<std::string> index_names(RawDb& db);

// The nine tables and five indexes every opened store has.
const std::vector<std::string>& version_14_tables();
const std::vector<std::string>& version_14_indexes();

// The error text, for assertions that print what actually came back.
std::string text_of(const ReviewStoreError& error);

// Unwraps a result, failing the test with the error's text when there is none.
template <class T>
T expect_ok(Result<T, ReviewStoreError> result) {
  // gtest reports the exception as the test's failure.
  if (!result) throw std::runtime_error("unexpected error: " + text_of(result.error()));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace brelin::test
