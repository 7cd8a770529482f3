// The session record's constructor and the look-ups of its current card.
#include "app/study_session.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

TEST(NewSessionQueue, StartsAtTheFirstCardWithEveryCounterAtZero) {
  // The repeated card:3 is deliberate: the queue keeps duplicates and their order, so total_cards
  // is 3, not 2.
  auto session = new_session_queue({"card:3", "card:1", "card:3"}, SessionKind::SessionUnscheduled, 123);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->queue, (std::vector<std::string>{"card:3", "card:1", "card:3"}));
  EXPECT_EQ(session->cursor, 0u);
  EXPECT_TRUE(session->seen.empty());
  EXPECT_TRUE(session->log.empty());
  EXPECT_EQ(session->total_cards, 3u);
  EXPECT_EQ(session->started_at, 123);
  EXPECT_EQ(session->grade_counts, (std::array<std::uint64_t, 4>{}));
  EXPECT_EQ(session->guess_counts, (std::array<std::uint64_t, 5>{}));
  // Both counters are unsigned, so one check on the sum covers the two of them.
  EXPECT_EQ(session->answers + session->unique_items, 0u);
  EXPECT_EQ(session->kind, SessionKind::SessionUnscheduled);
  EXPECT_EQ(session->guess, kNoGuessYet);

  auto empty = new_session_queue({}, SessionKind::SessionScheduled, 0);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ReviewSessionError::Kind::EmptyReviewQueue);
}

class CurrentSessionCardTest : public AppStateTest {};

TEST_F(CurrentSessionCardTest, FindsTheItemByKeyWithItsSidesAsAsked) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n");
  AppState state = opened();
  // No session has been started yet, so both look-ups come back empty although the deck is open.
  EXPECT_FALSE(current_session_study_item(state));
  EXPECT_FALSE(current_session_card_texts(state));

  // The reversed item exists only once the reversal is set, and without it the key card:1:reverse
  // would match nothing.
  set_reversal(state, "card:1", true);
  // The first key names a real item and the second names none, so moving the cursor alone switches
  // between the two cases.
  state.session = *new_session_queue(std::vector<std::string>{"card:1:reverse", "card:7"},
                                     SessionKind::SessionScheduled, 0);
  const auto item = current_session_study_item(state);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->key, "card:1:reverse");
  const auto texts = current_session_card_texts(state);
  ASSERT_TRUE(texts);
  // The item is reversed, so the answer side A1 is asked and the question Q1 is the response.
  EXPECT_EQ(texts->prompt, "A1");
  EXPECT_EQ(texts->response, "Q1");

  state.session->cursor = 1;  // a key no item has
  EXPECT_FALSE(current_session_study_item(state));
  drop_review_session(state.session);
  EXPECT_FALSE(state.session);
}

}  // namespace
}  // namespace brelin::test
