// The Options, deck properties editor and learning dashboard windows under a real X server, driven from
// inside their modal loops.
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>

#include "dialogs/deck_properties_editor_dialog.h"
#include "dialogs/learning_dashboard_dialog.h"
#include "dialogs/dialog_fixtures.h"
#include "dialogs/modal_driver.h"
#include "dialogs/options_dialog.h"
#include "platform/clipboard.h"

namespace brelin::test {
namespace {

using SettingsDialogTest = DialogTest;

// ChangeValue sets the text without sending a text event, so the dialog learns of it only when it
// reads the field, for example on OK or Save.
void type(wxWindow& dialog, const char* name, const char* text) {
  child<wxTextCtrl>(dialog, name).ChangeValue(wxString::FromUTF8(text));
}

// Types into the spin control's text, which GTK then reads as it does when the focus leaves the control.
void type_in_spin(wxWindow& dialog, const char* name, const char* text) {
  // The casts rely on wxGTK, where the handle of a spin control is a GtkSpinButton, which is also
  // a GtkEntry. Going through GTK lets a test put in text that the wx number interface could not
  // express.
  GtkWidget* spin = child<wxSpinCtrl>(dialog, name).GetHandle();
  gtk_entry_set_text(GTK_ENTRY(spin), text);
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
}

// How the user ends a dialog without its affirmative button.
enum class Dismissal { CancelButton, Escape, CloseBox };

// The button name matters only for CancelButton; Escape and the close box work on the dialog
// itself.
void dismiss(wxDialog& dialog, Dismissal how, const char* cancel_button) {
  switch (how) {
    case Dismissal::CancelButton:
      return click(dialog, cancel_button);
    case Dismissal::Escape:
      return press_escape(dialog);
    case Dismissal::CloseBox:
      dialog.Close();
      return;
  }
}

// Tests loop over this array, so a new way to dismiss a dialog has to be added here as well as to
// the switch above.
constexpr Dismissal kDismissals[] = {Dismissal::CancelButton, Dismissal::Escape, Dismissal::CloseBox};

// ---- Options ----

OptionsDialogInput options_input(Language language) {
  OptionsDialogInput input;
  input.language = language;
  input.values.language = language;
  input.values.minimum_cards_per_session = 12;
  input.values.minimize_to_tray = true;
  input.sync_server_url = "https://sync.example.org/";
  return input;
}

// For each language the script only looks and presses OK, so the settings must come back equal to
// the input. The second loop checks that each way of dismissing the dialog gives no result instead
// of unchanged values.
TEST_F(SettingsDialogTest, OptionsSpeaksEachLanguageAndReturnsItsValuesAfterOk) {
  const std::vector<std::pair<Language, const char*>> titles{
      {Language::English, "Options"}, {Language::Spanish, "Opciones"}, {Language::Galician, "Opcións"}};
  for (const auto& [language, title] : titles) {
    const OptionsDialogInput input = options_input(language);
    user_.drive([title](wxDialog& dialog) {
      EXPECT_EQ(utf8(dialog.GetTitle()), title);
      EXPECT_EQ(child<wxChoice>(dialog, "choice_options_language").GetCount(), 3u);
      EXPECT_EQ(child<wxSpinCtrl>(dialog, "spin_options_minimum_cards").GetValue(), 12);
      EXPECT_TRUE(child_by_xrc_id<wxCheckBox>(dialog, "checkbox_options_minimize_to_tray").GetValue());
      click(dialog, "button_options_ok");
    });
    const auto result = show_options_dialog(parent_, input);
    // Stops the test before the result is dereferenced; an empty result here means that OK did not
    // accept the dialog.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->settings, input.values);
    EXPECT_TRUE(options_result_unchanged(input, false, *result));
  }
  for (const Dismissal how : kDismissals) {
    user_.drive([how](wxDialog& dialog) { dismiss(dialog, how, "button_options_cancel"); });
    EXPECT_EQ(show_options_dialog(parent_, options_input(Language::English)), std::nullopt);
  }
}

// Two dialogs are open here, one inside the other, and the steps are used in the order they are
// queued. The Options window takes the drive step, and the message box that its script brings up
// takes the answer step.
TEST_F(SettingsDialogTest, OptionsRefusesATwoLineUrlThenReturnsTheEditedValues) {
  bool asked = false;
  user_.drive([&asked](wxDialog& dialog) {
    // The line break makes the URL invalid. OK must leave the dialog open with a message, so the
    // same script can correct the field and go on.
    type(dialog, "text_options_sync_server_url", "https://a/\nb");
    click(dialog, "button_options_ok");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(shown_text(dialog, "label_options_status"), "Sync server URL must be a single line.");
    click(dialog, "button_options_prune_backups");  // answered No below: nothing runs
    // Can be checked right after the click because the answer comes from the modal hook without
    // showing the box: by the time the click returns, the question has been asked and answered.
    EXPECT_TRUE(asked);
    // The word "off" in the URL field is what the result reports as sync_disabled.
    type(dialog, "text_options_sync_server_url", "off");
    child<wxSpinCtrl>(dialog, "spin_options_minimum_cards").SetValue(40);
    // Index 1 is Spanish, as the language in the result confirms.
    child<wxChoice>(dialog, "choice_options_language").SetSelection(1);
    click(dialog, "button_options_ok");
  });
  // Must be queued after the drive step above. The other way round, this function would answer the
  // Options window itself and the script would never see it.
  user_.answer([&asked](wxDialog& box) {
    asked = true;
    EXPECT_EQ(utf8(box.GetTitle()), "Delete Old Backups");
    return wxID_NO;
  });
  OptionsDialogInput input = options_input(Language::English);
  // Reaching this callback fails the test, which proves that No stops the deletion and not just
  // that the box appeared.
  input.delete_old_backups = [] {
    ADD_FAILURE() << "backups deleted after No";
    return std::string();
  };
  const auto result = show_options_dialog(parent_, input);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->settings.minimum_cards_per_session, 40u);
  EXPECT_EQ(result->settings.language, Language::Spanish);
  EXPECT_TRUE(result->sync_disabled);
}

// GTK would turn text it cannot read into 0 and 99999999 into the range's top before OK saw them. The
// control takes digits only, so letters leave it empty.
TEST_F(SettingsDialogTest, OptionsRefusesBadMinimumCardsKeepingWhatWasTyped) {
  // The typed text and the number are checked separately. After each refused OK the field still
  // shows what the control accepted, while the value stays at the 12 it opened with, so a bad
  // entry is never quietly replaced by another number.
  user_.drive([](wxDialog& dialog) {
    auto& spin = child<wxSpinCtrl>(dialog, "spin_options_minimum_cards");
    // Each pair is what is typed and what remains: the letters are filtered out and leave an empty
    // field, while the eight digits stay although they exceed the limit of 100000.
    const std::vector<std::pair<const char*, const char*>> typed_and_shown{{"abc", ""},
                                                                           {"99999999", "99999999"}};
    for (const auto& [typed, shown] : typed_and_shown) {
      type_in_spin(dialog, "spin_options_minimum_cards", typed);
      click(dialog, "button_options_ok");
      EXPECT_TRUE(dialog.IsModal());
      EXPECT_EQ(shown_text(dialog, "label_options_status"),
                "Enter a whole number from 0 to 100000 for the minimum cards per session.");
      // GetTextValue gives the raw text of the field and GetValue the last number taken from it;
      // here they differ on purpose.
      EXPECT_EQ(utf8(spin.GetTextValue()), shown);
      EXPECT_EQ(spin.GetValue(), 12);
    }
    // A good number after two refusals must be accepted again, so the refused state does not
    // stick.
    type_in_spin(dialog, "spin_options_minimum_cards", "25");
    EXPECT_EQ(spin.GetValue(), 25);
    spin.SetValue(26);  // the arrows still write their number
    EXPECT_EQ(utf8(spin.GetTextValue()), "26");
    // The result has to be 26, the number set last, and not the 25 typed before it.
    click(dialog, "button_options_ok");
  });
  const auto result = show_options_dialog(parent_, options_input(Language::English));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->settings.minimum_cards_per_session, 26u);
}

