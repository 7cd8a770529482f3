// The road of one answer, the deferral of the current card and the ends of a session.
#include "app/session_answers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/card_edits.h"
#include "app/card_state_toggles.h"
#include "app/session_fixtures.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Positions = std::vector<std::size_t>;

class SessionAnswerTest : public SessionTest {
 protected:
  // A session over `queue` of the deck's first `cards` cards, started at the opening time.
  AppState& session_over(int cards, Positions queue, SessionKind kind = SessionKind::SessionScheduled) {
    AppState& deck = open_cards(cards);
    // The session is put in place directly and not through a start, so nothing shuffles the queue.
    // Its entries are zero-based positions: {2, 0, 1} asks card:3, card:1, card:2.
    deck.session = session_on_items(deck, queue, kind, kTestNow);
    return deck;
  }
  // The reveal has to come first, because a grade without a guess is turned away. A summary comes
  // back from the answer that completes the queue; earlier answers and refused ones give nullopt.
  std::optional<SessionSummary> answer(PromptGuess guess, RecallFeedback grade) {
    reveal_response_with_guess(state(), guess);
    return record_feedback(state(), grade);
  }
  // The count goes through a connection of its own, so it sees what the store has committed to the
  // file, not what the session holds in memory.
  std::int64_t events() { return count("SELECT COUNT(*) FROM review_events"); }
  std::int64_t passes() { return count("SELECT COUNT(*) FROM review_passes"); }
};

