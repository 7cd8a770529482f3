// The six sort orders in both directions, their ties, and the estimated-recall order.
#include "app/ready_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <limits>
#include <memory>
#include <optional>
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

// Turns the sorted positions into item keys, so an expectation names cards instead of numbers. The
// positions index the whole of `items`, even when a filter leaves some items out.
Keys sorted_keys(const std::vector<StudyItem>& items, const ReadyFilterInputs& inputs, S sort,
                 SortDirection direction, ReadyCardFilter filter = ReadyCardFilter::All) {
  return keys_at(items, sort_ready_indices(items, filter, "", sort, direction, inputs));
}

// The second argument of study_items lists the card ids that also get a reverse item, placed right
// after its card. Descending reverses the whole list, so card:2:reverse comes before card:2.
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
  // A reference and not a copy, so the sort gets the very vector the kept orders were built from.
  const std::vector<StudyItem>& items = *shared;
  ReadyFilterInputs kept;
  kept.text_orders = std::make_shared<const KeptSideTextOrders>(shared);
  for (const ReadyFilterInputs& inputs : {ReadyFilterInputs{}, kept}) {
    SCOPED_TRACE(inputs.text_orders ? "kept order" : "sorted");
    // Lower-cased, the prompts of cards 1 to 5 are apple, éclair, apple, app and banana. That
    // gives app, the two apples, banana, and last éclair, whose first byte is 0xC3.
    EXPECT_EQ(sorted_keys(items, inputs, S::PromptText, kAscending),
              (Keys{"card:4", "card:1", "card:3", "card:5", "card:2"}));
    // This is not the ascending list read backwards: the two apples tie, so card:1 still comes
    // before card:3.
    EXPECT_EQ(sorted_keys(items, inputs, S::PromptText, kDescending),
              (Keys{"card:2", "card:5", "card:1", "card:3", "card:4"}));
    // Here the tie is "Alpha" and "alpha", cards 2 and 4. ÉPSILON lands after zeta whether or not
    // its É is lowered, because both forms start with the byte 0xC3.
    EXPECT_EQ(sorted_keys(items, inputs, S::ResponseText, kAscending),
              (Keys{"card:2", "card:4", "card:3", "card:1", "card:5"}));
    EXPECT_EQ(sorted_keys(items, inputs, S::ResponseText, kDescending),
              (Keys{"card:5", "card:1", "card:3", "card:2", "card:4"}));
  }
  // A filtered list walks the same order, equal texts still in deck order.
  kept.flagged_keys = {"card:1", "card:2", "card:3"};
  // Among the three flagged cards éclair is greatest, and the two apples follow with card:1 first.
  EXPECT_EQ(sorted_keys(items, kept, S::PromptText, kDescending, ReadyCardFilter::Flagged),
            (Keys{"card:2", "card:1", "card:3"}));
  // An order kept for other items is not walked.
  const auto other = study_items({card("b", "x", 7), card("a", "y", 8)});
  // The kept order covers five items and this list has two, so walking it would give positions
  // past the end. The flagged keys still set in `kept` play no part under the All filter.
  EXPECT_EQ(sorted_keys(other, kept, S::PromptText, kAscending), (Keys{"card:8", "card:7"}));
}

// Texts longer than the packed head that share it, one a prefix of another, and bytes past ASCII and NUL.
TEST(ReadySort, SideTextKeysOrderAsTheirBytes) {
  // Texts holding a NUL need an explicit length, since a plain literal converts to a view that
  // stops at the first NUL. "a" and "a\0" must stay different although padding with zero bytes
  // would make them alike. The literal for éclair is split because a hex escape would otherwise
  // swallow the "c" after it.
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
  // Runs over all 17 * 17 = 289 ordered pairs, so each pair is compared both ways round and each
  // text also with itself.
  for (std::string_view a : texts) {
    for (std::string_view b : texts) {
      // string_view is the yardstick: it compares bytes as unsigned, so 0xFF is greatest, and puts
      // a proper prefix before the longer text.
      EXPECT_EQ(SideTextKey(a) < SideTextKey(b), a < b) << a << " < " << b;
      EXPECT_EQ(SideTextKey(a) == SideTextKey(b), a == b) << a << " == " << b;
    }
  }
}

// Six cards chosen to tie: card:2 and card:4 share both their due time and their last review,
// card:3 is earlier in both, card:5 has a schedule but no last review, and card:1 and card:6 have
// no schedule.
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

