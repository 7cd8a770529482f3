// The "Resolve Duplicate Prompt" window under a real X server, driven from inside its modal loop.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/duplicate_prompt_dialog.h"
#include "dialogs/modal_driver.h"

namespace brelin::test {
namespace {

using Choice = DuplicatePromptChoice;
using DuplicatePromptDialogTest = DialogTest;

// The second string, with its capital and trailing space, is the one the window has to show. Card
// numbers 1, 7 and 9 differ from row positions 0, 1 and 2, so a mix-up of the two would show.
const DuplicatePromptInput kInput{
    Language::English,
    {"same", "Same ", {{"card:1", "one", 1}, {"card:7", "two", 7}, {"card:9", "three", 9}}}};

// The callback is registered before the window is shown, because the show call returns only once
// the modal loop has ended. It therefore has to end the dialog itself, here with Choose.
TEST_F(DuplicatePromptDialogTest, ShowsTheGroupAndChooseKeepsTheSelectedCard) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(utf8(dialog.GetTitle()), "Resolve Duplicate Prompt");
    // The count leaves out the card that is kept: 3 cards in the group give "other 2 cards".
    EXPECT_EQ(shown_text(dialog, "label_duplicate_prompt_status"),
              "Choose the card to keep, skip this prompt, or cancel resolution. The other 2 cards with this "
              "prompt will be removed.");
    EXPECT_EQ(shown_text(dialog, "text_duplicate_prompt"), "Same ");
    EXPECT_EQ(child<wxTextCtrl>(dialog, "text_duplicate_prompt").GetInsertionPoint(), 0);
    EXPECT_EQ(shown_text(dialog, "button_duplicate_prompt_choose"), "&Choose");
    auto& rows = child<wxChoice>(dialog, "choice_duplicate_prompt_response");
    ASSERT_EQ(rows.GetCount(), 3u);
    EXPECT_EQ(utf8(rows.GetString(1)), "Card 7: two");
    EXPECT_EQ(rows.GetSelection(), 0);
    // Row 0 is already selected, so the test moves to row 1; "card:7" in the result then proves
    // that the selection was read.
    rows.SetSelection(1);
    click(dialog, "button_duplicate_prompt_choose");
  });
  EXPECT_EQ(show_duplicate_prompt_dialog(parent_, kInput), (Choice{Choice::Kind::Keep, "card:7"}));
}

// The hint's last word says the other cards go: it wraps inside the dialog instead of running out of it.
TEST_F(DuplicatePromptDialogTest, TheHintWrapsToTheDialogsWidth) {
  user_.drive([](wxDialog& dialog) {
    // Pending layout events have to run first, or the rectangle below might be measured before the
    // label has its final size.
    for (int round = 0; round < 10; ++round) wxYield();
    auto& hint = child<wxStaticText>(dialog, "label_duplicate_prompt_status");
    const wxRect shown = hint.GetRect();
    EXPECT_LE(shown.GetRight(), hint.GetParent()->GetClientSize().x);
    // At least two lines high means the text really wrapped and was not just cut at the edge.
    EXPECT_GE(shown.GetHeight(), 2 * hint.GetCharHeight());
    press_escape(dialog);
  });
  show_duplicate_prompt_dialog(parent_, kInput);
}

// Skip has a result of its own, while Escape and the Cancel button both give Cancel. Each show
// needs its own callback, registered just before it.
TEST_F(DuplicatePromptDialogTest, SkipSkipsAndEscapeCancels) {
  user_.drive([](wxDialog& dialog) { click(dialog, "button_duplicate_prompt_skip"); });
  EXPECT_EQ(show_duplicate_prompt_dialog(parent_, kInput), Choice{Choice::Kind::Skip});
  user_.drive([](wxDialog& dialog) { press_escape(dialog); });
  EXPECT_EQ(show_duplicate_prompt_dialog(parent_, kInput), Choice{Choice::Kind::Cancel});
  user_.drive([](wxDialog& dialog) { click(dialog, "button_duplicate_prompt_cancel"); });
  EXPECT_EQ(show_duplicate_prompt_dialog(parent_, kInput), Choice{Choice::Kind::Cancel});
}

}  // namespace
}  // namespace brelin::test
