// Options, Deck Properties and Edit Deck Properties through the scripted port, against a real brelin.ini
// and a real deck in a temporary folder.
#include "commands/deck_settings_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/flow_fixtures.h"
#include "commands/menu_dispatch.h"
#include "platform/file_ops.h"
#include "settings/credential_store.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// open_titled_deck writes this id into the deck and store_sync_record files its record under it.
// They must agree, or the record would not belong to the open deck.
constexpr const char* kOldUuid = "0f8c7f0e-5a57-4f4c-9d0a-0a7b7ad3c001";
constexpr const char* kNewUuid = "11111111-2222-4333-8444-555555555555";

class SettingsDialogFlowTest : public FlowTest {
 protected:
  std::filesystem::path settings_path() const { return dir_ / "program" / "brelin.ini"; }
  // Goes through the menu dispatcher rather than calling a command directly, so these tests also
  // cover the step from menu item to command.
  void run(MenuCommandKind kind) { frame_menu(cell_, ui_, screen_, settings_, {kind}); }

  void write_settings(std::string_view text) { write_file_in_new_folders(settings_path(), text); }
  std::string settings_text() const { return read_file_bytes(settings_path()); }
  // Loads the file anew on each call, so it shows what was written and not what the state holds.
  // It throws because GoogleTest's ASSERT macros work only in functions that return void.
  AppConfig stored() {
    auto config = load_settings(settings_);
    if (!config) throw std::runtime_error("brelin.ini does not load");
    return *config;
  }

  // Must stay above settings_: members are initialised in the order of their declaration, and the
  // initialiser of settings_ uses this one.
  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{settings_path(), credentials_};
};

// ---- Options ----

constexpr std::string_view kSettings =
    "[settings]\nminimum_cards_per_session=5\nlanguage=es\n\n[sync]\nsync_server_url=https://sync.example.org/\n"
    "device_name=laptop\n";

TEST_F(SettingsDialogFlowTest, OptionsConfirmedUntouchedWritesAndRefreshesNothing) {
  write_settings(kSettings);
  open_cell(1);
  // An answer without an edit stands for pressing OK on the fields as they opened.
  ui_.answer_options({});
  run(MenuCommandKind::Options);
  EXPECT_EQ(ui_kinds(), std::vector{UiCallKind::Options});
  // Compares the whole text, so a rewrite with equal values but another layout or order would fail
  // too.
  EXPECT_EQ(settings_text(), kSettings);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(SettingsDialogFlowTest, OptionsShowsTheStateAndTheStoredSyncValues) {
  write_settings(kSettings);
  open_cell(1);
  // The file says 5 and the state now says 9, so the "9" expected below can come only from the
  // state. The sync fields are not in the state set up here and must match the file.
  cell_->borrow_mut()->options.minimum_cards_per_session = 9;
  std::optional<OptionsFields> shown;
  // The edit callback serves as a probe: it copies the fields as the dialog opened. The optional
  // stays empty if the dialog never ran, which the ASSERT below catches.
  ui_.answer_options({.edit = [&](OptionsFields& fields) { shown = fields; }, .ok = false});
  run(MenuCommandKind::Options);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->minimum_cards, "9");
  EXPECT_EQ(shown->choice(OptionsChoice::Language), 0u);  // the window speaks English
  EXPECT_EQ(shown->sync_server_url, "https://sync.example.org/");
  EXPECT_EQ(shown->device_name, "laptop");
  EXPECT_EQ(settings_text(), kSettings);
}

TEST_F(SettingsDialogFlowTest, ChangedMinimumCardsReachesTheFileAndTheState) {
  write_settings(kSettings);
  open_cell(1);
  // Gives the save something to clear; the status must be empty afterwards.
  cell_->borrow_mut()->status_text = "old status";
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.minimum_cards = "33"; }});
  run(MenuCommandKind::Options);
  const AppConfig config = stored();
  EXPECT_EQ(config.settings.minimum_cards_per_session, 33u);
  EXPECT_EQ(config.settings.language, Language::Spanish);  // the choice was left as it opened
  EXPECT_EQ(config.device_name, "laptop");
  const auto state = cell_->borrow();
  EXPECT_EQ(state->options.minimum_cards_per_session, 33u);
  EXPECT_EQ(state->language, Language::English);
  EXPECT_EQ(state->status_text, "");
  // The window texts are set before the refresh, though the language did not change.
  EXPECT_EQ(screen_kinds(), (std::vector{ScreenCallKind::WindowTexts, ScreenCallKind::Refresh}));
}

