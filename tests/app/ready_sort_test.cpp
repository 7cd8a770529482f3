// The six sort orders in both directions, their ties, and the estimated-recall order.
#include "app/ready_sort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ready_list_fixtures.h"

namespace brelin {
namespace {

using test::card;
using test::keys_at;
using test::kTestNow;
using test::scheduled;
using test::study_items;
using Keys = std::vector<std::string>;
using S = ReadyCardSort;
constexpr auto kAscending = SortDirection::Ascending;
constexpr auto kDescending = SortDirection::Descending;
constexpr std::int64_t kDay = kSecondsPerDay;

Keys sorted_keys(const std::vector<StudyItem>& items, const ReadyFilterInputs& inputs, S sort,
                 SortDirection direction, ReadyCardFilter filter = ReadyCardFilter::All) {
  return keys_at(items, sort_ready_indices(items, filter, "", sort, direction, inputs));
}

TEST(ReadySort, DeckOrderKeepsOrReversesTheItemList) {
  const auto items = study_items({card("a", "1", 1), card("b", "2", 2)}, {1, 2});
  const ReadyFilterInputs inputs;
  EXPECT_EQ(sorted_keys(items, inputs, S::DeckOrder, kAscending),
            (Keys{"card:1", "card:1:reverse", "card:2", "card:2:reverse"}));
  EXPECT_EQ(sorted_keys(items, inputs, S::DeckOrder, kDescending),
            (Keys{"card:2:reverse", "card:2", "card:1:reverse", "card:1"}));
}

// The same whether each list sorts its texts or walks the order its deck snapshot keeps.
TEST(ReadySort, TextOrdersCompareLowerCaseBytesAndKeepDeckOrderForEqualTexts) {
  // "é" is past every ASCII letter in UTF-8; "app" is a proper prefix of "apple".
  const auto shared = std::make_shared<const std::vector<StudyItem>>(
      study_items({card("Apple", "zeta", 1), card("éclair", "Alpha", 2), card("apple", "beta", 3),
                   card("app", "alpha", 4), card("Banana", "ÉPSILON", 5)}));
  const std::vector<StudyItem>& items = *shared;
  ReadyFilterInputs kept;
  kept.text_orders = std::make_shared<const KeptSideTextOrders>(shared);
  for (const ReadyFilterInputs& inputs : {ReadyFilterInputs{}, kept}) {
    SCOPED_TRACE(inputs.text_orders ? "kept order" : "sorted");
    EXPECT_EQ(sorted_keys(items, inputs, S::PromptText, kAscending),
              (Keys{"card:4", "card:1", "card:3", "card:5", "card:2"}));
    EXPECT_EQ(sorted_keys(items, inputs, S::PromptText, kDescending),
              (Keys{"card:2", "card:5", "card:1", "card:3", "card:4"}));
    EXPECT_EQ(sorted_keys(items, inputs, S::ResponseText, kAscending),
              (Keys{"card:2", "card:4", "card:3", "card:1", "card:5"}));
    EXPECT_EQ(sorted_keys(items, inputs, S::ResponseText, kDescending),
              (Keys{"card:5", "card:1", "card:3", "card:2", "card:4"}));
  }
  // A filtered list walks the same order, equal texts still in deck order.
  kept.flagged_keys = {"card:1", "card:2", "card:3"};
  EXPECT_EQ(sorted_keys(items, kept, S::PromptText, kDescending, ReadyCardFilter::Flagged),
            (Keys{"card:2", "card:1", "card:3"}));
  // An order kept for other items is not walked.
  const auto other = study_items({card("b", "x", 7), card("a", "y", 8)});
  EXPECT_EQ(sorted_keys(other, kept, S::PromptText, kAscending), (Keys{"card:8", "card:7"}));
}

// Texts longer than the packed head that share it, one a prefix of another, and bytes past ASCII and NUL.
TEST(ReadySort, SideTextKeysOrderAsTheirBytes) {
  const std::string_view texts[] = {"the capital of peru",
                                    "the capital of chile",
                                    "the capital",
                                    "the capital of chile and more",
                                    "the capitaL",
                                    "",
                                    "a",
                                    std::string_view("a\0", 2),
                                    std::string_view("a\0\0\0\0\0\0\0b", 9),
                                    std::string_view("a\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0b", 17),
                                    "the capital of ",
                                    std::string_view("the capital of \0", 16),
                                    "the capital of c",
                                    "the capi",
                                    "the capiz",
                                    "\xc3\xa9"
                                    "clair",
                                    "\xff"};
  for (std::string_view a : texts) {
    for (std::string_view b : texts) {
      EXPECT_EQ(SideTextKey(a) < SideTextKey(b), a < b) << a << " < " << b;
      EXPECT_EQ(SideTextKey(a) == SideTextKey(b), a == b) << a << " == " << b;
    }
  }
}

class ScheduledDeck : public ::testing::Test {
 protected:
  ScheduledDeck() {
    add(scheduled("card:2", MemoryState::Review, kTestNow + 50, kTestNow - 10));
    add(scheduled("card:3", MemoryState::Review, kTestNow - 50, kTestNow - 20));
    add(scheduled("card:4", MemoryState::Review, kTestNow + 50, kTestNow - 10));
    add(scheduled("card:5", MemoryState::New, 0));
    inputs_.now = kTestNow;
  }
  void add(CardSchedule schedule) { test::add_schedule(inputs_, std::move(schedule)); }

