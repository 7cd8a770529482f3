// The learning dashboard of the open deck: its inputs gathered from the state and the review database in a
// fixed order with few queries, then the model and its sections.
//
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ready_filters.h"
#include "common/result.h"
#include "exams/learning_dashboard_answers.h"
#include "exams/learning_dashboard_model.h"
#include "exams/learning_dashboard_texts.h"

namespace brelin {

// The dashboard's input record without answer histories, its items' answers folded at the time it was
// gathered at (0 when the clock reads before 1970) under the state's recall rule, and that time. The
// schedules and first-seen times are there both by item position and by key. Records a first-seen time for
// every card without one, unless the clock cannot be read (a time 0 would never be corrected).
// Errors: the first failing load's text.
struct GatheredLearningDashboard {
  LearningDashboardInput input;
  SharedAnswerFold answers;
  std::int64_t now = 0;
  // The kept schedules and first-seen times the input's item schedules and times point into, kept alive
  // with it.
  SharedItemSchedules schedules;
  SharedFirstSeenTimes first_seen;
};
[[nodiscard]] Result<GatheredLearningDashboard, std::string> gather_learning_dashboard_input(AppState& state);

// The dashboard's sections in the state's language: the input gathered (by item position only), the model
// built and rendered. Errors: those of gather_learning_dashboard_input.
[[nodiscard]] Result<std::vector<DashboardSection>, std::string> gather_learning_dashboard(AppState& state);

}  // namespace brelin
