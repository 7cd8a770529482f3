// The three backup settings and the words the settings file stores them as. Pure values and lookups;
// any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The value whose word equals `text` byte for byte.
template <class Policy, std::size_t N>
constexpr std::optional<Policy> parse_word(const std::array<std::string_view, N>& words,
                                           std::string_view text) {
  for (std::size_t code = 0; code < N; ++code) {
    if (words[code] == text) return static_cast<Policy>(code);
  }
  return std::nullopt;
}

}  // namespace backup_policy_detail

// "full", "last-only", "none".
constexpr std::string_view deck_backup_policy_word(DeckBackupPolicy policy) {
  return backup_policy_detail::kDeckBackupWords[static_cast<std::size_t>(policy)];
}
// "on-session-start", "off".
constexpr std::string_view review_db_backup_policy_word(ReviewDbBackupPolicy policy) {
  return backup_policy_detail::kReviewDbBackupWords[static_cast<std::size_t>(policy)];
}
// "daily", "off".
constexpr std::string_view automatic_full_deck_backup_policy_word(AutomaticFullDeckBackupPolicy policy) {
  return backup_policy_detail::kAutomaticFullDeckBackupWords[static_cast<std::size_t>(policy)];
}

// The policy whose stored word equals `text` byte for byte (case-sensitive, no trimming); nothing for any
// other text, which the settings reader ignores.
constexpr std::optional<DeckBackupPolicy> parse_deck_backup_policy(std::string_view text) {
  return backup_policy_detail::parse_word<DeckBackupPolicy>(backup_policy_detail::kDeckBackupWords, text);
}
constexpr std::optional<ReviewDbBackupPolicy> parse_review_db_backup_policy(std::string_view text) {
  return backup_policy_detail::parse_word<ReviewDbBackupPolicy>(backup_policy_detail::kReviewDbBackupWords,
                                                                text);
}
constexpr std::optional<AutomaticFullDeckBackupPolicy> parse_automatic_full_deck_backup_policy(
    std::string_view text) {
  return backup_policy_detail::parse_word<AutomaticFullDeckBackupPolicy>(
      backup_policy_detail::kAutomaticFullDeckBackupWords, text);
}

}  // namespace brelin