// ---- Deck properties editor ----

DeckPropertiesInput deck_input(Language language) {
  // The voice is stored by its id, "bea", which the listing in voices() knows under the engine
  // onecore. The editor can therefore show the label "Bea (Spanish)" and turn it back into the id
  // on Save.
  DeckPropertiesInput input;
  input.language = language;
  set_deck_metadata_value(input.metadata, "title", "Verbs");
  set_deck_metadata_value(input.metadata, "prompt_voice", "bea");
  set_deck_metadata_value(input.metadata, "prompt_voice_engine", "onecore");
  input.metadata.has_metadata_header = true;
  return input;
}

// Two engines with one voice each; a voice entry holds its engine, the label shown to the user and
// the id that is saved. One voice per engine makes it plain which list a box was filled from.
VoiceList voices() {
  return {{"onecore", {{"onecore", "Bea (Spanish)", "bea"}}}, {"sapi", {{"sapi", "Carl (English)", "carl"}}}};
}

// Follows one voice both ways: the id "bea" is shown as its label and, left untouched, is saved as
// "bea" again. The loop at the end checks that a dismissed editor returns no draft.
TEST_F(SettingsDialogTest, EditorSpeaksEachLanguageAndSaveReturnsTheDraft) {
  const std::vector<std::pair<Language, const char*>> titles{
      {Language::English, "Edit Deck Properties"},
      {Language::Spanish, "Editar propiedades del mazo"},
      {Language::Galician, "Editar propiedades do mazo"}};
  const VoiceList listing = voices();
  for (const auto& [language, title] : titles) {
    user_.drive([title](wxDialog& dialog) {
      EXPECT_EQ(utf8(dialog.GetTitle()), title);
      EXPECT_EQ(utf8(child<wxComboBox>(dialog, "text_deck_properties_prompt_voice").GetValue()),
                "Bea (Spanish)");
      // The spaces around the name must be gone in the saved metadata, where the test expects
      // "Ana".
      type(dialog, "text_deck_properties_author", " Ana ");
      click(dialog, "button_deck_properties_save");
    });
    const auto draft = show_deck_properties_editor_dialog(parent_, deck_input(language), listing);
    ASSERT_TRUE(draft);
    EXPECT_EQ(get_deck_metadata_value(draft->metadata, "author"), "Ana");
    EXPECT_EQ(get_deck_metadata_value(draft->metadata, "prompt_voice"), "bea");
  }
  for (const Dismissal how : kDismissals) {
    user_.drive([how](wxDialog& dialog) { dismiss(dialog, how, "button_deck_properties_cancel"); });
    EXPECT_EQ(show_deck_properties_editor_dialog(parent_, deck_input(Language::English), listing),
              std::nullopt);
  }
}

