// ReviewStoreError: the one failure type of every operation on a review database.
//
// The error is a plain value holding exactly one of nine variants; `review_store_error_text` renders it as
// the fixed English text the user sees (never translated). Values are copyable and safe to move between
// threads.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace brelin {

struct ReviewStoreError {
  // A failed SQLite call (its extended result code and its own message, e.g. "database is locked"), or a
  // value that could not be bound or read as the expected type, or a path SQLite cannot take. For failures
  // that do not come from SQLite itself, `code` is the closest SQLite result code and `message` describes the
  // failure.
  struct Sqlite {
    int code = 0;
    std::string message;
  };
  // The first "PRAGMA quick_check" row that is not "ok", or why the check itself failed.
  struct IntegrityCheckFailed {
    std::string text;
  };
  struct ConsistencyCheckFailed {
    std::string text;
  };
  struct UnsupportedSchemaVersions {
    std::vector<std::int64_t> stored_versions;  // ascending
    std::int64_t supported_version = 14;
  };
  // The stored value, outside 0..4.
  struct InvalidPromptGuess {
    std::uint8_t value = 0;
  };
  // The stored value, outside 1..4.
  struct InvalidRecallFeedback {
    std::uint8_t value = 0;
  };
  struct InvalidMemoryState {
    std::string stored_text;
  };
  struct InvalidSchedulerAlgorithm {
    std::string stored_text;
  };
  // The system clock read a time before 1970-01-01 00:00:00 UTC.
  struct ReviewTimeBeforeEpoch {};

  using Detail = std::variant<Sqlite, IntegrityCheckFailed, ConsistencyCheckFailed, UnsupportedSchemaVersions,
                              InvalidPromptGuess, InvalidRecallFeedback, InvalidMemoryState,
                              InvalidSchedulerAlgorithm, ReviewTimeBeforeEpoch>;

  Detail detail;

  // Implicit from any variant, so `return fail(ReviewStoreError::Sqlite{rc, msg});` reads naturally.
  template <class V, std::enable_if_t<std::is_constructible_v<Detail, V&&> &&
                                          !std::is_same_v<std::remove_cvref_t<V>, ReviewStoreError>,
                                      int> = 0>
  ReviewStoreError(V&& variant) : detail(std::forward<V>(variant)) {}

  template <class V>
  bool is() const noexcept {
    return std::holds_alternative<V>(detail);
  }
  // The variant's payload, or nullptr when the error holds another variant.
  template <class V>
  const V* get_if() const noexcept {
    return std::get_if<V>(&detail);
  }
};

// The fixed English text of an error, with its carried values filled in. Never fails; callable from any
// thread.
std::string review_store_error_text(const ReviewStoreError& error);

}  // namespace brelin
