// The ready screen's texts, due counts and card menu labels over real decks and review databases.
#include "app/ready_screen_texts.h"

#include <gtest/gtest.h>

#include "app/card_menu_labels.h"
#include "app/menu_commands.h"
#include "app/ready_list.h"
#include "app/ready_list_order.h"
#include "app/ready_screen_model.h"
#include "app/review_keys.h"
#include "app/selection.h"
#include "app/session_fixtures.h"
#include "app/session_starts.h"
#include "engine/review_store_card_states.h"
#include "engine/review_store_reversals.h"
#include "settings/time_format.h"
#include "test_support/expect_ok.h"

namespace brelin::test {
namespace {

// A key as the key map reads it, from the accelerator after a label's tab ("Ctrl-F", "Delete",
// "Alt-Enter"); none for a label without one.
struct AcceleratorKey {
  // The character is what the key types, and the key code names the key itself. Delete and Enter
  // leave the character empty, so the map has to know them by code.
  std::optional<std::uint32_t> character;
  std::optional<std::uint32_t> key_code;
  bool ctrl = false;
};

std::optional<AcceleratorKey> accelerator_key(std::string_view label) {
  const std::size_t tab = label.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view accel = label.substr(tab + 1);
  if (accel == "Delete") return AcceleratorKey{std::nullopt, 127, false};
  if (accel == "Alt-Enter") return AcceleratorKey{std::nullopt, 13, false};  // Alt is not read by the map
  // Just one capital letter after "Ctrl-" is accepted. For "Ctrl-F" the letter is 70, which gives
  // the character 70 - 65 + 1 = 6 and the key code 70.
  if (accel.size() == 6 && accel.starts_with("Ctrl-") && accel[5] >= 'A' && accel[5] <= 'Z') {
    const auto upper = static_cast<std::uint32_t>(accel[5]);
    return AcceleratorKey{upper - 'A' + 1, upper, true};  // Ctrl turns the character into a control code
  }
  // An unknown form marks the test as failed before returning none, since the callers skip labels
  // without an accelerator and would otherwise pass over it silently.
  ADD_FAILURE() << "an accelerator the test cannot read: " << accel;
  return std::nullopt;
}

class ReadyScreenTextsTest : public SessionTest {
 protected:
  ReviewStore& store() { return state().review_store; }
  // The key is set first and then carried to the current list, so the card should be in that list
  // at the time. A test that wants a hidden selection sets the filter text afterwards.
  void select(std::string key) {
    state().selected_item_key = std::move(key);
    carry_selection_to_current_list(state());
  }
  // The context menu as the card list shows it.
  std::vector<CardMenuEntry> context_menu() {
    // The state is read anew on each call, so a menu fetched earlier does not follow later
    // changes.
    return card_context_menu_entries(state(), read_selection(state()), ready_selection_is_shown(state()));
  }
  // Whether the reversal items apply to the selected card.
  bool reversal_exclusion_state(AppState& state) {
    const ScreenReads reads = read_selection(state);
    // The namespace is needed because the member function hides the free one of the same name.
    // Both arguments come from one read, so they describe the same selection.
    return brelin::reversal_exclusion_state(state, reads.selected, reads.selected_non_reversible);
  }
};

TEST_F(ReadyScreenTextsTest, EmptyDeckSaysAddACardAndCountsNothing) {
  write_deck("deck_version=2\n:::\n");
  state_.emplace(opened(quiet_options()));
  // A status text would take the place of "Loaded 0 cards.", so it is cleared to bring out the
  // default sentence.
  state().status_text.clear();
  const ReadyQueueResult queue = compute_ready_queue(state());
  ASSERT_OK(queue);
  // The first number is how many cards a pass would take, the second how many are due.
  EXPECT_EQ(*queue, (ReadyQueueCounts{0, 0}));
  EXPECT_EQ(ready_status_line(state(), queue), "Loaded 0 cards. Add a card to start.");
  EXPECT_EQ(ready_status_bar_text(state()), "Cards: 0 total; no review scheduled.");
  EXPECT_NE(ready_summary_text(state(), queue).find("Deck: 0 cards.\n"), std::string::npos);
  EXPECT_NE(ready_summary_text(state(), queue).find("Scheduled now: 0. No cards are due."),
            std::string::npos);
  EXPECT_FALSE(deck_has_study_items(state()));
}

TEST_F(ReadyScreenTextsTest, NewCardsAreAllDueAndAReverseItemCountsInTheStatusBarOnly) {
  open_cards(3);
  // The three cards and one reverse make four items. The queue and the status bar count items,
  // while the summary's "Deck: 3 cards." counts cards.
  set_reversal(state(), "card:1", true);
  state().status_text = "Card added.";
  const ReadyQueueResult queue = compute_ready_queue(state());
  ASSERT_OK(queue);
  EXPECT_EQ(*queue, (ReadyQueueCounts{4, 4}));
  EXPECT_EQ(ready_status_line(state(), queue), "Card added. Ready.");
  EXPECT_EQ(ready_status_bar_text(state()), "Cards: 4 total; due: 4; cards due now.");
  EXPECT_NE(ready_summary_text(state(), queue).find("Deck: 3 cards.\nMinimum per session: "),
            std::string::npos);
}

TEST_F(ReadyScreenTextsTest, AllSuspendedMeansNothingScheduled) {
  open_cards(2);
  ASSERT_OK(set_card_suspended(store(), "card:1", true, clock_));
  ASSERT_OK(set_card_suspended(store(), "card:2", true, clock_));
  const ReadyQueueResult queue = compute_ready_queue(state());
  ASSERT_OK(queue);
  EXPECT_EQ(queue->scheduled_cards, 0u);
  // Suspended cards stay in the total of two, but none is left to wait for, so the bar names no
  // next review.
  EXPECT_EQ(ready_status_bar_text(state()), "Cards: 2 total; no review scheduled.");
}

// Answered cards wait and top the pass up to the minimum; the status bar names the earliest wait. The list's
// road (due times read once with the list) says what the state's road says at every time.
TEST_F(ReadyScreenTextsTest, WaitingCardsTopThePassUpAndTheEarliestWaitIsNamed) {
  SettingsSection options = quiet_options();
  // Five cards with one suspended leave four that can be studied, so a minimum of three can be met
  // by waiting cards and is still exceeded once all four are due.
  options.minimum_cards_per_session = 3;
  open_cards(5, options);
  for (int n = 1; n <= 4; ++n) {
    // The answers are 100 seconds apart and card:1 comes first, so the test reads its due time as
    // the earliest wait. The last answer falls on kTestNow + 300, the first time tested below.
    ASSERT_OK(record_review(store(), "card:" + std::to_string(n), PromptGuess::ProbablyKnow,
                            RecallFeedback::Good, kTestNow + 100 * (n - 1)));
  }
  // card:5 was never answered and would count as due at once, so it is suspended to leave a moment
  // when nothing is due.
  ASSERT_OK(set_card_suspended(store(), "card:5", true, clock_));
  auto first = load_card_schedule(store(), "card:1");
  ASSERT_OK(first);
  ASSERT_TRUE(*first);
  const std::int64_t first_due = (*first)->due_at_unix_seconds;
  const std::int64_t now = kTestNow + 300;
  // The first case needs a wait longer than zero. Checking it here stops the test if the scheduler
  // ever gives a shorter first interval.
  ASSERT_GT(first_due, now);

  // At first nothing is due and three waiting cards fill the pass. When card:1 falls due, the pass
  // is that card and two waiting ones. After 400 more days all four are due, and the minimum does
  // not cap the pass at three.
  const struct {
    std::int64_t now;
    ReadyQueueCounts queue;
    std::string status;
  } cases[] = {
      {now,
       {3, 0},
       "Cards: 5 total; due: 0; next scheduled review in " +
           format_duration_units(Language::English, first_due - now) + "."},
      {first_due, {3, 1}, "Cards: 5 total; due: 1; cards due now."},
      {first_due + 400LL * 86400, {4, 4}, "Cards: 5 total; due: 4; cards due now."},
  };
  for (const auto& c : cases) {
    clock_.set(c.now);
    const ReadyQueueResult queue = compute_ready_queue(state());
    ASSERT_OK(queue);
    EXPECT_EQ(*queue, c.queue) << c.now;
    EXPECT_EQ(ready_status_bar_text(state()), c.status);
    // The list is built after the clock is set for this case, because its due times have to match
    // that moment. The overloads below take it and must agree with those that read the state
    // alone.
    auto list = compute_ready_list(state(), true);
    ASSERT_OK(list);
    const ReadyQueueResult list_queue = compute_ready_queue(state(), *list);
    ASSERT_OK(list_queue);
    EXPECT_EQ(*list_queue, c.queue) << c.now;
    EXPECT_EQ(ready_status_bar_text(state(), *list), c.status);
  }
}

TEST_F(ReadyScreenTextsTest, AClockBefore1970MakesTheScheduleUnavailable) {
  open_cards(2);
  // A time below zero has no place in seconds since 1970, so the queue comes back as an error.
  // Each text then carries on: the status line and summary give a warning, and the status bar says
  // that the schedule is unavailable.
  clock_.set(-5);
  const ReadyQueueResult queue = compute_ready_queue(state());
  ASSERT_FALSE(queue);
  EXPECT_EQ(queue.error(), "second time provided was later than self");
  state().status_text.clear();
  EXPECT_EQ(
      ready_status_line(state(), queue),
      "Loaded 2 cards. Ready. Warning: could not preview scheduled cards: second time provided was later "
      "than self");
  EXPECT_EQ(ready_status_bar_text(state()), "Cards: 2 total; schedule unavailable.");
  const std::string summary = ready_summary_text(state(), queue);
  EXPECT_TRUE(summary.starts_with("Warning: could not preview scheduled cards: "));
  EXPECT_NE(summary.find("Scheduled now: unknown."), std::string::npos);
}

TEST_F(ReadyScreenTextsTest, WarningsComeBeforeTheSummaryInOrder) {
  write_deck("deck_version=2\n:::\n\nsame\n---\none\n=1=\n\nsame\n---\ntwo\n=2=\n");
  state_.emplace(opened(quiet_options()));
  // The startup warning is set by hand to show its place: after the duplicate prompts warning and
  // before the deck summary, with a blank line between each.
  state().startup_warnings = {"First warning."};
  const ReadyQueueResult queue = compute_ready_queue(state());
  const std::string summary = ready_summary_text(state(), queue);
  EXPECT_TRUE(
      summary.starts_with("Warning: this deck has 2 cards with duplicate prompts. Use the duplicate "
                          "prompts filter to find and edit them.\n\nFirst warning.\n\nDeck: 2 cards."))
      << summary;
}

TEST_F(ReadyScreenTextsTest, SessionLinesFollowThePhase) {
  open_cards(3);
  start_scheduled_review(state());
  ASSERT_TRUE(state().session);
  // The status text opens the line, and without one the "Loaded 3 cards." sentence does. While no
  // guess is stored the line asks for one; storing a guess switches it to feedback.
  state().status_text = "Started.";
  EXPECT_EQ(session_status_line(state()), "Started. Card 1 of 3. 1-4 guess. 0 ends session.");
  state().session->guess = 2;
  state().status_text.clear();
  EXPECT_EQ(session_status_line(state()), "Loaded 3 cards. 1-4 feedback. 0 ends session.");
  // The progress text is built from the number of answers, so setting the counter is enough and no
  // card has to be answered.
  state().session->answers = 3;
  EXPECT_EQ(session_progress_text(state()), "Scheduled study session: 3 of 3 studied.");
}

TEST_F(ReadyScreenTextsTest, MenuLabelsWithoutSelectionAreTheRemainingCases) {
  open_cards(2);
  // Without a selection each toggle offers to set its mark, never to clear it. The suspension
  // label then has no accelerator, while the label for a selected card in the next test has
  // Ctrl-S.
  state().selected_item_key.reset();
  const CardMenuLabels labels = compute_card_menu_labels(state(), read_selection(state()));
  EXPECT_EQ(labels.edit, "&Edit Selected Card\tCtrl-E");
  EXPECT_EQ(labels.suspension, "Su&spend Selected Card");
  EXPECT_EQ(labels.flag, "&Flag Selected Card\tCtrl-F");
  EXPECT_EQ(labels.deferral, "&Defer Selected Card until Tomorrow\tCtrl-D");
  EXPECT_EQ(labels.reversal, "Add Re&verse Card\tCtrl-R");
  EXPECT_EQ(labels.non_reversible, "Mark Selected Card &Non-Reversible");
  EXPECT_TRUE(context_menu().empty());
}

TEST_F(ReadyScreenTextsTest, ContextMenuOfAFlaggedSuspendedDeferredCardWithAReverse) {
  open_cards(2);
  set_reversal(state(), "card:1", true);
  ASSERT_OK(set_card_flagged(store(), "card:1", true, clock_));
  ASSERT_OK(set_card_suspended(store(), "card:1", true, clock_));
  // The deferral ends an hour after kTestNow, so it is still in force and the menu offers to clear
  // it.
  ASSERT_OK(defer_card_until(store(), "card:1", kTestNow + 3600));
  select("card:1");
  // The toggles already set are offered in their undoing form. card:1 is not marked
  // non-reversible, so the last entry still offers to mark it. The comparison covers order,
  // commands and labels.
  const std::vector<CardMenuEntry> expected{
      {MenuCommandKind::EditCard, "&Edit Selected Card\tCtrl-E"},
      {MenuCommandKind::RemoveCard, "&Remove Selected Card\tDelete"},
      {MenuCommandKind::CardDetails, "Card De&tails\tAlt-Enter"},
      {MenuCommandKind::ToggleCardFlag, "Un&flag Selected Card\tCtrl-F"},
      {MenuCommandKind::ToggleCardSuspension, "Unsu&spend Selected Card\tCtrl-S"},
      {MenuCommandKind::ToggleCardDeferral, "Clear Selected Card &Deferral\tCtrl-D"},
      {MenuCommandKind::ToggleCardReversal, "Remove Re&verse Card\tCtrl-R"},
      {MenuCommandKind::ToggleCardReversalExclusion, "Mark Selected Card &Non-Reversible"},
  };
  EXPECT_EQ(context_menu(), expected);
}

TEST_F(ReadyScreenTextsTest, MenuStateBetweenPassesFollowsTheDeckAndTheSelection) {
  write_deck("deck_version=2\n:::\n\nsame\n---\none\n=1=\n\nsame\n---\ntwo\n=2=\n");
  state_.emplace(opened(quiet_options()));
  // One flagged card of two makes both bulk commands useful: card:2 can still be flagged and
  // card:1 unflagged. None is suspended, so there is nothing to unsuspend.
  ASSERT_OK(set_card_flagged(store(), "card:1", true, clock_));
  state().selected_item_key.reset();
  MenuEnableState menu = read_and_build_ready_screen_model(state()).menu;
  EXPECT_TRUE(menu.deck_commands_enabled);
  EXPECT_TRUE(menu.start_scheduled_enabled);
  EXPECT_TRUE(menu.review_flagged_cards_enabled);
  EXPECT_TRUE(menu.resolve_duplicate_prompts_enabled);
  EXPECT_TRUE(menu.flag_all_shown_cards_enabled);
  EXPECT_TRUE(menu.unflag_all_shown_cards_enabled);
  EXPECT_FALSE(menu.unsuspend_all_shown_cards_enabled);
  EXPECT_TRUE(menu.sync_upload_enabled);
  EXPECT_FALSE(menu.sync_download_enabled) << "no deck UUID";
  EXPECT_FALSE(menu.generate_audio_enabled);
  EXPECT_FALSE(menu.edit_card_enabled) << "nothing selected";
  EXPECT_FALSE(menu.toggle_card_reversal_enabled);

  // Setting the key is enough to enable the card commands, because each call reads the state and
  // builds a new model.
  state().selected_item_key = "card:1";
  menu = read_and_build_ready_screen_model(state()).menu;
  EXPECT_TRUE(menu.edit_card_enabled);
  EXPECT_TRUE(menu.toggle_card_flag_enabled);
  EXPECT_TRUE(menu.toggle_card_reversal_enabled);
  EXPECT_TRUE(menu.toggle_card_reversal_exclusion_enabled);

  // The header is a reference into the state, so each entry set here reaches the next model. With
  // a voice and an engine for both sides audio can be generated, until the deck's own switch turns
  // it off.
  DeckHeader& header = state().deck_metadata;
  header.metadata["prompt_voice"] = "Voice A";
  header.metadata["prompt_voice_engine"] = "sapi";
  header.metadata["response_voice"] = "Voice B";
  header.metadata["response_voice_engine"] = "onecore";
  EXPECT_TRUE(read_and_build_ready_screen_model(state()).menu.generate_audio_enabled);
  set_deck_audio_generation_disabled(header, true);
  EXPECT_FALSE(read_and_build_ready_screen_model(state()).menu.generate_audio_enabled);
}

TEST_F(ReadyScreenTextsTest, ReverseItemsAndNonReversibleCardsShapeTheReversalItems) {
  write_deck("deck_version=2\n:::\n\nQ1\n---\nA1\n=1=\n\nQ2\n---\nA2\n=2i=\n");
  state_.emplace(opened(quiet_options()));
  set_reversal(state(), "card:1", true);
  // A reverse item can be removed but not marked non-reversible, so its menu ends with the
  // reversal command.
  select("card:1:reverse");
  EXPECT_TRUE(reversal_exclusion_state(state()));
  EXPECT_EQ(reverse_card_menu_state(state(), read_selection(state())), "Remove Re&verse Card\tCtrl-R");
  std::vector<CardMenuEntry> entries = context_menu();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().command, MenuCommandKind::ToggleCardReversal);

