// The deck-wide figures of the learning dashboard: answer days, review passes and deck intake.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "exams/learning_dashboard_model_steps.h"

namespace brelin::dashboard_detail {
namespace {

// a / b rounded up; b is not 0.
std::uint64_t divide_rounding_up(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

std::optional<std::uint64_t> seconds_per(std::uint64_t seconds, std::uint64_t divisor) {
  if (divisor == 0) return std::nullopt;
  return divide_rounding_up(seconds, divisor);
}

// A stored counter as a count: the database refuses negative ones, a negative value read anyway counts 0.
std::uint64_t stored_count(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

std::uint64_t pass_seconds(const ReviewPass& pass) {
  return stored_count(saturating_sub_i64(pass.finished_at, pass.started_at));
}

void add_to(std::uint64_t& total, std::uint64_t value) { total = saturating_add_u64(total, value); }

}  // namespace

void add_answer_days(LearningDashboardModel& model, const LearningDashboardInput& input) {
  std::unordered_set<std::string_view> item_keys;
  item_keys.reserve(input.items.size());
  for (const DashboardItem& item : input.items) item_keys.insert(item.key);
  std::unordered_set<std::int64_t> days;
  for (const auto& [key, history] : input.histories) {
    if (!item_keys.contains(key)) continue;
    model.stored_answers += history.size();
    for (const ReviewEvent& event : history) days.insert(unix_day(event.reviewed_at_unix_seconds));
  }
  model.answer_days = days.size();
  if (model.answer_days != 0) {
    model.average_answers_per_answer_day =
        static_cast<double>(model.stored_answers) / static_cast<double>(model.answer_days);
  }
}

void add_review_passes(LearningDashboardModel& model, std::span<const ReviewPass> passes, std::int64_t now) {
  std::unordered_set<std::int64_t> days;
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
    days.insert(unix_day(pass.started_at));
  }
  model.session_days = days.size();
  if (model.recorded_sessions != 0) {
    model.average_answers_per_session =
        static_cast<double>(model.session_answers) / static_cast<double>(model.recorded_sessions);
  }
  model.average_seconds_per_session = seconds_per(model.study_seconds, model.recorded_sessions);
  model.average_seconds_per_answer = seconds_per(model.study_seconds, model.session_answers);
  model.average_seconds_per_unique_card = seconds_per(model.study_seconds, model.session_unique_cards);
  model.average_seconds_per_session_day = seconds_per(model.study_seconds, model.session_days);
}

void add_deck_intake(LearningDashboardModel& model, const LearningDashboardInput& input, std::int64_t now) {
  for (const DashboardItem& item : input.items) {
    if (item.is_reverse) continue;
    if (const auto seen = input.first_seen_times.find(item.key); seen != input.first_seen_times.end()) {
      const AgeWindows windows = age_windows(now, seen->second);
      ++model.first_seen_cards;
      if (windows.last_7_days) {
        ++model.first_seen_last_7_days;
      } else if (windows.previous_7_days) {
        ++model.first_seen_previous_7_days;
      } else {
        ++model.first_seen_earlier;
      }
    }
    const bool active = !input.suspended_keys.contains(item.key) && !input.deferred_keys.contains(item.key);
    const auto schedule = input.schedules.find(item.key);
    if (active && (schedule == input.schedules.end() || schedule->second.memory_state == MemoryState::New)) {
      ++model.unstudied_active_cards;
    }
  }
}

}  // namespace brelin::dashboard_detail
