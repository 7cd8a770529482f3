// The card editor and card batch windows under a real X server, driven from inside their modal loops.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/card_batch_dialog.h"
#include "dialogs/card_editor_dialog.h"
#include "dialogs/modal_driver.h"

namespace brelin::test {
namespace {

// ChangeValue replaces the text without sending a text event, unlike SetValue, so handlers bound
// to that event don't run when a test fills a field.
void type(wxWindow& dialog, const char* name, const char* text) {
  child<wxTextCtrl>(dialog, name).ChangeValue(wxString::FromUTF8(text));
}

using CardDialogTest = DialogTest;

TEST_F(CardDialogTest, EditorReturnsANewCardAsTypedAfterSave) {
  // The steps are registered before the dialog is shown, because the show call below blocks in its
  // modal loop until one of them closes the dialog. Registered afterwards, they would come too
  // late.
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Card Editor");
    EXPECT_EQ(shown_text(dialog, "label_card_status"), "New card.");
    EXPECT_EQ(shown_text(dialog, "label_card_prompt_heading"), "Prompt");
    EXPECT_EQ(shown_text(dialog, "button_card_save"), "&Save");
    // The window name of this checkbox is its readable text, as checked below, so it is fetched by
    // its XRC id and not by name as the text fields are.
    auto& mark = child_by_xrc_id<wxCheckBox>(dialog, "checkbox_card_non_reversible");
    EXPECT_TRUE(mark.IsShown());
    EXPECT_EQ(mark.GetName(), "Mark as non-reversible");
    type(dialog, "text_card_prompt", " perro \n");
    type(dialog, "text_card_response", "dog ");
    mark.SetValue(true);
    click(dialog, "button_card_save");
  });
  // The spaces and line breaks around both texts survive: blankness is only tested, and nothing is
  // trimmed from the result.
  EXPECT_EQ(show_card_editor_dialog(parent_, {Language::English, std::nullopt}),
            (CardEditorResult{" perro \n", "dog ", true}));
}

TEST_F(CardDialogTest, EditorStaysOpenWhileASideIsBlankAndEscapeReturnsNothing) {
  user_.drive([](wxDialog& dialog) {
    // Spaces and line breaks alone count as blank, so this save is refused as if the field were
    // empty.
    type(dialog, "text_card_prompt", " \n ");
    click(dialog, "button_card_save");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(shown_text(dialog, "label_card_status"), "Prompt required.");
    // With the prompt filled, the next save gets as far as the response, which is still empty.
    type(dialog, "text_card_prompt", "p");
    click(dialog, "button_card_save");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(shown_text(dialog, "label_card_status"), "Response required.");
    // Typing does not clear the last check's message.
    type(dialog, "text_card_response", "r");
    EXPECT_EQ(shown_text(dialog, "label_card_status"), "Response required.");
    // The middle line is exactly "---", which is reserved. The refusal leaves the typed text in
    // place, so the user can correct the line without typing the card again.
    type(dialog, "text_card_response", "r\n---\nmore");
    click(dialog, "button_card_save");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(child<wxTextCtrl>(dialog, "text_card_response").GetValue(), "r\n---\nmore");
    EXPECT_EQ(shown_text(dialog, "label_card_status"),
              "The response holds the line \"---\", which the deck file keeps for itself. Change that line.");
    press_escape(dialog);
  });
  EXPECT_EQ(show_card_editor_dialog(parent_, {Language::English, std::nullopt}), std::nullopt);
}

TEST_F(CardDialogTest, EditorRefusesAPromptInUseKeepingTheTypedCard) {
  std::vector<std::string> asked;
  CardEditorInput input{Language::Galician, std::nullopt};
  // Notes each prompt it is asked about and reports only "perro" as taken. The list is captured by
  // reference, so it has to live until the dialog has closed.
  input.prompt_in_use = [&asked](std::string_view prompt) {
    asked.emplace_back(prompt);
    return prompt == "perro";
  };
  user_.drive([](wxDialog& dialog) {
    type(dialog, "text_card_prompt", "perro");
    type(dialog, "text_card_response", "dog");
    click(dialog, "button_card_save");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(utf8(child<wxStaticText>(dialog, "label_card_status").GetLabel()),
              "Xa existe unha carta con este enunciado.");
    EXPECT_EQ(shown_text(dialog, "text_card_prompt"), "perro");
    EXPECT_EQ(shown_text(dialog, "text_card_response"), "dog");
    type(dialog, "text_card_prompt", "can");
    click(dialog, "button_card_save");
  });
  EXPECT_EQ(show_card_editor_dialog(parent_, input), (CardEditorResult{"can", "dog", false}));
  // There is one question for each press of Save, in order, so the second save asks again about
  // the new prompt and does not reuse the first answer.
  EXPECT_EQ(asked, (std::vector<std::string>{"perro", "can"}));
}

