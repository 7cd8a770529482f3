// The answer statistics and stored schedules kept from the opening and kept current answer by answer, the
// marks kept with the deck snapshot, the ready view kept with its inputs (with every filter's marks), the
// first-seen times kept from the opening to the dashboards and the quiz's tables made ahead for the deck
// must equal a full read (or a quiz made from scratch) after any mix of answers (some dated before earlier
// ones), suspensions, reversals and their exclusion, card edits and removals, restores of an earlier
// database, answers stored behind the keeper's back and changes of the card filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "app/app_fixtures.h"
#include "app/card_edits.h"
#include "app/card_state_toggles.h"
#include "app/deck_card_marks.h"
#include "app/deck_opening.h"
#include "app/learning_dashboard_data.h"
#include "app/ready_view_data.h"
#include "app/session_answers.h"
#include "app/session_items.h"
#include "app/study_item_review_stats.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "engine/review_store_passes.h"
#include "engine/review_store_reversals.h"
#include "exams/exam_fixtures.h"
#include "exams/quiz_session.h"

namespace brelin::test {
namespace {

constexpr int kCards = 6;
constexpr CalibrationRecallRule kRule = CalibrationRecallRule::Lenient;

class KeptAnswerStatsTest : public AppStateTest {
 protected:
  // The kept schedules, by key and by item, against a read of every stored schedule.
  static void expect_schedules_equal_a_full_read(AppState& state, const ItemSchedules& kept) {
    const std::vector<StudyItem>& items = state.deck.items();
    const auto read = read_study_item_schedules(state.review_store, items);
    ASSERT_TRUE(read);
    EXPECT_EQ(*kept.by_key, *read);
    expect_schedules_by_item(items, kept, *read);
  }

  // The filter marks from the kept look-ups and their copies against marks from maps read anew.
  static void expect_marks_equal_fresh_ones(std::span<const StudyItem> items, const ItemSchedules& schedules,
                                            const ItemReviewStats& stats, const AttemptSummariesByKey& read,
                                            std::int64_t now) {
    ReadyFilterInputs kept;
    kept.schedules = schedules.by_key;
    kept.item_schedules = std::make_shared<const ItemSchedules>(schedules);
    kept.review_stats = stats.by_key;
    kept.item_review_stats = std::make_shared<const ItemReviewStats>(stats);
    kept.now = now;
    ReadyFilterInputs fresh;
    fresh.schedules = std::make_shared<const CardSchedulesByKey>(*schedules.by_key);
    fresh.review_stats = std::make_shared<const AttemptSummariesByKey>(read);
    fresh.now = now;
    EXPECT_EQ(mark_ready_filter_members(items, kept), mark_ready_filter_members(items, fresh));
  }

  // Restores the database kept at `copy` over the deck's, as a restore does: closed, replaced, opened again.
  AppState restored(AppState state, const std::filesystem::path& copy, const SettingsSection& options) {
    { AppState closing = std::move(state); }
    std::filesystem::remove(db_path().string() + "-wal");
    std::filesystem::remove(db_path().string() + "-shm");
    std::filesystem::copy_file(copy, db_path(), std::filesystem::copy_options::overwrite_existing);
    return opened(options);
  }

  void answer_through_a_session(AppState& state, std::size_t position, std::mt19937& random) {
    state.session =
        session_on_items(state, {position}, SessionKind::SessionUnscheduled, unix_seconds_or_zero(clock_));
    reveal_response_with_guess(state, static_cast<PromptGuess>(random() % 5));
    ASSERT_TRUE(record_feedback(state, static_cast<RecallFeedback>(1 + random() % 4)));
    end_study_session(state);
  }