TEST_F(SettingsDialogFlowTest, ALanguageForcedForOneRunIsNotStoredButAChosenOneIs) {
  write_settings(kSettings);
  open_cell(1);
  cell_->borrow_mut()->language = Language::Galician;  // as when BRELIN_LANGUAGE=gl overrode the file
  // Changes an unrelated field, because an untouched dialog saves nothing and the test would pass
  // without a write. File and state must then keep their different languages, Spanish and
  // Galician.
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.device_name = "desk"; }});
  run(MenuCommandKind::Options);
  EXPECT_EQ(stored().settings.language, Language::Spanish);
  EXPECT_EQ(stored().device_name, "desk");
  EXPECT_EQ(cell_->borrow()->language, Language::Galician);

  // Choice 0 is English. Once the user picks a language it goes both into the file and into the
  // running state, which ends the override.
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.choice(OptionsChoice::Language) = 0; }});
  run(MenuCommandKind::Options);
  EXPECT_EQ(stored().settings.language, Language::English);
  EXPECT_EQ(cell_->borrow()->language, Language::English);
  // Counts from the end, because the calls of the first run are still at the front of the list.
  EXPECT_EQ(screen_.calls().back().kind, ScreenCallKind::Refresh);
  EXPECT_EQ(screen_.calls()[screen_.calls().size() - 2].kind, ScreenCallKind::WindowTexts);
  EXPECT_EQ(screen_.texts->labels.menu_titles[3], "St&udy");  // English again
}

TEST_F(SettingsDialogFlowTest, SwitchingSyncOffIsStored) {
  write_settings(kSettings);
  open_cell(1);
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.sync_server_url = "OFF"; }});
  run(MenuCommandKind::Options);
  // OFF becomes a flag of its own and leaves no server address behind, so the word is never kept
  // as if it were a URL.
  EXPECT_TRUE(stored().sync_disabled);
  EXPECT_EQ(stored().sync_server_url, std::nullopt);
}

// A new server, the default one or none ends the login, and the Sync menu says so at once.
TEST_F(SettingsDialogFlowTest, TheSyncMenuFollowsTheLoginTheServerFieldKeepsOrEnds) {
  // Only the first address equals the one the login was saved for, so only there does the login
  // survive. The other three rows must all bring back the Log In item.
  for (const auto& [url, logged_in] : {std::pair{"https://sync.example.org/", true}, std::pair{"OFF", false},
                                       std::pair{"", false}, std::pair{"https://other.example.org/", false}}) {
    SCOPED_TRACE(url);
    // File and login are set up again in each round, since the round before may have ended the
    // login or changed the server.
    write_settings(kSettings);
    ASSERT_TRUE(save_sync_login(settings_, "https://sync.example.org/", "@me@example.org", SecretText("token-1"),
                                Language::English));
    open_cell(1);
    ui_.answer_options({.edit = [url](OptionsFields& fields) {
      fields.sync_server_url = url;
      fields.device_name = "desk";  // a change, so that the options are saved
    }});
    run(MenuCommandKind::Options);
    ASSERT_TRUE(screen_.texts);
    EXPECT_EQ(screen_.texts->login,
              (logged_in ? SyncLoginItem{"Log &Out", true} : SyncLoginItem{"&Log In...", false}));
  }
}