TEST_F(CardDialogTest, EditorShowsTheEditedCardWithoutTheMark) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(utf8(dialog.GetTitle()), "Editor de cartas");
    EXPECT_EQ(shown_text(dialog, "label_card_status"), "Editar carta.");
    EXPECT_EQ(shown_text(dialog, "text_card_prompt"), "old prompt");
    EXPECT_EQ(shown_text(dialog, "text_card_response"), "old\nresponse");
    // The caret starts before the first character of the loaded prompt.
    EXPECT_EQ(child<wxTextCtrl>(dialog, "text_card_prompt").GetInsertionPoint(), 0);
    auto& mark = child_by_xrc_id<wxCheckBox>(dialog, "checkbox_card_non_reversible");
    EXPECT_FALSE(mark.IsShown());
    // The box is hidden but still exists and can hold a value. Ticking it shows that the result
    // ignores it for an edited card: the mark comes back false although both the box and the card
    // passed in say true.
    mark.SetValue(true);
    type(dialog, "text_card_response", "new");
    click(dialog, "button_card_save");
  });
  EXPECT_EQ(
      show_card_editor_dialog(parent_, {Language::Spanish, Datum{4, "old prompt", "old\nresponse", true}}),
      (CardEditorResult{"old prompt", "new", false}));
}

TEST_F(CardDialogTest, EditorCloseBoxAndCancelReturnNothing) {
  // Both sides are filled and would pass the checks, so the empty result comes from closing the
  // window and not from a refused card.
  user_.drive([](wxDialog& dialog) {
    type(dialog, "text_card_prompt", "p");
    type(dialog, "text_card_response", "r");
    dialog.Close();
  });
  EXPECT_EQ(show_card_editor_dialog(parent_, {Language::English, std::nullopt}), std::nullopt);
  user_.drive([](wxDialog& dialog) { click(dialog, "button_card_cancel"); });
  EXPECT_EQ(show_card_editor_dialog(parent_, {Language::English, std::nullopt}), std::nullopt);
}

// Cards added through the batch dialog, and the deck size after each.
struct BatchDeck {
  std::vector<Datum> added;
  std::optional<std::string> failure;

  // The returned function keeps a pointer to this object, so the deck must outlive the dialog that
  // is given it. A set failure returns before the card is stored, which keeps the list empty.
  AddCardToDeck adder() {
    return [this](Datum card) -> Result<std::uint64_t, std::string> {
      if (failure) return fail(*failure);
      added.push_back(std::move(card));
      // The size is read after the card is stored, so the first add reports 40 + 1 = 41, the next
      // 42 and the third 43.
      return 40 + added.size();
    };
  }
};