// Has two parts: first the voice listing itself fails, then a good listing is used while the user
// changes the engine under a voice that the new engine lacks.
TEST_F(SettingsDialogTest, EditorWithoutVoicesSaysSoAndChoosingAnEngineRefillsTheVoices) {
  user_.drive([](wxDialog& dialog) {
    EXPECT_EQ(
        shown_text(dialog, "label_deck_properties_editor_status"),
        "No voices could be listed: the voice program failed with exit status 3. Type a voice and choose "
        "onecore or sapi for it.");
    EXPECT_EQ(child<wxComboBox>(dialog, "text_deck_properties_prompt_voice").GetCount(), 0u);
    click(dialog, "button_deck_properties_cancel");
  });
  // The exit status 3 reappears in the status text checked above, which shows that the message is
  // built from this error. The editor still opens, with an empty voice list.
  const VoiceListError failed{VoiceListError::Kind::Failed, "voice", 3, {}};
  EXPECT_EQ(show_deck_properties_editor_dialog(parent_, deck_input(Language::English), fail(failed)),
            std::nullopt);

  const VoiceList listing = voices();
  user_.drive([](wxDialog& dialog) {
    auto& engine = child<wxComboBox>(dialog, "text_deck_properties_prompt_voice_engine");
    auto& voice = child<wxComboBox>(dialog, "text_deck_properties_prompt_voice");
    // Choosing an entry in code sends no event, so the event a user's choice would cause is built
    // and sent by hand; the dialog refills the voice list in response.
    engine.SetSelection(1);  // sapi
    wxCommandEvent chosen(wxEVT_COMBOBOX, engine.GetId());
    chosen.SetEventObject(&engine);
    engine.GetEventHandler()->ProcessEvent(chosen);
    // Just Carl, the one sapi voice. The text in the box is not touched by the refill.
    EXPECT_EQ(voice.GetCount(), 1u);
    EXPECT_EQ(utf8(voice.GetValue()), "Bea (Spanish)");  // kept as typed text
    // The first Save must stop at the two-line description before asking about the voice. Only one
    // answer is queued, so a question at that point would use it up and the second Save would meet
    // an unscripted dialog and fail.
    type(dialog, "text_deck_properties_description", "one\ntwo");
    click(dialog, "button_deck_properties_save");
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(shown_text(dialog, "label_deck_properties_editor_status"),
              "Metadata fields must be single lines.");
    // Empties the description to clear the error, so the second Save gets as far as the question
    // about the voice.
    type(dialog, "text_deck_properties_description", "");
    click(dialog, "button_deck_properties_save");
  });
  user_.answer([](wxDialog&) { return wxID_YES; });  // sapi does not offer it: save it anyway
  const auto draft = show_deck_properties_editor_dialog(parent_, deck_input(Language::English), listing);
  ASSERT_TRUE(draft);
  // The label the sapi list lacks is kept and saved as typed, with the engine now chosen.
  EXPECT_EQ(get_deck_metadata_value(draft->metadata, "prompt_voice"), "Bea (Spanish)");
  EXPECT_EQ(get_deck_metadata_value(draft->metadata, "prompt_voice_engine"), "sapi");
}