TEST_F(SettingsDialogFlowTest, TwoLineFieldsAreRefusedAndNothingIsWritten) {
  write_settings(kSettings);
  open_cell(1);
  // Answers are used in the order they were queued, one for each run: first the bad server
  // address, then the bad device name.
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.sync_server_url = "https://a/\nx"; }});
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.device_name = "a\r\nb"; }});
  run(MenuCommandKind::Options);
  run(MenuCommandKind::Options);
  EXPECT_EQ(ui_.shown_statuses(), (std::vector<std::string>{"Sync server URL must be a single line.",
                                                            "Local device name must be a single line."}));
  // Also shows that a refused dialog keeps nothing for the next run, as both runs share one file.
  EXPECT_EQ(settings_text(), kSettings);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(SettingsDialogFlowTest, BadMinimumCardsAreRefusedAndNothingIsStored) {
  write_settings(kSettings);
  open_cell(1);
  // One text that is no number and one number above the limit of 100000; both get the same
  // message.
  for (const char* typed : {"abc", "99999999"}) {
    ui_.answer_options({.edit = [typed](OptionsFields& fields) {
      fields.minimum_cards = typed;
      // A valid change beside the bad one. The whole dialog must be refused, so this name may not
      // reach the file either.
      fields.device_name = "desk";
    }});
    run(MenuCommandKind::Options);
  }
  EXPECT_EQ(ui_.shown_statuses(),
            std::vector<std::string>(2, "Enter a whole number from 0 to 100000 for the minimum cards per session."));
  EXPECT_EQ(settings_text(), kSettings);
  // The state starts at 0, as open_cell does not read the 5 from the file. Neither the typed value
  // nor the stored one may appear here.
  EXPECT_EQ(cell_->borrow()->options.minimum_cards_per_session, 0u);
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{});
}

TEST_F(SettingsDialogFlowTest, ASettingsFileThatCannotBeWrittenKeepsTheStateAsItWas) {
  open_cell(1);
  std::filesystem::create_directories(settings_path());  // a folder where the file should be
  ui_.answer_options({.edit = [](OptionsFields& fields) { fields.minimum_cards = "3"; }});
  run(MenuCommandKind::Options);
  // The dialog opens once and is not shown again after the error, unlike the Deck Properties
  // editor, which reopens.
  ASSERT_EQ(ui_kinds(), (std::vector{UiCallKind::Options, UiCallKind::Message}));
  EXPECT_EQ(ui_.calls()[1].title, "Could not save options");
  EXPECT_EQ(ui_.calls()[1].style, MessageStyle::Error);
  // The file is written before the state changes, so a failed write leaves the old minimum in
  // force.
  EXPECT_EQ(cell_->borrow()->options.minimum_cards_per_session, 0u);
  // No WindowTexts call here, in contrast to a successful save: nothing was applied that could
  // alter them.
  EXPECT_EQ(screen_kinds(), std::vector{ScreenCallKind::Refresh});
}

TEST_F(SettingsDialogFlowTest, DeleteOldBackupsActsAtOnceAndCancelStillSavesNothing) {
  write_settings(kSettings);
  open_cell(1);
  std::filesystem::create_directories(backup_dir());
  ui_.answer_yes_no(true);
  // The delete button is pressed inside the dialog, which is then cancelled. The deletion has its
  // own question and does not wait for OK.
  ui_.answer_options({.delete_old_backups = true, .ok = false});
  run(MenuCommandKind::Options);
  EXPECT_EQ(ui_.calls()[1],
            default_no_question("Delete Old Backups", delete_old_backups_question(Language::English).text));
  // Both counts are 0 because the backup folder was created empty just above.
  EXPECT_EQ(ui_.shown_statuses(),
            std::vector<std::string>{"Old Backups Deleted: Deleted 0 obsolete backups. Kept 0 backups."});
  EXPECT_EQ(settings_text(), kSettings);
}

// ---- Deck properties ----

