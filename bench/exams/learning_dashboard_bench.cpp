// The learning dashboard of the large deck (50,000 cards with 1,000,000 answers, every tenth card with a
// reverse item), from gathered values to the joined report text. Target, together with the gathering from
// the review database: under 1 s.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "../engine/review_store_bench_data.h"
#include "exams/learning_dashboard_model.h"
#include "exams/learning_dashboard_texts.h"

namespace brelin {
namespace {

const std::int64_t kNow = bench::kFirstAnswerAt + std::int64_t{bench::large_deck_events()} * 60;
constexpr int kAnswersPerPass = 50;

// What the gathering hands over: items, schedules, histories grouped by key, one pass per 50 answers,
// first-seen times, and a few hundred suspended and deferred cards.
LearningDashboardInput large_deck_input() {
  LearningDashboardInput input;
  for (int card = 0; card < bench::large_deck_cards(); ++card) {
    std::string key = "card:" + std::to_string(card);
    if (card % 10 == 0) input.items.push_back({key + ":reverse", true});
    if (card % 97 == 0) input.suspended_keys.insert(key);
    if (card % 83 == 7) input.deferred_keys.insert(key);
    input.first_seen_times.emplace(key, bench::kFirstAnswerAt + card);
    input.items.push_back({std::move(key), false});
  }
  std::vector<ReviewEvent> events = bench::generated_review_events();
  for (CardSchedule& schedule : replay_all_review_histories(events)) {
    std::string key = schedule.datum_key;
    input.schedules.emplace(std::move(key), std::move(schedule));
  }
  for (std::size_t start = 0; start < events.size(); start += kAnswersPerPass) {
    const ReviewEvent& first = events[start];
    const ReviewEvent& last = events[std::min(start + kAnswersPerPass, events.size()) - 1];
    input.review_passes.push_back({first.reviewed_at_unix_seconds, last.reviewed_at_unix_seconds, true, false,
                                   kAnswersPerPass, kAnswersPerPass, kAnswersPerPass - 5});
  }
  for (const ReviewEvent& event : events) {
    input.histories[event.datum_key].push_back(
        {event.reviewed_at_unix_seconds, event.prompt_guess, event.recall_feedback});
  }
  return input;
}

const LearningDashboardInput& large_deck() {
  static const LearningDashboardInput input = large_deck_input();
  return input;
}

void BM_LearningDashboardModelAndText(benchmark::State& state) {
  const LearningDashboardInput& input = large_deck();
  for (auto _ : state) {
    const LearningDashboardModel model =
        build_learning_dashboard_model(input, CalibrationRecallRule::Lenient, kNow);
    std::string text = join_dashboard_sections(render_learning_dashboard_text(Language::Spanish, model));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_LearningDashboardModelAndText)->Unit(benchmark::kMillisecond);

void BM_LearningDashboardModel(benchmark::State& state) {
  const LearningDashboardInput& input = large_deck();
  for (auto _ : state) {
    LearningDashboardModel model = build_learning_dashboard_model(input, CalibrationRecallRule::Strict, kNow);
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(BM_LearningDashboardModel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