// A voice typed as a language code is not one the engine lists: Save asks, No keeps the editor open on
// the voice box, Yes saves it as typed.
TEST_F(SettingsDialogTest, SavingAVoiceTheEngineDoesNotOfferAsksFirst) {
  // One script presses Save twice and the queued answers make the difference: the first press gets
  // No and stays open, the second gets Yes and closes with the draft.
  user_.drive([](wxDialog& dialog) {
    child<wxComboBox>(dialog, "text_deck_properties_response_voice_engine").ChangeValue("sapi");
    // Matches neither the label nor the id of the only sapi voice, Carl, so Save has to ask.
    child<wxComboBox>(dialog, "text_deck_properties_response_voice").ChangeValue("es");
    click(dialog, "button_deck_properties_save");
    EXPECT_TRUE(dialog.IsModal());
    // After No the focus is on the box to correct, so the user can pick another voice at once.
    EXPECT_EQ(wxWindow::FindFocus(), &child<wxComboBox>(dialog, "text_deck_properties_response_voice"));
    click(dialog, "button_deck_properties_save");
  });
  std::vector<std::string> asked;
  // Queued in this order, No goes to the first question and Yes to the second. The answer is
  // captured by value because the function runs long after the loop has ended.
  for (const int answer : {wxID_NO, wxID_YES}) {
    user_.answer([&asked, answer](wxDialog& box) {
      // The cast is not checked at run time, so this step must meet a wxMessageDialog. It is
      // needed because caption and message are read through that class, not through wxDialog.
      auto& message = static_cast<wxMessageDialog&>(box);
      asked.push_back(utf8(message.GetCaption()) + "|" + utf8(message.GetMessage()));
      return answer;
    });
  }
  const auto draft = show_deck_properties_editor_dialog(parent_, deck_input(Language::Spanish), voices());
  ASSERT_TRUE(draft);
  EXPECT_EQ(get_deck_metadata_value(draft->metadata, "response_voice"), "es");
  EXPECT_EQ(get_deck_metadata_value(draft->metadata, "response_voice_engine"), "sapi");
  const std::string question =
      "Voz no instalada|El motor sapi de este ordenador no ofrece la voz «es», así que Generar audio no "
      "puede usarla aquí.\n\n¿Guardarla de todos modos? Elige No para escoger una voz de la lista.";
  // Saying No must not change the question or suppress it: the same text, naming the engine and
  // the voice, comes both times.
  EXPECT_EQ(asked, (std::vector<std::string>{question, question}));
}

