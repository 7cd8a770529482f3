// The schedules and review statistics kept between list computations: read again after every change of the
// database, the recall rule or the items, and not otherwise.
#include "app/review_read_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/app_fixtures.h"
#include "app/deck_opening.h"
#include "app/ready_view_data.h"
#include "app/study_item_review_stats.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_schema.h"
#include "engine/sqlite_db.h"
#include "test_support/test_cards.h"

namespace brelin::test {
namespace {

constexpr std::string_view kDeck =
    "deck_version=2\nnext_card_id=3\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2=\n";

template <class T>
T must_load(const Result<T, std::string>& loaded) {
  if (!loaded) throw std::runtime_error("the statistics did not load: " + loaded.error());
  return *loaded;
}

class ReviewReadCacheTest : public AppStateTest {
 protected:
  void SetUp() override {
    write_deck(kDeck);
    state_.emplace(opened());
    answer("card:1", PromptGuess::CertainlyKnow, RecallFeedback::Again);
    answer("card:2", PromptGuess::CertainlyKnow, RecallFeedback::Hard);  // a failure only when strict
  }
  ReviewStore& store() { return state_->review_store; }
  void answer(std::string_view key, PromptGuess guess, RecallFeedback feedback) {
    expect_ok(record_review(store(), key, guess, feedback, kTestNow));
  }
  std::vector<StudyItem> items(DatumKeySet reversed = {}) const {
    return build_study_items(state_->deck.cards(), reversed);
  }
  AttemptSummariesByKey uncached(std::span<const StudyItem> items, CalibrationRecallRule rule) {
    return must_load(load_study_item_review_stats(store(), items, rule));
  }
  SharedReviewStats cached(std::span<const StudyItem> items, CalibrationRecallRule rule) {
    return must_load(cache_.load_review_stats(store(), items, rule));
  }
  CardSchedulesByKey uncached_schedules(std::span<const StudyItem> items) {
    return must_load(read_study_item_schedules(store(), items));
  }
  SharedCardSchedules cached_schedules(std::span<const StudyItem> items) {
    return must_load(cache_.load_schedules(store(), items));
  }

