// The card filters, the search text, duplicate texts, the statistics sets and the filter counts.
#include "app/ready_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <limits>
#include <map>

#include "app/ready_list_fixtures.h"
#include "app/ready_sort.h"

namespace brelin {
namespace {

using test::answered;
using test::card;
using test::keys_at;
using test::kTestNow;
using test::scheduled;
using test::shared_stats;
using test::study_items;
using F = ReadyCardFilter;
using Keys = std::vector<std::string>;

// The keys of the items that mark_ready_filter_members puts in `filter`.
DatumKeySet marked_keys(std::span<const StudyItem> items, const ReadyFilterInputs& inputs, F filter) {
  // The marks hold one bit mask per item, at the item's own index, and a filter's bit is its enum
  // value. Collecting the keys in a set loses the list order, so tests that depend on order go
  // through shown_by.
  const ReadyFilterMarks marks = mark_ready_filter_members(items, inputs, filter);
  DatumKeySet keys;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if ((marks[index] & (1u << static_cast<unsigned>(filter))) != 0) keys.insert(items[index].key);
  }
  return keys;
}

// A deck with one card in each state that matters, and the statistics of a few of them.
class ReadyFilterDeck : public ::testing::Test {
 protected:
  // The schedules sit on the edge of "due": card:2 is due exactly at kTestNow and counts as due,
  // card:3 one second later and does not. card:4 is in the New state with a future due time, so
  // both New and NotDue list it. card:1, card:7 and card:8 get no schedule, which makes them new
  // and due at once.
  ReadyFilterDeck() {
    add_schedule(MemoryState::Review, "card:2", kTestNow);
    add_schedule(MemoryState::Review, "card:3", kTestNow + 1);
    add_schedule(MemoryState::New, "card:4", kTestNow + 100);
    add_schedule(MemoryState::Review, "card:6", kTestNow - 100);
    // Suspension keeps card:5 out of Due and New, and deferral keeps the overdue card:6 out of
    // Due, yet Flagged still lists card:5.
    inputs_.suspended_keys = {"card:5"};
    inputs_.deferred_keys = {"card:6"};
    inputs_.flagged_keys = {"card:5", "card:7"};
    inputs_.non_reversible_keys = {"card:7"};
    inputs_.now = kTestNow;

    AttemptSummary recent_trouble = answered(4, 2, 2);
    recent_trouble.recent_window = 4;
    recent_trouble.recent_again_count = 2;
    // Three answers are one short of the four a problem card needs, so card:1 shows under
    // HighConfidenceFailures but not under ProblemCards, despite two Agains in three.
    AttemptSummary overconfident = answered(3, 2, 1);
    overconfident.high_confidence_failures = 2;
    AttemptSummary underconfident = answered(2, 0, 2);
    underconfident.low_confidence_successes = 2;
    AttemptSummary latest_failure = answered(1, 1, 0);
    latest_failure.latest_high_confidence_failure = true;
    // The directions of card:8 succeed at (4 + 1) / (4 + 2) = 5/6 forward and 2/6 in reverse. That
    // gap of one half puts the reverse item under AsymmetryIssues.
    inputs_.review_stats = shared_stats({
        {"card:1", overconfident},
        {"card:2", recent_trouble},
        {"card:3", underconfident},
        {"card:5", recent_trouble},
        {"card:6", latest_failure},
        {"card:8", answered(4, 0, 4)},
        {"card:8:reverse", answered(4, 3, 1)},
    });
  }

  void add_schedule(MemoryState state, std::string key, std::int64_t due) {
    // The name must be qualified, because the member function of the same name hides the helper.
    // The helper copies the map behind inputs_.schedules, so that pointer must not be null.
    test::add_schedule(inputs_, scheduled(std::move(key), state, due));
  }

  // Filtering, searching and sorting happen in one call that returns positions, which are then
  // turned into keys. Ascending deck order keeps the item order, so the result can be compared as
  // an ordered list.
  Keys shown_by(F filter, std::string_view search = "") const {
    return keys_at(items_, sort_ready_indices(items_, filter, search, ReadyCardSort::DeckOrder,
                                              SortDirection::Ascending, inputs_));
  }

