// The session record and the look-ups of its current card.
#include "app/study_session.h"

#include <utility>

#include "app/app_state.h"

namespace brelin {

std::string_view review_session_error_text(const ReviewSessionError&) { return "review queue is empty"; }

Result<ReviewSession, ReviewSessionError> new_session_queue(std::vector<std::string> queue, SessionKind kind,
                                                            std::int64_t started_at) {
  if (queue.empty()) return fail(ReviewSessionError{ReviewSessionError::Kind::EmptyReviewQueue});
  ReviewSession session;
  // The count is taken before the queue is moved, since a moved-from vector has no dependable
  // size.
  session.total_cards = queue.size();
  session.queue = std::move(queue);
  session.kind = kind;
  session.started_at = started_at;
  return session;
}

void drop_review_session(std::optional<ReviewSession>& session) { session.reset(); }

const StudyItem* current_session_study_item(const AppState& state) {
  if (!state.session) return nullptr;
  // The index is unchecked and relies on the session's invariant that the cursor is below the
  // queue length.
  return state.deck.find(state.session->queue[state.session->cursor]);
}

std::optional<Datum> current_session_card_texts(const AppState& state) {
  const StudyItem* item = current_session_study_item(state);
  if (item == nullptr) return std::nullopt;
  // Returns a copy, so the texts stay usable after the deck snapshot is replaced, unlike the
  // pointer they come from.
  return item->datum;
}

}  // namespace brelin
