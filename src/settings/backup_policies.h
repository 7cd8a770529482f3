// The three backup settings and the words the settings file stores them as. Pure values and lookups;
// any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/word_table.h"

namespace brelin {

// What happens to a deck file before it is rewritten: every copy kept, only the newest copy of each deck
// kept, or no copy.
enum class DeckBackupPolicy : std::uint8_t { Full = 0, LastOnly = 1, None = 2 };

// Whether a study session's start refreshes the retained copy of the review database.
enum class ReviewDbBackupPolicy : std::uint8_t { OnSessionStart = 0, Off = 1 };

// Whether opening a deck writes the daily automatic full-deck backup.
enum class AutomaticFullDeckBackupPolicy : std::uint8_t { Daily = 0, Off = 1 };

namespace backup_policy_detail {

inline constexpr std::array<std::string_view, 3> kDeckBackupWords{"full", "last-only", "none"};
inline constexpr std::array<std::string_view, 2> kReviewDbBackupWords{"on-session-start", "off"};
inline constexpr std::array<std::string_view, 2> kAutomaticFullDeckBackupWords{"daily", "off"};

}  // namespace backup_policy_detail

// "full", "last-only", "none".
constexpr std::string_view deck_backup_policy_word(DeckBackupPolicy policy) {
  return word_of(backup_policy_detail::kDeckBackupWords, policy);
}
// "on-session-start", "off".
constexpr std::string_view review_db_backup_policy_word(ReviewDbBackupPolicy policy) {
  return word_of(backup_policy_detail::kReviewDbBackupWords, policy);
}
// "daily", "off".
constexpr std::string_view automatic_full_deck_backup_policy_word(AutomaticFullDeckBackupPolicy policy) {
  return word_of(backup_policy_detail::kAutomaticFullDeckBackupWords, policy);
}

// The policy whose stored word equals `text` byte for byte (case-sensitive, no trimming); nothing for any
// other text, which the settings reader ignores.
constexpr std::optional<DeckBackupPolicy> parse_deck_backup_policy(std::string_view text) {
  return parse_word<DeckBackupPolicy>(backup_policy_detail::kDeckBackupWords, text);
}
constexpr std::optional<ReviewDbBackupPolicy> parse_review_db_backup_policy(std::string_view text) {
  return parse_word<ReviewDbBackupPolicy>(backup_policy_detail::kReviewDbBackupWords, text);
}
constexpr std::optional<AutomaticFullDeckBackupPolicy> parse_automatic_full_deck_backup_policy(
    std::string_view text) {
  return parse_word<AutomaticFullDeckBackupPolicy>(backup_policy_detail::kAutomaticFullDeckBackupWords, text);
}

}  // namespace brelin