  // The kept statistics and dashboard against a read of every answer by a cache that keeps nothing yet;
  // `kept` says that the state's cache must have read nothing again for them, the dashboard's first-seen
  // times included.
  void expect_kept_equals_a_full_read(AppState& state, const std::string& step, bool kept) {
    SCOPED_TRACE(step);
    const std::vector<StudyItem>& items = state.deck.items();
    const std::int64_t now = unix_seconds_or_zero(clock_);
    SharedReviewStats stats;
    SharedAnswerFold fold;
    SharedItemSchedules schedules;
    SharedItemReviewStats item_stats;
    ReviewReadCache& cache = state.review_read_cache;
    const std::uint64_t reads = cache.reads_run();
    stats = *cache.load_review_stats(state.review_store, items, kRule);
    item_stats = *cache.load_item_review_stats(state.review_store, items, kRule);
    fold = *cache.load_answer_fold(state.review_store, items, kRule, now);
    schedules = *cache.load_item_schedules(state.review_store, items);
    const auto gathered = gather_learning_dashboard_input(state);
    ASSERT_TRUE(gathered);
    if (kept) {
      EXPECT_EQ(cache.reads_run(), reads);
    }
    const AttemptSummariesByKey read_stats = *load_study_item_review_stats(state.review_store, items, kRule);
    EXPECT_EQ(*stats, read_stats);
    expect_review_stats_by_item(items, *item_stats, read_stats);
    expect_schedules_equal_a_full_read(state, *schedules);
    expect_marks_equal_fresh_ones(items, *schedules, *item_stats, read_stats, now);
    EXPECT_EQ(gathered->answers, fold);
    expect_first_seen_equal_a_full_read(state, *gathered->first_seen);
    expect_quiz_equals_one_made_from_scratch(state);
    ReviewReadCache fresh;
    const auto read = fresh.load_answer_fold(state.review_store, items, kRule, now);
    ASSERT_TRUE(read);
    EXPECT_EQ(build_learning_dashboard_model(gathered->input, *fold),
              build_learning_dashboard_model(reread_dashboard_input(state, gathered->input), **read));
    expect_kept_view_equals_a_full_read(state);
  }

  template <class T>
  static void expect_same_result(const Result<T, std::string>& kept, const Result<T, std::string>& read) {
    ASSERT_EQ(kept.has_value(), read.has_value());
    if (kept) {
      EXPECT_EQ(*kept, *read);
    }
  }

  // The ready view from the kept reads against a read with nothing kept; the kept view is then left in place
  // for the next step.
  static void expect_kept_view_equals_a_full_read(AppState& state) {
    EXPECT_EQ(state.deck.card_marks(), mark_deck_cards(state.deck.cards(), state.deck.reversed_keys()));
    const ReadyViewData kept = load_ready_view_data(state);
    const std::shared_ptr<ReadyViewMemo> memo = state.review_read_cache.ready_view_memo();
    ASSERT_NE(memo, nullptr);
    state.review_read_cache.keep_ready_view_memo(nullptr);
    const ReadyViewData read = load_ready_view_data(state);
    ASSERT_TRUE(kept.list);
    ASSERT_TRUE(read.list);
    EXPECT_EQ(kept.list->shown, read.list->shown);
    EXPECT_EQ(kept.list->filter_counts, read.list->filter_counts);
    EXPECT_EQ(kept.list_rows, read.list_rows);
    EXPECT_EQ(kept.duplicate_prompt_cards, read.duplicate_prompt_cards);
    expect_same_result(kept.queue, read.queue);
    expect_same_result(kept.any_card_eligible_for_reversal, read.any_card_eligible_for_reversal);
    expect_same_result(kept.last_bulk_reversal_cards, read.last_bulk_reversal_cards);
    EXPECT_EQ(*memo->marks, *state.review_read_cache.ready_view_memo()->marks);
    state.review_read_cache.keep_ready_view_memo(memo);
  }

  // The first-seen times the dashboard was handed against a read of every card's by key.
  static void expect_first_seen_equal_a_full_read(AppState& state, const ItemFirstSeenTimes& kept) {
    const std::vector<StudyItem>& items = state.deck.items();
    DatumKeySet card_keys;
    for (const StudyItem& item : items) card_keys.insert(item.key);
    const FirstSeenTimes read = *load_first_seen_times(state.review_store, card_keys);
    ItemFirstSeenTimes expected(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
      const auto found = read.find(items[position].key);
      if (!items[position].is_reverse && found != read.end()) expected[position] = found->second;
    }
    EXPECT_EQ(kept, expected);
  }