class DeckPropertiesFlowTest : public SettingsDialogFlowTest {
 protected:
  void open_titled_deck() {
    // Written as raw text so that tests can look for exact lines. next_card_id is 3 although the
    // only card is number 1, which shows whether an edit keeps the stored value or works it out
    // again from the cards.
    write_deck(std::string("deck_version=2\ntitle=Verbs\ndeck_uuid=") + kOldUuid +
               "\nvisibility=public\nnext_card_id=3\n:::\n\nQ1\n---\nA1\n=1=\n");
    install(opened(quiet_options()));
  }
  // Records the deck as synced under its first id, so a test can see whether the record goes away
  // when the id changes. The ASSERTs leave only this helper.
  void store_sync_record() {
    auto state =
        new_deck_sync_state(kOldUuid, "https://sync.example.org/", "owner", "7", std::nullopt, std::nullopt);
    ASSERT_TRUE(state);
    ASSERT_TRUE(store_sync_deck_state(settings_, *state, Language::English));
  }
};

TEST_F(DeckPropertiesFlowTest, DeckPropertiesShowsTheMetadataTable) {
  open_titled_deck();
  run(MenuCommandKind::DeckProperties);
  ASSERT_EQ(ui_kinds(), std::vector{UiCallKind::TextReport});
  EXPECT_EQ(ui_.calls()[0].title, "Deck Properties");
  EXPECT_THAT(ui_.calls()[0].text, HasSubstr("Verbs"));
  EXPECT_THAT(ui_.calls()[0].text, HasSubstr(kOldUuid));
}

// The file stays byte for byte, yet the user sees what any save shows.
TEST_F(DeckPropertiesFlowTest, SavedUntouchedWritesNothingYetConfirmsAsASaveDoes) {
  open_titled_deck();
  const std::string before = deck_file();
  screen_.focused = ReadyFocus::CardList;
  ui_.answer_deck_properties({});
  run(MenuCommandKind::EditDeckProperties);
  EXPECT_EQ(deck_file(), before);
  EXPECT_EQ(cell_->borrow()->status_text, "Deck properties saved.");
  // The focus is read first, handed back by the refresh, and the card menu is updated last. An
  // untouched save must go through the same steps as a real one.
  EXPECT_EQ(screen_.calls(), (std::vector<ScreenCall>{{ScreenCallKind::FocusedControl},
                                                     {ScreenCallKind::RefreshAndFocus, ReadyFocus::CardList},
                                                     {ScreenCallKind::UpdateCardMenuState}}));
}

TEST_F(DeckPropertiesFlowTest, AnEditedTitleReachesTheDeckAndTheFocusReturns) {
  open_titled_deck();
  screen_.focused = ReadyFocus::CardList;
  // The spaces around the title are dropped on save: "  Nouns " is stored as "Nouns".
  ui_.answer_deck_properties({.edit = [](DeckPropertiesFields& fields) { fields.title = "  Nouns "; }});
  run(MenuCommandKind::EditDeckProperties);
  EXPECT_THAT(deck_file(), HasSubstr("\ntitle=Nouns\n"));
  // A rewrite of the metadata must keep the lines the user did not touch, here the number for the
  // next card.
  EXPECT_THAT(deck_file(), HasSubstr("\nnext_card_id=3\n"));
  EXPECT_EQ(cell_->borrow()->status_text, "Deck properties saved.");
  EXPECT_EQ(get_deck_metadata_value(cell_->borrow()->deck_metadata, "title"), "Nouns");
  EXPECT_EQ(screen_.calls().back().kind, ScreenCallKind::UpdateCardMenuState);
  EXPECT_EQ(screen_.calls()[screen_.calls().size() - 2],
            (ScreenCall{ScreenCallKind::RefreshAndFocus, ReadyFocus::CardList}));
}

