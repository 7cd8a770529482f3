// The deck-wide figures of the learning dashboard: answer days, review passes and deck intake.
#include <algorithm>
#include <utility>

#include "exams/learning_dashboard_model_steps.h"

namespace brelin::dashboard_detail {
namespace {

// Ranges of up to 2^24 days (some 46,000 years) are counted in a bitmap of at most 2 MiB.
constexpr std::uint64_t kDistinctBitmapLimit = std::uint64_t{1} << 24;

// a / b rounded up; b is not 0.
std::uint64_t divide_rounding_up(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The result is absent, not 0, when there is nothing to divide by, so a missing average stays
// distinct from a measured one. Because of the rounding up, 100 seconds over 3 passes give 34, and
// a total above 0 gives at least 1.
std::optional<std::uint64_t> seconds_per(std::uint64_t seconds, std::uint64_t divisor) {
  if (divisor == 0) return std::nullopt;
  return divide_rounding_up(seconds, divisor);
}

// A stored counter as a count: the database refuses negative ones, a negative value read anyway counts 0.
std::uint64_t stored_count(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

// A pass that finishes before it starts gives a negative difference, which stored_count turns into
// 0, so such a pass cannot lower the study time.
std::uint64_t pass_seconds(const ReviewPass& pass) {
  return stored_count(saturating_sub_i64(pass.finished_at, pass.started_at));
}

void add_to(std::uint64_t& total, std::uint64_t value) { total = saturating_add_u64(total, value); }

}  // namespace

namespace {

// Most decks suspend or defer few cards: an empty set answers without hashing the key.
bool contains(const DatumKeySet& keys, const std::string& key) { return !keys.empty() && keys.contains(key); }

// The list by position is used only if it has one entry per item; a list of another length, such
// as an empty one, is ignored and the key is looked up instead. Null means that the item has no
// schedule. The pointer refers to the input's own data, so the input must outlive it.
const CardSchedule* schedule_of(const LearningDashboardInput& input, std::size_t position) {
  if (input.item_schedules.size() == input.items.size()) return input.item_schedules[position];
  const auto found = input.schedules.find(input.items[position].key);
  return found == input.schedules.end() ? nullptr : &found->second;
}

const std::int64_t* first_seen_of(const LearningDashboardInput& input, std::size_t position) {
  if (input.item_first_seen_times.size() == input.items.size()) {
    // This has to be a reference: the returned pointer leads to the value inside the input's
    // optional, and a copy would be gone once the function returns.
    const std::optional<std::int64_t>& time = input.item_first_seen_times[position];
    return time ? &*time : nullptr;
  }
  const auto found = input.first_seen_times.find(input.items[position].key);
  return found == input.first_seen_times.end() ? nullptr : &found->second;
}

// The facts of the item at `position`: a fold of these same items numbers them by position when their keys
// are distinct, which spares hashing the key.
const KeyAnswerFacts* answers_of(const LearningDashboardInput& input, const DashboardAnswerFold& answers,
                                 std::size_t position) {
  const std::string& key = input.items[position].key;
  const TextKeyIndex& numbered = answers.keys();
  // Equal sizes keep the position within the index before key() is called. The key comparison is
  // still needed, since a fold of other items could happen to have the same size.
  if (numbered.size() == input.items.size() && numbered.key(static_cast<std::uint32_t>(position)) == key)
    return &answers.facts_at(static_cast<std::uint32_t>(position));
  return answers.facts_of(key);
}

}  // namespace

// Gives one entry per item, in the order of the input, so that later steps can go over the deck
// repeatedly without further lookups. The entries hold pointers into `input` and `answers`; both
// must stay alive and unchanged while the result is in use.
std::vector<ResolvedItem> resolve_items(const LearningDashboardInput& input,
                                        const DashboardAnswerFold& answers) {
  std::vector<ResolvedItem> items;
  items.reserve(input.items.size());
  for (std::size_t position = 0; position < input.items.size(); ++position) {
    const DashboardItem& item = input.items[position];
    ResolvedItem& resolved = items.emplace_back();
    resolved.is_reverse = item.is_reverse;
    resolved.suspended = contains(input.suspended_keys, item.key);
    resolved.deferred = contains(input.deferred_keys, item.key);
    resolved.schedule = schedule_of(input, position);
    resolved.answers = answers_of(input, answers, position);
    resolved.first_seen = first_seen_of(input, position);
  }
  return items;
}

// The values are taken by copy because the fallback reorders them. Days 3, 5, 3 have a range of 2,
// need three bits and give 2.
std::uint64_t count_distinct(std::vector<std::int64_t> values) {
  if (values.empty()) return 0;
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const std::int64_t first = *low;
  // The subtraction is unsigned because the distance between two signed 64-bit values may not fit
  // a signed one, where overflow is undefined. Modulo 2^64 the result is right even from the
  // smallest value to the largest.
  const std::uint64_t range = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(first);
  // Days of real answers lie close together: a bitmap over their range beats hashing a million of them.
  if (range < kDistinctBitmapLimit) {
    // One more than the range, as both ends need a bit; the limit tested above rules out an
    // overflow.
    std::vector<bool> seen(range + 1);
    std::uint64_t distinct = 0;
    for (const std::int64_t value : values) {
      const std::uint64_t index = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(first);
      if (!seen[index]) ++distinct;
      seen[index] = true;
    }
    return distinct;
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first.
  std::sort(values.begin(), values.end());
  return static_cast<std::uint64_t>(std::unique(values.begin(), values.end()) - values.begin());
}

void add_answer_days(LearningDashboardModel& model, const DashboardAnswerFold& answers) {
  model.stored_answers = answers.stored_answers();
  model.answer_days = answers.answer_days();
  if (model.answer_days != 0) {
    model.average_answers_per_answer_day =
        static_cast<double>(model.stored_answers) / static_cast<double>(model.answer_days);
  }
}

// Sums over all passes first and derives the averages afterwards. A pass belongs entirely to the
// window and day of its start, even if it finishes in a later one. The counters are added to, so
// the model should come in with these figures still at zero.
void add_review_passes(LearningDashboardModel& model, std::span<const ReviewPass> passes, std::int64_t now) {
  std::vector<std::int64_t> days;
  for (const ReviewPass& pass : passes) {
    const std::uint64_t seconds = pass_seconds(pass);
    const std::uint64_t answers = stored_count(pass.total_questions);
    const AgeWindows windows = age_windows(now, pass.started_at);
    ++model.recorded_sessions;
    add_to(model.session_answers, answers);
    add_to(model.session_unique_cards, stored_count(pass.unique_cards_reviewed));
    add_to(model.study_seconds, seconds);
    if (windows.last_7_days) {
      ++model.sessions_last_7_days;
      add_to(model.session_answers_last_7_days, answers);
      add_to(model.study_seconds_last_7_days, seconds);
    }
    if (windows.previous_7_days) {
      ++model.sessions_previous_7_days;
      add_to(model.session_answers_previous_7_days, answers);
      add_to(model.study_seconds_previous_7_days, seconds);
    }
    days.push_back(unix_day(pass.started_at));
  }
  // One entry per pass was collected, so three passes on two days become 2 here.
  model.session_days = count_distinct(std::move(days));
  if (model.recorded_sessions != 0) {
    model.average_answers_per_session =
        static_cast<double>(model.session_answers) / static_cast<double>(model.recorded_sessions);
  }
  // These divide totals by totals, so long passes weigh more than short ones: 3600 seconds and 50
  // answers give 72 seconds per answer. A divisor can be 0 even when passes exist, for example if
  // none recorded a question; that average is then absent.
  model.average_seconds_per_session = seconds_per(model.study_seconds, model.recorded_sessions);
  model.average_seconds_per_answer = seconds_per(model.study_seconds, model.session_answers);
  model.average_seconds_per_unique_card = seconds_per(model.study_seconds, model.session_unique_cards);
  model.average_seconds_per_session_day = seconds_per(model.study_seconds, model.session_days);
}

// Reverse items are left out of all these figures. The first-seen counts and the unstudied count
// are independent: an active card that was seen but has no schedule adds to both.
void add_deck_intake(LearningDashboardModel& model, std::span<const ResolvedItem> items, std::int64_t now) {
  for (const ResolvedItem& item : items) {
    if (item.is_reverse) continue;
    if (item.first_seen != nullptr) {
      const AgeWindows windows = age_windows(now, *item.first_seen);
      ++model.first_seen_cards;
      // The chain puts each seen card in exactly one of three counts, so they add up to
      // first_seen_cards; a time in neither window counts as earlier.
      if (windows.last_7_days) {
        ++model.first_seen_last_7_days;
      } else if (windows.previous_7_days) {
        ++model.first_seen_previous_7_days;
      } else {
        ++model.first_seen_earlier;
      }
    }
    if (item.active() && (item.schedule == nullptr || item.schedule->memory_state == MemoryState::New)) {
      ++model.unstudied_active_cards;
    }
  }
}

}  // namespace brelin::dashboard_detail