// ---- Learning dashboard ----

std::vector<DashboardSection> seven_sections() {
  return {{"Summary", "s"},           {"Cards", "c"},
          {"Distribution", "d"},      {"Recall and calibration", "r"},
          {"Workload forecast", "w"}, {"Diagnostics", "g"},
          {"Study activity", "a"}};
}

// What `xclip` reads from the X clipboard. It runs on another thread while this one serves the selection
// request from the event loop.
std::string read_x_clipboard() {
  // The worker does nothing but run the program and collect its output; wx calls stay on the GUI
  // thread, which keeps yielding so that the request from xclip gets its answer.
  auto reading = std::async(std::launch::async, [] {
    std::string text;
    // Without the time limit a request that is never answered would keep the worker in its read
    // loop and the waiting loop below running with it. Error output is dropped, so a failure shows
    // up as missing text.
    if (FILE* pipe = popen("timeout 10 xclip -o -selection clipboard 2>/dev/null", "r")) {
      char buffer[4096];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
      pclose(pipe);
    }
    return text;
  });
  while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) wxYield();
  return reading.get();
}

// The clipboard is read inside the script, while the dashboard is still open, and compared after
// it has closed. The report expected on the clipboard is the sections joined by the same function
// the program offers for it.
TEST_F(SettingsDialogTest, DashboardShowsSevenPanelsAndCopyReachesTheXClipboard) {
  // The save callback is left empty because this script never presses the save button.
  const DashboardDialogInput input{Language::Spanish, seven_sections(), {}};
  std::string copied;
  user_.drive([&copied](wxDialog& dialog) {
    EXPECT_EQ(utf8(dialog.GetTitle()), "Panel de aprendizaje");
    EXPECT_EQ(shown_text(dialog, "label_learning_dashboard_section_2"), "Cards");
    EXPECT_TRUE(child<wxPanel>(dialog, "panel_learning_dashboard_section_7").IsShown());
    EXPECT_FALSE(child<wxPanel>(dialog, "panel_learning_dashboard_section_8").IsShown());
    click(dialog, "button_learning_dashboard_copy_report");
    EXPECT_EQ(shown_text(dialog, "label_learning_dashboard_status"),
              "Se copió el informe del panel de aprendizaje al portapapeles.");
    copied = read_x_clipboard();
    // Down is skipped, so it still moves within the text, while Return in a section is consumed
    // and ends the dialog. It has to come last, as nothing else in this script closes the window.
    EXPECT_FALSE(press_key(child<wxTextCtrl>(dialog, "text_learning_dashboard_section_1"), WXK_DOWN, 0));
    EXPECT_TRUE(press_key(child<wxTextCtrl>(dialog, "text_learning_dashboard_section_3"), WXK_RETURN, 13));
  });
  show_learning_dashboard_dialog(parent_, input, system_clipboard());
  EXPECT_EQ(copied, join_dashboard_sections(input.sections));
}