TEST_F(DeckPropertiesFlowTest, IndependentCopyTakesEffectOnlyOnSave) {
  open_titled_deck();
  // Stored before the snapshot of the settings below, so that a record dropped too early would
  // show as a difference.
  store_sync_record();
  const std::string deck_before = deck_file();
  const std::string settings_before = settings_text();
  ui_.answer_yes_no(true);
  // The copy is confirmed with Yes but the editor is then cancelled. Neither the new id nor the
  // removal of the sync record may have happened by then.
  ui_.answer_deck_properties({.make_independent_copy = true, .new_uuid = kNewUuid, .save = false});
  run(MenuCommandKind::EditDeckProperties);
  EXPECT_EQ(deck_file(), deck_before);
  EXPECT_EQ(settings_text(), settings_before);

  // The first Yes was used up by the cancelled run, so the question needs another.
  ui_.answer_yes_no(true);
  ui_.answer_deck_properties({.make_independent_copy = true,
                              .new_uuid = kNewUuid,
                              .edit = [](DeckPropertiesFields& fields) { fields.visibility = 2; }});
  run(MenuCommandKind::EditDeckProperties);
  EXPECT_THAT(deck_file(), HasSubstr(std::string("\ndeck_uuid=") + kNewUuid + "\n"));
  EXPECT_THAT(deck_file(), HasSubstr("\nvisibility=private\n"));
  // The only record belonged to the old id, so the list is empty once the deck has its new one.
  EXPECT_TRUE(stored().deck_sync_states.empty());
}

