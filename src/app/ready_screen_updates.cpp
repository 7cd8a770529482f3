/*
 * Pairs each redraw with the state changes that belong to it: moving the selection and recording
 * the due count. The ready view's data is loaded first, the selection is carried over to that
 * list, and the remaining reads follow, so model, selection and audio all come from one list.
 */
#include "app/ready_screen_updates.h"

#include <utility>

#include "app/ready_list.h"
#include "app/ready_list_order.h"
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
  // A failed queue leaves the old baseline in place, so the next successful count is compared with
  // the last known one.
  if (!due) return std::nullopt;
  return record_due_count(state.due_count_baseline, *due, tone_allowed);
}

ScreenUpdate built(const AppState& state, const ScreenReads& reads) {
  return {build_ready_screen_model(state, reads), review_screen_audio(state, reads)};
}

// The selection carried over to the list of the reads, then the rest read.
ScreenReads read_after_carrying_selection(AppState& state) {
  if (state.session) {
    carry_selection_to_current_list(state);
    return read_screen_after(state, std::nullopt);
  }
  // The selection must move before the remaining reads, which depend on it, and the data is handed
  // on rather than loaded twice.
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
  // Reads of a pass may have no view, so the queue is then computed separately. The baseline is
  // overwritten without deciding a tone.
  state.due_count_baseline =
      reads.view ? due_count_of(reads.view->queue) : due_count_of(compute_ready_queue(state));
  return built(state, reads);
}

ReadyRecount recount_ready_screen(AppState& state, bool tone_allowed) {
  ReadyViewData data = load_ready_view_data(state);
  // Must precede the move of `data` below.
  const std::optional<bool> tone = recorded_tone(state, data, tone_allowed);
  carry_selection_to_read_list(state, data);
  ScreenUpdate update = built(state, read_screen_after(state, std::move(data)));
  return {std::move(update.model), std::move(update.audio), tone};
}

std::optional<bool> record_due_count(std::optional<std::uint64_t>& baseline, std::uint64_t due_count,
                                     bool tone_allowed) {
  // The baseline is replaced before any test, so a count that sounds nothing is still recorded.
  // Going from 3 to 5 gives true, 0 to 2 gives false, and 5 to 4 gives none.
  const std::optional<std::uint64_t> previous = std::exchange(baseline, due_count);
  if (!tone_allowed || !previous || due_count <= *previous) return std::nullopt;
  return *previous != 0;
}

}  // namespace brelin