  const std::vector<StudyItem> items_ =
      study_items({card("a", "1", 1), card("b", "2", 2), card("c", "3", 3), card("d", "4", 4),
                   card("e", "5", 5), card("f", "6", 6)});
  ReadyFilterInputs inputs_;
};

TEST_F(ScheduledDeck, NextReviewPutsUnscheduledCardsFirstAscendingAndLastDescending) {
  // Without a schedule the due time counts as 0, like card:5's stored 0.
  EXPECT_EQ(sorted_keys(items_, inputs_, S::NextScheduledReview, kAscending),
            (Keys{"card:1", "card:5", "card:6", "card:3", "card:2", "card:4"}));
  EXPECT_EQ(sorted_keys(items_, inputs_, S::NextScheduledReview, kDescending),
            (Keys{"card:2", "card:4", "card:3", "card:1", "card:5", "card:6"}));
}

TEST_F(ScheduledDeck, LastReviewedPutsNeverReviewedCardsLastInBothDirections) {
  EXPECT_EQ(sorted_keys(items_, inputs_, S::LastReviewed, kAscending),
            (Keys{"card:3", "card:2", "card:4", "card:1", "card:5", "card:6"}));
  EXPECT_EQ(sorted_keys(items_, inputs_, S::LastReviewed, kDescending),
            (Keys{"card:2", "card:4", "card:3", "card:1", "card:5", "card:6"}));
}

TEST_F(ScheduledDeck, OnlyTheFilteredItemsAreSorted) {
  EXPECT_EQ(sorted_keys(items_, inputs_, S::NextScheduledReview, kDescending, ReadyCardFilter::NotDue),
            (Keys{"card:2", "card:4"}));
  EXPECT_EQ(sorted_keys(items_, inputs_, S::PromptText, kDescending, ReadyCardFilter::NotDue),
            (Keys{"card:4", "card:2"}));
}

TEST(ReadySort, EstimatedRecallListsCardsWithoutAnEstimateLastInDeckOrder) {
  const auto items = study_items({card("a", "1", 1), card("b", "2", 2), card("c", "3", 3), card("d", "4", 4),
                                  card("e", "5", 5), card("f", "6", 6)});
  ReadyFilterInputs inputs;
  inputs.now = kTestNow;
  const auto review = [&](std::string key, std::optional<std::int64_t> last_review) {
    CardSchedule schedule = scheduled(std::move(key), MemoryState::Review, kTestNow, last_review);
    schedule.stability_days = 10;
    test::add_schedule(inputs, schedule);
  };
  review("card:2", kTestNow);              // 1.0
  review("card:3", kTestNow - 10 * kDay);  // 0.9
  review("card:5", kTestNow - 30 * kDay);  // about 0.809
  review("card:6", std::nullopt);          // no estimate; card:1 and card:4 have no schedule
  EXPECT_EQ(sorted_keys(items, inputs, S::EstimatedRecall, kAscending),
            (Keys{"card:5", "card:3", "card:2", "card:1", "card:4", "card:6"}));
  EXPECT_EQ(sorted_keys(items, inputs, S::EstimatedRecall, kDescending),
            (Keys{"card:2", "card:3", "card:5", "card:1", "card:4", "card:6"}));
}

TEST(ReadySort, EstimatedRecallOrderOfTwoEntries) {
  CardSchedule fresh = scheduled("card:1", MemoryState::Review, kTestNow, kTestNow);
  fresh.stability_days = 10;
  CardSchedule older = fresh;
  older.last_reviewed_at_unix_seconds = kTestNow - 10 * kDay;
  const CardSchedule never = scheduled("card:3", MemoryState::New, 0);
  struct Case {
    const CardSchedule* a;
    std::size_t index_a;
    const CardSchedule* b;
    std::size_t index_b;
    bool descending;
    std::weak_ordering expected;
  } const cases[] = {
      {&older, 0, &fresh, 1, false, std::weak_ordering::less},
      {&older, 0, &fresh, 1, true, std::weak_ordering::greater},
      {&fresh, 5, &fresh, 1, true, std::weak_ordering::greater},
      {&never, 0, &fresh, 1, false, std::weak_ordering::greater},
      {&fresh, 3, nullptr, 1, true, std::weak_ordering::less},
      {nullptr, 0, &never, 1, true, std::weak_ordering::less},
      {&never, 2, &never, 2, false, std::weak_ordering::equivalent},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(estimated_recall_order(c.a, c.index_a, c.b, c.index_b, c.descending, kTestNow), c.expected)
        << c.index_a << " vs " << c.index_b << (c.descending ? " descending" : " ascending");
  }
}

TEST(ReadySort, ShortListsComeBackAsTheyAre) {
  const ReadyFilterInputs inputs;
  const std::vector<StudyItem> none;
  const auto one = study_items({card("a", "1", 1)});
  for (int sort = 0; sort < 6; ++sort) {
    for (SortDirection direction : {kAscending, kDescending}) {
      EXPECT_TRUE(sort_ready_indices(none, ReadyCardFilter::All, "", S(sort), direction, inputs).empty());
      EXPECT_EQ(sort_ready_indices(one, ReadyCardFilter::All, "", S(sort), direction, inputs),
                std::vector<std::size_t>{0});
    }
  }
}

}  // namespace
}  // namespace brelin