TEST_F(DeckPropertiesFlowTest, RefusedFieldsChangeNothing) {
  open_titled_deck();
  const std::string before = deck_file();
  ui_.answer_deck_properties({.edit = [](DeckPropertiesFields& fields) { fields.author = "a\nb"; }});
  // A single line of 100000 characters, ten times the limit, so only the length check can refuse
  // it.
  ui_.answer_deck_properties(
      {.edit = [](DeckPropertiesFields& fields) { fields.title = std::string(100'000, 't'); }});
  run(MenuCommandKind::EditDeckProperties);
  run(MenuCommandKind::EditDeckProperties);
  // Each run shows two statuses. The notice that no voices could be listed comes first, at indexes
  // 0 and 2, so the refusals are at 1 and 3.
  EXPECT_EQ(ui_.shown_statuses()[1], "Metadata fields must be single lines.");
  EXPECT_EQ(ui_.shown_statuses()[3], "Metadata fields must be at most 10000 characters.");
  EXPECT_EQ(deck_file(), before);
}

TEST_F(DeckPropertiesFlowTest, WithoutVoicesTheEditorSaysSoAndStaysUsable) {
  open_titled_deck();
  ui_.answer_deck_properties({.edit = [](DeckPropertiesFields& fields) {
    fields.prompt_voice.text = "anna";
    fields.prompt_voice_engine = "sapi";
  }});
  run(MenuCommandKind::EditDeckProperties);
  EXPECT_EQ(ui_.shown_statuses()[0],
            "No voices could be listed: the voice program did not finish within 10 seconds. Type a voice and "
            "choose onecore or sapi for it.");
  // With no list to compare against, the typed voice is stored as it is. No yes or no answer was
  // queued, as the save asks nothing here.
  EXPECT_THAT(deck_file(), HasSubstr("\nprompt_voice=anna\nprompt_voice_engine=sapi\n"));
}

// "es" as the guides once wrote it: Save names the voice; No keeps the deck as it was, Yes stores it.
TEST_F(DeckPropertiesFlowTest, AVoiceTheEngineDoesNotOfferIsSavedOnlyAfterYes) {
  open_titled_deck();
  const std::string before = deck_file();
  // One engine with one voice, labelled "Spanish (Spain) [es]" with the id "roa/es". The typed
  // "es" equals neither, although it occurs in both.
  ui_.voice_listing = VoiceList{{"sapi", {{"sapi", "Spanish (Spain) [es]", "roa/es"}}}};
  const auto type_es = [](DeckPropertiesFields& fields) {
    fields.prompt_voice.text = "es";
    fields.prompt_voice_engine = "sapi";
  };
  const UiCall asked = question(
      "Voice Not Installed",
      "The sapi engine on this computer offers no voice \"es\", so Generate Audio cannot use it here.\n\n"
      "Save it anyway? Choose No to pick a voice from the list.");
  ui_.answer_yes_no(false);
  ui_.answer_deck_properties({.edit = type_es});
  run(MenuCommandKind::EditDeckProperties);
  // The question is the last call, so No ends the command without another editor.
  EXPECT_EQ(ui_.calls().back(), asked);
  EXPECT_EQ(deck_file(), before);

  ui_.answer_yes_no(true);
  ui_.answer_deck_properties({.edit = type_es});
  run(MenuCommandKind::EditDeckProperties);
  EXPECT_EQ(ui_.calls().back(), asked);
  EXPECT_THAT(deck_file(), HasSubstr("\nprompt_voice=es\nprompt_voice_engine=sapi\n"));

  // The voice picked by its label is stored by its id, without a question.
  const std::size_t calls = ui_.calls().size();
  ui_.answer_deck_properties({.edit = [](DeckPropertiesFields& fields) {
    fields.prompt_voice.text = "Spanish (Spain) [es]";
    fields.prompt_voice_engine = "sapi";
  }});
  run(MenuCommandKind::EditDeckProperties);
  // The one extra call is the editor itself; a question about the voice would make it two.
  EXPECT_EQ(ui_.calls().size(), calls + 1);
  EXPECT_THAT(deck_file(), HasSubstr("\nprompt_voice=roa/es\nprompt_voice_engine=sapi\n"));
}

TEST_F(DeckPropertiesFlowTest, AFailedSaveShowsTheErrorAndReopensTheEditorWithTheTypedValues) {
  open_titled_deck();
  const std::string before = deck_file();
  // The deck's folder entry replaced by a folder: the backup and the rename both fail.
  std::filesystem::rename(deck_path(), dir_ / "kept");
  std::filesystem::create_directories(deck_path());
  std::optional<std::string> reopened_title;
  ui_.answer_deck_properties({.edit = [](DeckPropertiesFields& fields) { fields.title = "Nouns"; }});
  // The second answer is for the reopened editor. It only copies the title it finds and cancels,
  // so the loop ends without another save.
  ui_.answer_deck_properties(
      {.edit = [&](DeckPropertiesFields& fields) { reopened_title = fields.title; }, .save = false});
  run(MenuCommandKind::EditDeckProperties);
  ASSERT_EQ(ui_kinds(), (std::vector{UiCallKind::DeckPropertiesEditor, UiCallKind::Message,
                                     UiCallKind::DeckPropertiesEditor}));
  EXPECT_EQ(ui_.calls()[1].title, "Could not edit deck properties");
  EXPECT_EQ(reopened_title, "Nouns");
  // The metadata in memory changes only once the deck is written. Otherwise the window would show
  // a title that the file does not have.
  EXPECT_EQ(get_deck_metadata_value(cell_->borrow()->deck_metadata, "title"), "Verbs");
  // Deletes only an empty folder and throws if something is in it, so this also fails if the
  // broken save left files inside.
  std::filesystem::remove(deck_path());
  std::filesystem::rename(dir_ / "kept", deck_path());
  EXPECT_EQ(deck_file(), before);
}

// The reopened editor holds the failed draft; Save without another edit still differs from the deck.
TEST_F(DeckPropertiesFlowTest, ARetryWithoutFurtherEditsSavesTheTypedValues) {
  open_titled_deck();
  std::filesystem::rename(deck_path(), dir_ / "kept");
  std::filesystem::create_directories(deck_path());
  ui_.answer_deck_properties({.edit = [](DeckPropertiesFields& fields) { fields.title = "Nouns"; }});
  // The user frees the deck's place while the editor is open again, then presses Save.
  ui_.answer_deck_properties({.edit = [this](DeckPropertiesFields&) {
    std::filesystem::remove(deck_path());
    std::filesystem::rename(dir_ / "kept", deck_path());
  }});
  run(MenuCommandKind::EditDeckProperties);
  // This check carries the test. If Save compared the fields with what the editor opened with,
  // "Nouns" would equal "Nouns", nothing would be written, and the status below would still say
  // that the properties were saved.
  EXPECT_THAT(deck_file(), HasSubstr("\ntitle=Nouns\n"));
  EXPECT_EQ(get_deck_metadata_value(cell_->borrow()->deck_metadata, "title"), "Nouns");
  EXPECT_EQ(cell_->borrow()->status_text, "Deck properties saved.");
}

}  // namespace
}  // namespace brelin::test
