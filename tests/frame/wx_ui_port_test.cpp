// WxUiPort under a real X server: the boxes, text entry and file choosers it builds, what it makes of their
// results, and the check that ends the program when a modal loop starts while the shared state is borrowed.
#include "frame/wx_ui_port.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "common/text.h"
#include "dialogs/modal_driver.h"
#include "dialogs/toolkit_boxes.h"
#include "settings/translations.h"
#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

// What a box looked like when it opened.
struct SeenBox {
  // Kept for comparison only; nothing is called through it after the box has closed.
  wxWindow* parent = nullptr;
  std::string title;
  std::string message;
  long style = 0;
};

// A key press as X would deliver it to the box's GTK window (the hardware code lets GTK match mnemonics).
void press_key(wxDialog& dialog, guint keyval, guint modifiers) {
  // Builds the key event by hand and gives it straight to GTK, so the box has handled it by the
  // time the function returns. The ASSERT leaves only this function, not the calling test.
  GtkWidget* widget = dialog.GetHandle();
  ASSERT_NE(widget, nullptr);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free releases the event's window, so the event needs a reference of its own; without
  // it the dialog's window would lose one it still needs.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = modifiers;
  event->key.keyval = keyval;
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  // Finds a physical key that produces keyval in the current layout and uses the first match. If
  // there is none, the hardware code and group stay 0 and there is no array to free.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries, &count)) {
    event->key.hardware_keycode = static_cast<guint16>(entries[0].keycode);
    event->key.group = static_cast<guint8>(entries[0].group);
    g_free(entries);
  }
  // A hand-made event carries no device, and GTK looks for one when it handles keys, so the
  // default seat's keyboard is filled in.
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// The borrow state a probe reads; stands in for the shared cells.
struct FakeCell {
  // Setting this flag plays the part of a live borrow, so a test can switch the port's check on in
  // the middle of a dialog.
  bool borrowed = false;
  bool is_borrowed() const { return borrowed; }
};

// The driver (in DialogTest) is registered before the port, so the port's check sees each dialog first.
class WxUiPortTest : public DialogTest {
 protected:
  // Answers the next box with `id` and keeps what it showed in `seen`.
  void answer_box(int id, SeenBox& seen) {
    // Answers are queued and used in the order the boxes open. `seen` is held by reference, so it
    // must live until its box has been shown.
    user_.answer([id, &seen](wxDialog& dialog) {
      auto* box = wxDynamicCast(&dialog, wxMessageDialog);
      // EXPECT and not ASSERT, because ASSERT returns without a value and this callback has to
      // return one. The null test below then keeps a wrong kind of dialog from crashing the test.
      EXPECT_NE(box, nullptr) << "not a message box";
      if (box != nullptr) {
        seen = {box->GetParent(), box->GetCaption().utf8_string(), box->GetMessage().utf8_string(),
                box->GetMessageDialogStyle()};
      }
      return id;
    });
  }

  void SetUp() override { parent_->Show(); }  // wx parents a box only to a shown window

  // Must stay above port_, whose probe is built from it and reads the flag afresh at each check.
  FakeCell cell_;
  WxUiPort port_{parent_, borrow_probe_of(cell_)};
};

TEST_F(WxUiPortTest, MessageBoxesHaveTheirStylesOnTheMainWindow) {
  SeenBox info;
  SeenBox error;
  // Queued in the order of the two calls below: the first answer goes to the info box, the second
  // to the error box.
  answer_box(wxID_OK, info);
  answer_box(wxID_OK, error);
  show_info_message(port_, "Deck Uploaded", "Uploaded.");
  show_error_message(port_, "Could not add card", "disk full");
  EXPECT_EQ(info.parent, parent_);
  EXPECT_EQ(info.title, "Deck Uploaded");
  EXPECT_EQ(info.message, "Uploaded.");
  // The whole style is compared, so a flag too many fails as surely as one missing.
  EXPECT_EQ(info.style, 2052);
  EXPECT_EQ(error.title, "Could not add card");
  EXPECT_EQ(error.style, 516);
}

