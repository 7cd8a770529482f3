/*
 * Compares the text that review_store_error_text gives for a table of errors, and checks that an
 * error returned through Result can still be told apart by its variant. The first test builds its
 * errors directly and matches whole strings, so any change of wording shows up here. The second
 * reads the variant back with is and get_if. No database is opened.
 */
#include "engine/review_store_error.h"

#include <gtest/gtest.h>

#include "common/result.h"

namespace brelin {
namespace {

struct TextCase {
  const char* name;
  ReviewStoreError error;
  const char* text;
};

TEST(ReviewStoreErrorText, RendersEveryVariantExactly) {
  using E = ReviewStoreError;
  // The SQLite codes 5 and 26 do not appear in the text, only the message does. Version lists keep
  // their order and brackets, so {13, 14} gives [13, 14] and an empty list gives []. Guess 255
  // must print as a number, not as a character.
  const TextCase cases[] = {
      {"sqlite", E::Sqlite{5, "database is locked"}, "review database error: database is locked"},
      {"sqlite not a db", E::Sqlite{26, "file is not a database"},
       "review database error: file is not a database"},
      {"integrity",
       E::IntegrityCheckFailed{"*** in database main ***\nPage 3: btreeInitPage() returns error code 11"},
       "review database integrity check failed: *** in database main ***\nPage 3: btreeInitPage() returns "
       "error "
       "code 11"},
      {"undo without batch", E::ConsistencyCheckFailed{"no bulk reversal batch is available to undo"},
       "review database consistency check failed: no bulk reversal batch is available to undo"},
      {"two versions", E::UnsupportedSchemaVersions{{13, 14}, 14},
       "unsupported review database schema version(s): [13, 14]; this version supports 14"},
      {"newer version", E::UnsupportedSchemaVersions{{15}, 14},
       "unsupported review database schema version(s): [15]; this version supports 14"},
      {"negative version", E::UnsupportedSchemaVersions{{-2}, 14},
       "unsupported review database schema version(s): [-2]; this version supports 14"},
      {"no versions", E::UnsupportedSchemaVersions{{}, 14},
       "unsupported review database schema version(s): []; this version supports 14"},
      {"guess 9", E::InvalidPromptGuess{9},
       "invalid stored prompt guess: rating value must be between 0 and 4, got 9"},
      {"guess 255", E::InvalidPromptGuess{255},
       "invalid stored prompt guess: rating value must be between 0 and 4, got 255"},
      {"feedback 0", E::InvalidRecallFeedback{0},
       "invalid stored recall feedback: rating value must be between 1 and 4, got 0"},
      {"memory state", E::InvalidMemoryState{"mature"}, "invalid stored memory state: mature"},
      {"algorithm", E::InvalidSchedulerAlgorithm{"sm2"}, "invalid stored scheduler algorithm: sm2"},
      {"clock", E::ReviewTimeBeforeEpoch{},
       "review time is before the Unix epoch: second time provided was later than self"},
  };
  for (const auto& c : cases) {
    // The case name is streamed, as the loop gives a failure no other hint of its row.
    EXPECT_EQ(review_store_error_text(c.error), c.text) << c.name;
  }
}

TEST(ReviewStoreErrorText, ComesBackThroughResultWithItsVariant) {
  // The explicit return type is needed: the body only returns a failure, from which the int of a
  // success could not be deduced.
  auto refuse = []() -> Result<int, ReviewStoreError> {
    return fail(ReviewStoreError::InvalidMemoryState{"x"});
  };
  const auto result = refuse();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<ReviewStoreError::InvalidMemoryState>());
  // Asking for a variant the error does not hold gives a null pointer, so callers can probe with
  // get_if.
  EXPECT_EQ(result.error().get_if<ReviewStoreError::Sqlite>(), nullptr);
  EXPECT_EQ(result.error().get_if<ReviewStoreError::InvalidMemoryState>()->stored_text, "x");
}

}  // namespace
}  // namespace brelin
