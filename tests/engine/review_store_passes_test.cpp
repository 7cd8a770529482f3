// Storing study passes and reading back those that touch a set of cards.
#include <gtest/gtest.h>

#include "engine/review_store_ops_fixtures.h"
#include "engine/review_store_passes.h"

namespace brelin {
namespace {

using test::expect_ok;
using test::kTestNow;
using test::text_of;

// Each test first records answers to get real event ids, builds passes whose items refer to those
// ids, and stores them with insert_review_pass. Results are read back through
// load_review_passes_touching_keys or counted over the raw connection to the same file. That
// second connection sees committed rows only, so the counts show what really reached the database.
class ReviewPassesTest : public ::testing::Test, protected test::StoreOnFile {
 protected:
  std::int64_t answer(std::string_view key, std::int64_t at = kTestNow) {
    return expect_ok(record_review(store_, key, PromptGuess::NotAnswered, RecallFeedback::Good, at)).id;
  }
  // Gives a scheduled pass of 60 seconds that was not ended early, with the three counters equal
  // to the number of items. The count is taken first because the items are moved away in the
  // return statement.
  static NewReviewPass pass_started_at(std::int64_t started_at, std::vector<ReviewPassItem> items = {}) {
    const auto count = static_cast<std::int64_t>(items.size());
    return NewReviewPass{started_at, started_at + 60, true, false, count, count, count, std::move(items)};
  }
  std::int64_t pass_rows() { return raw_.count("SELECT COUNT(*) FROM review_passes"); }
  std::int64_t item_rows() { return raw_.count("SELECT COUNT(*) FROM review_pass_items"); }
};

TEST_F(ReviewPassesTest, PassWithARepeatIsStoredInAnswerOrder) {
  const std::int64_t first = answer("card:1");
  const std::int64_t repeat = answer("card:1", kTestNow + 60);
  const std::int64_t third = answer("card:2");
  // The counters are stored as given and not derived from the items: this pass claims 6 questions
  // but has 3 items.
  const NewReviewPass pass{kTestNow, kTestNow + 120,
                           false,    true,
                           5,        6,
                           2,        {{first, 1, false}, {repeat, 2, true}, {third, 3, false}}};
  const std::int64_t id = expect_ok(insert_review_pass(store_, pass));

  EXPECT_EQ(
      raw_.column("SELECT started_at_unix_seconds || ',' || finished_at_unix_seconds || ',' || was_scheduled "
                  "|| ',' || ended_early || ',' || initial_questions || ',' || total_questions || ',' || "
                  "unique_cards_reviewed FROM review_passes WHERE id = " +
                  std::to_string(id)),
      std::vector<std::string>{std::to_string(kTestNow) + "," + std::to_string(kTestNow + 120) +
                               ",0,1,5,6,2"});
  EXPECT_EQ(
      raw_.column("SELECT review_event_id || ',' || position || ',' || was_repeat FROM review_pass_items "
                  "WHERE pass_id = " +
                  std::to_string(id) + " ORDER BY position"),
      (std::vector<std::string>{std::to_string(first) + ",1,0", std::to_string(repeat) + ",2,1",
                                std::to_string(third) + ",3,0"}));
  // One matching item is enough to return the pass, and the result carries the pass's own values
  // without its items.
  EXPECT_EQ(expect_ok(load_review_passes_touching_keys(store_, DatumKeySet{"card:2"})),
            (std::vector<ReviewPass>{{kTestNow, kTestNow + 120, false, true, 5, 6, 2}}));
}

TEST_F(ReviewPassesTest, RefusedPassLeavesNothingBehind) {
  const std::int64_t event = answer("card:1");
  struct Case {
    const char* name;
    NewReviewPass pass;
  };
  // Apart from the negative counter, each case breaks one rule and is otherwise filled in
  // plausibly. Where the second item is the bad one, the first is valid, so the refusal has to
  // undo work already done. The extra answer for "k" is recorded while this array is built, before
  // the first insert is tried.
  const Case cases[] = {
      {"more unique cards than questions", {kTestNow, kTestNow, true, false, 1, 1, 2, {{event, 1, false}}}},
      {"finished before started", {kTestNow, kTestNow - 1, true, false, 1, 1, 1, {{event, 1, false}}}},
      {"negative counter", {kTestNow, kTestNow, true, false, -1, 1, 1, {}}},
      {"item naming a missing answer",
       {kTestNow, kTestNow, true, false, 2, 2, 2, {{event, 1, false}, {event + 99, 2, false}}}},
      {"two items at one position",
       {kTestNow, kTestNow, true, false, 2, 2, 2, {{event, 1, false}, {answer("k"), 1, false}}}},
      {"position 0", {kTestNow, kTestNow, true, false, 1, 1, 1, {{event, 0, false}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = insert_review_pass(store_, c.pass);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<ReviewStoreError::Sqlite>()) << text_of(result.error());
    EXPECT_EQ(pass_rows(), 0);
    EXPECT_EQ(item_rows(), 0);
    // The cases share one store, so a transaction left open by one refusal would carry over into
    // the next case.
    EXPECT_FALSE(store_.db().in_transaction());
  }
}

TEST_F(ReviewPassesTest, PassWithoutItemsIsALonePassRow) {
  EXPECT_GT(expect_ok(insert_review_pass(store_, pass_started_at(kTestNow))), 0);
  EXPECT_EQ(pass_rows(), 1);
  EXPECT_EQ(item_rows(), 0);
}

TEST_F(ReviewPassesTest, ReadReturnsThePassesTouchingTheKeysByStartThenId) {
  const std::int64_t a_answer = answer("card:a");
  const std::int64_t other_answer = answer("card:other");
  const std::int64_t c_answer = answer("card:c");
  const NewReviewPass a = pass_started_at(100, {{a_answer, 1, false}});
  const NewReviewPass b =
      pass_started_at(100, {{other_answer, 1, false}});  // same deck, keys outside the set
  const NewReviewPass c = pass_started_at(50, {{c_answer, 1, false}});
  for (const auto* pass : {&a, &b, &c}) expect_ok(insert_review_pass(store_, *pass));
  // A pass without items touches no key, so the read below must leave it out although it is
  // stored.
  expect_ok(insert_review_pass(store_, NewReviewPass{100, 130, false, true, 2, 3, 1, {}}));

  const auto as_read = [](const NewReviewPass& p) {
    return ReviewPass{p.started_at,        p.finished_at,     p.was_scheduled,        p.ended_early,
                      p.initial_questions, p.total_questions, p.unique_cards_reviewed};
  };
  // c starts at 50 and comes before a at 100, although a was inserted first. b has only a key
  // outside the set, and the unknown "card:none" is ignored.
  EXPECT_EQ(expect_ok(load_review_passes_touching_keys(store_, DatumKeySet{"card:a", "card:c", "card:none"})),
            (std::vector<ReviewPass>{as_read(c), as_read(a)}));
  // An empty key set means no passes, not an absent filter that would return them all.
  EXPECT_TRUE(expect_ok(load_review_passes_touching_keys(store_, DatumKeySet{})).empty());
}

TEST_F(ReviewPassesTest, PassesWithTheSameStartComeInIdOrder) {
  const std::int64_t first = answer("k");
  const std::int64_t second = answer("k", kTestNow + 1);
  // The pass stored first finishes later, 200 against 150, so ordering by finish time would swap
  // the two and fail the checks below.
  expect_ok(insert_review_pass(store_, NewReviewPass{100, 200, true, false, 1, 1, 1, {{first, 1, false}}}));
  expect_ok(insert_review_pass(store_, NewReviewPass{100, 150, false, false, 1, 1, 1, {{second, 1, false}}}));
  const auto passes = expect_ok(load_review_passes_touching_keys(store_, DatumKeySet{"k"}));
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].finished_at, 200);
  EXPECT_EQ(passes[1].finished_at, 150);
}

}  // namespace
}  // namespace brelin