TEST_F(SessionAnswerTest, AFullPassCountsEachAnswerAndStoresItsSummaryAsAPass) {
  AppState& deck = session_over(3, {2, 0, 1});
  reveal_response_with_guess(deck, PromptGuess::ProbablyKnow);
  EXPECT_EQ(deck.status_text, "Response shown.");
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  // Card 1 of 3 is the place in the queue, not the card's id: the card just answered is card:3.
  EXPECT_EQ(deck.status_text, "Recorded attempt 1 for card 1 of 3.");
  EXPECT_EQ(deck.session->cursor, 1u);
  // Recording clears the guess along with moving the cursor, so the next card cannot be graded on
  // the guess given for this one.
  EXPECT_EQ(deck.session->guess, kNoGuessYet);
  EXPECT_EQ(answer(PromptGuess::DontKnow, RecallFeedback::Again), std::nullopt);
  clock_.set(kTestNow + 30);
  const auto summary = answer(PromptGuess::CertainlyKnow, RecallFeedback::Easy);

  ASSERT_TRUE(summary);
  EXPECT_EQ(deck.status_text, "Recorded attempt 3 and completed all 3 cards.");
  EXPECT_EQ(summary->log, (std::vector<SessionLogEntry>{{1, 1, false}, {2, 2, false}, {3, 3, false}}));
  // The slots run Again, Hard, Good, Easy. The grades Good, Again, Easy therefore give {1, 0, 1,
  // 1}, and the stored recall_feedback is the slot plus one: 3, 1, 4.
  EXPECT_EQ(summary->grade_counts, (std::array<std::uint64_t, 4>{1, 0, 1, 1}));
  // The slot is the stored guess value itself: DontKnow is 1, ProbablyKnow 3 and CertainlyKnow 4,
  // with slot 0 left for NotAnswered.
  EXPECT_EQ(summary->guess_counts, (std::array<std::uint64_t, 5>{0, 1, 0, 1, 1}));
  EXPECT_EQ(summary->answers, 3u);
  EXPECT_EQ(summary->unique_items, 3u);
  EXPECT_EQ(summary->total_questions, 3u);
  EXPECT_EQ(summary->total_cards, 3u);
  EXPECT_EQ(summary->finished_at, kTestNow + 30);
  EXPECT_EQ(summary->duration_seconds, 30u);
  EXPECT_FALSE(summary->ended_early);
  EXPECT_TRUE(summary->was_scheduled);
  EXPECT_EQ(summary->warning, std::nullopt);
  EXPECT_EQ(RawDb(db_path()).column("SELECT datum_key || ' ' || prompt_guess || ' ' || recall_feedback "
                                    "FROM review_events ORDER BY id"),
            (std::vector<std::string>{"card:3 3 3", "card:1 1 1", "card:2 4 4"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes WHERE was_scheduled = 1 AND ended_early = 0 "
                  "AND initial_questions = 3 AND total_questions = 3 AND unique_cards_reviewed = 3 "
                  "AND finished_at_unix_seconds - started_at_unix_seconds = 30"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_pass_items"), 3);

  // The session waits at its first card until the caller ends it.
  EXPECT_EQ(deck.session->cursor, 0u);
  EXPECT_EQ(deck.session->guess, kNoGuessYet);
  // A baseline is planted here so that the check after end_study_session shows it being cleared
  // and not merely absent from the beginning.
  deck.due_count_baseline = 4;
  end_study_session(deck);
  EXPECT_FALSE(deck.session);
  EXPECT_EQ(deck.due_count_baseline, std::nullopt);
  EXPECT_EQ(deck.status_text, "Ready to start a new study session through 3 cards.");
}

TEST_F(SessionAnswerTest, AnItemKeyAnsweredBeforeCountsAsARepeat) {
  AppState& deck = open_cards(2);
  // Position 0 is queued twice, so card:1 comes up again as the second question. That gives three
  // answers but two unique items, and the repeat mark sits on the second log entry.
  deck.session = session_on_items(deck, {0, 0, 1}, SessionKind::SessionUnscheduled, kTestNow);
  answer(PromptGuess::NotAnswered, RecallFeedback::Good);
  answer(PromptGuess::NotAnswered, RecallFeedback::Good);
  const auto summary = answer(PromptGuess::NotAnswered, RecallFeedback::Hard);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->log, (std::vector<SessionLogEntry>{{1, 1, false}, {2, 2, true}, {3, 3, false}}));
  EXPECT_EQ(summary->unique_items, 2u);
  // NotAnswered is a real guess with a slot of its own. It satisfies the check for a guess, unlike
  // kNoGuessYet, which blocks the grade.
  EXPECT_EQ(summary->guess_counts[0], 3u);
  EXPECT_FALSE(summary->was_scheduled);
  EXPECT_EQ(count("SELECT COUNT(*) FROM review_passes WHERE was_scheduled = 0"), 1);
}

TEST_F(SessionAnswerTest, AOneCardQueueWrapsAndAClockSetBackEndsAtTheStart) {
  AppState& deck = session_over(1, {0});
  // The start lies 100 seconds after the clock's time. The finish is raised to the start, which
  // keeps the unsigned duration at 0 where a plain subtraction would give -100.
  deck.session->started_at = kTestNow + 100;
  const auto summary = answer(PromptGuess::ProbablyKnow, RecallFeedback::Good);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->finished_at, kTestNow + 100);
  EXPECT_EQ(summary->duration_seconds, 0u);
  EXPECT_EQ(deck.session->cursor, 0u);
}

TEST_F(SessionAnswerTest, AGradeWithoutCardOrGuessChangesNothing) {
  AppState& deck = open_cards(2);
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  EXPECT_EQ(deck.status_text, "No datum is available to record.");
  reveal_response_with_guess(deck, PromptGuess::DontKnow);
  EXPECT_EQ(deck.status_text, "Response shown.");

  // The deck has items at positions 0 and 1, so the second queue entry, 5, names no item. The
  // first entry is a real card, which lets the missing guess be the reason for the first refusal.
  deck.session = session_on_items(deck, {1, 5}, SessionKind::SessionScheduled, kTestNow);
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  EXPECT_EQ(deck.status_text, "Prompt guess required before feedback.");
  deck.session->cursor = 1;
  // The guess is filled in by hand, leaving the absent card as the one reason the grade can be
  // refused.
  deck.session->guess = 2;
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  EXPECT_EQ(deck.status_text, "No datum is available to record.");
  EXPECT_EQ(deck.session->answers, 0u);
  EXPECT_EQ(events(), 0);
}

TEST_F(SessionAnswerTest, ARefusedAnswerLeavesTheSessionAsItWasAndCanBeGivenAgain) {
  AppState& deck = session_over(2, {0, 1});
  break_table("review_events");
  reveal_response_with_guess(deck, PromptGuess::ProbablyKnow);
  // The copy is taken after the reveal, so it holds the state a refused grade must leave behind,
  // with the guess already given.
  const ReviewSession before = *deck.session;
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  EXPECT_THAT(deck.status_text,
              StartsWith("Could not record the answer in review database " + db_path().native() + ": "));
  EXPECT_THAT(
      deck.status_text,
      HasSubstr("no such table: review_events\n\nThe answer was not recorded and the current card remains "
                "in the study session."));
  EXPECT_EQ(deck.session->log, before.log);
  EXPECT_EQ(deck.session->cursor, before.cursor);
  // The guess ProbablyKnow, stored as 3, outlives the failure. That is why the same grade can be
  // sent again below without a new reveal.
  EXPECT_EQ(deck.session->guess, 3);

  mend_table("review_events");
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  EXPECT_EQ(deck.session->answers, 1u);
  // One event after two attempts shows that the refused one left no row behind.
  EXPECT_EQ(events(), 1);
}

// The session names its cards by key: a key that no item has any more (its reversal was removed) writes
// nothing under any other card.
TEST_F(SessionAnswerTest, AKeyNamingNoItemRecordsDefersEditsAndFlagsNothing) {
  AppState& deck = open_cards(2);
  const std::string deck_before = deck_text();
  // The queue is built from keys and not from positions, since no position exists for
  // card:1:reverse in a deck without that reversal. The valid card:1 behind it is the card that a
  // wrong look-up could hit.
  deck.session = *new_session_queue(std::vector<std::string>{"card:1:reverse", "card:1"},
                                    SessionKind::SessionScheduled, kTestNow);

  EXPECT_EQ(defer_current_session_card(deck).error(), "No datum is available to record.");
  reveal_response_with_guess(deck, PromptGuess::ProbablyKnow);
  EXPECT_EQ(record_feedback(deck, RecallFeedback::Good), std::nullopt);
  EXPECT_EQ(deck.status_text, "No datum is available to record.");
  EXPECT_EQ(edit_session_card(deck, Datum{.id = 1, .prompt = "Q1 new", .response = "A1"}).error(),
            "No datum is available to record.");
  EXPECT_EQ(toggle_current_card_flag(deck).error(), "There is no selected card to edit.");

  EXPECT_EQ(events(), 0);
  // Deferrals and flags both live in card_states, so one empty table answers for both attempts.
  EXPECT_EQ(count("SELECT COUNT(*) FROM card_states"), 0);
  EXPECT_EQ(deck_text(), deck_before);
  EXPECT_EQ(deck.session->answers, 0u);
  // The refused deferral must not take the key out of the queue or move it: order and length stay
  // as they were built.
  EXPECT_EQ(deck.session->queue, (std::vector<std::string>{"card:1:reverse", "card:1"}));
  EXPECT_EQ(deck.session->total_cards, 2u);
}

}  // namespace
}  // namespace brelin::test
