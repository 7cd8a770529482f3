// The Card Details report: every line of a new card and of an answered one, the marks, the recall estimate
// and the gathering from the selected item.
#include "app/card_details.h"

#include <gtest/gtest.h>

#include "app/card_operation_fixtures.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"

namespace brelin::test {
namespace {

// The expected dates are offsets from this moment: kNow - 60 prints as 09:02:07 and kNow + 1 as
// 09:03:08. Moving it means rewriting the literal dates in the tests below.
constexpr std::int64_t kNow = 1'778'749'387;  // 2026-05-14 09:03:07 UTC

// The response has two lines on purpose: the report is expected to print the line break as it is,
// so "line two" starts a line of its own after "Response: A".
StudyItem forward_item() { return StudyItem{Datum{7, "Q", "A\nline two", false}, "card:7", 0, false}; }

// The id given here is the number that opens the event's line in the attempt history, as in "40.
// 2026-05-13 ...".
ReviewEvent event(std::int64_t id, std::int64_t at, PromptGuess guess, RecallFeedback feedback) {
  return ReviewEvent{id, "card:7", at, guess, feedback};
}

// With no events and no schedule the report still names an interval of 1 minute and the state
// "new", but it ends at "Stored schedule: None": the stability, difficulty and lapse lines and the
// attempt history are left out. The whole text is compared, so an extra line fails too.
TEST(CardDetailsText, ANeverAnsweredCard) {
  EXPECT_EQ(card_details_text(Language::English, "card:7", forward_item(), {}, std::nullopt, {}, kNow),
            "Prompt: Q\n"
            "Response: A\nline two\n"
            "Card ID: 7\n"
            "Datum key: card:7\n"
            "State: normal\n"
            "\n"
            "Number of attempts: 0\n"
            "Last attempt: None\n"
            "Last confidence rating: None\n"
            "Last recall rating: None\n"
            "\n"
            "Availability: new card; available now\n"
            "Estimated recall now: Not available\n"
            "Recent recall: None\n"
            "Current interval: 1 minute\n"
            "Memory state: new\n"
            "Stored schedule: None\n");
}

TEST(CardDetailsText, AnAnsweredCardWithItsScheduleAndHistory) {
  // Again counts as not recalled and Easy as recalled, which gives "1 of last 2 recalled (50.0%)".
  // The later event, 41, supplies the three "Last ..." lines.
  const std::vector<ReviewEvent> events = {
      event(40, kNow - 86400, PromptGuess::NotAnswered, RecallFeedback::Again),
      event(41, kNow - 60, PromptGuess::CertainlyKnow, RecallFeedback::Easy),
  };
  CardSchedule schedule;
  schedule.memory_state = MemoryState::Review;
  schedule.due_at_unix_seconds = kNow + 1;
  schedule.stability_days = 1.0;
  // Three decimals, so that the printed 5.13 proves rounding; cutting off would give 5.12.
  schedule.difficulty = 5.126;
  schedule.interval_seconds = 3 * 86400;
  schedule.scheduled_days = 3;
  schedule.repetitions = 2;
  schedule.lapses = 3;
  // No time has passed since this moment, so the recall estimate is 100.0%. The age line is
  // nevertheless expected to read "1 second ago", not "0 seconds ago".
  schedule.last_reviewed_at_unix_seconds = kNow;
  schedule.last_recall_feedback = RecallFeedback::Easy;
  const std::string text = card_details_text(Language::English, "card:7", forward_item(), events, schedule,
                                             CardDetailsFlags{.flagged = true, .has_reverse = true}, kNow);
  const std::string expected_tail =
      "State: has reverse, flagged\n"
      "\n"
      "Number of attempts: 2\n"
      "Last attempt: 1 minute ago (2026-05-14 09:02:07 UTC)\n"
      "Last confidence rating: 4. Certainly know\n"
      "Last recall rating: 4. Easy\n"
      "\n"
      "Availability: scheduled in 1 second (2026-05-14 09:03:08 UTC)\n"
      "Estimated recall now: 100.0%\n"
      "Recent recall: 1 of last 2 recalled (50.0%)\n"
      "Current interval: 3 days\n"
      "Memory state: review\n"
      "Stability: 1.00 days\n"
      "Difficulty: 5.13\n"
      "Elapsed days at last review: 0\n"
      "Scheduled days: 3\n"
      "Repetitions: 2\n"
      "Lapses: 3\n"
      "Lapse summary: 3 lapses recorded; repeatedly relearned\n"
      "Schedule last updated: 1 second ago (2026-05-14 09:03:07 UTC)\n"
      "Schedule last recall rating: 4. Easy\n"
      "\n"
      "Attempt history\n"
      "40. 2026-05-13 09:03:07 UTC. Confidence: Not answered. Recall: 1. Again.\n"
      "41. 2026-05-14 09:02:07 UTC. Confidence: 4. Certainly know. Recall: 4. Easy.\n";
  ASSERT_GE(text.size(), expected_tail.size());
  // Cutting at the first "State: " drops the prompt, response and key lines, which the test above
  // compares in full. "Memory state: " cannot match, because the search is case-sensitive.
  EXPECT_EQ(text.substr(text.find("State: ")), expected_tail);

  // Decimals and percentages follow the language.
  const std::string galician = card_details_text(Language::Galician, "card:7", forward_item(), events,
                                                 schedule, CardDetailsFlags{}, kNow);
  for (const char* line :
       {"Recordo estimado agora: 100,0 %\n", "Estabilidade: 1,00 días\n", "Dificultade: 5,13\n"}) {
    EXPECT_NE(galician.find(line), std::string::npos) << line;
  }
}

TEST(CardDetailsText, MarksAvailabilityAndRecallAtTheirBoundaries) {
  // This datum has no id, so the "Card ID" line has to come from the key: "card:9:reverse" without
  // its suffix, printed as "card:9" and not as a bare number.
  const StudyItem reverse{Datum{std::nullopt, "A", "Q", false}, "card:9:reverse", 0, true};
  // All the flags are set, yet "has reverse" is missing from the expected marks: an item that is
  // itself the reverse is listed as "reverse" instead. The expected line also pins the order of
  // the marks.
  const std::string all_marks = card_details_text(Language::English, reverse.key, reverse, {}, std::nullopt,
                                                  CardDetailsFlags{true, true, true, true, true, true}, kNow);
  EXPECT_NE(all_marks.find("Card ID: card:9\n"), std::string::npos);
  EXPECT_NE(all_marks.find("State: reverse, suspended, flagged, deferred, non-reversible\n"),
            std::string::npos);

  CardSchedule learning;
  learning.memory_state = MemoryState::Learning;
  learning.learning_step_index = 0;
  // Due exactly at kNow is the boundary: the card already counts as available, and the text says
  // "scheduled now" instead of giving a distance.
  learning.due_at_unix_seconds = kNow;
  // The stability contradicts the interval on purpose. The last answer was 600 seconds ago and the
  // interval is 600 seconds, so the estimate is 90.0%; reckoned from five days of stability, ten
  // minutes would leave it close to 100%.
  learning.stability_days = 5;
  learning.interval_seconds = 600;
  learning.last_reviewed_at_unix_seconds = kNow - 600;
  const std::string text =
      card_details_text(Language::English, "card:7", forward_item(), {}, learning, {}, kNow);
  EXPECT_NE(text.find("Availability: learning step available now; scheduled now (2026-05-14 09:03:07 UTC)\n"),
            std::string::npos);
  EXPECT_NE(text.find("Estimated recall now: 90.0%\n"), std::string::npos);  // S is the 600-second interval
  EXPECT_NE(text.find("Lapse summary: no lapses recorded\n"), std::string::npos);

  // The single Good sits at index 0 of seven events, and the recent window covers the last five,
  // indices 2 to 6. Hence 0 of 5; a window over the whole history would give 1 of 7. The ids and
  // times are all equal, so position decides what is recent.
  std::vector<ReviewEvent> again(7, event(1, kNow, PromptGuess::DontKnow, RecallFeedback::Again));
  again[0].recall_feedback = RecallFeedback::Good;
  EXPECT_NE(card_details_text(Language::English, "card:7", forward_item(), again, std::nullopt, {}, kNow)
                .find("Recent recall: 0 of last 5 recalled (0.0%)\n"),
            std::string::npos);
}

class SelectedCardDetailsTest : public AppStateTest {};

TEST_F(SelectedCardDetailsTest, TheReverseItemUsesItsOwnKeyForStatesAndTheCardsForTheMark) {
  write_deck("deck_version=2\n:::\n\nQ\n---\nA\n=1i=\n\nQ2\n---\nA2\n=2=\n");
  AppState state = opened();
  // Having nothing selected is not an error: the call succeeds and holds an empty optional. That
  // is why the result is dereferenced once here, and why the later checks need value() as well.
  state.selected_item_key.reset();
  EXPECT_FALSE(*selected_card_details_text(state));

  set_reversal(state, "card:2", true);
  // The flag is stored under the reverse key alone. The parent must therefore show "has reverse"
  // without "flagged", and the reverse item "reverse, flagged"; a lookup by the parent's key would
  // mix up the two.
  ASSERT_OK(set_card_flagged(state.review_store, "card:2:reverse", true));
  state.selected_item_key = "card:2";
  EXPECT_NE(selected_card_details_text(state)->value().find("State: has reverse\n"), std::string::npos);
  state.selected_item_key = "card:2:reverse";
  const std::string reverse = selected_card_details_text(state)->value();
  // The reverse item swaps the sides of card 2, so its response A2 is asked and its prompt Q2 is
  // the answer.
  EXPECT_NE(reverse.find("Prompt: A2\nResponse: Q2\n"), std::string::npos);
  EXPECT_NE(reverse.find("State: reverse, flagged\n"), std::string::npos);
  // Card 1 ends in =1i= in the deck text above, and that i is the source of this mark; no row was
  // written for it.
  state.selected_item_key = "card:1";
  EXPECT_NE(selected_card_details_text(state)->value().find("State: non-reversible\n"), std::string::npos);
}

}  // namespace
}  // namespace brelin::test