  // The prompts of card:2, card:3 and card:4 differ just in outer blanks and in the kind of line
  // break, so they count as one repeated text. card:8 has one text on both sides and is repeated
  // by its own reverse item. A reverse is asked for 7 and 8, but card:7 is non-reversible and gets
  // none, which leaves nine items.
  const std::vector<StudyItem> items_ = study_items(
      {
          card("uno", "one", 1),
          card("Hola\r\nmundo ", "two", 2),
          card("Hola\nmundo", "three", 3),
          card("  Hola\rmundo", "four", 4),
          card("cinco", "five", 5),
          card("seis", "six", 6),
          card("siete", "seven", 7, true),
          card("same", "same", 8),
      },
      {7, 8});
  // googletest builds a new fixture for each test, so a test may change these inputs without
  // affecting the next one.
  ReadyFilterInputs inputs_;
};

// The keys of a row stand in item order, with a reverse item right after its card, and one item
// may stand in several rows. The count and kept-text tests read the same table, so a change here
// reaches them too.
const std::map<F, Keys>& expected_keys_by_filter() {
  static const std::map<F, Keys> expected{
      {F::All,
       {"card:1", "card:2", "card:3", "card:4", "card:5", "card:6", "card:7", "card:8", "card:8:reverse"}},
      {F::Due, {"card:1", "card:2", "card:7", "card:8", "card:8:reverse"}},
      {F::New, {"card:1", "card:4", "card:7", "card:8", "card:8:reverse"}},
      {F::NotDue, {"card:3", "card:4"}},
      {F::Suspended, {"card:5"}},
      {F::Flagged, {"card:5", "card:7"}},
      {F::Deferred, {"card:6"}},
      {F::NonReversible, {"card:7"}},
      {F::Reverse, {"card:8:reverse"}},
      {F::DuplicatePrompts, {"card:2", "card:3", "card:4", "card:8", "card:8:reverse"}},
      {F::DuplicateResponses, {"card:8", "card:8:reverse"}},
      // card:5 has the same statistics as card:2 but is suspended.
      {F::ProblemCards, {"card:2", "card:8:reverse"}},
      {F::AsymmetryIssues, {"card:8:reverse"}},
      // card:6 had a high-confidence failure last but is deferred.
      {F::HighConfidenceFailures, {"card:1"}},
      {F::LowConfidenceSuccesses, {"card:3"}},
  };
  return expected;
}

TEST_F(ReadyFilterDeck, EachFilterShowsTheItemsInItsState) {
  // The map's keys are unique, so equal sizes mean that no filter lacks a row. A filter added to
  // the count without a row here stops the test at this point.
  ASSERT_EQ(expected_keys_by_filter().size(), kReadyCardFilterCount);
  for (const auto& [filter, keys] : expected_keys_by_filter()) {
    EXPECT_EQ(shown_by(filter), keys) << "filter " << ready_filter_key(filter);
  }
}

TEST_F(ReadyFilterDeck, CountsAgreeWithTheShownListsAlsoUnderASearchText) {
  const ReadyFilterCounts counts = count_ready_filter_matches(items_, "", inputs_);
  for (const auto& [filter, keys] : expected_keys_by_filter()) {
    EXPECT_EQ(counts[static_cast<std::size_t>(filter)], keys.size()) << "filter " << ready_filter_key(filter);
  }
  const ReadyFilterCounts searched = count_ready_filter_matches(items_, " HOLA ", inputs_);
  // Casting each number below the count to the enum relies on the filters having consecutive
  // values from zero.
  for (std::size_t value = 0; value < kReadyCardFilterCount; ++value) {
    EXPECT_EQ(searched[value], shown_by(static_cast<F>(value), " HOLA ").size()) << "filter " << value;
  }
  // The loop compares two results of the program with each other and would pass if both erred
  // alike. These fixed numbers prevent that: the search finds card:2, card:3 and card:4, and the
  // last two are not due.
  EXPECT_EQ(searched[static_cast<std::size_t>(F::All)], 3u);
  EXPECT_EQ(searched[static_cast<std::size_t>(F::NotDue)], 2u);
}

// The repeated texts kept with a deck snapshot serve a list of its own items; a list of other items (a
// changed card list about to be stored) marks its own.
TEST_F(ReadyFilterDeck, KeptRepeatedTextsServeTheListOfTheirOwnItemsOnly) {
  const auto own_items = std::make_shared<const std::vector<StudyItem>>(items_);
  std::vector<Datum> distinct_cards;  // as many items as the deck, none repeated
  // Nine cards without reverses give nine items, as many as the deck has, so the sizes cannot tell
  // the two lists apart. If the marks kept for these were used for the deck, both duplicate
  // filters would come out empty.
  for (std::uint64_t id = 1; id <= items_.size(); ++id)
    distinct_cards.push_back(card("p" + std::to_string(id), "r" + std::to_string(id), id));
  const auto other_items = std::make_shared<const std::vector<StudyItem>>(study_items(distinct_cards));
  for (const auto filter : {F::DuplicatePrompts, F::DuplicateResponses}) {
    SCOPED_TRACE(ready_filter_key(filter));
    const Keys& expected = expected_keys_by_filter().at(filter);
    for (const auto& kept_for : {own_items, other_items}) {
      inputs_.repeated_texts = std::make_shared<const RepeatedItemTexts>(kept_for);
      EXPECT_EQ(keys_at(*own_items, sort_ready_indices(*own_items, filter, "", ReadyCardSort::DeckOrder,
                                                       SortDirection::Ascending, inputs_)),
                expected);
      EXPECT_EQ(count_ready_filter_matches(*own_items, "", inputs_)[static_cast<std::size_t>(filter)],
                expected.size());
    }
  }
  const RepeatedItemTexts kept(own_items);
  // The kept marks must equal those computed afresh from items_, which is an equal list in another
  // vector.
  for (const auto side : {ItemSide::Prompt, ItemSide::Response})
    EXPECT_EQ(kept.repeated(side), mark_repeated_side_texts(items_, side));
}

TEST_F(ReadyFilterDeck, WithoutStatisticsTheStatisticalFiltersAreEmpty) {
  // The reset leaves a null pointer, which the filters must take as no answers at all: zero counts
  // and empty lists.
  inputs_.review_stats.reset();
  const ReadyFilterCounts counts = count_ready_filter_matches(items_, "", inputs_);
  for (F filter :
       {F::ProblemCards, F::AsymmetryIssues, F::HighConfidenceFailures, F::LowConfidenceSuccesses}) {
    EXPECT_EQ(counts[static_cast<std::size_t>(filter)], 0u);
    EXPECT_TRUE(shown_by(filter).empty());
  }
}

TEST_F(ReadyFilterDeck, AtTimeZeroEveryScheduledCardIsNotDue) {
  // With the time at zero, each due time lies in the future, so card:2 moves from Due to NotDue.
  // The cards still in Due have no schedule. card:6 has one but stays out of both lists because it
  // is deferred.
  inputs_.now = 0;
  EXPECT_EQ(shown_by(F::NotDue), (Keys{"card:2", "card:3", "card:4"}));
  EXPECT_EQ(shown_by(F::Due), (Keys{"card:1", "card:7", "card:8", "card:8:reverse"}));
}

TEST_F(ReadyFilterDeck, ActiveItemsLeaveOutSuspendedAndDeferredOnes) {
  Keys keys;
  for (const ActiveStudyItem& active :
       collect_active_item_keys(items_, inputs_.suspended_keys, inputs_.deferred_keys)) {
    EXPECT_EQ(active.key, active.item.get().key);
    keys.push_back(active.key);
  }
  // Nine items less card:5 and card:6 leave seven. A flag, a non-reversible mark or a future due
  // time does not make an item inactive.
  EXPECT_EQ(keys, (Keys{"card:1", "card:2", "card:3", "card:4", "card:7", "card:8", "card:8:reverse"}));
}

// A schedule changed in place reaches the sort and statistics inputs of every item that looks it up, whatever
// place the caller names: two cards written without a number and with the same texts share one key and one
// schedule.
TEST(ItemSchedules, AScheduleChangedInPlaceReachesEveryInputThatCopiedIt) {
  const auto items = study_items({card("same", "card"), card("other", "card"), card("same", "card")});
  const auto items_with_own_keys = study_items({card("a", "1", 1), card("b", "2", 2)});
  for (const std::vector<StudyItem>* deck : {&items, &items_with_own_keys}) {
    // The place is a hint that may be right, wrong or absent. Place 0 holds the changed schedule;
    // place 2 does so too in the first deck but lies past the end of the second; place 1 is
    // another item, and 9 is past both ends.
    for (const std::optional<std::size_t> place :
         {std::optional<std::size_t>(0), std::optional<std::size_t>(2), std::optional<std::size_t>(1),
          std::optional<std::size_t>(9), std::optional<std::size_t>()}) {
      SCOPED_TRACE(testing::Message() << deck->size() << " items, place " << place.value_or(99));
      auto schedules = std::make_shared<CardSchedulesByKey>();
      // emplace keeps the first entry of a repeated key, so the deck of three items gets two
      // schedules, and items 0 and 2 look up the same one.
      for (const StudyItem& item : *deck)
        schedules->emplace(item.key, scheduled(item.key, MemoryState::Review, 5));
      ItemSchedules looked_up(look_up_items(std::span(*deck), SharedCardSchedules(schedules)));
      // looked_up has already copied its sort and statistics inputs, while by_item points to this
      // same map entry. Changing the fields leaves the copies stale until refresh_inputs_of is
      // called with the entry's address.
      CardSchedule& changed = schedules->at(deck->front().key);
      changed.due_at_unix_seconds = 7;
      changed.last_reviewed_at_unix_seconds = 3;
      changed.lapses = 4;
      changed.difficulty = 9.5;
      looked_up.refresh_inputs_of(&changed, place);
      for (std::size_t i = 0; i < deck->size(); ++i) {
        EXPECT_EQ(looked_up.sort_inputs[i], schedule_sort_input(looked_up.by_item[i])) << i;
        EXPECT_EQ(looked_up.stats_inputs[i], schedule_stats_input(looked_up.by_item[i])) << i;
      }
    }
  }
}

// A list long enough to be looked up in ranges on several threads looks each item up as one pass would,
// across the ranges' edges.
TEST(ItemSchedules, ALongListLookedUpInRangesFindsEachItemsOwnSchedule) {
  std::vector<Datum> cards;
  for (std::uint64_t id = 1; id <= 4 * kLeastItemsPerRange + 3; ++id) cards.push_back(card("p", "r", id));
  const std::vector<StudyItem> items = build_study_items(cards, {});
  auto schedules = std::make_shared<CardSchedulesByKey>();
  // Every third item gets a schedule, so the look-up has to return null for the others as well as
  // the right entry for these.
  for (std::size_t i = 0; i < items.size(); i += 3)
    schedules->emplace(items[i].key,
                       scheduled(items[i].key, MemoryState::Review, static_cast<std::int64_t>(i)));
  const ItemSchedules looked_up(look_up_items(std::span(items), SharedCardSchedules(schedules)));
  ASSERT_EQ(looked_up.by_item.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto found = schedules->find(items[i].key);
    // Addresses are compared, not contents: by_item must point to the map's own entry. The two
    // input functions called below must also accept null.
    ASSERT_EQ(looked_up.by_item[i], found == schedules->end() ? nullptr : &found->second) << i;
    ASSERT_EQ(looked_up.sort_inputs[i], schedule_sort_input(looked_up.by_item[i])) << i;
    ASSERT_EQ(looked_up.stats_inputs[i], schedule_stats_input(looked_up.by_item[i])) << i;
  }
}

TEST(ItemMatchesTextFilter, ComparesTrimmedTextInFullLowerCase) {
  const auto items = study_items({card("Prompt\r\nline", "xäb", 1), card("ΟΔΟΣ", "road", 2)});
  // Either side may match: "ÄB" is in the first item's response. A search of blanks alone, the
  // wide blank U+3000 included, trims to nothing and matches every item. "οδος" ends in the final
  // form of sigma, so lowering ΟΔΟΣ must heed the letter's place in the word. Line breaks are
  // compared as written, so neither a lone line feed nor a blank stands for the CR LF in the
  // prompt.
  struct Case {
    std::string_view search;
    bool first;
    bool second;
  } const cases[] = {
      {"", true, true},        {" \t\u3000", true, true}, {" ÄB ", true, false},
      {"ÄB", true, false},     {"odos", false, false},    {"οδος", false, true},
      {"t\r\nl", true, false}, {"t\nl", false, false},    {"prompt line", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_matches_text_filter(items[0], c.search), c.first) << c.search;
    EXPECT_EQ(item_matches_text_filter(items[1], c.search), c.second) << c.search;
  }
}

TEST(DuplicateTexts, NormaliseLineBreaksAndBlanksAndCountReverseItems) {
  // Two line breaks do not collapse into one, so the prompt of card:4 repeats none of the others,
  // while its response "x " is trimmed and repeats that of card:1.
  const auto items = study_items({card("a\r\nb", "x", 1), card("a\nb", "y", 2), card(" a\rb\t", "z", 3),
                                  card("a\n\nb", "x ", 4), card("w", "w", 5)},
                                 {5});
  EXPECT_EQ(normalized_item_side_text(items[2], ItemSide::Prompt), "a\nb");
  EXPECT_EQ(marked_keys(items, {}, F::DuplicatePrompts),
            (DatumKeySet{"card:1", "card:2", "card:3", "card:5", "card:5:reverse"}));
  EXPECT_EQ(marked_keys(items, {}, F::DuplicateResponses),
            (DatumKeySet{"card:1", "card:4", "card:5", "card:5:reverse"}));
}

TEST(PercentileThreshold, TakesTheNearestRankEightiethPercentileButAtLeastTheFloor) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The rank is 0.8 times the length, rounded up and counted from one. Five values give rank 4, so
  // 0.1, 0.3, 0.7, 0.8, 0.9 yields 0.8; six give 4.8 and hence rank 5. Four zeros and 0.1 yield 0,
  // which the floor lifts to 0.25, and an empty list yields the floor itself.
  struct Case {
    std::vector<double> values;
    double floor;
    double expected;
  } const cases[] = {
      {{}, 0.25, 0.25},
      {{0.5}, 0.25, 0.5},
      {{0, 0, 0, 0, 0.1}, 0.25, 0.25},
      {{0.9, 0.1, 0.8, 0.3, 0.7}, 0.25, 0.8},
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 0, 8},
      {{1, 2, 3, 4, 5, 6}, 0, 5},
      {{nan, 0.3, 0.4, 0.5, 0.6}, 0.2, 0.6},  // a NaN sorts last
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentile_threshold(c.values, c.floor), c.expected) << ::testing::PrintToString(c.values);
  }
}