  // card:2 is non-reversible, so no reverse can be added and that entry is left out: seven entries
  // instead of eight, the last one offering to clear the mark.
  select("card:2");
  ASSERT_TRUE(ready_selection_is_shown(state()));
  EXPECT_FALSE(reversal_exclusion_state(state()));
  EXPECT_EQ(non_reversible_menu_label(state(), read_selection(state())),
            "Clear Selected Card &Non-Reversible Mark");
  entries = context_menu();
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries.back().command, MenuCommandKind::ToggleCardReversalExclusion);
}

TEST_F(ReadyScreenTextsTest, AHiddenSelectionIsNotShownButKeepsItsLabels) {
  open_cards(3);
  ASSERT_OK(set_card_flagged(store(), "card:2", true, clock_));
  select("card:2");
  // The filter is set after the selection and nothing carries the selection over, so card:2 stays
  // selected while the list no longer shows it. Labels follow the selection; the context menu also
  // needs it to be shown.
  state().filter_text = "Q3";
  EXPECT_FALSE(ready_selection_is_shown(state()));
  EXPECT_EQ(flag_menu_label(state(), read_selection(state())), "Un&flag Selected Card\tCtrl-F");
  EXPECT_TRUE(context_menu().empty());
}


// A menu label's accelerator and the key map must not disagree: in the card list between passes the key either
// runs the label's own command or is left to the menu. And a list key whose command's label names an
// accelerator is that accelerator.
TEST_F(ReadyScreenTextsTest, EveryMenuLabelsAcceleratorAgreesWithTheKeyMap) {
  open_cards(2);
  select("card:1");
  const CardMenuLabels card = compute_card_menu_labels(state(), read_selection(state()));
  std::vector<CardMenuEntry> labels = context_menu();
  ASSERT_EQ(labels.size(), 8u);
  // Labels come from three sources: the context menu, the command table and the card menu. The
  // same command may appear more than once, and each wording is checked against the key map.
  for (const CommandRow& row : command_table()) labels.push_back({row.kind, std::string(row.label)});
  using K = MenuCommandKind;
  labels.insert(labels.end(), {{K::EditCard, card.edit},
                               {K::ToggleCardSuspension, card.suspension},
                               {K::ToggleCardFlag, card.flag},
                               {K::ToggleCardDeferral, card.deferral},
                               {K::ToggleCardReversal, card.reversal},
                               {K::ToggleCardReversalExclusion, card.non_reversible}});
  std::size_t with_accelerator = 0;
  for (const CardMenuEntry& entry : labels) {
    const std::optional<AcceleratorKey> key = accelerator_key(entry.label);
    if (!key) continue;
    ++with_accelerator;
    const ReviewAction action =
        map_frame_key(KeySource::CardList, ReviewPhase::NoSession, key->character, key->key_code, key->ctrl);
    // No action means that the key map leaves the key to the menu, which then runs the command. A
    // different command would make the key do something other than its label says.
    if (action.kind == ReviewAction::Kind::NoAction) continue;
    EXPECT_EQ(action, (ReviewAction{ReviewAction::Kind::RunCommand, 0, entry.command})) << entry.label;
  }
  // Labels without an accelerator are skipped, so without this lower bound the loop could pass
  // with nothing checked.
  EXPECT_GE(with_accelerator, 20u);

  // The check now runs from the card list's own keys back to their labels and is stricter: a
  // listed command whose label names an accelerator must be run by the map, and no action is not
  // accepted.
  for (const CardListKey& list_key : card_list_keys()) {
    const std::optional<AcceleratorKey> named = accelerator_key(command_row(list_key.command).label);
    if (!named) continue;
    EXPECT_EQ(map_frame_key(KeySource::CardList, ReviewPhase::NoSession, named->character, named->key_code,
                            named->ctrl),
              (ReviewAction{ReviewAction::Kind::RunCommand, 0, list_key.command}))
        << command_row(list_key.command).label;
  }
}

}  // namespace
}  // namespace brelin::test