TEST_F(CardDialogTest, BatchAddsByButtonCtrlEnterAndTab) {
  BatchDeck deck;
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Add Card Batch");
    EXPECT_EQ(shown_text(dialog, "label_card_batch_status"), "Ready to add cards.");
    EXPECT_EQ(shown_text(dialog, "button_card_batch_add"), "&Add");
    auto& prompt = child<wxTextCtrl>(dialog, "text_card_batch_prompt");
    auto& response = child<wxTextCtrl>(dialog, "text_card_batch_response");

    type(dialog, "text_card_batch_prompt", "one");
    type(dialog, "text_card_batch_response", "1");
    click(dialog, "button_card_batch_add");
    EXPECT_EQ(shown_text(dialog, "label_card_batch_status"), "Card added. 41 cards in deck.");
    EXPECT_EQ(prompt.GetValue(), "");
    EXPECT_EQ(response.GetValue(), "");

    type(dialog, "text_card_batch_prompt", "two");
    type(dialog, "text_card_batch_response", "2");
    // The result tells whether the dialog took the key. The last argument holds Ctrl down; without
    // it, two lines below, the key is left to the text field.
    EXPECT_TRUE(press_key(prompt, WXK_RETURN, 13, true));
    EXPECT_EQ(shown_text(dialog, "label_card_batch_status"), "Card added. 42 cards in deck.");
    EXPECT_FALSE(press_key(prompt, WXK_RETURN, 13));  // Enter alone is the text's own new line

    type(dialog, "text_card_batch_prompt", "three");
    type(dialog, "text_card_batch_response", "3");
    // Tab in the response adds the card because both sides hold text, so a run of cards can be
    // entered without leaving the keyboard.
    EXPECT_TRUE(press_key(response, WXK_TAB, 9));
    EXPECT_EQ(shown_text(dialog, "label_card_batch_status"), "Card added. 43 cards in deck.");

    // The third add emptied both fields and only the response is refilled here, so the prompt is
    // blank when Tab is pressed.
    type(dialog, "text_card_batch_response", "4");
    EXPECT_TRUE(press_key(response, WXK_TAB, 9));  // prompt empty: back to the prompt, nothing added
    EXPECT_EQ(response.GetValue(), "4");
    EXPECT_FALSE(press_key(response, 'X', 'x'));
    press_escape(dialog);
  });
  // Leaving with Escape does not take back earlier adds: the outcome still says that cards were
  // added.
  EXPECT_TRUE(show_card_batch_dialog(parent_, {Language::English, deck.adder()}).card_added);
  // Three cards and not four, which confirms that the Tab with a blank prompt added nothing. The
  // assertion also guards the index used next.
  ASSERT_EQ(deck.added.size(), 3u);
  // Batch cards carry no id and are never marked as non-reversible.
  EXPECT_EQ(deck.added[2], (Datum{std::nullopt, "three", "3", false}));
}

TEST_F(CardDialogTest, BatchShowsAFailedAddInAnErrorBoxOverTheDialog) {
  BatchDeck deck{{}, "Card modifications are only allowed before a cycle starts."};
  wxDialog* batch_dialog = nullptr;
  user_.drive([&](wxDialog& dialog) {
    // Kept so that the error box's handler can check that the box belongs to this dialog.
    batch_dialog = &dialog;
    type(dialog, "text_card_batch_prompt", "p");
    type(dialog, "text_card_batch_response", "r");
    click(dialog, "button_card_batch_add");
    // The error box runs its own modal loop inside the click above, so this line is reached only
    // after the box has been answered. The status still shows its opening text and the prompt is
    // kept, ready for another try.
    EXPECT_EQ(shown_text(dialog, "label_card_batch_status"), "Listo para añadir cartas.");
    EXPECT_EQ(shown_text(dialog, "text_card_batch_prompt"), "p");
    click(dialog, "button_card_batch_close");
  });
  user_.answer([&](wxDialog& box) {
    auto* message = wxDynamicCast(&box, wxMessageDialog);
    // The ASSERT macros return without a value and can't be used in a lambda that returns an id,
    // so the check is followed by an explicit null test before the pointer is used.
    EXPECT_NE(message, nullptr);
    if (message == nullptr) return wxID_OK;
    EXPECT_EQ(message->GetParent(), batch_dialog);
    EXPECT_EQ(utf8(message->GetTitle()), "No se pudo añadir la carta");
    // The title is translated, but the reason is shown exactly as the deck reported it.
    EXPECT_EQ(message->GetMessage(), "Card modifications are only allowed before a cycle starts.");
    // The mask requires both flags and lets the box carry others besides.
    EXPECT_EQ(message->GetMessageDialogStyle() & (wxOK | wxICON_ERROR), wxOK | wxICON_ERROR);
    return wxID_OK;
  });
  EXPECT_FALSE(show_card_batch_dialog(parent_, {Language::Spanish, deck.adder()}).card_added);
  EXPECT_TRUE(deck.added.empty());
}

TEST_F(CardDialogTest, BatchClosedAtOnceAddsNothing) {
  BatchDeck deck;
  user_.drive([](wxDialog& dialog) { dialog.Close(); });
  EXPECT_FALSE(show_card_batch_dialog(parent_, {Language::English, deck.adder()}).card_added);
}

}  // namespace
}  // namespace brelin::test
