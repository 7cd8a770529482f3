#include "app/review_read_cache.h"

#include <algorithm>
#include <utility>

#include "app/study_item_review_stats.h"
#include "common/fork_join.h"
#include "engine/review_store_reversals.h"

namespace brelin {

std::optional<SqliteTableChangeMarker> trusted_change_marker(ReviewStore& store, std::string_view table) {
  if (store.db().in_transaction()) return std::nullopt;
  auto marker = store.db().table_change_marker(table);
  if (!marker) return std::nullopt;
  return *marker;
}

namespace {

// A fold's keys whose answers were not stored in time order, folded again from their histories.
Result<void, std::string> refold_keys_out_of_time_order(ReviewStore& store, DashboardAnswerFold& fold) {
  std::vector<AnswerMark> marks;
  for (const std::uint32_t number : fold.keys_out_of_time_order()) {
    auto history = load_review_history(store, fold.keys().key(number));
    if (!history) return fail(review_store_error_text(history.error()));
    marks.clear();
    for (const ReviewEvent& event : *history)
      marks.push_back({event.reviewed_at_unix_seconds, event.prompt_guess, event.recall_feedback});
    fold.refold_in_time_order(number, marks);
  }
  return Ok{};
}

// `kept`, copied first when a caller still holds it or the look-ups made of it (which are then forgotten),
// so that what was handed out never changes.
template <class ByKey, class LookUps>
void copy_if_handed_out(std::shared_ptr<ByKey>& kept, std::shared_ptr<LookUps>& look_ups) {
  const long held_by_look_ups = look_ups && look_ups->by_key == kept ? 1 : 0;
  if (kept.use_count() > 1 + held_by_look_ups || look_ups.use_count() > 1) {
    kept = std::make_shared<ByKey>(*kept);
    look_ups.reset();
  }
}

// The look-ups of `read` for `items`: those kept when they were made of it, else made now and kept when
// `read` is the kept read (only a kept read is worth keeping the look-ups of).
template <class ByKey, class LookUps>
std::shared_ptr<const LookUps> look_ups_of(std::span<const StudyItem> items,
                                           const std::shared_ptr<const ByKey>& read,
                                           const std::shared_ptr<ByKey>* kept,
                                           std::shared_ptr<LookUps>& look_ups) {
  if (look_ups && look_ups->by_key == read) return look_ups;
  auto made = std::make_shared<LookUps>(look_up_items(items, read));
  look_ups = kept != nullptr && *kept == read ? made : nullptr;
  return made;
}

// The facts `fold` holds of each of `keys`, by position (null for a key it does not hold). A key is taken by
// its place where the fold numbered it there, as when the fold was made for the same keys in the same order
// (the opening's check folds the items so), and looked up otherwise.
std::vector<const KeyAnswerFacts*> facts_of_keys(const DashboardAnswerFold& fold,
                                                 std::span<const std::string> keys) {
  std::vector<const KeyAnswerFacts*> facts(keys.size());
  const TextKeyIndex& numbered = fold.keys();
  fork_join_ranges(keys.size(), kLeastItemsPerRange, [&](std::size_t begin, std::size_t end) {
    for (std::size_t position = begin; position < end; ++position) {
      const auto number = static_cast<std::uint32_t>(position);
      const bool numbered_here = position < numbered.size() && numbered.key(number) == keys[position];
      facts[position] = numbered_here ? &fold.facts_at(number) : fold.facts_of(keys[position]);
    }
  });
  return facts;
}

}  // namespace

void ReviewReadCache::keep_keys_of(std::span<const StudyItem> items) {
  if (std::ranges::equal(keys_, items, {}, {}, &StudyItem::key)) return;
  forget_schedules();
  forget_answers();
  first_seen_.reset();
  keys_.clear();
  keys_.reserve(items.size());
  for (const StudyItem& item : items) keys_.push_back(item.key);
}

void ReviewReadCache::forget_answers() {
  forget_stats();
  fold_.reset();
}

void ReviewReadCache::forget_stats() {
  stats_.reset();
  item_stats_.reset();
}

// The kept fold, copied first when a caller still holds it, so that what was handed out never changes.
std::shared_ptr<DashboardAnswerFold> ReviewReadCache::own_fold() {
  if (fold_->value.use_count() > 1) fold_->value = std::make_shared<DashboardAnswerFold>(*fold_->value);
  return fold_->value;
}

std::shared_ptr<AttemptSummariesByKey> ReviewReadCache::own_stats() {
  copy_if_handed_out(stats_->value, item_stats_);
  return stats_->value;
}

Result<void, std::string> ReviewReadCache::fold_out_of_order_keys_in_time_order(ReviewStore& store) {
  if (fold_->value->keys_out_of_time_order().empty()) return Ok{};
  return refold_keys_out_of_time_order(store, *own_fold());
}

Result<AttemptSummariesByKey, std::string> ReviewReadCache::summaries_from_fold(
    ReviewStore& store, CalibrationRecallRule rule, std::vector<const AttemptSummary*>& by_position) {
  if (auto ordered = fold_out_of_order_keys_in_time_order(store); !ordered)
    return fail(std::move(ordered).error());
  const std::vector<const KeyAnswerFacts*> facts = facts_of_keys(*fold_->value, keys_);
  AttemptSummariesByKey summaries;
  summaries.reserve(keys_.size());
  by_position.clear();
  by_position.reserve(keys_.size());
  for (std::size_t position = 0; position < keys_.size(); ++position) {
    const KeyAnswerFacts* key_facts = facts[position];
    // A map's elements stay where they are as it grows and when it is moved.
    by_position.push_back(
        key_facts != nullptr
            ? &summaries.emplace(keys_[position], key_facts->tally.summary(rule)).first->second
            : nullptr);
  }
  return summaries;
}

Result<SharedReviewStats, std::string> ReviewReadCache::load_review_stats(ReviewStore& store,
                                                                          std::span<const StudyItem> items,
                                                                          CalibrationRecallRule rule) {
  keep_keys_of(items);
  const auto marker = trusted_change_marker(store, "review_events");
  if (marker && stats_ && stats_->marker == *marker && stats_rule_ == rule) return stats_->value;
  forget_stats();
  Result<AttemptSummariesByKey, std::string> stats = AttemptSummariesByKey{};
  std::vector<const AttemptSummary*> by_item;
  const bool from_fold = marker && fold_ && fold_->marker == *marker;
  if (from_fold) {
    stats = summaries_from_fold(store, rule, by_item);
  } else {
    ++reads_run_;
    stats = load_study_item_review_stats(store, items, rule);
  }
  if (!stats) return fail(std::move(stats).error());
  auto shared = std::make_shared<AttemptSummariesByKey>(std::move(*stats));
  if (marker) {
    stats_ = Kept<std::shared_ptr<AttemptSummariesByKey>>{*marker, shared};
    stats_rule_ = rule;
    // The kept keys are the items' own, in order, so the fold's pass made the items' look-ups too.
    if (from_fold)
      item_stats_ =
          std::make_shared<ItemReviewStats>(ItemLookUps<AttemptSummariesByKey>{shared, std::move(by_item)});
  }
  return SharedReviewStats(shared);
}

Result<SharedAnswerFold, std::string> ReviewReadCache::load_answer_fold(ReviewStore& store,
                                                                        std::span<const StudyItem> items,
                                                                        CalibrationRecallRule rule,
                                                                        std::int64_t now) {
  keep_keys_of(items);
  const auto marker = trusted_change_marker(store, "review_events");
  if (marker && fold_ && fold_->marker == *marker && fold_->value->rule() == rule &&
      fold_->value->now() <= now) {
    if (fold_->value->now() != now) own_fold()->move_to(now);
    if (auto ordered = fold_out_of_order_keys_in_time_order(store); !ordered)
      return fail(std::move(ordered).error());
    return SharedAnswerFold(fold_->value);
  }
  fold_.reset();
  ++reads_run_;
  std::vector<DashboardItem> dashboard_items;
  dashboard_items.reserve(items.size());
  for (const StudyItem& item : items) dashboard_items.push_back({item.key, item.is_reverse});
  auto fold = std::make_shared<DashboardAnswerFold>(dashboard_items, rule, now);
  if (auto fed = feed_stored_answers(store, fold->keys(), *fold); !fed)
    return fail(review_store_error_text(fed.error()));
  if (auto ordered = refold_keys_out_of_time_order(store, *fold); !ordered)
    return fail(std::move(ordered).error());
  if (marker) fold_ = Kept<std::shared_ptr<DashboardAnswerFold>>{*marker, fold};
  return SharedAnswerFold(fold);
}

void ReviewReadCache::keep_answer_fold(std::span<const StudyItem> items,
                                       const SqliteTableChangeMarker& marker,
                                       std::shared_ptr<DashboardAnswerFold> fold) {
  keep_keys_of(items);
  forget_stats();
  fold_ = Kept<std::shared_ptr<DashboardAnswerFold>>{marker, std::move(fold)};
}

void ReviewReadCache::note_answer(const RecordedReview& recorded, std::optional<std::size_t> position) {
  const auto& before = recorded.markers_before;
  const auto& after = recorded.markers_after;
  const MarkerStep answers{before ? std::optional(before->first) : std::nullopt,
                           after ? std::optional(after->first) : std::nullopt};
  const MarkerStep schedules{before ? std::optional(before->second) : std::nullopt,
                             after ? std::optional(after->second) : std::nullopt};
  const ReviewEvent& event = recorded.event;
  note_answer_fold(event.datum_key,
                   {event.reviewed_at_unix_seconds, event.prompt_guess, event.recall_feedback}, answers);
  note_answer_stats(recorded, position, answers);
  note_schedule(recorded.schedule, position, schedules);
}

void ReviewReadCache::note_answer_fold(std::string_view key, const AnswerMark& answer,
                                       const MarkerStep& step) {
  if (!fold_) return;
  if (!step.follows(fold_->marker)) return fold_.reset();
  if (const auto number = fold_->value->keys().find(key)) own_fold()->add(*number, answer);
  fold_->marker = *step.after;
}

void ReviewReadCache::note_answer_stats(const RecordedReview& recorded, std::optional<std::size_t> position,
                                        const MarkerStep& step) {
  if (!stats_) return;
  if (!step.follows(stats_->marker)) return forget_stats();
  // The answer's history, read under its write lock, is the key's whole history: nothing committed between.
  // Only the items' keys have a summary; changing a value keeps the look-ups valid, and only their copies
  // change.
  const std::string& key = recorded.event.datum_key;
  if (stats_->value->contains(key)) {
    AttemptSummary& summary = own_stats()->at(key);
    summary = summarize_attempt_history(recorded.history, stats_rule_);
    if (item_stats_) item_stats_->refresh_summaries_of(&summary, position);
  }
  stats_->marker = *step.after;
}

void ReviewReadCache::note_schedule(const CardSchedule& schedule, std::optional<std::size_t> position,
                                    const MarkerStep& step) {
  if (!schedules_) return;
  if (!step.follows(schedules_->marker)) return forget_schedules();
  // Only the items' keys have a schedule kept; a key without one yet (a new card) needs its place.
  const bool has_schedule = schedules_->value->contains(schedule.datum_key);
  if (!has_schedule) position = kept_position_of(schedule.datum_key, position);
  // The schedule the answer stored is the key's row: nothing committed between.
  if (has_schedule || position) set_kept_schedule(schedule, position);
  schedules_->marker = *step.after;
}

// The hint when the kept keys hold `key` there; otherwise a walk over them, for a caller that did not know
// the place or whose items the keys are not.
std::optional<std::size_t> ReviewReadCache::kept_position_of(std::string_view key,
                                                             std::optional<std::size_t> hint) const {
  if (hint && *hint < keys_.size() && keys_[*hint] == key) return hint;
  const auto found = std::ranges::find(keys_, key);
  if (found == keys_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - keys_.begin());
}

std::shared_ptr<CardSchedulesByKey> ReviewReadCache::own_schedules() {
  copy_if_handed_out(schedules_->value, item_schedules_);
  return schedules_->value;
}

void ReviewReadCache::set_kept_schedule(const CardSchedule& schedule, std::optional<std::size_t> position) {
  CardSchedulesByKey& schedules = *own_schedules();
  // Changing a value keeps every element where it is, so the look-ups stay valid and only the sort inputs
  // copied from it change; a new key needs a look-up, at its place among the items.
  const auto [at, added] = schedules.insert_or_assign(schedule.datum_key, schedule);
  if (!item_schedules_) return;
  if (!added) return item_schedules_->refresh_inputs_of(&at->second, position);
  // Items with equal keys share the new schedule: the next list looks each of them up.
  if (!position || std::ranges::count(keys_, schedule.datum_key) > 1) return item_schedules_.reset();
  item_schedules_->add_item_schedule(*position, &at->second);
}

void ReviewReadCache::forget_schedules() {
  schedules_.reset();
  item_schedules_.reset();
}

Result<SharedCardSchedules, std::string> ReviewReadCache::load_schedules(ReviewStore& store,
                                                                         std::span<const StudyItem> items) {
  keep_keys_of(items);
  const auto marker = trusted_change_marker(store, "card_schedules");
  if (marker && schedules_ && schedules_->marker == *marker) return schedules_->value;
  forget_schedules();
  ++reads_run_;
  auto schedules = read_study_item_schedules(store, items);
  if (!schedules) return fail(std::move(schedules).error());
  auto shared = std::make_shared<CardSchedulesByKey>(std::move(*schedules));
  if (marker) schedules_ = Kept<std::shared_ptr<CardSchedulesByKey>>{*marker, shared};
  return SharedCardSchedules(shared);
}

void ReviewReadCache::keep_schedules(std::span<const StudyItem> items, const SqliteTableChangeMarker& marker,
                                     std::shared_ptr<CardSchedulesByKey> schedules) {
  keep_keys_of(items);
  item_schedules_.reset();
  schedules_ = Kept<std::shared_ptr<CardSchedulesByKey>>{marker, std::move(schedules)};
}

Result<SharedItemSchedules, std::string> ReviewReadCache::load_item_schedules(
    ReviewStore& store, std::span<const StudyItem> items) {
  auto schedules = load_schedules(store, items);
  if (!schedules) return fail(std::move(schedules).error());
  if (SharedItemSchedules kept = kept_item_schedules(*schedules)) return kept;
  return keep_item_schedules(*schedules, std::make_shared<ItemSchedules>(look_up_items(items, *schedules)));
}

SharedItemSchedules ReviewReadCache::kept_item_schedules(const SharedCardSchedules& read) const {
  return item_schedules_ && item_schedules_->by_key == read ? item_schedules_ : nullptr;
}

SharedItemSchedules ReviewReadCache::keep_item_schedules(const SharedCardSchedules& read,
                                                         std::shared_ptr<ItemSchedules> made) {
  // Only a kept read is worth keeping the look-ups of.
  item_schedules_ = schedules_ && schedules_->value == read ? made : nullptr;
  return made;
}

Result<SharedItemReviewStats, std::string> ReviewReadCache::load_item_review_stats(
    ReviewStore& store, std::span<const StudyItem> items, CalibrationRecallRule rule) {
  auto stats = load_review_stats(store, items, rule);
  if (!stats) return fail(std::move(stats).error());
  return look_ups_of(items, *stats, stats_ ? &stats_->value : nullptr, item_stats_);
}

namespace {

// The number of the item at `position` among `numbered`, the items' keys numbered in order of first
// appearance: its own position when no key repeats.
std::uint32_t number_of_item(std::span<const StudyItem> items, const TextKeyIndex& numbered,
                             std::size_t position) {
  if (numbered.size() == items.size()) return static_cast<std::uint32_t>(position);
  return *numbered.find(items[position].key);
}

Result<std::shared_ptr<ItemFirstSeenTimes>, std::string> read_item_first_seen_times(
    ReviewStore& store, std::span<const StudyItem> items, const TextKeyIndex& numbered) {
  auto by_number = load_first_seen_times(store, numbered);
  if (!by_number) return fail(review_store_error_text(by_number.error()));
  auto times = std::make_shared<ItemFirstSeenTimes>(items.size());
  for (std::size_t position = 0; position < items.size(); ++position) {
    if (!items[position].is_reverse)
      (*times)[position] = (*by_number)[number_of_item(items, numbered, position)];
  }
  return times;
}

// The positions of the standard items without a first-seen time.
std::vector<std::size_t> unseen_positions(std::span<const StudyItem> items, const ItemFirstSeenTimes& times) {
  std::vector<std::size_t> unseen;
  for (std::size_t position = 0; position < items.size(); ++position) {
    if (!items[position].is_reverse && !times[position]) unseen.push_back(position);
  }
  return unseen;
}

}  // namespace

Result<SharedFirstSeenTimes, std::string> ReviewReadCache::kept_or_read_first_seen(
    ReviewStore& store, std::span<const StudyItem> items, const TextKeyIndex& numbered) {
  keep_keys_of(items);
  const auto marker = trusted_change_marker(store, "card_first_seen");
  if (marker && first_seen_ && first_seen_->marker == *marker)
    return SharedFirstSeenTimes(first_seen_->value);
  first_seen_.reset();
  ++reads_run_;
  auto read = read_item_first_seen_times(store, items, numbered);
  if (!read) return fail(std::move(read).error());
  if (marker) first_seen_ = Kept<std::shared_ptr<ItemFirstSeenTimes>>{*marker, *read};
  return SharedFirstSeenTimes(*read);
}

Result<SharedFirstSeenTimes, std::string> ReviewReadCache::load_item_first_seen_times(
    ReviewStore& store, std::span<const StudyItem> items, const TextKeyIndex& numbered,
    std::optional<std::int64_t> now) {
  auto times = kept_or_read_first_seen(store, items, numbered);
  if (!times) return fail(std::move(times).error());
  const std::vector<std::size_t> unseen = unseen_positions(items, **times);
  if (!now || unseen.empty()) return times;
  DatumKeySet unseen_keys;
  for (const std::size_t position : unseen) unseen_keys.insert(items[position].key);
  const auto before = trusted_change_marker(store, "card_first_seen");
  auto recorded = record_first_seen_batch(store, unseen_keys, *now);
  if (!recorded) {
    first_seen_.reset();
    return fail(review_store_error_text(recorded.error()));
  }
  times->reset();  // no longer held here, so that the kept times are changed in place
  note_first_seen_recorded(unseen, *now, {before, trusted_change_marker(store, "card_first_seen")});
  return kept_or_read_first_seen(store, items, numbered);
}

void ReviewReadCache::keep_first_seen_times(std::span<const StudyItem> items,
                                            const SqliteTableChangeMarker& marker,
                                            const FirstSeenTimes& times) {
  keep_keys_of(items);
  auto by_item = std::make_shared<ItemFirstSeenTimes>(items.size());
  fork_join_ranges(items.size(), kLeastItemsPerRange, [&](std::size_t begin, std::size_t end) {
    for (std::size_t position = begin; position < end; ++position) {
      if (items[position].is_reverse) continue;
      if (const auto found = times.find(items[position].key); found != times.end())
        (*by_item)[position] = found->second;
    }
  });
  first_seen_ = Kept<std::shared_ptr<ItemFirstSeenTimes>>{marker, std::move(by_item)};
}

// After `seen_at` was recorded for the items at `positions`, all without a time: the kept times take it in
// when they were current just before; otherwise they are forgotten.
void ReviewReadCache::note_first_seen_recorded(std::span<const std::size_t> positions, std::int64_t seen_at,
                                               const MarkerStep& step) {
  if (!first_seen_) return;
  if (!step.follows(first_seen_->marker)) return first_seen_.reset();
  std::shared_ptr<ItemFirstSeenTimes>& kept = first_seen_->value;
  if (kept.use_count() > 1) kept = std::make_shared<ItemFirstSeenTimes>(*kept);
  for (const std::size_t position : positions) (*kept)[position] = seen_at;
  first_seen_->marker = *step.after;
}

}  // namespace brelin