  // A quiz over the tables the deck made ahead against one whose tables are made for it, and against each
  // question ranked on its own, for a few seeds.
  void expect_quiz_equals_one_made_from_scratch(AppState& state) {
    state.deck.build_quiz_responses_ahead();
    const std::vector<StudyItem>& items = state.deck.items();
    const auto sessionable = list_sessionable_study_items(state, items, unix_seconds_or_zero(clock_));
    ASSERT_TRUE(sessionable);
    const QuizSetup setup{5, StudyDirection::Both, ExamSizeMode::Count};
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
      const auto ahead = build_quiz_session(state.deck.quiz_responses(), *sessionable, setup, seed, 0);
      const auto from_scratch = build_quiz_session(items, *sessionable, setup, seed, 0);
      ASSERT_EQ(ahead.has_value(), from_scratch.has_value());
      if (!ahead) {
        EXPECT_EQ(ahead.error(), from_scratch.error());
        continue;
      }
      EXPECT_EQ(every_question(ahead->session.questions), every_question(from_scratch->session.questions));
      EXPECT_EQ(ahead->queue, from_scratch->queue);
      // A quiz of every item asks exactly its own items: each question against one ranked on its own.
      const QuizSetup every{items.size(), StudyDirection::Both, ExamSizeMode::Count};
      const auto whole = build_quiz_session(state.deck.quiz_responses(), *sessionable, every, seed, 0);
      ASSERT_TRUE(whole);
      std::vector<std::size_t> eligible = whole->queue;
      std::sort(eligible.begin(), eligible.end());
      expect_questions_ranked_on_their_own(items, eligible, *whole, seed);
    }
  }