// A missing last review is not treated as a time of 0, which would put those cards first when
// ascending. Cards 1, 5 and 6 form a tail in deck order that the direction does not touch.
TEST_F(ScheduledDeck, LastReviewedPutsNeverReviewedCardsLastInBothDirections) {
  EXPECT_EQ(sorted_keys(items_, inputs_, S::LastReviewed, kAscending),
            (Keys{"card:3", "card:2", "card:4", "card:1", "card:5", "card:6"}));
  EXPECT_EQ(sorted_keys(items_, inputs_, S::LastReviewed, kDescending),
            (Keys{"card:2", "card:4", "card:3", "card:1", "card:5", "card:6"}));
}

// Of the six cards only card:2 and card:4 are due after kTestNow. Their equal due times leave them
// in deck order, while their prompts "b" and "d" differ and so come out reversed when descending.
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
  // Stability and due time are the same for each schedule added here, so the estimates differ only
  // through the time since the last review.
  const auto review = [&](std::string key, std::optional<std::int64_t> last_review) {
    CardSchedule schedule = scheduled(std::move(key), MemoryState::Review, kTestNow, last_review);
    schedule.stability_days = 10;
    test::add_schedule(inputs, schedule);
  };
  review("card:2", kTestNow);              // 1.0
  review("card:3", kTestNow - 10 * kDay);  // 0.9
  review("card:5", kTestNow - 30 * kDay);  // about 0.809
  review("card:6", std::nullopt);          // no estimate; card:1 and card:4 have no schedule
  // The direction reverses the cards with an estimate, 5, 3, 2 against 2, 3, 5. The tail of cards
  // 1, 4 and 6 stays put, and card:6, scheduled but never reviewed, is treated like the two
  // without a schedule.
  EXPECT_EQ(sorted_keys(items, inputs, S::EstimatedRecall, kAscending),
            (Keys{"card:5", "card:3", "card:2", "card:1", "card:4", "card:6"}));
  EXPECT_EQ(sorted_keys(items, inputs, S::EstimatedRecall, kDescending),
            (Keys{"card:2", "card:3", "card:5", "card:1", "card:4", "card:6"}));
}

// Plain comparisons over the schedules themselves, which the sorts must agree with everywhere.
class ScheduleOrderReference {
 public:
  // Keeps references only, so the items and inputs must outlive this object. The schedules pointer
  // in the inputs must be set before a comparison is made, because the lookup dereferences it.
  ScheduleOrderReference(const std::vector<StudyItem>& items, const ReadyFilterInputs& inputs)
      : items_(items), inputs_(inputs) {}

  // Tells whether item `a` belongs before item `b`. Equal keys fall back to the item index in both
  // directions, so no two different items compare as equal and only one sorted result is possible.
  bool before(S sort, SortDirection direction, std::size_t a, std::size_t b) const {
    const bool descending = direction == kDescending;
    // With equal keys at indices 2 and 7, index 2 comes first whether ascending or descending; the
    // direction acts on the keys alone.
    const auto by_key_then_index = [&](const auto& key_a, const auto& key_b) {
      if (key_a != key_b) return descending ? key_a > key_b : key_a < key_b;
      return a < b;
    };
    switch (sort) {
      case S::NextScheduledReview:
        return by_key_then_index(due_at(a), due_at(b));
      case S::LastReviewed: {
        const std::optional<std::int64_t> last_a = last_reviewed_at(a), last_b = last_reviewed_at(b);
        if (last_a && last_b) return by_key_then_index(*last_a, *last_b);
        // Exactly one of the two has a last review, and that one goes first. The direction is left
        // out on purpose, which keeps the cards without a review at the end either way.
        if (last_a || last_b) return last_a.has_value();
        return a < b;
      }
      case S::EstimatedRecall: {
        const std::optional<double> recall_a = recall(a), recall_b = recall(b);
        if (recall_a && recall_b) {
          // With NaN among the estimates, plain `<` would not be a valid sort order. strong_order
          // ranks doubles totally: negative NaN below all numbers, positive NaN above them.
          const std::strong_ordering order = std::strong_order(*recall_a, *recall_b);
          if (order != 0) return descending ? order > 0 : order < 0;
          return a < b;
        }
        if (recall_a || recall_b) return recall_a.has_value();
        return a < b;
      }
      // The other orders do not depend on schedules, so asking for one here is a mistake in the
      // test and is reported as a failure.
      default:
        ADD_FAILURE() << "not a schedule order";
        return false;
    }
  }

