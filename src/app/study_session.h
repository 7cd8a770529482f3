// The running study pass (a scheduled, unscheduled, exam or quiz session) and the look-ups of its current
// card.
//
// A session holds the queue of item keys in asking order and finds each item in the deck snapshot by its key,
// so an edit of the deck (which replaces the snapshot) shows at once.
//
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/deck_format.h"
#include "engine/study_item.h"
#include "settings/study_summaries.h"

namespace brelin {

struct AppState;

enum class SessionKind : std::uint8_t {
  SessionScheduled = 0,    // the scheduler's study queue
  SessionUnscheduled = 1,  // a forced session over every active card, or the flagged cards
  SessionExam = 2,
  SessionQuiz = 3,
};

// The pending guess of a session whose current card waits for its confidence guess.
inline constexpr std::uint8_t kNoGuessYet = 5;

// Invariants: `queue` is not empty and `cursor` is below its length; `answers` equals the length of `log`
// and the sums of `grade_counts` and of `guess_counts`; `unique_items` is at most `answers`.
struct ReviewSession {
  std::vector<std::string> queue;  // item keys in asking order
  std::size_t cursor = 0;
  DatumKeySet seen;  // the item keys answered at least once
  std::vector<SessionLogEntry> log;
  std::uint64_t total_cards = 0;  // queue length at the start, less the cards deferred out of it
  std::int64_t started_at = 0;    // Unix seconds
  std::array<std::uint64_t, 4> grade_counts{};  // Again, Hard, Good, Easy
  std::uint64_t answers = 0;
  std::uint64_t unique_items = 0;
  std::array<std::uint64_t, 5> guess_counts{};  // guesses 0 (not answered) to 4 (certainly know)
  SessionKind kind = SessionKind::SessionScheduled;
  std::uint8_t guess = kNoGuessYet;  // 0 to 4 once the response is shown
};

struct ReviewSessionError {
  enum class Kind : std::uint8_t {
    EmptyReviewQueue,
  };
  Kind kind = Kind::EmptyReviewQueue;
};

// "review queue is empty" (English; the starters show texts of their own instead).
std::string_view review_session_error_text(const ReviewSessionError& error);

// A new session at the first card of `queue` (item keys), nothing seen and every counter 0.
// Errors: EmptyReviewQueue when the queue is empty (the queue is dropped).
[[nodiscard]] Result<ReviewSession, ReviewSessionError> new_session_queue(std::vector<std::string> queue,
                                                                          SessionKind kind,
                                                                          std::int64_t started_at);

// Frees the session held in the slot, if any.
void drop_review_session(std::optional<ReviewSession>& session);

// The study item at the session's cursor, found by its key in the deck snapshot; null without a session or
// when no item has that key any more (its reversal was removed). The pointer lives until the snapshot is
// replaced.
const StudyItem* current_session_study_item(const AppState& state);

// The current item's datum with the sides as the item asks them (a reverse item's prompt is the card's
// response), or none as above.
std::optional<Datum> current_session_card_texts(const AppState& state);

}  // namespace brelin
