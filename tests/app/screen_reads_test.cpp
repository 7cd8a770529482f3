// The read step of a drawing and the build from its reads: everything the screen shows of the review
// database is read once, and the build reads nothing.
#include "app/screen_reads.h"

#include <gtest/gtest.h>

#include "app/ready_list_order.h"
#include "app/ready_screen_model.h"
#include "app/session_fixtures.h"
#include "app/session_starts.h"
#include "engine/review_store_card_states.h"
#include "test_support/expect_ok.h"
#include "test_support/statement_counter.h"

namespace brelin::test {
namespace {

class ScreenReadsTest : public SessionTest {
 protected:
  // This is the handle of the connection the store itself reads through, so a StatementCounter
  // built on it sees the statements that read_screen causes.
  sqlite3* db() { return state().review_store.db().handle(); }
};

// A deck of three cards, card 2 flagged and selected, in each shape a drawing can take.
struct BuildCase {
  const char* name;
  bool in_pass;
  const char* broken_table;  // nullptr: every read succeeds
};

class PureBuildTest : public ScreenReadsTest, public ::testing::WithParamInterface<BuildCase> {};

// The two ways to a model must agree. Both read-outs happen before the counter exists, so the
// empty statement list covers build_ready_screen_model alone.
TEST_P(PureBuildTest, AModelBuildGivenItsReadsRunsNoStatementAndDrawsWhatTheReadsSay) {
  const BuildCase& c = GetParam();
  open_cards(3);
  ASSERT_OK(set_card_flagged(state().review_store, "card:2", true, clock_));
  state().selected_item_key = "card:2";
  carry_selection_to_current_list(state());
  // The pass has to start while card_states is still readable: a forced start that cannot read
  // that table fails with a study queue error, and the shape would then be drawn without a pass.
  if (c.in_pass) force_start_session(state());
  if (c.broken_table) break_table(c.broken_table);
  const ScreenReads reads = read_screen(state());
  const ReadyScreenModel read_and_built = read_and_build_ready_screen_model(state());
  StatementCounter counter(db());
  const ReadyScreenModel built = build_ready_screen_model(state(), reads);
  EXPECT_EQ(counter.statements(), std::vector<std::string>{});
  EXPECT_EQ(built, read_and_built);
  // In a pass the label speaks of the current card, otherwise of the selected one; card:2 is
  // selected and flagged, hence Unflag. With card_states gone the flag cannot be known, so those
  // shapes compare the two models and leave the wording open.
  if (!c.broken_table) {
    EXPECT_EQ(built.card_labels.flag,
              c.in_pass ? "&Flag Current Card\tCtrl-F" : "Un&flag Selected Card\tCtrl-F");
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PureBuildTest,
                         ::testing::Values(BuildCase{"BetweenPasses", false, nullptr},
                                           BuildCase{"DuringAPass", true, nullptr},
                                           BuildCase{"WithAListThatCannotBeRead", false, "card_states"},
                                           BuildCase{"DuringAPassWithoutCardStates", true, "card_states"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenReadsTest, BetweenPassesTheSelectedCardsStatesComeFromTheListsReads) {
  open_cards(3);
  ASSERT_OK(set_card_suspended(state().review_store, "card:3", true, clock_));
  state().selected_item_key = "card:3";
  // Counting begins after the suspension is written, so the setup's own statements do not reach
  // the totals below.
  StatementCounter counter(db());
  const ScreenReads reads = read_screen(state());
  ASSERT_NE(reads.selected, nullptr);
  EXPECT_EQ(reads.selected->key, "card:3");
  EXPECT_TRUE(reads.selected_marks.suspended);
  EXPECT_FALSE(reads.selected_marks.flagged);
  // One statement per state type is the whole allowance. A second one would mean that the selected
  // card's marks were queried separately and not taken from what the list had read.
  for (const char* type : {"'flag'", "'suspended'", "'deferred'"}) {
    EXPECT_EQ(counter.count({"FROM card_states", type}), 1u) << type;
  }
}

TEST_F(ScreenReadsTest, TheSelectedCardsNonReversibleMarkIsItsCardsOwn) {
  // The two cards differ in their closing line, =1= against =2i=: the i is what makes card:2
  // non-reversible.
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2i=\n");
  state_.emplace(opened(quiet_options()));
  for (const auto& [key, marked] : {std::pair{"card:1", false}, std::pair{"card:2", true}}) {
    state().selected_item_key = key;
    EXPECT_EQ(read_selection(state()).selected_non_reversible, marked) << key;
  }
}

}  // namespace
}  // namespace brelin::test
