#include "app/ready_screen_updates.h"

#include <utility>

#include "app/card_keys.h"
#include "app/ready_filters.h"
#include "app/ready_list.h"
#include "app/ready_list_order.h"
#include "app/ready_sort.h"
#include "app/ready_view_data.h"

namespace brelin {
namespace {

std::optional<std::uint64_t> due_count_of(const ReadyQueueResult& queue) {
  return queue ? std::optional<std::uint64_t>(queue->due_cards) : std::nullopt;
}

// The due count of `data` recorded as the baseline; the tone record_due_count decided (none when the queue
// failed).
std::optional<bool> recorded_tone(AppState& state, const ReadyViewData& data, bool tone_allowed) {
  const std::optional<std::uint64_t> due = due_count_of(data.queue);
  if (!due) return std::nullopt;
  return record_due_count(state.due_count_baseline, *due, tone_allowed);
}

// The Due and Not Due counts at the list's time; the other counts do not follow the clock.
void recount_clock_filters(ReadyList& list) {
  const ReadyClockCounts clock = count_ready_clock(*list.due_times, list.inputs.now);
  (*list.filter_counts)[static_cast<std::size_t>(ReadyCardFilter::Due)] = clock.due_filter;
  (*list.filter_counts)[static_cast<std::size_t>(ReadyCardFilter::NotDue)] = clock.not_due_filter;
}

// `last` at the clock's time now, or nothing when that needs the whole list read again (a deferral began or
// ended, the clock cannot be read, the list had failed).
std::optional<ReadyViewData> retimed_view_data(AppState& state, ReadyViewData last) {
  if (!last.list || !last.list->filter_counts || !last.list->due_times) return std::nullopt;
  auto clock = read_clock_unix_seconds(*state.services.clock);
  if (!clock) return std::nullopt;
  ReadyList& list = *last.list;
  auto deferred = deferred_study_item_indices(state, list.items(), clock->unix_seconds);
  if (!deferred || *deferred != list.inputs.deferred_keys) return std::nullopt;
  list.inputs.now = clock->unix_seconds;
  list.shown = sort_ready_indices(list.items(), state.ready_card_filter, state.filter_text,
                                  state.ready_card_sort, state.ready_card_sort_direction, list.inputs);
  recount_clock_filters(list);
  last.queue = compute_ready_queue(state, list);
  return last;
}

ScreenUpdate built(const AppState& state, const ScreenReads& reads) {
  return {build_ready_screen_model(state, reads), review_screen_audio(state, reads)};
}

// The recount from the tick's memo, when the memo still describes the state and the database.
std::optional<ScreenUpdate> reused_tick_update(AppState& state, ReadyTickMemo& memo,
                                               std::vector<std::size_t> last_shown) {
  std::optional<ReadyViewData> data = retimed_view_data(state, std::move(memo.data));
  if (!data) return std::nullopt;
  const bool same_rows = data->list->shown == last_shown;
  carry_selection_to_read_list(state, *data);
  ScreenReads reads = read_screen_after(state, std::move(data));
  ScreenUpdate update{same_rows ? rebuild_ready_screen_model_keeping_rows(state, reads, std::move(memo.model))
                                : build_ready_screen_model(state, reads),
                      review_screen_audio(state, reads)};
  memo.data = std::move(*reads.view);
  return update;
}

std::optional<ScreenUpdate> reuse_tick_memo(AppState& state, std::optional<ReadyTickMemo>& memo,
                                            std::uint64_t state_writes,
                                            const SqliteValue<SqliteTableChangeMarker>& marker) {
  std::optional<ReadyTickMemo> last = std::exchange(memo, std::nullopt);
  if (!last || !marker || last->state_writes != state_writes || last->database != *marker)
    return std::nullopt;
  std::vector<std::size_t> last_shown = last->data.list ? last->data.list->shown : std::vector<std::size_t>{};
  std::optional<ScreenUpdate> update = reused_tick_update(state, *last, std::move(last_shown));
  if (update) {
    ++last->reused_ticks;
    last->state_writes = state_writes + 1;
    memo = std::move(last);
  }
  return update;
}

// The selection carried over to the list of the reads, then the rest read.
ScreenReads read_after_carrying_selection(AppState& state) {
  if (state.session) {
    carry_selection_to_current_list(state);
    return read_screen_after(state, std::nullopt);
  }
  ReadyViewData data = load_ready_view_data(state);
  carry_selection_to_read_list(state, data);
  return read_screen_after(state, std::move(data));
}

}  // namespace

ScreenUpdate update_ready_screen(AppState& state) { return built(state, read_screen(state)); }

ScreenUpdate update_ready_screen_selection(AppState& state) {
  return built(state, read_after_carrying_selection(state));
}

ScreenUpdate update_ready_screen_after_change(AppState& state) {
  const ScreenReads reads = read_after_carrying_selection(state);
  state.due_count_baseline =
      reads.view ? due_count_of(reads.view->queue) : due_count_of(compute_ready_queue(state));
  return built(state, reads);
}

ReadyRecount recount_ready_screen(AppState& state, bool tone_allowed) {
  ReadyViewData data = load_ready_view_data(state);
  const std::optional<bool> tone = recorded_tone(state, data, tone_allowed);
  carry_selection_to_read_list(state, data);
  ScreenUpdate update = built(state, read_screen_after(state, std::move(data)));
  return {std::move(update.model), std::move(update.audio), tone};
}

ReadyRecount recount_ready_screen_on_tick(AppState& state, bool tone_allowed, std::uint64_t state_writes,
                                          std::optional<ReadyTickMemo>& memo) {
  const SqliteValue<SqliteTableChangeMarker> marker = state.review_store.db().database_change_marker();
  if (std::optional<ScreenUpdate> update = reuse_tick_memo(state, memo, state_writes, marker)) {
    memo->model = update->model;
    return {std::move(update->model), std::move(update->audio),
            recorded_tone(state, memo->data, tone_allowed)};
  }
  ReadyViewData data = load_ready_view_data(state);
  const std::optional<bool> tone = recorded_tone(state, data, tone_allowed);
  carry_selection_to_read_list(state, data);
  ScreenReads reads = read_screen_after(state, std::move(data));
  ReadyScreenModel model = build_ready_screen_model(state, reads);
  ReviewScreenAudio audio = review_screen_audio(state, reads);
  if (marker) memo = ReadyTickMemo{state_writes + 1, *marker, std::move(*reads.view), model};
  return {std::move(model), std::move(audio), tone};
}

std::optional<bool> record_due_count(std::optional<std::uint64_t>& baseline, std::uint64_t due_count,
                                     bool tone_allowed) {
  const std::optional<std::uint64_t> previous = std::exchange(baseline, due_count);
  if (!tone_allowed || !previous || due_count <= *previous) return std::nullopt;
  return *previous != 0;
}

}  // namespace brelin