  std::optional<AppState> state_;
  ReviewReadCache cache_;
};

TEST_F(ReviewReadCacheTest, UnchangedDatabaseGivesTheKeptReadsWithoutReadingAgain) {
  const auto first = cached(items(), CalibrationRecallRule::Strict);
  const auto first_schedules = cached_schedules(items());
  const auto again = cached(items(), CalibrationRecallRule::Strict);
  const auto again_schedules = cached_schedules(items());
  EXPECT_EQ(again, first);
  EXPECT_EQ(again_schedules, first_schedules);
  EXPECT_EQ(cache_.reads_run(), 2u);
  EXPECT_EQ(*again, uncached(items(), CalibrationRecallRule::Strict));
  EXPECT_EQ(*again_schedules, uncached_schedules(items()));
}

TEST_F(ReviewReadCacheTest, EveryChangeOfTheAnswersIsReadAgain) {
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"an answer", [&] { answer("card:2", PromptGuess::CertainlyKnow, RecallFeedback::Again); }},
      {"a delete",
       [&] { expect_ok(store().db().execute("DELETE FROM review_events WHERE datum_key = 'card:2'")); }},
      {"a scrub", [&] { expect_ok(scrub_review_database(store(), {"card:2"}, {})); }},
      {"a key move", [&] { expect_ok(rename_datum_key(store(), "card:1", "card:3")); }},
      {"another connection",
       [&] {
         RawDb(db_path()).exec(
             "INSERT INTO review_events (datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
             "VALUES ('card:1', 1700000100, 4, 1)");
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    SetUp();
    const auto before = cached(items(), CalibrationRecallRule::Strict);
    (void)cached_schedules(items());
    const std::uint64_t reads = cache_.reads_run();
    change();
    const auto after = cached(items(), CalibrationRecallRule::Strict);
    EXPECT_EQ(cache_.reads_run(), reads + 1);
    const auto after_schedules = cached_schedules(items());
    EXPECT_NE(*after, *before);
    EXPECT_EQ(*after, uncached(items(), CalibrationRecallRule::Strict));
    EXPECT_EQ(*after_schedules, uncached_schedules(items()));
  }
}

TEST_F(ReviewReadCacheTest, EachReadIsKeptThroughChangesOfOtherTablesOnly) {
  const auto stats = cached(items(), CalibrationRecallRule::Strict);
  const auto schedules = cached_schedules(items());
  expect_ok(set_card_flagged(store(), "card:1", true, clock_));
  expect_ok(set_card_suspended(store(), "card:2", true, clock_));
  EXPECT_EQ(cached(items(), CalibrationRecallRule::Strict), stats);
  EXPECT_EQ(cached_schedules(items()), schedules);
  EXPECT_EQ(cache_.reads_run(), 2u);

  expect_ok(store().db().execute("UPDATE card_schedules SET lapses = lapses + 1"));
  EXPECT_EQ(cached(items(), CalibrationRecallRule::Strict), stats);
  EXPECT_EQ(*cached_schedules(items()), uncached_schedules(items()));
  EXPECT_EQ(cache_.reads_run(), 3u);
}

// Each item's schedule as the uncached read has it (none for the unanswered reverse item); the look-ups are
// kept with the schedules and made again with them.
TEST_F(ReviewReadCacheTest, ItemSchedulesAreEachItemsScheduleAndFollowTheKeptRead) {
  const auto expect_each_items_schedule = [&](std::span<const StudyItem> items,
                                              const ItemSchedules& looked_up) {
    expect_schedules_by_item(items, looked_up, uncached_schedules(items));
  };
  const std::vector<StudyItem> with_reverse = items({"card:1"});
  const auto first = must_load(cache_.load_item_schedules(store(), with_reverse));
  expect_each_items_schedule(with_reverse, *first);
  EXPECT_EQ(must_load(cache_.load_item_schedules(store(), with_reverse)), first);

  answer("card:2", PromptGuess::CertainlyKnow, RecallFeedback::Again);
  const auto after_answer = must_load(cache_.load_item_schedules(store(), with_reverse));
  EXPECT_NE(after_answer, first);
  expect_each_items_schedule(with_reverse, *after_answer);

  const std::vector<StudyItem> forward = items();
  expect_each_items_schedule(forward, *must_load(cache_.load_item_schedules(store(), forward)));
  EXPECT_EQ(cache_.reads_run(), 3u);
}

// A key answered for the first time gets its look-up at its own place among the items, also when the place
// the caller gives holds another key; a later answer keeps it current whatever place is given.
TEST_F(ReviewReadCacheTest, AFirstAnswerTakesItsPlaceAmongTheKeptItemSchedules) {
  const std::vector<StudyItem> reversed = items({"card:1", "card:2"});
  const auto place_of = [&](std::string_view key) {
    return static_cast<std::size_t>(std::ranges::find(reversed, key, &StudyItem::key) - reversed.begin());
  };
  struct Case {
    std::string key;
    std::optional<std::size_t> place;
  };
  const Case cases[] = {{"card:1:reverse", place_of("card:1:reverse")},
                        {"card:2:reverse", place_of("card:1")},
                        {"card:1:reverse", reversed.size()},
                        {"card:2:reverse", std::nullopt}};
  (void)must_load(cache_.load_item_schedules(store(), reversed));
  const std::uint64_t reads = cache_.reads_run();
  for (const Case& answered : cases) {
    SCOPED_TRACE(answered.key);
    const auto recorded = expect_ok(record_review_in_full(store(), answered.key, PromptGuess::ProbablyKnow,
                                                          RecallFeedback::Good, kTestNow));
    cache_.note_answer(recorded, answered.place);
    expect_schedules_by_item(reversed, *must_load(cache_.load_item_schedules(store(), reversed)),
                             uncached_schedules(reversed));
  }
  EXPECT_EQ(cache_.reads_run(), reads);
}

// Two cards written without a number and with the same texts share one key: its first answer gives both
// items the schedule, whichever place the caller gives.
TEST_F(ReviewReadCacheTest, AFirstAnswerOfASharedKeyReachesEveryItemOfThatKey) {
  const std::optional<std::size_t> places[] = {0, 2, std::nullopt};
  for (std::size_t at = 0; at < std::size(places); ++at) {
    SCOPED_TRACE(at);
    const std::string prompt = "same " + std::to_string(at);
    const std::vector<Datum> cards{card(prompt, "card"), card("other", "card"), card(prompt, "card")};
    const std::vector<StudyItem> sharing = build_study_items(cards, {});
    ASSERT_EQ(sharing.front().key, sharing.back().key);
    ReviewReadCache cache;
    (void)must_load(cache.load_item_schedules(store(), sharing));
    const auto recorded = expect_ok(record_review_in_full(
        store(), sharing.front().key, PromptGuess::ProbablyKnow, RecallFeedback::Good, kTestNow));
    cache.note_answer(recorded, places[at]);
    expect_schedules_by_item(sharing, *must_load(cache.load_item_schedules(store(), sharing)),
                             uncached_schedules(sharing));
  }
}

// Each item's summary is looked up once and kept: a noted answer changes the kept look-ups in place, or a
// copy of them while a list still holds them, which then keeps what it was handed.
TEST_F(ReviewReadCacheTest, ItemReviewStatsFollowNotedAnswersAndLeaveWhatWasHandedOutAlone) {
  constexpr auto kRule = CalibrationRecallRule::Strict;
  const std::vector<StudyItem> with_reverse = items({"card:1"});
  const auto load = [&] { return must_load(cache_.load_item_review_stats(store(), with_reverse, kRule)); };
  const auto note_answer = [&](std::string_view key) {
    const auto recorded = expect_ok(
        record_review_in_full(store(), key, PromptGuess::CertainlyKnow, RecallFeedback::Again, kTestNow));
    cache_.note_answer(recorded);
  };
  const auto held = load();
  const AttemptSummariesByKey before_answers = uncached(with_reverse, kRule);
  expect_review_stats_by_item(with_reverse, *held, before_answers);
  EXPECT_EQ(load(), held);
  const std::uint64_t reads = cache_.reads_run();

  note_answer("card:2");
  auto copied = load();
  EXPECT_NE(copied, held);
  expect_review_stats_by_item(with_reverse, *held, before_answers);
  expect_review_stats_by_item(with_reverse, *copied, uncached(with_reverse, kRule));

  const ItemReviewStats* kept = copied.get();
  copied.reset();
  note_answer("card:1:reverse");
  const auto in_place = load();
  EXPECT_EQ(in_place.get(), kept);
  expect_review_stats_by_item(with_reverse, *in_place, uncached(with_reverse, kRule));
  EXPECT_EQ(cache_.reads_run(), reads);
}

// An answer another connection stores while this one answers (just before its answer, or after it and before
// it is noted) is no part of this answer's step: the kept reads are read again.
TEST_F(ReviewReadCacheTest, AnotherConnectionsAnswerAroundAnAnswerIsReadAgain) {
  constexpr auto kRule = CalibrationRecallRule::Strict;
  for (const bool other_first : {true, false}) {
    SCOPED_TRACE(other_first ? "before the answer" : "after the answer");
    SetUp();
    cache_ = ReviewReadCache();
    (void)cached(items(), kRule);
    (void)cached_schedules(items());
    (void)must_load(cache_.load_answer_fold(store(), items(), kRule, kTestNow));
    ReviewStore other = expect_ok(open_review_store(db_path()));
    const auto other_answers = [&] {
      expect_ok(record_review(other, "card:1", PromptGuess::DontKnow, RecallFeedback::Good, kTestNow));
    };
    if (other_first) other_answers();
    const auto recorded = expect_ok(
        record_review_in_full(store(), "card:2", PromptGuess::DontKnow, RecallFeedback::Easy, kTestNow));
    if (!other_first) other_answers();
    cache_.note_answer(recorded);
    EXPECT_EQ(*cached(items(), kRule), uncached(items(), kRule));
    EXPECT_EQ(*cached_schedules(items()), uncached_schedules(items()));
    const auto answers_of_card_1 = [&](ReviewReadCache& cache) {
      return must_load(cache.load_answer_fold(store(), items(), kRule, kTestNow))
          ->facts_of("card:1")
          ->answers;
    };
    ReviewReadCache fresh;
    EXPECT_EQ(answers_of_card_1(cache_), answers_of_card_1(fresh));
  }
}

TEST_F(ReviewReadCacheTest, AnotherRuleOrOtherItemsAreReadAgain) {
  const auto strict = cached(items(), CalibrationRecallRule::Strict);
  const auto lenient = cached(items(), CalibrationRecallRule::Lenient);
  EXPECT_EQ(*lenient, uncached(items(), CalibrationRecallRule::Lenient));
  EXPECT_NE(*lenient, *strict);
  const auto with_reverse = cached(items({"card:1"}), CalibrationRecallRule::Lenient);
  EXPECT_EQ(*with_reverse, uncached(items({"card:1"}), CalibrationRecallRule::Lenient));
  EXPECT_EQ(cache_.reads_run(), 3u);
}

TEST_F(ReviewReadCacheTest, AReadInsideATransactionIsNotKeptPastItsRollback) {
  const auto committed = uncached(items(), CalibrationRecallRule::Strict);
  {
    auto transaction = expect_ok(WriteTransaction::begin(store().db()));
    answer("card:2", PromptGuess::CertainlyKnow, RecallFeedback::Again);
    EXPECT_NE(*cached(items(), CalibrationRecallRule::Strict), committed);
    EXPECT_EQ(*cached_schedules(items()), uncached_schedules(items()));
  }
  EXPECT_EQ(*cached(items(), CalibrationRecallRule::Strict), committed);
  EXPECT_EQ(*cached_schedules(items()), uncached_schedules(items()));
  EXPECT_EQ(cache_.reads_run(), 4u);
}

// An answer stored inside a transaction that is then rolled back never committed: noting it leaves nothing
// kept that the rollback took away.
TEST_F(ReviewReadCacheTest, AnAnswerNotedInsideATransactionIsNotKeptPastItsRollback) {
  constexpr auto kRule = CalibrationRecallRule::Strict;
  (void)cached(items(), kRule);
  (void)cached_schedules(items());
  (void)must_load(cache_.load_answer_fold(store(), items(), kRule, kTestNow));
  {
    auto transaction = expect_ok(WriteTransaction::begin(store().db()));
    cache_.note_answer(expect_ok(
        record_review_in_full(store(), "card:2", PromptGuess::DontKnow, RecallFeedback::Easy, kTestNow)));
  }
  EXPECT_EQ(*cached(items(), kRule), uncached(items(), kRule));
  EXPECT_EQ(*cached_schedules(items()), uncached_schedules(items()));
  const auto answers_of_card_2 = [&](ReviewReadCache& cache) {
    return must_load(cache.load_answer_fold(store(), items(), kRule, kTestNow))->facts_of("card:2")->answers;
  };
  ReviewReadCache fresh;
  EXPECT_EQ(answers_of_card_2(cache_), answers_of_card_2(fresh));
}

// An answer whose schedule write fails is taken back out and noted nowhere; the kept reads, and those the
// next answer notes, still equal a full read.
TEST_F(ReviewReadCacheTest, AFailedAnswerLeavesTheKeptReadsEqualToAFullRead) {
  constexpr auto kRule = CalibrationRecallRule::Strict;
  // A schedule table that refuses a second repetition of card:2 (answered once already).
  expect_ok(store().db().execute(
      "ALTER TABLE card_schedules RENAME TO earlier_schedules; CREATE TABLE card_schedules (" +
      std::string(review_schema::kCardSchedulesColumns) +
      ", CHECK (datum_key <> 'card:2' OR repetitions < 2)); "
      "INSERT INTO card_schedules SELECT * FROM earlier_schedules; DROP TABLE earlier_schedules"));
  const auto expect_kept_equal_a_full_read = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(*cached(items(), kRule), uncached(items(), kRule));
    EXPECT_EQ(*cached_schedules(items()), uncached_schedules(items()));
  };
  expect_kept_equal_a_full_read("kept");
  EXPECT_FALSE(
      record_review_in_full(store(), "card:2", PromptGuess::DontKnow, RecallFeedback::Easy, kTestNow + 60));
  expect_kept_equal_a_full_read("after the failed answer");
  cache_.note_answer(expect_ok(
      record_review_in_full(store(), "card:1", PromptGuess::DontKnow, RecallFeedback::Easy, kTestNow + 120)));
  expect_kept_equal_a_full_read("after the next answer");
}

TEST_F(ReviewReadCacheTest, TheReadyViewKeepsItsReadsUntilAnAnswerIsRecorded) {
  const auto counts = [&] { return load_ready_view_data(*state_).list->filter_counts; };
  const auto reads = [&] { return state_->review_read_cache.reads_run(); };
  const auto first = counts();
  EXPECT_EQ(counts(), first);
  EXPECT_EQ(reads(), 2u) << "the schedules and the statistics, once";

  answer("card:2", PromptGuess::CertainlyKnow, RecallFeedback::Again);
  const auto after_answer = counts();
  EXPECT_EQ(reads(), 4u);
  EXPECT_NE(after_answer, first);
  AppState reopened = opened();
  EXPECT_EQ(after_answer, load_ready_view_data(reopened).list->filter_counts);
}

// The opening's check reads every answer anyway; the list's statistics come from that read, the same as a
// read of their own, also for a reverse item and for a key whose answers a clock set back put out of order.
TEST_F(ReviewReadCacheTest, TheOpeningHandsTheListTheStatisticsItsCheckTallied) {
  expect_ok(set_card_reversals_for_keys(store(), std::vector<std::string>{"card:1"}, true));
  answer("card:1:reverse", PromptGuess::DontKnow, RecallFeedback::Good);
  expect_ok(
      record_review(store(), "card:2", PromptGuess::ProbablyKnow, RecallFeedback::Again, kTestNow - 600));
  for (const CalibrationRecallRule rule : {CalibrationRecallRule::Strict, CalibrationRecallRule::Lenient}) {
    SettingsSection options;
    options.calibration_recall_rule = rule;
    AppState reopened = opened(options);
    ASSERT_EQ(reopened.deck.items().size(), 3u);
    const auto kept = must_load(
        reopened.review_read_cache.load_review_stats(reopened.review_store, reopened.deck.items(), rule));
    EXPECT_EQ(reopened.review_read_cache.reads_run(), 0u) << "no read of its own";
    EXPECT_EQ(*kept, uncached(reopened.deck.items(), rule));
  }
}

// A kept fold gives each item the summary of its own key, whether the fold numbered the keys in item order
// (taken by place) or in another order, or among other keys (looked up).
TEST_F(ReviewReadCacheTest, StatisticsFromAKeptFoldInAnyKeyOrderEqualAFullRead) {
  constexpr auto kRule = CalibrationRecallRule::Strict;
  answer("card:1:reverse", PromptGuess::DontKnow, RecallFeedback::Good);
  const std::vector<StudyItem> with_reverse = items({"card:1"});
  ASSERT_EQ(with_reverse.size(), 3u);
  std::vector<DashboardItem> in_item_order;
  for (const StudyItem& item : with_reverse) in_item_order.push_back({item.key, item.is_reverse});
  std::vector<DashboardItem> reversed(in_item_order.rbegin(), in_item_order.rend());
  std::vector<DashboardItem> after_another = in_item_order;
  after_another.insert(after_another.begin(), {"card:99", false});
  std::vector<DashboardItem> before_another = in_item_order;
  before_another.push_back({"card:99", false});
  const AttemptSummariesByKey expected = uncached(with_reverse, kRule);
  const struct {
    const char* name;
    std::vector<DashboardItem> fold_items;
  } cases[] = {{"item order", in_item_order},
               {"reversed", reversed},
               {"after another key", after_another},
               {"before another key", before_another}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fold = std::make_shared<DashboardAnswerFold>(c.fold_items, kRule, kTestNow);
    expect_ok(feed_stored_answers(store(), fold->keys(), *fold));
    ReviewReadCache cache;
    cache.keep_answer_fold(with_reverse, *store().db().table_change_marker("review_events"), fold);
    const auto looked_up = must_load(cache.load_item_review_stats(store(), with_reverse, kRule));
    EXPECT_EQ(cache.reads_run(), 0u) << "no read of its own";
    EXPECT_EQ(*looked_up->by_key, expected);
    expect_review_stats_by_item(with_reverse, *looked_up, expected);
  }
}

// A deck long enough for its keys to be taken in ranges on several threads: the keys before a key the items
// do not have are taken by place, those after it looked up, each given its own key's summary.
TEST_F(ReviewReadCacheTest, ALongDeckTakenInRangesGivesEachItemItsOwnKeysSummary) {
  constexpr auto kRule = CalibrationRecallRule::Lenient;
  std::vector<Datum> cards;
  for (std::uint64_t id = 1; id <= 4 * kLeastItemsPerRange + 3; ++id) cards.push_back(card("p", "r", id));
  const std::vector<StudyItem> long_deck = build_study_items(cards, {});
  std::vector<DashboardItem> fold_items;
  for (const StudyItem& item : long_deck) fold_items.push_back({item.key, false});
  fold_items.insert(fold_items.begin() + static_cast<std::ptrdiff_t>(long_deck.size() / 2),
                    {"card:0", false});
  auto fold = std::make_shared<DashboardAnswerFold>(fold_items, kRule, kTestNow);
  for (std::uint32_t number = 0; number < fold->keys().size(); number += 2) {
    const auto feedback = number % 3 == 0 ? RecallFeedback::Again : RecallFeedback::Good;
    fold->add(number, {kTestNow - 60, PromptGuess::CertainlyKnow, feedback});
  }
  ReviewReadCache cache;
  cache.keep_answer_fold(long_deck, *store().db().table_change_marker("review_events"), fold);
  const auto looked_up = must_load(cache.load_item_review_stats(store(), long_deck, kRule));
  ASSERT_EQ(looked_up->by_item.size(), long_deck.size());
  for (std::size_t i = 0; i < long_deck.size(); ++i) {
    const AttemptSummary* summary = looked_up->by_item[i];
    ASSERT_NE(summary, nullptr) << i;
    ASSERT_EQ(*summary, fold->facts_of(long_deck[i].key)->tally.summary(kRule)) << i;
    ASSERT_EQ(summary, &looked_up->by_key->at(long_deck[i].key)) << i;
  }
}

// The check reads every stored schedule anyway; the list's schedules come from that read, the same as a read
// of their own (a reverse item's, none for a card without one, nothing of a key the deck no longer has), and
// an answer after the opening is read again.
TEST_F(ReviewReadCacheTest, TheOpeningHandsTheListTheSchedulesItsCheckRead) {
  expect_ok(set_card_reversals_for_keys(store(), std::vector<std::string>{"card:1", "card:2"}, true));
  answer("card:1:reverse", PromptGuess::DontKnow, RecallFeedback::Good);
  answer("card:99", PromptGuess::DontKnow, RecallFeedback::Good);
  AppState reopened = opened();
  const std::vector<StudyItem>& items = reopened.deck.items();
  ASSERT_EQ(items.size(), 4u);
  auto& cache = reopened.review_read_cache;
  const auto kept = must_load(cache.load_schedules(reopened.review_store, items));
  EXPECT_EQ(cache.reads_run(), 0u) << "no read of its own";
  const CardSchedulesByKey expected = must_load(read_study_item_schedules(reopened.review_store, items));
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(*kept, expected);

  expect_ok(record_review(reopened.review_store, "card:2:reverse", PromptGuess::DontKnow,
                          RecallFeedback::Good, kTestNow));
  const auto after_answer = must_load(cache.load_schedules(reopened.review_store, items));
  EXPECT_EQ(cache.reads_run(), 1u);
  EXPECT_EQ(*after_answer, must_load(read_study_item_schedules(reopened.review_store, items)));
}

// The check reads every first-seen record anyway; the dashboard's times come from that read and the records
// the opening makes for new cards, the same as a read of their own, whether the opening checks for itself or
// takes a check made ahead.
TEST_F(ReviewReadCacheTest, TheOpeningHandsTheDashboardTheFirstSeenTimesItsCheckRead) {
  expect_ok(set_card_reversals_for_keys(store(), std::vector<std::string>{"card:1"}, true));
  const struct {
    const char* name;
    std::function<AppState()> open;
  } openings[] = {
      {"checking itself", [this] { return opened(); }},
      {"checked ahead",
       [this] {
         return must_open(reopen_deck_checking_ahead(deck_path(), Language::English, {}, services_));
       }},
  };
  std::string deck(kDeck);
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.name);
    deck += std::string("\nnew ") + opening.name + "\n---\nR\n===\n";  // seen first by this opening
    write_deck(deck);
    state_.reset();
    clock_.set(unix_seconds_or_zero(clock_) + 60);
    AppState reopened = opening.open();
    const std::vector<StudyItem>& items = reopened.deck.items();
    std::vector<std::string_view> keys;
    for (const StudyItem& item : items) keys.push_back(item.key);
    const TextKeyIndex numbered(keys);
    auto& cache = reopened.review_read_cache;
    const auto kept = must_load(cache.load_item_first_seen_times(reopened.review_store, items, numbered,
                                                                 unix_seconds_or_zero(clock_)));
    EXPECT_EQ(cache.reads_run(), 0u) << "no read of its own";
    ReviewReadCache fresh;
    EXPECT_EQ(*kept, *must_load(fresh.load_item_first_seen_times(reopened.review_store, items, numbered,
                                                                 std::nullopt)));
    EXPECT_EQ(kept->back(), unix_seconds_or_zero(clock_));
  }
}

}  // namespace
}  // namespace brelin::test
