/*
 * Computes the card list of the current filters and sort order, and the size of the scheduled pass
 * that could start now. Loaded filter inputs become marks, the marks decide the sorted indices
 * and, on request, the filter counts and due times, and all of it travels in one ReadyList. The
 * row, active-card and queue computations then work from that list, so they need not read the
 * database again. When loading fails, the fallback list keeps whichever key sets can still be
 * read.
 */
#include "app/ready_list.h"

#include <algorithm>
#include <utility>

#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/ready_list_order.h"
#include "app/ready_rows.h"
#include "app/ready_sort.h"
#include "app/session_items.h"
#include "engine/study_queue.h"
#include "settings/messages.h"

namespace brelin {
namespace {

// Drops the error and gives an empty value, so one failed read costs the fallback list only its
// own key set.
template <class T>
T value_or_empty(Result<T, std::string> result) {
  return result ? std::move(*result) : T{};
}

std::string queue_error(const AppState& state, std::string error) {
  return message_could_not_build_study_queue(state.language, error);
}

// The pass size includes the ahead entries, so subtracting them leaves the due ones: 10 entries of
// which 7 are ahead give 10 scheduled and 3 due.
ReadyQueueCounts queue_counts(const AppState& state, const ItemDueTimes& due_times, std::int64_t now) {
  const StudyQueueSize size =
      scheduled_pass_size(count_ready_clock(due_times, now), state.options.minimum_cards_per_session);
  return ReadyQueueCounts{size.entries, size.entries - size.ahead};
}

}  // namespace

Result<ReadyList, std::string> compute_ready_list(AppState& state, bool with_counts) {
  auto inputs = load_ready_filter_inputs(state, state.deck.items(), with_counts);
  if (!inputs) return fail(std::move(inputs).error());
  // The counts mark every filter, the shown list only its own: marked once, the marks serve both.
  const std::span<const StudyItem> items = state.deck.items();
  if (with_counts)
    return ready_list_from_marks(state, std::move(*inputs), mark_ready_filter_members(items, *inputs));
  ReadyList list{state.deck.shared_items(), std::move(*inputs), {}, std::nullopt, std::nullopt};
  list.shown = sort_ready_indices(list.items(), state.ready_card_filter, state.filter_text,
                                  state.ready_card_sort, state.ready_card_sort_direction, list.inputs,
                                  mark_ready_filter_members(items, list.inputs, state.ready_card_filter));
  return list;
}

// Sorts by the marks it is given and reads nothing from the review database, so inputs and marks
// must both belong to the deck's current items.
ReadyList ready_list_from_marks(const AppState& state, ReadyFilterInputs inputs,
                                const ReadyFilterMarks& marks, const ReadyList* counted) {
  ReadyList list{state.deck.shared_items(), std::move(inputs), {}, std::nullopt, std::nullopt};
  list.shown = sort_ready_indices(list.items(), state.ready_card_filter, state.filter_text,
                                  state.ready_card_sort, state.ready_card_sort_direction, list.inputs, marks);
  // Counts and due times are borrowed only as a pair. If either is missing both are worked out
  // below, because compute_ready_queue relies on a list having the two together.
  if (counted && counted->filter_counts && counted->due_times) {
    list.filter_counts = counted->filter_counts;
    list.due_times = counted->due_times;
    return list;
  }
  list.filter_counts = count_ready_filter_matches(list.items(), state.filter_text, list.inputs, marks);
  const ReadyFilterInputs& read = list.inputs;
  list.due_times = collect_item_due_times(list.items(), item_schedules_of(list.items(), read)->by_item,
                                          read.suspended_keys, read.deferred_keys, state.filter_text);
  return list;
}

// Leaves the filter counts and due times unset, which sends compute_ready_queue to its own full
// reads if it is handed this list.
ReadyList compute_fallback_ready_list(AppState& state) {
  ReadyList list;
  list.shown = compute_ready_list_order(state);
  list.shared_items = state.deck.shared_items();
  list.inputs.suspended_keys = value_or_empty(suspended_study_item_indices(state, list.items()));
  list.inputs.flagged_keys = value_or_empty(flagged_study_item_indices(state, list.items()));
  // One clock reading serves both the deferrals and inputs.now, so the list cannot hold deferrals
  // judged at a different second from the one it records.
  const std::int64_t now = unix_seconds_or_zero(*state.services.clock);
  list.inputs.deferred_keys = value_or_empty(deferred_study_item_indices(state, list.items(), now));
  list.inputs.non_reversible_keys = non_reversible_card_keys(state);
  list.inputs.now = now;
  return list;
}

ReadyRows ready_list_rows(const ReadyList& list, Language language) {
  return {build_ready_list_row_texts(list.items(), list.shown, list.inputs.suspended_keys,
                                     list.inputs.flagged_keys, list.inputs.deferred_keys,
                                     list.inputs.non_reversible_keys, language),
          item_keys_at(list.items(), list.shown)};
}

Result<ReadyQueueCounts, std::string> compute_ready_queue(AppState& state) {
  // The clock is checked before the deck, so an unreadable clock is reported even for a deck
  // without cards. Its text goes out as it is, while the read errors below are wrapped by
  // queue_error.
  auto clock = read_clock_unix_seconds(*state.services.clock);
  if (!clock) return fail(std::string(clock_error_text(clock.error())));
  if (state.deck.cards().empty()) return ReadyQueueCounts{};
  const std::vector<StudyItem>& items = state.deck.items();
  auto schedules = load_study_item_schedules(state, items);
  if (!schedules) return fail(queue_error(state, std::move(schedules).error()));
  auto suspended = suspended_study_item_indices(state, items);
  if (!suspended) return fail(queue_error(state, std::move(suspended).error()));
  auto deferred = deferred_study_item_indices(state, items, clock->unix_seconds);
  if (!deferred) return fail(queue_error(state, std::move(deferred).error()));
  return queue_counts(state, collect_item_due_times(items, **schedules, *suspended, *deferred, {}),
                      clock->unix_seconds);
}

// Avoids reading schedules and key sets again by counting from the list's due times. The clock is
// still read, so that a failing one gives the same error as in the other overload.
Result<ReadyQueueCounts, std::string> compute_ready_queue(AppState& state, const ReadyList& list) {
  if (!list.filter_counts || !list.due_times) return compute_ready_queue(state);
  auto clock = read_clock_unix_seconds(*state.services.clock);
  if (!clock) return fail(std::string(clock_error_text(clock.error())));
  if (state.deck.cards().empty()) return ReadyQueueCounts{};
  // The list read its deferrals at the clock's time, which a readable clock makes this same time.
  return queue_counts(state, *list.due_times, list.inputs.now);
}

bool ready_selection_is_shown(AppState& state) {
  if (!state.selected_item_key) return false;
  return ready_selection_is_shown(state, state.deck.items());
}

// Finds the selected key's position in the items, then looks for that position among the shown
// indices. With the key at position 4 and shown indices 7, 4, 1 the answer is true. The indices
// refer to the deck's own items, so the span must hold the same items in the same order.
bool ready_selection_is_shown(AppState& state, std::span<const StudyItem> items) {
  if (!state.selected_item_key) return false;
  const auto found = std::find_if(items.begin(), items.end(), [&](const StudyItem& item) {
    return item.key == *state.selected_item_key;
  });
  // An unknown key ends the test here, before the list order costs any database reads.
  if (found == items.end()) return false;
  const auto index = static_cast<std::size_t>(found - items.begin());
  const std::vector<std::size_t> shown = compute_ready_list_order(state);
  return std::find(shown.begin(), shown.end(), index) != shown.end();
}

// Walks every item of the list, not only the shown ones, so the card filter does not change the
// result. Of 10 items with 2 suspended, 1 other deferred and 3 flagged, one of them suspended, 7
// are active and 2 flagged.
ActiveItemCounts count_active_items(const ReadyList& list) {
  const ReadyFilterInputs& inputs = list.inputs;
  ActiveItemCounts counts;
  for (const StudyItem& item : list.items()) {
    if (inputs.suspended_keys.contains(item.key) || inputs.deferred_keys.contains(item.key)) continue;
    ++counts.active;
    if (inputs.flagged_keys.contains(item.key)) ++counts.flagged;
  }
  return counts;
}

bool deck_has_study_items(const AppState& state) { return !state.deck.cards().empty(); }

}  // namespace brelin
