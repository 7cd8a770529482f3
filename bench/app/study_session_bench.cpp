// Study sessions on the large deck: 50,000 cards with 1,000,000 answers. Targets: start_scheduled_review
// under 50 ms (the review-database backup of a session start copies the whole database on a thread of its
// own; with it the start is measured on its own); one answer (record_feedback with its stored schedule, then
// the next card's texts) under 5 ms, also while that copy runs. The other starts are measured alongside.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/exam_sessions.h"
#include "app/review_db_maintenance.h"
#include "app/session_answers.h"
#include "app/session_starts.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_maintenance.h"
#include "large_deck_folder.h"

namespace brelin {
namespace {

SettingsSection session_options(std::uint64_t minimum_cards, ReviewDbBackupPolicy backups) {
  SettingsSection options;
  options.minimum_cards_per_session = minimum_cards;
  options.review_db_backup_policy = backups;
  return options;
}

AppState opened_deck(std::uint64_t minimum_cards = 0,
                     ReviewDbBackupPolicy backups = ReviewDbBackupPolicy::Off) {
  return bench::large_deck_with_ids().open(session_options(minimum_cards, backups));
}

void expect_session(benchmark::State& state, const AppState& app) {
  if (!app.session) state.SkipWithError(app.status_text.c_str());
}

void BM_StartScheduledReview(benchmark::State& state) {
  AppState app = opened_deck(static_cast<std::uint64_t>(state.range(0)),
                             static_cast<ReviewDbBackupPolicy>(state.range(1)));
  for (auto _ : state) start_scheduled_review(app);
  expect_session(state, app);
  if (app.session) state.counters["queued"] = static_cast<double>(app.session->queue.size());
}
BENCHMARK(BM_StartScheduledReview)
    ->ArgNames({"minimum", "backup"})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Args({50'000, 1})
    ->Args({100, 0})  // with the retained review-database backup of a session start
    ->Unit(benchmark::kMillisecond);

void BM_ForceStartSession(benchmark::State& state) {
  AppState app = opened_deck();
  for (auto _ : state) force_start_session(app);
  expect_session(state, app);
}
BENCHMARK(BM_ForceStartSession)->Unit(benchmark::kMillisecond);

void BM_StartFlaggedReview(benchmark::State& state) {
  AppState app = opened_deck();
  std::vector<std::string> flagged;
  for (int card = 0; card < bench::large_deck_cards(); card += 10)
    flagged.push_back(bench::large_deck_card_id_key(card));
  if (!set_indefinite_card_state_for_keys(app.review_store, flagged, kCardStateFlag, true)) {
    state.SkipWithError("could not flag the cards");
  }
  for (auto _ : state) start_flagged_review(app);
  expect_session(state, app);
  (void)set_indefinite_card_state_for_keys(app.review_store, flagged, kCardStateFlag, false);
}
BENCHMARK(BM_StartFlaggedReview)->Unit(benchmark::kMillisecond);

void BM_StartExamAndQuizSessions(benchmark::State& state) {
  AppState app = opened_deck();
  const bool quiz = state.range(0) == 1;
  ExamSetup exam;
  exam.size_value = 20;
  QuizSetup setup;
  setup.size_value = 20;
  for (auto _ : state) {
    if (quiz) {
      benchmark::DoNotOptimize(start_quiz_session(app, setup));
    } else {
      benchmark::DoNotOptimize(start_exam_session(app, exam));
    }
  }
  expect_session(state, app);
}
BENCHMARK(BM_StartExamAndQuizSessions)->ArgName("quiz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A brisk minute of answers (or commits): the window's minute tick copies the review database's log into its
// file between them, outside any answer.
constexpr std::int64_t kAnswersPerTick = 60;

// The minute tick's copy before the `done`-th answer (or commit) when a minute is over, untimed.
void tick_between_answers(benchmark::State& state, ReviewStore& store, std::int64_t done) {
  if (done % kAnswersPerTick != 0) return;
  state.PauseTiming();
  bench::must(checkpoint_review_log(store));
  state.ResumeTiming();
}

// One answer as the review keys give it: the guess, the grade with its stored event and schedule, then the
// texts of the card that has become current. The session runs over every card, so it never wraps.
void BM_RecordFeedbackAndNextCard(benchmark::State& state) {
  bench::large_deck_with_ids().reset();
  {
    AppState app = opened_deck();
    force_start_session(app);
    std::int64_t answered = 0;
    for (auto _ : state) {
      tick_between_answers(state, app.review_store, ++answered);
      reveal_response_with_guess(app, PromptGuess::ProbablyKnow);
      if (record_feedback(app, RecallFeedback::Good)) state.SkipWithError("the session came to its end");
      benchmark::DoNotOptimize(current_session_card_texts(app));
    }
    if (!app.session || app.session->answers != static_cast<std::uint64_t>(state.iterations()))
      state.SkipWithError(app.status_text.c_str());
    if (app.review_store.write_ahead_log_unavailable()) state.SetLabel("rollback journal");
  }
  // Later runs start again from the deck as generated, once the store has closed.
  bench::large_deck_with_ids().reset();
}
BENCHMARK(BM_RecordFeedbackAndNextCard)->Unit(benchmark::kMicrosecond);

// The same answer while the session start's copy of the whole database runs beside it on its own
// connection: each answer is timed with a copy running (a new one starts, untimed, when the last is over).
// The slowest answer is reported too, since the copy's final flush may hold one answer's commit.
void BM_RecordFeedbackBesideTheStartCopy(benchmark::State& state) {
  bench::large_deck_with_ids().reset();
  {
    AppState app = opened_deck(0, ReviewDbBackupPolicy::OnSessionStart);
    force_start_session(app);
    std::uint64_t copies = 1;
    std::chrono::steady_clock::duration slowest{};
    for (auto _ : state) {
      if (!app.session_start_backup || app.session_start_backup->over()) {
        state.PauseTiming();
        finish_session_start_backup(app);
        (void)back_up_review_database_on_session_start(app, "", {});
        ++copies;
        state.ResumeTiming();
      }
      const auto began = std::chrono::steady_clock::now();
      reveal_response_with_guess(app, PromptGuess::ProbablyKnow);
      if (record_feedback(app, RecallFeedback::Good)) state.SkipWithError("the session came to its end");
      benchmark::DoNotOptimize(current_session_card_texts(app));
      slowest = std::max(slowest, std::chrono::steady_clock::now() - began);
    }
    if (!app.session_start_backup) state.SkipWithError("the copy did not run on a thread of its own");
    finish_session_start_backup(app);
    if (app.pending_warning) state.SkipWithError(app.pending_warning->c_str());
    state.counters["copies"] = static_cast<double>(copies);
    state.counters["slowest_ms"] = std::chrono::duration<double, std::milli>(slowest).count();
  }
  bench::large_deck_with_ids().reset();
}
BENCHMARK(BM_RecordFeedbackBesideTheStartCopy)->Unit(benchmark::kMicrosecond);

// The disk's floor for an answer: one small row committed durably in a database of its own beside the deck,
// in the same journal mode as the review database.
void BM_BareDurableCommit(benchmark::State& state) {
  const auto path = bench::large_deck_with_ids().db_path().parent_path() / "bare-commit.sqlite3";
  {
    auto store = bench::must(open_review_store(path));
    bench::must(store.db().execute("CREATE TABLE IF NOT EXISTS bare_commit (at INTEGER)"));
    std::int64_t at = 0;
    for (auto _ : state) {
      tick_between_answers(state, store, at + 1);
      auto transaction = bench::must(WriteTransaction::begin(store.db()));
      auto insert = bench::must(store.db().prepare_cached("INSERT INTO bare_commit (at) VALUES (?1)"));
      bench::must(insert.bind(1, ++at));
      bench::must(insert.run());
      bench::must(transaction.commit());
    }
    if (store.write_ahead_log_unavailable()) state.SetLabel("rollback journal");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_BareDurableCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brelin
