// The session record and the look-ups of its current card.
#include "app/study_session.h"

#include <utility>

#include "app/app_state.h"
#include "app/card_keys.h"

namespace brelin {

std::string_view review_session_error_text(const ReviewSessionError&) { return "review queue is empty"; }

Result<ReviewSession, ReviewSessionError> new_session_queue(std::vector<std::size_t> queue,
                                                            std::size_t item_count, SessionKind kind,
                                                            std::int64_t started_at) {
  if (queue.empty()) return fail(ReviewSessionError{ReviewSessionError::Kind::EmptyReviewQueue});
  ReviewSession session;
  session.total_cards = queue.size();
  session.queue = std::move(queue);
  session.seen.assign(item_count, false);
  session.kind = kind;
  session.started_at = started_at;
  return session;
}

void drop_review_session(std::optional<ReviewSession>& session) { session.reset(); }

std::optional<StudyItem> current_session_study_item(const AppState& state) {
  if (!state.session) return std::nullopt;
  // Shown only: without the reversed-card keys the forward items stand in.
  const auto reversed = load_reversed_card_keys(state);
  return study_item_at(state.cards, reversed ? *reversed : DatumKeySet{},
                       state.session->queue[state.session->cursor]);
}

std::optional<Datum> current_session_card_texts(const AppState& state) {
  auto item = current_session_study_item(state);
  if (!item) return std::nullopt;
  return std::move(item->datum);
}

}  // namespace brelin