// Long lists of few values repeated in patterns, as the rates of a deck's cards are, give the value a sort
// puts at the rank, to the bit.
TEST(PercentileThreshold, LongListsOfRepeatedValuesGiveTheValueASortPutsAtTheRank) {
  struct Case {
    const char* name;
    double (*value)(std::size_t);
  } const cases[] = {
      {"five rates in turn", [](std::size_t i) { return static_cast<double>(i * 7 % 13 % 5) / 4; }},
      {"both zeros", [](std::size_t i) { return i % 3 == 0 ? -0.0 : 0.0; }},
      {"one value", [](std::size_t) { return 0.5; }},
      {"descending runs", [](std::size_t i) { return -static_cast<double>(i / 1000); }},
  };
  // A plain < holds -0.0 and 0.0 equal and would leave their order open. std::strong_order puts
  // -0.0 first, so each place in the sorted list has one definite value.
  const auto in_total_order = [](double a, double b) { return std::strong_order(a, b) < 0; };
  for (const Case& c : cases) {
    for (const std::size_t size : {std::size_t{999}, std::size_t{50'000}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << size);
      std::vector<double> values(size);
      for (std::size_t i = 0; i < size; ++i) values[i] = c.value(i);
      std::vector<double> sorted = values;
      std::ranges::sort(sorted, in_total_order);
      // This is four fifths of the size rounded up in whole numbers, less one for the index: 999
      // gives 4000 / 5 = 800 and index 799, and 50,000 gives index 39,999.
      const double expected = sorted[(4 * size + 4) / 5 - 1];
      // A floor of minus infinity cannot lift the result, so the bare percentile is tested.
      const double floor = -std::numeric_limits<double>::infinity();
      // The bits are compared because == would accept -0.0 for 0.0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(percentile_threshold(values, floor)),
                std::bit_cast<std::uint64_t>(expected));
    }
  }
}

// Candidates need four answers; the thresholds follow all candidates of the deck.
TEST(ReadyFilterStats, ProblemCardsFollowTheDeckWideThresholds) {
  const auto items = study_items({card("a", "1", 1), card("b", "2", 2), card("c", "3", 3), card("d", "4", 4),
                                  card("e", "5", 5), card("f", "6", 6)});
  ReadyFilterInputs inputs;
  // card:4 and card:5 have no Again answers, so their schedules alone must make them problem
  // cards: one by its difficulty, the other by 2 lapses in 10 answers.
  CardSchedule hard = scheduled("card:4", MemoryState::Review, kTestNow);
  hard.difficulty = 8.5;
  CardSchedule lapsing = scheduled("card:5", MemoryState::Review, kTestNow);
  lapsing.lapses = 2;
  lapsing.difficulty = 5;
  test::add_schedule(inputs, hard);
  test::add_schedule(inputs, lapsing);
  // The Again rates of the five candidates are 0, 0, 0, 0.1 and 0.5, and the fourth of them is
  // 0.1. card:3 reaches that value, so a threshold without a floor could let it in.
  inputs.review_stats = shared_stats({
      {"card:1", answered(3, 3, 0)},   // too few answers, however bad
      {"card:2", answered(10, 5, 5)},  // Again rate 0.5, the highest of the deck
      {"card:3", answered(10, 1, 9)},
      {"card:4", answered(10, 0, 10)},  // difficulty above the floor
      {"card:5", answered(10, 0, 10)},  // lapse rate 0.2, at the floor
      {"card:6", answered(10, 0, 10)},
  });
  EXPECT_EQ(marked_keys(items, inputs, F::ProblemCards), (DatumKeySet{"card:2", "card:4", "card:5"}));

  ReadyFilterInputs single;
  // A lone candidate sets the percentile itself: its rate of 0.5 is compared with 0.5, so reaching
  // the threshold has to be enough.
  single.review_stats = shared_stats({{"card:2", answered(4, 2, 2)}});
  EXPECT_EQ(marked_keys(items, single, F::ProblemCards), DatumKeySet{"card:2"});
}

TEST(ReadyFilterStats, AsymmetryNeedsBothDirectionsAnsweredFourTimesAndAGapOfThreeTenths) {
  const auto items =
      study_items({card("a", "1", 1), card("b", "2", 2), card("c", "3", 3), card("d", "4", 4)}, {1, 2, 3, 4});
  ReadyFilterInputs inputs;
  // A direction's rate is (good + 1) / (answers + 2), so the gap is 3/6 for card:1 but 2/12 for
  // card:2. card:4 would pass with 1/5 against 5/6; its three forward answers are what keeps it
  // out.
  inputs.review_stats = shared_stats({
      {"card:1", answered(4, 0, 4)},
      {"card:1:reverse", answered(4, 3, 1)},  // 5/6 and 2/6
      {"card:2", answered(10, 0, 10)},
      {"card:2:reverse", answered(10, 2, 8)},  // 11/12 and 9/12
      {"card:3", answered(4, 3, 1)},
      {"card:3:reverse", answered(4, 0, 4)},  // the forward one is weaker
      {"card:4", answered(3, 3, 0)},
      {"card:4:reverse", answered(4, 0, 4)},  // three answers only
  });
  EXPECT_EQ(marked_keys(items, inputs, F::AsymmetryIssues), (DatumKeySet{"card:1:reverse", "card:3"}));
}

TEST(FilterChoiceLabels, TranslateAndAppendTheCounts) {
  // The counts start at zero and are indexed by the filter's enum value, as the labels are; 14 is
  // LowConfidenceSuccesses. A count of zero is still written, while std::nullopt leaves the counts
  // off.
  ReadyFilterCounts counts{};
  counts[0] = 12;
  counts[14] = 1;
  const auto english = collect_filter_choice_labels(Language::English, std::nullopt);
  ASSERT_EQ(english.size(), kReadyCardFilterCount);
  EXPECT_EQ(english[0], "All cards");
  EXPECT_EQ(english[9], "Duplicated prompts");
  EXPECT_EQ(english[14], "Low-confidence successes");
  const auto spanish = collect_filter_choice_labels(Language::Spanish, counts);
  EXPECT_EQ(spanish[0], "Todas las cartas (12)");
  EXPECT_EQ(spanish[1], "Cartas pendientes (0)");
  const auto galician = collect_filter_choice_labels(Language::Galician, counts);
  EXPECT_EQ(galician[14], "Acertos con confianza baixa (1)");
  EXPECT_EQ(ready_filter_label(F::NonReversible, Language::Galician), "Cartas non reversibles");
}

}  // namespace
}  // namespace brelin
