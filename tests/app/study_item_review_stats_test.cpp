/*
 * Records one answer for each of two study items in a fresh store, loads the summaries of all
 * items in one call, then spoils a row to see the failure come back as text.
 */
#include "app/study_item_review_stats.h"

#include <gtest/gtest.h>

#include "app/ready_list_fixtures.h"
#include "test_support/expect_ok.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::card;
using test::kTestNow;
using test::study_items;
using test::TempDir;

TEST(LoadStudyItemReviewStats, SummarisesEveryItemAndReportsAStoreFailureAsText) {
  TempDir dir;
  auto store = open_review_store(dir / "deck.reviews.sqlite3");
  ASSERT_OK(store);
  ASSERT_OK(
      record_review(*store, "card:1:reverse", PromptGuess::CertainlyKnow, RecallFeedback::Again, kTestNow));
  ASSERT_OK(record_review(*store, "card:1", PromptGuess::DontKnow, RecallFeedback::Good, kTestNow));
  // Card 1 also gets a reversed item, so two cards give three items, and card 2, never answered,
  // still gets a zeroed entry.
  const auto items = study_items({card("a", "b", 1), card("c", "d", 2)}, {1});

  const auto stats = load_study_item_review_stats(*store, items, CalibrationRecallRule::Strict);
  ASSERT_OK(stats);
  EXPECT_EQ(stats->size(), 3u);
  EXPECT_EQ(stats->at("card:1:reverse"), (AttemptSummary{1, 1, 0, 1, 1, 1, 0, true}));
  EXPECT_EQ(stats->at("card:1"), (AttemptSummary{1, 0, 1, 1, 0, 0, 1, false}));
  EXPECT_EQ(stats->at("card:2"), AttemptSummary{});

  // Text in the seconds column makes the history of card:2 unreadable, and that one item fails the
  // whole load.
  ASSERT_OK(
      store->db().execute("INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, "
                          "recall_feedback) VALUES ('card:2', 'later', 0, 1)"));
  const auto failed = load_study_item_review_stats(*store, items, CalibrationRecallRule::Strict);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), review_store_error_text(load_review_history(*store, "card:2").error()));
}

}  // namespace
}  // namespace brelin
