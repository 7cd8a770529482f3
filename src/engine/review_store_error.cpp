/*
 * Turns a ReviewStoreError into its English message by visiting the variant it holds, where the
 * matching TextOf overload joins a fixed prefix to the carried values.
 */
#include "engine/review_store_error.h"

namespace brelin {
namespace {

// The bounds only fill in the text, as nothing here tests the value against them: 0, 4 and 7 give
// "rating value must be between 0 and 4, got 7".
std::string rating_range_text(int min, int max, unsigned value) {
  return "rating value must be between " + std::to_string(min) + " and " + std::to_string(max) + ", got " +
         std::to_string(value);
}

// Keeps the order of the vector, so 13 and 15 give "[13, 15]", and an empty one gives "[]".
std::string version_list_text(const std::vector<std::int64_t>& versions) {
  std::string text = "[";
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(versions[i]);
  }
  return text + "]";
}

// Needs one overload for each alternative of Detail, all returning std::string, or the std::visit
// below does not compile.
struct TextOf {
  std::string operator()(const ReviewStoreError::Sqlite& e) const {
    return "review database error: " + e.message;
  }
  std::string operator()(const ReviewStoreError::IntegrityCheckFailed& e) const {
    return "review database integrity check failed: " + e.text;
  }
  std::string operator()(const ReviewStoreError::ConsistencyCheckFailed& e) const {
    return "review database consistency check failed: " + e.text;
  }
  std::string operator()(const ReviewStoreError::UnsupportedSchemaVersions& e) const {
    return "unsupported review database schema version(s): " + version_list_text(e.stored_versions) +
           "; this version supports " + std::to_string(e.supported_version);
  }
  std::string operator()(const ReviewStoreError::InvalidPromptGuess& e) const {
    return "invalid stored prompt guess: " + rating_range_text(0, 4, e.value);
  }
  // The range starts at 1 here, unlike the prompt guess, where 0 is a valid rating.
  std::string operator()(const ReviewStoreError::InvalidRecallFeedback& e) const {
    return "invalid stored recall feedback: " + rating_range_text(1, 4, e.value);
  }
  std::string operator()(const ReviewStoreError::InvalidMemoryState& e) const {
    // The stored text goes in as it is, without quotes, so an empty one leaves the message ending
    // after the colon.
    return "invalid stored memory state: " + e.stored_text;
  }
  std::string operator()(const ReviewStoreError::InvalidSchedulerAlgorithm& e) const {
    return "invalid stored scheduler algorithm: " + e.stored_text;
  }
  std::string operator()(const ReviewStoreError::ReviewTimeBeforeEpoch&) const {
    return "review time is before the Unix epoch: second time provided was later than self";
  }
};

}  // namespace

std::string review_store_error_text(const ReviewStoreError& error) {
  return std::visit(TextOf{}, error.detail);
}

}  // namespace brelin
