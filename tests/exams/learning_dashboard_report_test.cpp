// The whole learning dashboard of a small deck, compared byte for byte with the expected report in each
// interface language.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "exams/learning_dashboard_fixtures.h"
#include "exams/learning_dashboard_texts.h"

namespace brelin::test {
namespace {

using F = RecallFeedback;
using G = PromptGuess;
constexpr std::int64_t kHour = 3600;

// The two times run in opposite directions: last_review_age counts back from kTestNow, while
// due_in is added to it, so a negative due_in means overdue. The function does not derive one from
// the other, so a caller has to keep due_in equal to interval_seconds minus last_review_age.
CardSchedule schedule_of(std::string key, MemoryState state, double stability, std::int64_t interval_seconds,
                         std::int64_t last_review_age, std::int64_t due_in, std::uint32_t lapses) {
  CardSchedule schedule = review_schedule(std::move(key), stability, last_review_age, lapses);
  // These three assignments follow review_schedule so that the arguments given here decide the
  // state, the interval and the due time.
  schedule.memory_state = state;
  schedule.interval_seconds = interval_seconds;
  schedule.due_at_unix_seconds = kTestNow + due_in;
  return schedule;
}

// Six cards, two of them with reverse items; card:5 is deferred, card:6 suspended, card:4 never studied.
LearningDashboardInput fixture_deck() {
  LearningDashboardInput input;
  input.items = {{"card:1", false}, {"card:1:reverse", true}, {"card:2", false}, {"card:2:reverse", true},
                 {"card:3", false}, {"card:4", false},        {"card:5", false}, {"card:6", false}};
  // In each row due_in is the interval minus the review age: card:1 has 20 - 2 = 18 days, card:2
  // has 600 - 3600 seconds, so it is overdue by 50 minutes. Each review age also equals the age of
  // that key's newest answer in the histories below; change both together, and then the expected
  // report of every language.
  const CardSchedule schedules[] = {
      schedule_of("card:1", MemoryState::Review, 20, 20 * kDay, 2 * kDay, 18 * kDay, 0),
      schedule_of("card:1:reverse", MemoryState::Relearning, 2, 600, 5 * kDay - 600, -5 * kDay + 1200, 2),
      schedule_of("card:2", MemoryState::Learning, 0.5, 600, kHour, -kHour + 600, 0),
      schedule_of("card:2:reverse", MemoryState::Review, 1, kDay, 15 * kDay, -14 * kDay, 1),
      schedule_of("card:3", MemoryState::Review, 100, 15 * kDay, 13 * kDay, 2 * kDay, 0),
      schedule_of("card:5", MemoryState::Review, 10, 10 * kDay, kDay, 9 * kDay, 0),
      schedule_of("card:6", MemoryState::Review, 5, 5 * kDay, 3 * kDay, 2 * kDay, 3),
  };
  for (const CardSchedule& schedule : schedules) input.schedules[schedule.datum_key] = schedule;
  input.deferred_keys = {"card:5"};
  input.suspended_keys = {"card:6"};
  // Answers run from oldest to newest within each key. Two of them, the Hard one of card:1:reverse
  // and the first Good one of card:3, carry no guess, so the deck also holds answers without a
  // confidence rating.
  input.histories = {
      {"card:1",
       {answer_aged(20 * kDay, F::Again, G::ProbablyDontKnow),
        answer_aged(19 * kDay, F::Good, G::ProbablyKnow), answer_aged(10 * kDay, F::Good, G::CertainlyKnow),
        answer_aged(2 * kDay, F::Good, G::CertainlyKnow)}},
      {"card:1:reverse",
       {answer_aged(12 * kDay, F::Good, G::ProbablyKnow), answer_aged(9 * kDay, F::Again, G::CertainlyKnow),
        answer_aged(5 * kDay, F::Again, G::ProbablyKnow), answer_aged(5 * kDay - 600, F::Hard)}},
      {"card:2", {answer_aged(2 * kHour, F::Again, G::DontKnow), answer_aged(kHour, F::Good, G::DontKnow)}},
      {"card:2:reverse",
       {answer_aged(16 * kDay, F::Good, G::ProbablyDontKnow),
        answer_aged(15 * kDay, F::Hard, G::ProbablyKnow)}},
      {"card:3",
       {answer_aged(60 * kDay, F::Good), answer_aged(30 * kDay, F::Easy, G::CertainlyKnow),
        answer_aged(13 * kDay, F::Good, G::CertainlyKnow)}},
      {"card:5", {answer_aged(kDay, F::Good, G::ProbablyKnow)}},
      {"card:6",
       {answer_aged(8 * kDay, F::Again, G::CertainlyKnow), answer_aged(3 * kDay, F::Good, G::ProbablyKnow)}},
  };
  input.review_passes = {pass_aged(10 * kDay, 900, 4, 4), pass_aged(2 * kDay, 600, 6, 5),
                         pass_aged(3 * kHour, 300, 3, 3)};
  // Keys here are cards, without their reverse items. Only card:4 lies within the last 7 days, and
  // no card was first seen after its oldest answer.
  input.first_seen_times = {{"card:1", kTestNow - 30 * kDay}, {"card:2", kTestNow - 30 * kDay},
                            {"card:3", kTestNow - 90 * kDay}, {"card:4", kTestNow - kDay},
                            {"card:5", kTestNow - 10 * kDay}, {"card:6", kTestNow - 30 * kDay}};
  return input;
}

// Binary mode keeps the line endings as stored, which a byte for byte comparison needs. A file
// that cannot be opened gives an empty string, so the comparison fails instead of being skipped.
std::string expected_report(std::string_view code) {
  std::ifstream file(
      std::string(BRELIN_EXAMS_TEST_DATA) + "/learning_dashboard_report_" + std::string(code) + ".txt",
      std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The model is built once, so the languages differ only in rendering. The checks are EXPECT, so a
// mismatch in one language still lets the others run, and the trace names the language that
// failed.
TEST(LearningDashboardReport, RendersTheFixtureDeckInEveryLanguage) {
  const LearningDashboardModel model = dashboard_of(fixture_deck());
  for (Language language : kAllLanguages) {
    SCOPED_TRACE(language_code(language));
    const std::vector<DashboardSection> sections = render_learning_dashboard_text(language, model);
    EXPECT_EQ(sections.size(), 8U);
    // The expected files end with a line feed, which the report itself does not carry.
    EXPECT_EQ(join_dashboard_sections(sections) + "\n", expected_report(language_code(language)));
  }
}

}  // namespace
}  // namespace brelin::test
