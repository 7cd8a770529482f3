#include "app/learning_dashboard_data.h"

#include <optional>
#include <utility>

#include "app/card_keys.h"
#include "app/ready_list_order.h"
#include "app/session_items.h"
#include "engine/review_store_passes.h"
#include "engine/review_store_reversals.h"
#include "platform/clock.h"

namespace brelin {
namespace {

std::optional<std::int64_t> clock_reading(AppState& state) {
  auto now = read_clock_unix_seconds(*state.services.clock);
  if (!now) return std::nullopt;
  return now->unix_seconds;
}

// Cards seen for the first time are recorded at `now`. Inserting only the keys without a stored time spares
// a write per card on every opening; the times are read again only when something was recorded. Without a
// readable clock nothing is recorded: a time of 0 would date those cards to 1970 for good.
Result<void, std::string> load_first_seen(AppState& state, std::optional<std::int64_t> now,
                                          LearningDashboardInput& input) {
  DatumKeySet card_keys;
  for (const Datum& card : state.deck.cards()) card_keys.insert(datum_key_for(card));
  auto first_seen = load_first_seen_times(state.review_store, card_keys);
  if (!first_seen) return fail(review_store_error_text(first_seen.error()));
  if (now && first_seen->size() != card_keys.size()) {
    DatumKeySet unseen_keys;
    for (const std::string& key : card_keys) {
      if (!first_seen->contains(key)) unseen_keys.insert(key);
    }
    auto recorded = record_first_seen_batch(state.review_store, unseen_keys, *now);
    if (!recorded) return fail(review_store_error_text(recorded.error()));
    if (*recorded != 0) first_seen = load_first_seen_times(state.review_store, card_keys);
    if (!first_seen) return fail(review_store_error_text(first_seen.error()));
  }
  input.first_seen_times = std::move(*first_seen);
  return Ok{};
}

}  // namespace

Result<GatheredLearningDashboard, std::string> gather_learning_dashboard_input(AppState& state) {
  const std::vector<StudyItem>& items = state.deck.items();
  LearningDashboardInput input;
  auto schedules = load_study_item_schedules(state, items);
  if (!schedules) return fail(std::move(schedules).error());
  input.schedules = **schedules;
  auto suspended = load_suspended_card_keys(state);
  if (!suspended) return fail(std::move(suspended).error());
  input.suspended_keys = std::move(*suspended);
  auto deferred = load_deferred_card_keys(state, clock_reading(state).value_or(0));
  if (!deferred) return fail(std::move(deferred).error());
  input.deferred_keys = std::move(*deferred);

  DatumKeySet key_set;
  input.items.reserve(items.size());
  for (const StudyItem& item : items) {
    key_set.insert(item.key);
    input.items.push_back(DashboardItem{item.key, item.is_reverse});
  }
  const std::optional<std::int64_t> now = clock_reading(state);
  auto answers = state.review_read_cache.load_answer_fold(
      state.review_store, items, state.options.calibration_recall_rule, now.value_or(0));
  if (!answers) return fail(std::move(answers).error());
  auto passes = load_review_passes_touching_keys(state.review_store, key_set);
  if (!passes) return fail(review_store_error_text(passes.error()));
  input.review_passes = std::move(*passes);

  if (auto first_seen = load_first_seen(state, now, input); !first_seen)
    return fail(std::move(first_seen).error());
  return GatheredLearningDashboard{std::move(input), std::move(*answers), now.value_or(0)};
}

Result<std::vector<DashboardSection>, std::string> gather_learning_dashboard(AppState& state) {
  auto gathered = gather_learning_dashboard_input(state);
  if (!gathered) return fail(std::move(gathered).error());
  const LearningDashboardModel model = build_learning_dashboard_model(gathered->input, *gathered->answers);
  return render_learning_dashboard_text(state.language, model);
}

}  // namespace brelin