TEST_F(WxUiPortTest, MessageBoxesShowTheStartOfAVeryLongText) {
  SeenBox error;
  answer_box(wxID_OK, error);
  show_error_message(port_, "Could Not Sync Deck", "sync server error: " + std::string(600'000, 'e'));
  // The prefix "sync server error: " is 19 characters long, so the limit minus 19 letters follow
  // it. The kept text is then exactly kMessageBoxTextLimit characters, and the closing three-byte
  // mark comes on top of that.
  EXPECT_EQ(error.message,
            "sync server error: " + std::string(kMessageBoxTextLimit - 19, 'e') + "\xE2\x80\xA6");
}

TEST_F(WxUiPortTest, QuestionsCountOnlyYesAsYes) {
  struct Row {
    int result;
    bool yes;
  };
  // wxID_CLOSE covers a box that ended without one of its answers; like No and Cancel it must not
  // create the deck.
  for (const Row row :
       {Row{wxID_YES, true}, Row{wxID_NO, false}, Row{wxID_CANCEL, false}, Row{wxID_CLOSE, false}}) {
    // New for each row, so a box that did not open leaves style 0 and an empty title, and the row
    // fails.
    SeenBox seen;
    answer_box(row.result, seen);
    EXPECT_EQ(confirm_create_missing_deck(port_, Language::English, "/d/x.brelin-deck"), row.yes)
        << row.result;
    EXPECT_EQ(seen.style, 1034);
    EXPECT_EQ(seen.title, "Create Deck");
  }
}

// The toolkit's own labels follow the system locale; the port's follow the interface language.
TEST_F(WxUiPortTest, BoxButtonsSpeakTheInterfaceLanguageAndQuestionsThatDeleteDefaultToNo) {
  // The third argument gives the interface language. port_ is built without it, so this test needs
  // a port of its own.
  WxUiPort spanish(parent_, borrow_probe_of(cell_), [] { return Language::Spanish; });
  struct Labels {
    std::string yes, no, ok, cancel;
    long style = 0;
  };
  std::vector<Labels> seen;
  // One answer for each of the three boxes opened below: two questions and an info message. All
  // end with wxID_NO, which makes both questions return false.
  for (int n = 0; n < 3; ++n) {
    user_.answer([&seen](wxDialog& dialog) {
      auto* box = wxDynamicCast(&dialog, wxMessageDialog);
      EXPECT_NE(box, nullptr);
      if (box == nullptr) return static_cast<int>(wxID_CANCEL);
      seen.push_back({box->GetYesLabel().utf8_string(), box->GetNoLabel().utf8_string(),
                      box->GetOKLabel().utf8_string(), box->GetCancelLabel().utf8_string(),
                      box->GetMessageDialogStyle()});
      return static_cast<int>(wxID_NO);
    });
  }
  // The kind of question decides the default button: RemoveCard must preselect No,
  // CreateMissingDeck must not.
  EXPECT_FALSE(ask_yes_no(spanish, Question::RemoveCard, "Eliminar carta", "¿Eliminar?"));
  EXPECT_FALSE(ask_yes_no(spanish, Question::CreateMissingDeck, "Crear mazo", "¿Crear?"));
  show_info_message(spanish, "Mazo subido", "Subido.");
  ASSERT_EQ(seen.size(), 3u);
  // The underscore is GTK's mark for the mnemonic letter, where wx labels use an ampersand.
  EXPECT_EQ(seen[0].yes, "_Sí");
  EXPECT_EQ(seen[0].no, "_No");
  EXPECT_TRUE(seen[0].style & wxNO_DEFAULT);
  EXPECT_FALSE(seen[1].style & wxNO_DEFAULT);
  EXPECT_EQ(seen[2].ok, "Aceptar");
  EXPECT_EQ(seen[2].cancel, "_Cancelar");

  // The text entry dialog has its buttons as child windows, so they are found by id and not
  // through label getters. A `drive` callback must also end the dialog itself, while an `answer`
  // callback only returns the result.
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(dialog.FindWindow(wxID_OK)->GetLabel(), "Aceptar");
    EXPECT_EQ(dialog.FindWindow(wxID_CANCEL)->GetLabel(), "Cancelar");
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(spanish.ask_text({"Iniciar sesión", "Instancia:"}), std::nullopt);
}

// Each button answers its letter, alone or with Alt, in every language; the letters differ inside a box.
TEST_F(WxUiPortTest, QuestionButtonsAnswerTheirMnemonicLetters) {
  // The three labels the box must show in `language`, the key to press with its modifiers, and the
  // answer that key must give.
  struct Row {
    Language language;
    std::string yes, no, cancel;
    guint key;
    guint modifiers;
    YesNoCancel answer;
  };
  // Modifier 0 is the bare letter and GDK_MOD1_MASK is Alt. The GDK_KEY_Y row has Shift held, so a
  // capital letter must count as well. The Spanish and Galician rows answer Yes with s, not y.
  const Row rows[] = {
      {Language::English, "_Yes", "_No", "_Cancel", GDK_KEY_y, 0, YesNoCancel::Yes},
      {Language::English, "_Yes", "_No", "_Cancel", GDK_KEY_n, 0, YesNoCancel::No},
      {Language::English, "_Yes", "_No", "_Cancel", GDK_KEY_y, GDK_MOD1_MASK, YesNoCancel::Yes},
      {Language::English, "_Yes", "_No", "_Cancel", GDK_KEY_n, GDK_MOD1_MASK, YesNoCancel::No},
      {Language::English, "_Yes", "_No", "_Cancel", GDK_KEY_c, 0, YesNoCancel::Cancel},
      {Language::English, "_Yes", "_No", "_Cancel", GDK_KEY_Y, GDK_SHIFT_MASK, YesNoCancel::Yes},
      {Language::Spanish, "_Sí", "_No", "_Cancelar", GDK_KEY_s, 0, YesNoCancel::Yes},
      {Language::Spanish, "_Sí", "_No", "_Cancelar", GDK_KEY_n, GDK_MOD1_MASK, YesNoCancel::No},
      {Language::Galician, "_Si", "_Non", "_Cancelar", GDK_KEY_s, GDK_MOD1_MASK, YesNoCancel::Yes},
      {Language::Galician, "_Si", "_Non", "_Cancelar", GDK_KEY_n, 0, YesNoCancel::No},
  };
  for (const Row& row : rows) {
    WxUiPort port(parent_, borrow_probe_of(cell_), [&row] { return row.language; });
    std::vector<std::string> labels;
    // Uses `drive` because the key press itself has to end the box; an `answer` callback would
    // supply the result and prove nothing about the key.
    user_.drive([&row, &labels](wxDialog& dialog) {
      auto* box = wxDynamicCast(&dialog, wxMessageDialog);
      ASSERT_NE(box, nullptr);
      // Copied while the box is open, and compared after the question has returned.
      labels = {box->GetYesLabel().utf8_string(), box->GetNoLabel().utf8_string(),
                box->GetCancelLabel().utf8_string()};
      press_key(dialog, row.key, row.modifiers);
    });
    EXPECT_EQ(port.ask_yes_no_cancel({"Sync Upload Conflict", "Upload anyway?"}), row.answer) << row.key;
    EXPECT_EQ(labels, (std::vector<std::string>{row.yes, row.no, row.cancel}));
  }
  // Checks the translations themselves: each label needs a mnemonic, and no two may share one.
  // Spanish passes with s, n and c; a shared letter would leave one button out of reach.
  for (const Language language : {Language::English, Language::Spanish, Language::Galician}) {
    const char32_t yes = mnemonic_letter(translate_message(language, "&Yes"));
    const char32_t no = mnemonic_letter(translate_message(language, "&No"));
    const char32_t cancel = mnemonic_letter(translate_message(language, "&Cancel"));
    EXPECT_TRUE(yes != 0 && no != 0 && cancel != 0 && yes != no && no != cancel && yes != cancel);
  }
  // Control+letter belongs to nobody; the box stays open until its own key.
  user_.drive([](wxDialog& dialog) {
    press_key(dialog, GDK_KEY_y, GDK_CONTROL_MASK);
    press_key(dialog, GDK_KEY_n, 0);
  });
  EXPECT_FALSE(port_.ask_yes_no({"Remove Card", "Remove?"}));
}

TEST_F(WxUiPortTest, YesNoCancelQuestionUsesTheWarningIconAndMapsEveryOtherEndToCancel) {
  struct Row {
    int result;
    YesNoCancel answer;
  };
  // Here No and Cancel are different answers, so an end without a button, wxID_CLOSE, must become
  // Cancel and not No.
  for (const Row row : {Row{wxID_YES, YesNoCancel::Yes}, Row{wxID_NO, YesNoCancel::No},
                        Row{wxID_CANCEL, YesNoCancel::Cancel}, Row{wxID_CLOSE, YesNoCancel::Cancel}}) {
    SeenBox seen;
    answer_box(row.result, seen);
    EXPECT_EQ(port_.ask_yes_no_cancel({"Sync Upload Conflict", "Upload anyway?"}), row.answer) << row.result;
    EXPECT_EQ(seen.style, wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
    EXPECT_EQ(seen.message, "Upload anyway?");
  }
}

TEST_F(WxUiPortTest, TextEntryReturnsTheTypedTextOnlyAfterOk) {
  user_.drive([](wxDialog& dialog) {
    auto* entry = wxDynamicCast(&dialog, wxTextEntryDialog);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTitle(), "Log In to Sync Server");
    EXPECT_EQ(entry->GetValue(), "");
    // Typed into an entry that was checked to be empty, so the returned text can come only from
    // here.
    entry->SetValue("mastodon.example");
    entry->EndModal(wxID_OK);
  });
  EXPECT_EQ(port_.ask_text({"Log In to Sync Server", "Instance:"}), "mastodon.example");
  user_.drive([](wxDialog& dialog) {
    // The entry holds text when it is cancelled, which shows that the result follows the button
    // and not the content.
    wxDynamicCast(&dialog, wxTextEntryDialog)->SetValue("typed");
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(port_.ask_text({"Log In to Sync Server", "Instance:"}), std::nullopt);
}

// What a file chooser looked like when it opened.
struct SeenChooser {
  std::string title;
  std::string wildcard;
  long style = 0;
  std::string directory;
  std::string file_name;
};

// The counterpart of answer_box for file choosers. It is a free function, so each test hands over
// the fixture's driver; `seen` must likewise outlive the chooser.
void answer_chooser(ModalDriver& user, int id, SeenChooser& seen) {
  user.answer([id, &seen](wxDialog& dialog) {
    auto* chooser = wxDynamicCast(&dialog, wxFileDialog);
    EXPECT_NE(chooser, nullptr) << "not a file chooser";
    if (chooser != nullptr) {
      seen = {chooser->GetMessage().utf8_string(), chooser->GetWildcard().utf8_string(),
              chooser->GetWindowStyle(), chooser->GetDirectory().utf8_string(),
              chooser->GetFilename().utf8_string()};
    }
    return id;
  });
}

TEST_F(WxUiPortTest, DeckChooserIsASaveChooserWithoutTheOverwriteQuestion) {
  SeenChooser seen;
  // Cancel is enough, since only the chooser's setup is examined; the same answer also shows that
  // cancelling gives no path.
  answer_chooser(user_, wxID_CANCEL, seen);
  EXPECT_EQ(choose_deck_file_to_open(port_, Language::English, "/tmp", "deck.brelin-deck"), std::nullopt);
  EXPECT_EQ(seen.title, "Open a deck file");
  // Pairs of description and pattern, all separated by bars: the deck files come first, then every
  // file.
  EXPECT_EQ(seen.wildcard, "Brelin deck (*.brelin-deck)|*.brelin-deck|All files (*.*)|*");
  // Save mode lets the user enter a name that has no file yet. The overwrite question is left out
  // because picking an existing deck means opening it, not replacing it.
  EXPECT_TRUE(seen.style & wxFD_SAVE);
  EXPECT_FALSE(seen.style & wxFD_OVERWRITE_PROMPT);
  EXPECT_EQ(seen.directory, "/tmp");
  EXPECT_EQ(seen.file_name, "deck.brelin-deck");
}

TEST_F(WxUiPortTest, DeckChooserRunsInSaveModeYetItsButtonSaysOpen) {
  std::vector<std::string> accept_labels;
  for (int n = 0; n < 2; ++n) {
    user_.answer([&accept_labels](wxDialog& dialog) {
      auto* chooser = wxDynamicCast(&dialog, wxFileDialog);
      EXPECT_NE(chooser, nullptr);
      // Read while the chooser is open, from the button the user would see.
      if (chooser != nullptr) accept_labels.push_back(file_chooser_accept_label(*chooser));
      return static_cast<int>(wxID_CANCEL);
    });
  }
  EXPECT_EQ(choose_deck_file_to_open(port_, Language::English, "/tmp", ""), std::nullopt);
  // port_ has no language function, so "Abrir" can come only from the language passed to this
  // call.
  EXPECT_EQ(choose_deck_file_to_open(port_, Language::Galician, "/tmp", ""), std::nullopt);
  EXPECT_EQ(accept_labels, (std::vector<std::string>{"Open", "Abrir"}));
}

TEST_F(WxUiPortTest, BundleChoosersExportWithTheOverwriteQuestionAndRestoreExistingFiles) {
  SeenChooser export_seen;
  SeenChooser restore_seen;
  answer_chooser(user_, wxID_CANCEL, export_seen);
  answer_chooser(user_, wxID_CANCEL, restore_seen);
  EXPECT_EQ(choose_bundle_export_path(port_, Language::Spanish, "/tmp", "d.zip", "Exportar mazo completo"),
            std::nullopt);
  // The byte 0xff cannot occur in UTF-8, though a Linux path may contain it. The chooser must
  // still open, with no folder set, instead of failing.
  EXPECT_EQ(choose_bundle_to_restore(port_, Language::English, std::string("/tmp/\xff")), std::nullopt);
  EXPECT_EQ(export_seen.title, "Exportar mazo completo");
  EXPECT_EQ(export_seen.wildcard, "Paquete de mazo de Brelin (*.zip)|*.zip|Todos los archivos (*.*)|*");
  // Masked to the two flags of interest, so other style bits may change without failing the test.
  EXPECT_EQ(export_seen.style & (wxFD_SAVE | wxFD_OVERWRITE_PROMPT), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  EXPECT_EQ(restore_seen.title, "Restore full deck");
  EXPECT_TRUE(restore_seen.style & wxFD_OPEN);
  EXPECT_EQ(restore_seen.directory, "");  // not UTF-8: the toolkit's own folder
  EXPECT_EQ(restore_seen.file_name, "");
}

TEST_F(WxUiPortTest, DeckChooserReturnsANameThatDoesNotExistYet) {
  const TempDir folder;
  const std::filesystem::path new_deck = folder / "new-deck.brelin-deck";
  user_.drive([&new_deck](wxDialog& dialog) {
    auto* chooser = wxDynamicCast(&dialog, wxFileDialog);
    ASSERT_NE(chooser, nullptr);
    // The path lies in a new temporary folder, so no file of that name can be there by chance.
    chooser->SetPath(new_deck.native());
    chooser->EndModal(wxID_OK);
  });
  EXPECT_EQ(choose_deck_file_to_open(port_, Language::English, folder.path(), ""), new_deck);
  // Choosing a name must not create the file; that is left to the caller.
  EXPECT_FALSE(std::filesystem::exists(new_deck));
}

TEST_F(WxUiPortTest, DialogsOfThePortOpenOnTheMainWindow) {
  user_.drive([this](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetParent(), parent_);
    // Cancelling ends the editor without a card, hence the empty result below.
    click(dialog, "button_card_cancel");
  });
  EXPECT_EQ(port_.show_card_editor({Language::English, std::nullopt}), std::nullopt);
  user_.drive([this](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetParent(), parent_);
    EXPECT_EQ(dialog.GetTitle(), "Card Details");
    click(dialog, "button_card_details_close");
  });
  show_card_details_dialog(port_, Language::English, "details");
}

using WxUiPortDeathTest = WxUiPortTest;

// The fixture is the same class under a second name: GoogleTest runs suites whose names end in
// DeathTest before the others.
TEST_F(WxUiPortDeathTest, ModalLoopWhileBorrowedEndsTheProgram) {
  // The statement runs in a child process, so the flag set inside stays there and the test's own
  // cell_ remains unborrowed. The expected text ends with the box's title, which tells a
  // maintainer which dialog was at fault.
  EXPECT_DEATH(
      {
        cell_.borrowed = true;
        show_error_message(port_, "Could not save view", "text");
      },
      "programming error: a modal dialog opened while the shared state is borrowed: Could not save view");
}

TEST_F(WxUiPortDeathTest, CheckAlsoCoversDialogsOpenedInsideOtherDialogs) {
  // A batch callback that keeps the state borrowed while the dialog shows its error box.
  using AddResult = Result<std::uint64_t, std::string>;
  // The state is free when the batch dialog opens, so the first check passes. The callback then
  // marks it borrowed and fails, which makes the dialog open its error box, and that second modal
  // loop is the one that must end the program.
  const AddCardToDeck add = [this](Datum) -> AddResult {
    cell_.borrowed = true;
    return fail(std::string("refused"));
  };
  EXPECT_DEATH(
      {
        user_.drive([](wxDialog& dialog) {
          child<wxTextCtrl>(dialog, "text_card_batch_prompt").ChangeValue("p");
          child<wxTextCtrl>(dialog, "text_card_batch_response").ChangeValue("r");
          click(dialog, "button_card_batch_add");
        });
        (void)port_.show_card_batch({Language::English, add});
      },
      "while the shared state is borrowed: Could not add card");
}

TEST_F(WxUiPortTest, ProbeIsAskedAtEveryModalLoop) {
  int asked = 0;
  // This probe reports the state as free each time and only counts the questions, so both dialogs
  // can run.
  WxUiPort counting(parent_, [&asked] {
    ++asked;
    return false;
  });
  SeenBox seen;
  answer_box(wxID_OK, seen);
  // Queued after the box's answer, to match the order of the two calls below.
  user_.drive([](wxDialog& dialog) { click(dialog, "button_card_cancel"); });
  show_info_message(counting, "T", "m");
  (void)counting.show_card_editor({Language::English, std::nullopt});
  // One question for the message box and one for the card editor, 1 + 1 = 2; a dialog that skipped
  // the check would leave the count at 1.
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace brelin::test