// Each section is as tall as its text, so only the page scrolls, and the wheel over a section moves the page.
TEST_F(SettingsDialogTest, DashboardSectionsShowTheirWholeTextAndTheWheelMovesThePage) {
  NoClipboard clipboard;
  std::vector<DashboardSection> sections;
  for (int index = 1; index <= 8; ++index) {
    std::string body = "First line";
    // Nine lines are added to the first one, ten in all, which is the height in lines that the
    // script asks for.
    for (int line = 0; line < 9; ++line) body += "\nline " + std::to_string(line);
    sections.push_back({"Section " + std::to_string(index), body});
  }
  user_.drive([](wxDialog& dialog) {
    // Lets pending size and layout events run first; sizes measured straight after opening could
    // be those from before the sections were fitted to their text.
    for (int round = 0; round < 10; ++round) wxYield();
    auto& text = child<wxTextCtrl>(dialog, "text_learning_dashboard_section_5");
    EXPECT_GE(text.GetSize().y, 10 * text.GetCharHeight());
    auto& page = child<wxScrolledWindow>(dialog, "scroll_learning_dashboard_sections");
    // The wheel check below needs this: a page that fits into its window has nowhere to scroll and
    // would stay at row 0.
    EXPECT_GT(page.GetVirtualSize().y, page.GetClientSize().y);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // A rotation of -120 with a delta of 120 is one notch towards the user, and a notch is worth
    // three lines here, so the page should move from row 0 to row 3.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.SetEventObject(&text);
    // The event goes to the text field and not to the page, so the page can move only if the
    // dialog passes the wheel on.
    text.GetEventHandler()->ProcessEvent(wheel);
    int column = 0;
    int row = 0;
    // GetViewStart counts in scroll units, not pixels, so the row can be compared with the lines
    // of the notch.
    page.GetViewStart(&column, &row);
    EXPECT_EQ(row, 3);
    click(dialog, "button_learning_dashboard_close");
  });
  show_learning_dashboard_dialog(parent_, {Language::English, sections, {}}, clipboard);
}

// Each of the two languages saves once and closes with the button, which makes two saves. The last
// two dialogs leave with Escape and the close box and have no save callback.
TEST_F(SettingsDialogTest, DashboardSpeaksEachLanguageAndClosesEveryWay) {
  NoClipboard clipboard;
  int saves = 0;
  const std::vector<std::pair<Language, const char*>> titles{{Language::English, "Learning Dashboard"},
                                                             {Language::Galician, "Panel de aprendizaxe"}};
  for (const auto& [language, title] : titles) {
    user_.drive([title](wxDialog& dialog) {
      EXPECT_EQ(utf8(dialog.GetTitle()), title);
      click(dialog, "button_learning_dashboard_save_report");
      // The status label shows the message from the callback's outcome, and the dialog stays open
      // for the click on Close.
      EXPECT_EQ(shown_text(dialog, "label_learning_dashboard_status"), "saved");
      click(dialog, "button_learning_dashboard_close");
    });
    show_learning_dashboard_dialog(parent_,
                                   {language, seven_sections(),
                                    [&saves] {
                                      ++saves;
                                      return DashboardSaveOutcome{"saved", std::nullopt};
                                    }},
                                   clipboard);
  }
  EXPECT_EQ(saves, 2);
  user_.drive([](wxDialog& dialog) {
    click(dialog, "button_learning_dashboard_copy_report");
    EXPECT_EQ(shown_text(dialog, "label_learning_dashboard_status"),
              "Could not copy learning dashboard report to the clipboard.");
    press_escape(dialog);
  });
  show_learning_dashboard_dialog(parent_, {Language::English, seven_sections(), {}}, clipboard);
  user_.drive([](wxDialog& dialog) { dialog.Close(); });
  show_learning_dashboard_dialog(parent_, {Language::English, seven_sections(), {}}, clipboard);
}

}  // namespace
}  // namespace brelin::test
