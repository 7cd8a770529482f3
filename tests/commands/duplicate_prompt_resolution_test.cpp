/*
 * Runs the duplicate prompt command on a deck written to disk, with the user's replies queued
 * beforehand on a scripted window port. A test opens its deck, sets the focused control, queues
 * the replies in the order the dialogs will ask for them, and then runs the command. Results are
 * read from the recorded window and screen calls, the card count in the cell and the deck file.
 * The last tests call the helpers behind the dialog directly, with groups built by hand, and need
 * no deck.
 */
#include "commands/duplicate_prompt_resolution.h"

#include <gtest/gtest.h>

#include <set>

#include "app/session_starts.h"
#include "commands/flow_fixtures.h"
#include "dialogs/duplicate_prompt.h"

namespace brelin::test {
namespace {

using Choice = DuplicatePromptChoice;

// Two groups: "Same" (cards 1 and 2, the second with a trailing blank) and "Other" (cards 3 to 5).
constexpr std::string_view kDuplicatesDeck =
    "deck_version=2\n:::\n\nSame\n---\nA\n=1=\n\nSame \n---\nB\n=2=\n\nOther\n---\nC\n=3=\n\nOther\n---\nD\n"
    "=4=\n\nOther\n---\nE\n=5=\n\nSingle\n---\nF\n=6=\n";

class ResolveDuplicatePromptsTest : public FlowTest {
 protected:
  void open_duplicates() {
    write_deck(kDuplicatesDeck);
    install(opened(quiet_options()));
    // The focus has to be set before the command runs, because the tests check whether the command
    // hands this same control back.
    screen_.focused = ReadyFocus::EditCard;
  }
  void run() { resolve_duplicate_prompts_command(cell_, ui_, screen_); }
  std::size_t cards() { return cell_->borrow()->deck.cards().size(); }
  // Keeps just the duplicate dialogs, in the order shown, so the opening Yes/No question and any
  // message boxes don't disturb the comparison.
  std::vector<std::string> dialog_prompts() const {
    std::vector<std::string> prompts;
    for (const UiCall& call : ui_.calls()) {
      if (call.kind == UiCallKind::DuplicatePrompt) prompts.push_back(call.text);
    }
    return prompts;
  }
};

TEST_F(ResolveDuplicatePromptsTest, NoDuplicatesSaysSo) {
  open_cell(2);
  screen_.focused = ReadyFocus::AddCard;
  run();
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Information, "Resolve Duplicate Prompts",
                                         "There are no duplicate prompts to resolve.")});
  // With nothing to resolve the screen gets a plain refresh, not the one that follows a change,
  // and the focus still returns to the control read at the start.
  EXPECT_EQ(screen_.calls(), (std::vector<ScreenCall>{{ScreenCallKind::FocusedControl},
                                                      {ScreenCallKind::Refresh},
                                                      {ScreenCallKind::Focus, ReadyFocus::AddCard}}));
}

TEST_F(ResolveDuplicatePromptsTest, DecliningChangesNothingButGivesTheFocusBack) {
  open_duplicates();
  ui_.answer_yes_no(false);
  run();
  ASSERT_EQ(ui_kinds(), std::vector{UiCallKind::YesNo});
  EXPECT_EQ(ui_.calls()[0].title, "Resolve Duplicate Prompts");
  EXPECT_EQ(cards(), 6u);
  EXPECT_EQ(screen_.calls().back(), (ScreenCall{ScreenCallKind::Focus, ReadyFocus::EditCard}));
}

TEST_F(ResolveDuplicatePromptsTest, ASkippedGroupIsNotShownAgainWhileTheOthersAreResolved) {
  open_duplicates();
  ui_.answer_yes_no(true);
  ui_.answer_duplicate_prompt({Choice::Kind::Skip});
  // Keeping card 4 removes cards 3 and 5, so the six cards become four while both "Same" cards
  // stay.
  ui_.answer_duplicate_prompt({Choice::Kind::Keep, "card:4"});
  run();
  EXPECT_EQ(dialog_prompts(), (std::vector<std::string>{"Same", "Other"}));
  EXPECT_EQ(cards(), 4u);
  // The file is searched as well as the cell, which proves the removal was saved. The line breaks
  // on both sides make the letter match a whole line.
  EXPECT_EQ(deck_file().find("\nC\n"), std::string::npos);
  EXPECT_NE(deck_file().find("\nD\n"), std::string::npos);
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::FocusedControl, ScreenCallKind::RefreshAfterChange,
                                         ScreenCallKind::Focus}));
}