 private:
  // Null when the item has no schedule. Otherwise it points into the shared map, so it is valid as
  // long as that map is.
  const CardSchedule* schedule(std::size_t index) const {
    const auto found = inputs_.schedules->find(items_[index].key);
    return found == inputs_.schedules->end() ? nullptr : &found->second;
  }
  std::int64_t due_at(std::size_t index) const {
    return schedule(index) ? schedule(index)->due_at_unix_seconds : 0;
  }
  // An item without a schedule and one scheduled but never reviewed both give nullopt, so the
  // comparison cannot tell them apart.
  std::optional<std::int64_t> last_reviewed_at(std::size_t index) const {
    return schedule(index) ? schedule(index)->last_reviewed_at_unix_seconds : std::nullopt;
  }
  std::optional<double> recall(std::size_t index) const {
    return schedule(index) ? estimated_recall(*schedule(index), inputs_.now) : std::nullopt;
  }

  const std::vector<StudyItem>& items_;
  const ReadyFilterInputs& inputs_;
};

// Cards cycling through values with periods that share no factor, so every combination of few values
// comes up: repeated and extreme times, missing schedules and last reviews, stabilities that give no
// estimate, exactly 1, +0 (a stability too small for the curve), NaN of either sign, and equal estimates.
TEST(ReadySort, ScheduleOrdersAgreeWithPlainComparisonsOfTheSchedules) {
  // The extreme times catch a sort that subtracts or negates its keys, since either can overflow
  // at these ends.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t dues[] = {kTestNow, 0, -5, kMin, kMax};
  const std::optional<std::int64_t> last_reviews[] = {
      kTestNow - kDay, std::nullopt, kTestNow - 30 * kDay, kTestNow + kDay, kMin, kMax, kTestNow - kDay};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double stabilities[] = {
      10, 0, 5e-324, nan, -nan, -1, 10, std::numeric_limits<double>::infinity(), 2.5, 1e-300, 10};
  std::vector<Datum> cards;
  // The texts are all alike, so only schedules and deck position can decide an order. With three
  // reverse items the list has 403 entries, more than the 5 * 7 * 11 = 385 combinations of due
  // time, last review and stability.
  for (std::uint64_t id = 1; id <= 400; ++id) cards.push_back(card("p", "r", id));
  const auto items = study_items(cards, {3, 8, 50});
  ReadyFilterInputs inputs;
  inputs.now = kTestNow;
  CardSchedulesByKey schedules;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Leaves out every 13th item, starting with index 0, so items without a schedule are spread
    // through the list.
    if (i % 13 == 0) continue;
    CardSchedule schedule = scheduled(items[i].key, i % 3 == 0 ? MemoryState::Learning : MemoryState::Review,
                                      dues[i % 5], last_reviews[i % 7]);
    schedule.stability_days = stabilities[i % 11];
    schedule.interval_seconds = i % 17 == 0 ? kDay : 0;  // caps the stability of a learning card
    schedules.emplace(items[i].key, std::move(schedule));
    // Reached only for scheduled items: index 4 is flagged, but index 52, a multiple of both 4 and
    // 13, was skipped above.
    if (i % 4 == 0) inputs.flagged_keys.insert(items[i].key);
  }
  inputs.schedules = std::make_shared<const CardSchedulesByKey>(std::move(schedules));
  const ScheduleOrderReference reference(items, inputs);
  for (const ReadyCardFilter filter : {ReadyCardFilter::All, ReadyCardFilter::Flagged}) {
    for (const S sort : {S::NextScheduledReview, S::LastReviewed, S::EstimatedRecall}) {
      for (const SortDirection direction : {kAscending, kDescending}) {
        SCOPED_TRACE(testing::Message() << "filter " << int(filter) << ", order " << int(sort)
                                        << (direction == kDescending ? " descending" : " ascending"));
        // The deck order of the filtered list supplies the right set of indices, which the
        // reference comparison then sorts.
        std::vector<std::size_t> expected =
            sort_ready_indices(items, filter, "", S::DeckOrder, kAscending, inputs);
        // std::ranges::sort is not stable, which does no harm here because the comparison settles
        // ties by index itself.
        std::ranges::sort(
            expected, [&](std::size_t a, std::size_t b) { return reference.before(sort, direction, a, b); });
        EXPECT_EQ(sort_ready_indices(items, filter, "", sort, direction, inputs), expected);
      }
    }
  }
}

TEST(ReadySort, ShortListsComeBackAsTheyAre) {
  const ReadyFilterInputs inputs;
  const std::vector<StudyItem> none;
  const auto one = study_items({card("a", "1", 1)});
  // Casts 0 to 5 to the sort type to go through the six orders. The inputs carry nothing but their
  // defaults, so no order may rely on schedules being filled in for a list this short.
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
