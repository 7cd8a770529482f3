#include "app/ready_list_order.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/ready_filters.h"
#include "app/ready_sort.h"
#include "app/selection.h"
#include "common/fork_join.h"

namespace brelin {
namespace {

// The two largest reads of a list computation are skipped when the view does not use them; the list is the
// same without them. The attempt summaries (a scan of every stored answer) are read only by the four
// statistical filters; the stored schedules by the due, new, not-due and statistical filters and by the
// sort orders on review times and estimated recall.
constexpr std::array<ReadyCardFilter, 4> kFiltersReadingReviewStats{
    ReadyCardFilter::ProblemCards, ReadyCardFilter::AsymmetryIssues, ReadyCardFilter::HighConfidenceFailures,
    ReadyCardFilter::LowConfidenceSuccesses};
constexpr std::array<ReadyCardFilter, 3> kFiltersReadingOnlySchedules{
    ReadyCardFilter::Due, ReadyCardFilter::New, ReadyCardFilter::NotDue};
constexpr std::array<ReadyCardSort, 3> kSortsReadingSchedules{
    ReadyCardSort::NextScheduledReview, ReadyCardSort::LastReviewed, ReadyCardSort::EstimatedRecall};

template <class T, std::size_t N>
bool is_one_of(const std::array<T, N>& values, T value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

bool view_reads_review_stats(AppState& state) {
  return is_one_of(kFiltersReadingReviewStats, state.ready_card_filter);
}

bool view_reads_schedules(AppState& state) {
  return view_reads_review_stats(state) || is_one_of(kFiltersReadingOnlySchedules, state.ready_card_filter) ||
         is_one_of(kSortsReadingSchedules, state.ready_card_sort);
}

}  // namespace

Result<ReadyFilterInputs, std::string> load_ready_filter_inputs(AppState& state,
                                                                std::span<const StudyItem> items,
                                                                bool for_counts) {
  ReviewReadCache& cache = state.review_read_cache;
  ReadyFilterInputs inputs;
  // The schedules' look-ups need no database: they are made beside the reads that follow. Declared in this
  // order so that the look-ups are waited for, however this ends, before what they write to goes.
  std::shared_ptr<ItemSchedules> looked_up;
  ForkedWork looking_up;
  if (for_counts || view_reads_schedules(state)) {
    auto schedules = cache.load_schedules(state.review_store, items);
    if (!schedules) return fail(std::move(schedules).error());
    inputs.schedules = *schedules;
    inputs.item_schedules = cache.kept_item_schedules(inputs.schedules);
    if (!inputs.item_schedules) {
      auto look_up = [&looked_up, items, read = inputs.schedules] {
        looked_up = std::make_shared<ItemSchedules>(look_up_items(items, read));
      };
      // A list too short to split is looked up at once: a thread would cost more than it saves.
      if (range_count(items.size(), kLeastItemsPerRange) < 2)
        look_up();
      else
        looking_up = fork_work(std::move(look_up));
    }
  }
  auto suspended = suspended_study_item_indices(state, items);
  if (!suspended) return fail(std::move(suspended).error());
  inputs.suspended_keys = std::move(*suspended);
  auto flagged = flagged_study_item_indices(state, items);
  if (!flagged) return fail(std::move(flagged).error());
  inputs.flagged_keys = std::move(*flagged);
  auto deferred = deferred_study_item_indices(state, items, unix_seconds_or_zero(*state.services.clock));
  if (!deferred) return fail(std::move(deferred).error());
  inputs.deferred_keys = std::move(*deferred);
  inputs.non_reversible_keys = non_reversible_card_keys(state);
  if (for_counts || view_reads_review_stats(state)) {
    auto stats =
        cache.load_item_review_stats(state.review_store, items, state.options.calibration_recall_rule);
    if (!stats) return fail(std::move(stats).error());
    inputs.review_stats = (*stats)->by_key;
    inputs.item_review_stats = std::move(*stats);
  }
  looking_up.join();
  if (looked_up) inputs.item_schedules = cache.keep_item_schedules(inputs.schedules, std::move(looked_up));
  inputs.repeated_texts = state.deck.repeated_texts();  // these two serve the deck's own items only
  inputs.text_orders = state.deck.text_orders();
  inputs.now = unix_seconds_or_zero(*state.services.clock);
  return inputs;
}

namespace {

std::vector<std::size_t> sorted_list(AppState& state, std::span<const StudyItem> items,
                                     const ReadyFilterInputs& inputs) {
  return sort_ready_indices(items, state.ready_card_filter, state.filter_text, state.ready_card_sort,
                            state.ready_card_sort_direction, inputs);
}

std::vector<std::size_t> text_matches_in_item_order(std::span<const StudyItem> items, std::string_view text) {
  std::vector<std::size_t> order;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (item_matches_text_filter(items[index], text)) order.push_back(index);
  }
  return order;
}

}  // namespace

void carry_selection_to_current_list(AppState& state) {
  restore_ready_list_selection(state, state.deck.items(), compute_ready_list_order(state));
}

std::vector<std::size_t> compute_ready_list_order(AppState& state) {
  const std::vector<StudyItem>& items = state.deck.items();
  if (auto inputs = load_ready_filter_inputs(state, items, false)) return sorted_list(state, items, *inputs);
  return text_matches_in_item_order(items, state.filter_text);
}

Result<std::vector<std::string>, std::string> compute_shown_study_items(AppState& state,
                                                                        std::span<const Datum> cards) {
  const std::vector<StudyItem> items = build_study_items(cards, state.deck.reversed_keys());
  auto inputs = load_ready_filter_inputs(state, items, false);
  if (!inputs) return fail(std::move(inputs).error());
  std::vector<std::string> keys;
  for (std::size_t index : sorted_list(state, items, *inputs)) {
    if (index < items.size()) keys.push_back(items[index].key);
  }
  return keys;
}

Result<SharedCardSchedules, std::string> load_study_item_schedules(AppState& state,
                                                                   std::span<const StudyItem> items) {
  return state.review_read_cache.load_schedules(state.review_store, items);
}

Result<bool, std::string> deck_has_reverse_study_items(const AppState& state) {
  return state.deck.items().size() > state.deck.cards().size();
}

}  // namespace brelin