TEST_F(ResolveDuplicatePromptsTest, CancelStopsAndKeepsWhatWasResolved) {
  open_duplicates();
  ui_.answer_yes_no(true);
  // Keeping card 2 removes card 1, which leaves five cards. The cancel on "Other" then doesn't
  // bring it back.
  ui_.answer_duplicate_prompt({Choice::Kind::Keep, "card:2"});
  ui_.answer_duplicate_prompt({Choice::Kind::Cancel});
  run();
  EXPECT_EQ(dialog_prompts(), (std::vector<std::string>{"Same", "Other"}));
  EXPECT_EQ(cards(), 5u);
  EXPECT_EQ(screen_kinds()[1], ScreenCallKind::RefreshAfterChange);
}

TEST_F(ResolveDuplicatePromptsTest, DuringAPassTheRefusalEndsTheLoopAndTheFocusIsLeftAlone) {
  open_duplicates();
  force_start_session(*cell_->borrow_mut());
  ui_.answer_yes_no(true);
  // One reply is enough: the refused removal ends the loop, so the same group is not offered a
  // second time.
  ui_.answer_duplicate_prompt({Choice::Kind::Keep, "card:1"});
  run();
  EXPECT_EQ(ui_.calls().back(), box(MessageStyle::Error, "Could not edit card",
                                    "Card modifications are only allowed before a cycle starts."));
  EXPECT_EQ(cards(), 6u);
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

TEST(DuplicatePromptTexts, TheHintCountsTheCardsToBeRemoved) {
  // The hint counts the members less one: two members give "The other card", three give "The other
  // 2 cards".
  DuplicatePromptGroup group{"p", "p", {{"card:1", "one", 1}, {"card:7", "two\nlines", 7}}};
  DuplicatePromptTexts texts = duplicate_prompt_texts({Language::English, group});
  EXPECT_EQ(texts.hint,
            "Choose the card to keep, skip this prompt, or cancel resolution. The other card with "
            "this prompt will be removed.");
  EXPECT_EQ(texts.rows, (std::vector<std::string>{"Card 1: one", "Card 7: two\nlines"}));
  group.members.push_back({"card:9", "three", 9});
  texts = duplicate_prompt_texts({Language::English, group});
  EXPECT_EQ(texts.hint,
            "Choose the card to keep, skip this prompt, or cancel resolution. The other 2 cards "
            "with this prompt will be removed.");
  EXPECT_EQ(texts.title, "Resolve Duplicate Prompt");
}

TEST(DuplicatePromptTexts, TheSelectedRowNamesTheCardToKeep) {
  const DuplicatePromptGroup group{"p", "p", {{"card:1", "one", 1}, {"card:7", "two", 7}}};
  EXPECT_EQ(duplicate_prompt_kept_card(group, 1), (Choice{Choice::Kind::Keep, "card:7"}));
  EXPECT_EQ(duplicate_prompt_kept_card(group, std::nullopt), Choice{});
  // Index 2 is one past the last of the two members. It gives the same default choice as no
  // selection, so a stale row can't name a card.
  EXPECT_EQ(duplicate_prompt_kept_card(group, 2), Choice{});
}

// Groups are tried in their given order. The result is empty both when all prompts are skipped and
// when there are no groups, which is how a caller knows to stop.
TEST(NextUnskippedDuplicatePromptGroup, SkipsTheSkippedPrompts) {
  const std::vector<DuplicatePromptGroup> groups{{"a", "a", {}}, {"b", "b", {}}};
  EXPECT_EQ(next_unskipped_duplicate_prompt_group(groups, std::set<std::string>{})->normalized_prompt, "a");
  EXPECT_EQ(next_unskipped_duplicate_prompt_group(groups, std::set<std::string>{"a"})->normalized_prompt,
            "b");
  EXPECT_EQ(next_unskipped_duplicate_prompt_group(groups, std::set<std::string>{"a", "b"}), std::nullopt);
  EXPECT_EQ(next_unskipped_duplicate_prompt_group({}, std::set<std::string>{}), std::nullopt);
}

}  // namespace
}  // namespace brelin::test
