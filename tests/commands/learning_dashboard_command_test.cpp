// The learning dashboard command, driven through the scripted port.
#include "commands/learning_dashboard_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/learning_dashboard_data.h"
#include "commands/flow_fixtures.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class LearningDashboardCommandTest : public FlowTest {
 protected:
  void run() { learning_dashboard_command(cell_, ui_, screen_); }
};

TEST_F(LearningDashboardCommandTest, TheSectionsAreShownInTheReportAndNothingIsRefreshed) {
  open_cell(2);
  run();
  ASSERT_EQ(ui_kinds(), std::vector{UiCallKind::TextReport});
  const UiCall& shown = ui_.calls()[0];
  EXPECT_EQ(shown.title, "Learning Dashboard");
  EXPECT_THAT(shown.text, StartsWith("## Summary\n\n"));
  EXPECT_THAT(shown.text, HasSubstr("\n\n## Cards\n\n"));
  EXPECT_THAT(shown.text, HasSubstr("\n\n## Study activity\n\n"));
  EXPECT_THAT(shown.text, Not(HasSubstr("## Standard and reversed cards")));  // no reverse cards
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(LearningDashboardCommandTest, AFailedGatheringShowsItsTextAndNoReport) {
  open_cell(2);
  break_table("review_events");
  const std::string error = gather_learning_dashboard(*cell_->borrow()).error();
  ASSERT_THAT(error, HasSubstr("review_events"));
  run();
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Error, "Could not show learning dashboard", error)});
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST(LearningDashboardTextReport, TranslatedFrameAroundTheJoinedSections) {
  const std::vector<DashboardSection> sections{{"Uno", "a\nb"}, {"Dos", "c"}};
  EXPECT_EQ(learning_dashboard_text_report(Language::Spanish, sections),
            (TextReport{"Panel de aprendizaje", "Resumen del aprendizaje del mazo.", "Cerrar",
                        "## Uno\n\na\nb\n\n## Dos\n\nc"}));
}

}  // namespace
}  // namespace brelin::test
