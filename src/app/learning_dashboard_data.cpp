/*
 * Gathers the inputs of the learning dashboard one load after another and ends at the first load
 * that fails, passing its text on. Both public functions start from gather_by_item_position: one
 * adds the records by key for its caller, the other turns the gathered input straight into a model
 * and its sections. The answer fold has to be loaded before the review passes and first-seen
 * times, because its key index is what those two loads look items up with.
 */
#include "app/learning_dashboard_data.h"

#include <optional>
#include <utility>

#include "app/card_keys.h"
#include "app/ready_list_order.h"
#include "app/session_items.h"
#include "engine/review_store_passes.h"
#include "platform/clock.h"

namespace brelin {
namespace {

// Returns nullopt when the clock cannot be read and leaves the substitute to the caller: deferrals
// and answers take 0 instead, while the first-seen load gets the missing time itself.
std::optional<std::int64_t> clock_reading(AppState& state) {
  auto now = read_clock_unix_seconds(*state.services.clock);
  if (!now) return std::nullopt;
  return now->unix_seconds;
}

// The input with the schedules and first-seen times by item position only.
Result<GatheredLearningDashboard, std::string> gather_by_item_position(AppState& state) {
  const std::vector<StudyItem>& items = state.deck.items();
  GatheredLearningDashboard gathered;
  LearningDashboardInput& input = gathered.input;
  auto schedules = state.review_read_cache.load_item_schedules(state.review_store, items);
  if (!schedules) return fail(std::move(schedules).error());
  gathered.schedules = std::move(*schedules);
  input.item_schedules = gathered.schedules->by_item;
  auto suspended = load_suspended_card_keys(state);
  if (!suspended) return fail(std::move(suspended).error());
  input.suspended_keys = std::move(*suspended);
  auto deferred = load_deferred_card_keys(state, clock_reading(state).value_or(0));
  if (!deferred) return fail(std::move(deferred).error());
  input.deferred_keys = std::move(*deferred);

  input.items.reserve(items.size());
  for (const StudyItem& item : items) input.items.push_back(DashboardItem{item.key, item.is_reverse});
  // One reading serves the answer fold, the first-seen times and gathered.now, so these three
  // agree on the time even when the loads take long.
  const std::optional<std::int64_t> now = clock_reading(state);
  auto answers = state.review_read_cache.load_answer_fold(
      state.review_store, items, state.options.calibration_recall_rule, now.value_or(0));
  if (!answers) return fail(std::move(answers).error());
  // Refers into the fold that `answers` holds, so the fold must stay alive until the first-seen
  // load below is done.
  const TextKeyIndex& item_keys = (*answers)->keys();
  auto passes = load_review_passes_touching_keys(state.review_store, item_keys);
  if (!passes) return fail(review_store_error_text(passes.error()));
  input.review_passes = std::move(*passes);

  // Cards seen for the first time are recorded at `now`. Without a readable clock nothing is recorded: a
  // time of 0 would date those cards to 1970 for good.
  auto first_seen =
      state.review_read_cache.load_item_first_seen_times(state.review_store, items, item_keys, now);
  if (!first_seen) return fail(std::move(first_seen).error());
  gathered.first_seen = std::move(*first_seen);
  input.item_first_seen_times = *gathered.first_seen;
  gathered.answers = std::move(*answers);
  gathered.now = now.value_or(0);
  return gathered;
}

}  // namespace

Result<GatheredLearningDashboard, std::string> gather_learning_dashboard_input(AppState& state) {
  auto gathered = gather_by_item_position(state);
  if (!gathered) return fail(std::move(gathered).error());
  LearningDashboardInput& input = gathered->input;
  input.schedules = *gathered->schedules->by_key;
  for (std::size_t position = 0; position < input.items.size(); ++position) {
    // Both lists are in deck order, so one position serves for time and key. An item without a
    // time gets no entry: times {100, none, 300} add two keys, and a lookup of the second finds
    // nothing instead of a 0.
    if (const auto& time = input.item_first_seen_times[position])
      input.first_seen_times.emplace(input.items[position].key, *time);
  }
  return gathered;
}

Result<std::vector<DashboardSection>, std::string> gather_learning_dashboard(AppState& state) {
  auto gathered = gather_by_item_position(state);
  if (!gathered) return fail(std::move(gathered).error());
  const LearningDashboardModel model = build_learning_dashboard_model(gathered->input, *gathered->answers);
  return render_learning_dashboard_text(state.language, model);
}

}  // namespace brelin