  // `gathered` with its schedules, passes and first-seen times read anew by key only, as a full read gives.
  static LearningDashboardInput reread_dashboard_input(AppState& state, LearningDashboardInput gathered) {
    DatumKeySet item_keys;
    DatumKeySet card_keys;
    for (const StudyItem& item : state.deck.items()) {
      item_keys.insert(item.key);
      if (!item.is_reverse) card_keys.insert(item.key);
    }
    gathered.item_schedules = {};
    gathered.item_first_seen_times = {};
    gathered.schedules = *read_study_item_schedules(state.review_store, state.deck.items());
    gathered.review_passes = *load_review_passes_touching_keys(state.review_store, item_keys);
    gathered.first_seen_times = *load_first_seen_times(state.review_store, card_keys);
    return gathered;
  }
};

// The view read ahead at the opening is the one the first draw takes, and it equals a view read from
// scratch: for a deck whose cards get ids at the opening, one already current (opened as the start opens
// it), and the database restored.
TEST_F(KeptAnswerStatsTest, TheViewReadAheadAtTheOpeningEqualsAFullRead) {
  const auto expect_first_draw_takes_the_view_read_ahead = [](AppState& state, const std::string& step) {
    SCOPED_TRACE(step);
    prepare_ready_view(state);
    const std::shared_ptr<ReadyViewMemo> ahead = state.review_read_cache.ready_view_memo();
    ASSERT_NE(ahead, nullptr);
    const std::uint64_t reuses = ahead->reuses;
    expect_kept_view_equals_a_full_read(state);
    EXPECT_EQ(ahead->reuses, reuses + 1);
  };
  write_deck("Q1\n---\nA1\n===\n\nQ2\n---\nA2\n===\n\nQ1\n---\nA3\n===\n");
  SettingsSection options;
  options.calibration_recall_rule = kRule;
  AppState state = opened(options);
  expect_first_draw_takes_the_view_read_ahead(state, "ids given");
  set_reversal(state, state.deck.items().front().key, true);
  std::mt19937 random(20261218);
  answer_through_a_session(state, 0, random);
  const std::filesystem::path earlier = dir_ / "earlier.sqlite3";
  ASSERT_TRUE(snapshot_review_database(state.review_store, earlier));
  answer_through_a_session(state, 1, random);
  { AppState closing = std::move(state); }
  // Checked ahead, as the start opens: the snapshot made beside the quick check serves the view.
  state = must_open(reopen_deck_checking_ahead(deck_path(), Language::English, options, services_));
  expect_first_draw_takes_the_view_read_ahead(state, "current, checked ahead");
  state = restored(std::move(state), earlier, options);
  expect_first_draw_takes_the_view_read_ahead(state, "restored");
}

TEST_F(KeptAnswerStatsTest, KeptStatisticsEqualAFullReadAfterEveryKindOfChange) {
  std::string deck = "deck_version=2\n:::\n";
  for (int card = 1; card <= kCards; ++card) {
    deck += "\nQ" + std::to_string(card) + "\n---\nA" + std::to_string(card) + "\n=" + std::to_string(card) +
            "=\n";
  }
  write_deck(deck);
  SettingsSection options;
  options.calibration_recall_rule = kRule;
  AppState state = opened(options);
  std::mt19937 random(20260417);
  const std::filesystem::path earlier = dir_ / "earlier.sqlite3";
  expect_kept_equals_a_full_read(state, "opened", true);
  for (int step = 0; step < 120; ++step) {
    const std::size_t position = random() % state.deck.items().size();
    const std::string key = state.deck.items()[position].key;
    const std::string card_key = std::string(strip_reverse_suffix(key).value_or(key));
    std::string done;
    bool kept = true;  // no change of the items or of the answers the keeper does not see
    switch (random() % 12) {
      case 0:  // the clock set back: this answer is dated before the key's earlier ones
        clock_.set(unix_seconds_or_zero(clock_) - 3 * 86400);
        answer_through_a_session(state, position, random);
        clock_.set(unix_seconds_or_zero(clock_) + 3 * 86400);
        done = "answer dated back " + key;
        break;
      case 1:
        ASSERT_TRUE(set_card_suspended(state.review_store, card_key, random() % 2 == 0));
        done = "suspension " + card_key;
        break;
      case 2:
        if (!state.deck.items()[position].is_reverse && state.deck.cards().size() > 1) {
          set_reversal(state, card_key, !state.deck.reversed_keys().contains(card_key));
          kept = false;
        }
        done = "reversal " + card_key;
        break;
      case 3:
        ASSERT_TRUE(
            add_card_to_deck(state, Datum{{}, "new " + std::to_string(step), "R" + std::to_string(step)}));
        done = "card added";
        kept = false;
        break;
      case 4:  // stored behind the keeper's back, as another writer would
        ASSERT_TRUE(record_review(state.review_store, key, PromptGuess::ProbablyKnow, RecallFeedback::Hard,
                                  unix_seconds_or_zero(clock_)));
        done = "answer stored directly " + key;
        kept = false;
        break;
      case 5:
        state.selected_item_key = key;
        ASSERT_TRUE(save_card_editor_changes(
            state, Datum{{}, "edited " + std::to_string(step), "R" + std::to_string(step)}));
        done = "edit " + key;
        break;
      case 6:  // a copy taken now, restored at a later step
        if (std::filesystem::exists(earlier)) {
          state = restored(std::move(state), earlier, options);
          std::filesystem::remove(earlier);
          done = "restore";
        } else {
          ASSERT_TRUE(snapshot_review_database(state.review_store, earlier));
          done = "copy to restore";
        }
        break;
      case 7:
        if (state.deck.cards().size() > 2) {
          state.selected_item_key = key;
          ASSERT_TRUE(remove_selected_card(state));
          kept = false;
        }
        done = "removal " + key;
        break;
      case 8:
        state.selected_item_key = key;
        ASSERT_TRUE(toggle_selected_card_reversal_exclusion(state));
        kept = false;
        done = "reversal exclusion " + card_key;
        break;
      case 9:
        state.ready_card_filter = static_cast<ReadyCardFilter>(random() % kReadyCardFilterCount);
        done = "card filter";
        break;
      default:
        clock_.set(unix_seconds_or_zero(clock_) + static_cast<std::int64_t>(random() % (9 * 86400)));
        answer_through_a_session(state, position, random);
        done = "answer " + key;
        break;
    }
    expect_kept_equals_a_full_read(state, std::to_string(step) + ": " + done, kept);
  }
}

}  // namespace
}  // namespace brelin::test
