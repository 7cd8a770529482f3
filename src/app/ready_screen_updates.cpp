#include "app/ready_screen_updates.h"

#include <utility>

#include "app/ready_list.h"
#include "app/ready_view_data.h"
#include "app/shown_items.h"

namespace brelin {
namespace {

void store_shown_items_only(AppState& state, const ReadyViewData& data) {
  state.shown_items = data.list ? data.list->shown : compute_ready_list_order(state);
}

std::optional<std::uint64_t> due_count_of(const ReadyQueueResult& queue) {
  return queue ? std::optional<std::uint64_t>(queue->due_cards) : std::nullopt;
}

}  // namespace

ReadyScreenModel update_ready_screen(AppState& state) {
  if (state.session) return build_ready_screen_model(state);
  const ReadyViewData data = load_ready_view_data(state, true);
  store_shown_items_only(state, data);
  return build_ready_screen_model(state, data);
}

ReadyScreenModel update_ready_screen_selection(AppState& state) {
  if (state.session) {
    refresh_shown_study_items(state);
    return build_ready_screen_model(state);
  }
  const ReadyViewData data = load_ready_view_data(state, true);
  store_shown_study_items(state, data);
  return build_ready_screen_model(state, data);
}

ReadyScreenModel update_ready_screen_after_change(AppState& state) {
  if (state.session) {
    refresh_shown_study_items(state);
    state.due_count_baseline = due_count_of(compute_ready_queue(state));
    return build_ready_screen_model(state);
  }
  const ReadyViewData data = load_ready_view_data(state, true);
  store_shown_study_items(state, data);
  state.due_count_baseline = due_count_of(data.queue);
  return build_ready_screen_model(state, data);
}

ReadyRecount recount_ready_screen(AppState& state, bool tone_allowed) {
  const ReadyViewData data = load_ready_view_data(state, true);
  std::optional<bool> tone;
  if (const std::optional<std::uint64_t> due = due_count_of(data.queue)) {
    tone = record_due_count(state.due_count_baseline, *due, tone_allowed);
  }
  store_shown_study_items(state, data);
  return {build_ready_screen_model(state, data), tone};
}

std::optional<bool> record_due_count(std::optional<std::uint64_t>& baseline, std::uint64_t due_count,
                                     bool tone_allowed) {
  const std::optional<std::uint64_t> previous = std::exchange(baseline, due_count);
  if (!tone_allowed || !previous || due_count <= *previous) return std::nullopt;
  return *previous != 0;
}

}  // namespace brelin
