#include "app/ready_view_data.h"

#include <utility>

#include "app/bulk_shown_actions.h"
#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/ready_list_order.h"
#include "app/ready_screen_texts.h"
#include "app/ready_sort.h"
#include "app/selection.h"
#include "app/session_items.h"
#include "common/fork_join.h"

namespace brelin {
namespace {

std::optional<std::uint64_t> value_or_none(Result<std::uint64_t, std::string> count) {
  return count ? std::optional<std::uint64_t>(*count) : std::nullopt;
}

// Each part read as the screen read it before there was a list to read it from.
ReadyListFallback read_fallback(AppState& state) {
  ReadyListFallback fallback{compute_fallback_ready_list(state),
                             ready_status_bar_text(state),
                             value_or_none(list_active_study_items(state)),
                             value_or_none(list_flagged_study_items(state)),
                             {}};
  for (BulkShownCardAction action : {BulkShownCardAction::Flag, BulkShownCardAction::Unflag,
                                     BulkShownCardAction::Suspend, BulkShownCardAction::Unsuspend}) {
    auto counts = shown_cards_for_bulk_action(state, action);
    fallback.bulk_changes[static_cast<std::size_t>(action)] = counts && counts->changed > 0;
  }
  return fallback;
}

// The view's parts around `list`, read with the counts; `last_bulk_reversal` when the caller knows it.
ReadyViewData view_data_around(AppState& state, Result<ReadyList, std::string> list,
                               std::optional<Result<std::uint64_t, std::string>> last_bulk_reversal) {
  ReadyViewData data{std::move(list), fail(std::string()), 0, false, std::uint64_t{0}, std::nullopt, {}};
  data.queue = data.list ? compute_ready_queue(state, *data.list) : compute_ready_queue(state);
  const DeckCardMarks& cards = state.deck.card_marks();
  data.duplicate_prompt_cards = cards.duplicate_prompt_cards;
  data.any_card_eligible_for_reversal = !cards.reversal_candidates.empty();
  data.last_bulk_reversal_cards =
      last_bulk_reversal ? std::move(*last_bulk_reversal) : count_last_bulk_reversal_of_deck(state);
  if (!data.list) data.fallback = read_fallback(state);
  data.list_rows = SharedReadyRows(ready_list_rows(data.rows(), state.language));
  return data;
}

// Reads the whole view and keeps it with `inputs` (forgets the kept one when the list failed or there are no
// inputs).
ReadyViewData read_and_keep(AppState& state, const std::optional<ReadyViewInputs>& inputs) {
  ReviewReadCache& cache = state.review_read_cache;
  const std::span<const StudyItem> items = state.deck.items();
  auto read = load_ready_filter_inputs(state, items, true);
  if (!read) {
    cache.keep_ready_view_memo(nullptr);
    return view_data_around(state, fail(std::move(read).error()), std::nullopt);
  }
  auto marks = std::make_shared<const ReadyFilterMarks>(mark_ready_filter_members(items, *read));
  ReadyViewData data =
      view_data_around(state, ready_list_from_marks(state, std::move(*read), *marks), std::nullopt);
  cache.keep_ready_view_memo(
      inputs ? std::make_shared<ReadyViewMemo>(ReadyViewMemo{*inputs, data, std::move(marks)}) : nullptr);
  return data;
}

// Whether the shown rows follow the clock: the due filters, and the order of estimated recall.
bool view_follows_clock(const AppState& state) {
  return state.ready_card_filter == ReadyCardFilter::Due ||
         state.ready_card_filter == ReadyCardFilter::NotDue ||
         state.ready_card_sort == ReadyCardSort::EstimatedRecall;
}

// The Due and Not Due counts at the list's time; the other counts do not follow the clock.
void recount_clock_filters(ReadyList& list) {
  const ReadyClockCounts clock = count_ready_clock(*list.due_times, list.inputs.now);
  (*list.filter_counts)[static_cast<std::size_t>(ReadyCardFilter::Due)] = clock.due_filter;
  (*list.filter_counts)[static_cast<std::size_t>(ReadyCardFilter::NotDue)] = clock.not_due_filter;
}

// The kept view of the same inputs moved on to `now`: only what follows the clock is computed again.
void retime(AppState& state, ReadyViewMemo& memo, std::int64_t now) {
  ReadyList& list = *memo.data.list;
  if (list.inputs.now == now) return;
  list.inputs.now = now;
  if (view_follows_clock(state)) {
    std::vector<std::size_t> shown =
        sort_ready_indices(list.items(), state.ready_card_filter, state.filter_text, state.ready_card_sort,
                           state.ready_card_sort_direction, list.inputs, *memo.marks);
    if (shown != list.shown) {
      list.shown = std::move(shown);
      memo.data.list_rows = SharedReadyRows(ready_list_rows(list, state.language));
    }
  }
  recount_clock_filters(list);
  memo.data.queue = compute_ready_queue(state, list);
}

// The kept view for the state's `inputs` at the clock's time, or none when it must be read again: the marks
// of its reads serve another filter, text or sort order; an expired or new deferral, or a clock that cannot
// be read, needs every read again.
std::optional<ReadyViewData> reused_view_data(AppState& state, ReadyViewMemo& memo,
                                              const ReadyViewInputs& inputs) {
  auto clock = read_clock_unix_seconds(*state.services.clock);
  if (!clock) return std::nullopt;
  const ReadyList& kept = *memo.data.list;
  auto deferred = deferred_study_item_indices(state, kept.items(), clock->unix_seconds);
  if (!deferred || *deferred != kept.inputs.deferred_keys) return std::nullopt;
  if (memo.inputs == inputs) {
    retime(state, memo, clock->unix_seconds);
  } else {
    ReadyFilterInputs read = kept.inputs;
    read.now = clock->unix_seconds;
    // The counts follow the text filter alone, those of the clock excepted.
    const bool same_text = memo.inputs.filter_text == inputs.filter_text;
    ReadyList list = ready_list_from_marks(state, std::move(read), *memo.marks, same_text ? &kept : nullptr);
    if (same_text) recount_clock_filters(list);
    memo.data = view_data_around(state, std::move(list), std::move(memo.data.last_bulk_reversal_cards));
    memo.inputs = inputs;
  }
  ++memo.reuses;
  return memo.data;
}

}  // namespace

std::optional<ReadyViewInputs> ready_view_inputs(AppState& state) {
  auto marker = state.review_store.db().database_change_marker();
  if (!marker) return std::nullopt;
  return ReadyViewInputs{{state.deck.shared_items().get(), state.review_store.db().handle(), *marker,
                          state.options.calibration_recall_rule},
                         state.filter_text,
                         state.ready_card_filter,
                         state.ready_card_sort,
                         state.ready_card_sort_direction,
                         state.options.minimum_cards_per_session,
                         state.language};
}

ReadyViewData load_ready_view_data(AppState& state) {
  const std::optional<ReadyViewInputs> inputs = ready_view_inputs(state);
  const std::shared_ptr<ReadyViewMemo> memo = state.review_read_cache.ready_view_memo();
  if (inputs && memo && memo->inputs.reads == inputs->reads) {
    if (std::optional<ReadyViewData> reused = reused_view_data(state, *memo, *inputs))
      return std::move(*reused);
  }
  return read_and_keep(state, inputs);
}

void prepare_ready_view(AppState& state) {
  // The deck's marks need no database; the view waits for each where it needs it.
  const DeckItems& deck = state.deck;
  fork_join(4, [&state, &deck](std::size_t part) {
    switch (part) {
      case 0:
        (void)load_ready_view_data(state);
        break;
      case 1:
        (void)deck.card_marks();
        break;
      default:
        if (const auto repeated = deck.repeated_texts())
          (void)repeated->repeated(part == 2 ? ItemSide::Prompt : ItemSide::Response);
        break;
    }
  });
}

void carry_selection_to_read_list(AppState& state, const ReadyViewData& data) {
  const ReadyList& rows = data.rows();
  restore_ready_list_selection(state, rows.items(), rows.shown);
}

}  // namespace brelin
