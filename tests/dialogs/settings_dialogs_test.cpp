// The wx-free rules of the Options dialog, the deck properties editor and the learning dashboard dialog.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/deck_properties_editor.h"
#include "dialogs/learning_dashboard.h"
#include "dialogs/options.h"
#include "test_support/scripted_ui_port.h"

namespace brelin::test {
namespace {

// ---- Options ----

OptionsDialogInput options_input() {
  // The URL has a blank at each end, so tests built on this input also cover opened text that a
  // trim would alter.
  OptionsDialogInput input;
  input.values.language = Language::Spanish;
  input.values.minimum_cards_per_session = 20;
  input.values.sound_notification_policy = SoundNotificationPolicy::WhenInTray;
  input.values.automatic_full_deck_backup_policy = AutomaticFullDeckBackupPolicy::Daily;
  input.values.minimize_to_tray = true;
  input.sync_server_url = " https://sync.example.org/ ";
  return input;
}

TEST(OptionsChoices, EveryItemSelectsItselfAndReadsBackItsValue) {
  // The counter is cast straight to the enum, so the enumerators must run from 0 to
  // kOptionsChoiceCount - 1 without gaps.
  for (std::size_t choice = 0; choice < kOptionsChoiceCount; ++choice) {
    const auto which = static_cast<OptionsChoice>(choice);
    const auto items = options_choice_items(which);
    // An empty list would let the inner loop pass without checking anything, so it ends the test
    // here.
    ASSERT_FALSE(items.empty());
    for (std::size_t index = 0; index < items.size(); ++index) {
      // Two items of one choice sharing a value would fail here, because the lookup can give back
      // just one position for that value.
      EXPECT_EQ(options_choice_index(which, items[index].value), index) << choice << "/" << index;
    }
  }
}

TEST(OptionsChoices, TableOrderAndTheFallbacksOfLanguageAndDeckBackups) {
  // Label order is behaviour: the fields hold positions, so moving a label changes what a stored
  // index means. Index 3 here is "Always", which EditedControlsReachTheResult relies on.
  EXPECT_EQ(options_choice_labels(Language::English, OptionsChoice::SoundNotifications),
            (std::vector<std::string>{"Never", "When Brelin is in the system tray", "When Brelin is visible",
                                      "Always"}));
  EXPECT_EQ(options_choice_labels(Language::Galician, OptionsChoice::Language),
            (std::vector<std::string>{"Inglés", "Español", "Galego"}));
  // The exam's "Both" names two feminine nouns, the quiz's does not.
  EXPECT_EQ(options_choice_labels(Language::Spanish, OptionsChoice::ExamPostAnswerAudio).back(), "Ambas");
  EXPECT_EQ(options_choice_labels(Language::Galician, OptionsChoice::ExamPostAnswerAudio).back(), "Ambas");
  EXPECT_EQ(options_choice_labels(Language::English, OptionsChoice::ExamPostAnswerAudio).back(), "Both");
  EXPECT_EQ(options_choice_labels(Language::Spanish, OptionsChoice::QuizAudio).back(), "Ambos");
  // Value 1 sits at index 0, so position and stored value differ for this choice. Code must
  // translate through the items and not cast one to the other.
  EXPECT_EQ(options_choice_items(OptionsChoice::AutomaticFullDeckBackups)[0].value, 1);  // "Off" first
  // Language and DeckBackups still give a position for 3 and 200, while ReviewAudio gives none for
  // 9, so a caller has to cope with an empty selection.
  EXPECT_EQ(options_choice_index(OptionsChoice::Language, 3), 2u);
  EXPECT_EQ(options_choice_index(OptionsChoice::DeckBackups, 200), 2u);
  EXPECT_EQ(options_choice_index(OptionsChoice::ReviewAudio, 9), std::nullopt);
}

TEST(OptionsResult, UntouchedReturnsWhatItWasOpenedWith) {
  // Element 0 stays as built and the others each vary from it: a word in place of the URL, no URL
  // plus a padded device name, and an oversized card count.
  std::vector<OptionsDialogInput> inputs(4, options_input());
  inputs[1].sync_server_url = "OFF";
  inputs[2].sync_server_url.reset();
  inputs[2].device_name = "  laptop ";
  // minimum_cards_value refuses anything over 100000, yet an untouched dialog must hand 250000
  // back. Clamping it to 100000 would break the comparison with input.values.
  inputs[3].values.minimum_cards_per_session = 250'000;  // above the spin's range
  for (const auto& input : inputs) {
    // options_result_unchanged takes the opened disabled state as its own argument, so it is
    // worked out here from the opened URL, with a missing URL read as empty text.
    const bool disabled = is_sync_server_disabled_value(input.sync_server_url.value_or(""));
    // The fields go from options_fields straight into options_result with no edit between, which
    // is the path of a user who opens the dialog and presses OK.
    const OptionsDialogResult result = options_result(input, options_fields(input));
    EXPECT_EQ(result.settings, input.values);
    EXPECT_TRUE(options_result_unchanged(input, disabled, result)) << input.sync_server_url.value_or("none");
  }
}

TEST(OptionsResult, EditedControlsReachTheResult) {
  const OptionsDialogInput input = options_input();
  OptionsFields fields = options_fields(input);
  // Choices are set by position in the list, not by enum value: 2 is the third language label,
  // Galician, and 3 below is the fourth notification policy, Always.
  fields.choice(OptionsChoice::Language) = 2;
  fields.choice(OptionsChoice::SoundNotifications) = 3;
  fields.choice(OptionsChoice::QuizAudio) = std::nullopt;  // no selection keeps the opened value
  // The count travels as text and is trimmed before parsing, so " 7 " arrives as 7.
  fields.minimum_cards = " 7 ";
  // A local-directory value typed in the URL field comes back with sync_disabled set, as asserted
  // below.
  fields.sync_server_url = "local-directory:/srv/decks";
  fields.device_name = "  desk  ";
  const OptionsDialogResult result = options_result(input, fields);
  EXPECT_EQ(result.settings.language, Language::Galician);
  EXPECT_EQ(result.settings.sound_notification_policy, SoundNotificationPolicy::Always);
  EXPECT_EQ(result.settings.quiz_audio_policy, input.values.quiz_audio_policy);
  EXPECT_EQ(result.settings.minimum_cards_per_session, 7u);
  EXPECT_TRUE(result.sync_disabled);
  EXPECT_FALSE(options_result_unchanged(input, false, result));
}

TEST(OptionsCheck, MinimumCardsMustBeAWholeNumberInTheSpinsRange) {
  // The accepted range includes both ends, 0 and 100000. Blanks around the number, a plus sign and
  // leading zeros are allowed; nullopt marks refused text. The last case is 2^64, which would wrap
  // to 0 in a 64-bit parse and pass as valid, so overflow has to be detected.
  const std::vector<std::pair<std::string, std::optional<int>>> cases{
      {"0", 0},         {" 12 ", 12},         {"+5", 5},           {"100000", 100'000},
      {"007", 7},       {"100001", std::nullopt}, {"99999999", std::nullopt},
      {"abc", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt},
      {"18446744073709551616", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(minimum_cards_value(text), value) << text;

  OptionsFields fields = options_fields(options_input());
  fields.minimum_cards = "abc";
  fields.sync_server_url = "https://a/\nb";  // the fields are checked in the dialog's order
  for (const auto& [language, status] :
       std::vector<std::pair<Language, std::string>>{
           {Language::English, "Enter a whole number from 0 to 100000 for the minimum cards per session."},
           {Language::Spanish,
            "Introduce un número entero de 0 a 100000 para el mínimo de cartas por sesión."},
           {Language::Galician,
            "Introduce un número enteiro de 0 a 100000 para o mínimo de cartas por sesión."}}) {
    const auto problem = check_options_fields(language, fields);
    // The lines below dereference the optional, so the test must stop here when no problem is
    // reported.
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, OptionsTextField::MinimumCards);
    EXPECT_EQ(problem->status, status);
  }
}

TEST(OptionsCheck, RefusesLineBreaksUrlFirst) {
  OptionsFields fields = options_fields(options_input());
  EXPECT_EQ(check_options_fields(Language::English, fields), std::nullopt);
  // A lone carriage return counts as a line break, not just a newline.
  fields.device_name = "a\rb";
  EXPECT_EQ(check_options_fields(Language::English, fields)->status,
            "Local device name must be a single line.");
  // The device name is still broken from above, so getting the URL problem proves the order. With
  // the test before this one, the order is minimum cards, then URL, then device name.
  fields.sync_server_url = "https://a/\nhttps://b/";
  const auto problem = check_options_fields(Language::English, fields);
  EXPECT_EQ(problem->field, OptionsTextField::SyncServerUrl);
  EXPECT_EQ(problem->status, "Sync server URL must be a single line.");
}

// ---- Deck properties: voices ----

VoiceList listing() {
  // Each entry holds its engine, the label shown and the voice name that is stored. Group order
  // matters: under "both" the onecore voices take positions 0 and 1 and Carl takes 2.
  return {{"onecore", {{"onecore", "Anna (English)", "anna"}, {"onecore", "Bea (Spanish)", "bea"}}},
          {"sapi", {{"sapi", "Carl (English)", "carl"}}}};
}

TEST(Voices, EntriesOfAnEngineText) {
  const VoiceList voices = listing();
  // The engine text is trimmed and compared without regard to case.
  EXPECT_EQ(voices_for_engine(" SAPI ", voices).size(), 1u);
  EXPECT_EQ(voices_for_engine("both", voices).size(), 3u);
  EXPECT_EQ(voices_for_engine("both", voices)[2].voice, "carl");
  // Text that is neither sapi nor both, blank and unknown words included, lists the two onecore
  // voices.
  for (const char* engine : {"", "onecore", "one-core", "whatever"}) {
    EXPECT_EQ(voices_for_engine(engine, voices).size(), 2u) << engine;
  }
  EXPECT_TRUE(voices_for_engine("sapi", VoiceList{}).empty());
}

TEST(Voices, FillSelectsByVoiceNameOrLabelElseKeepsTheText) {
  const VoiceList voices = listing();
  // The stored voice name "bea" finds entry 1, and the box then shows the label instead of the
  // name. A VoiceBox holds the labels, the selection and the text, in that order.
  EXPECT_EQ(fill_voice_choice("bea", "onecore", voices),
            (VoiceBox{{"Anna (English)", "Bea (Spanish)"}, 1, "Bea (Spanish)"}));
  EXPECT_EQ(fill_voice_choice("Carl (English)", "sapi", voices).selection, 0u);
  // Carl exists, but only under sapi, so a onecore box selects nothing and keeps the raw text.
  // Falling back to the first voice would silently change the deck.
  EXPECT_EQ(fill_voice_choice("carl", "onecore", voices),
            (VoiceBox{{"Anna (English)", "Bea (Spanish)"}, {}, "carl"}));
  EXPECT_EQ(fill_voice_choice("zed", "", VoiceList{}), (VoiceBox{{}, {}, "zed"}));
}

TEST(Voices, ReadGivesTheEntryOrTheTypedVoiceWithItsEngine) {
  const VoiceList voices = listing();
  struct Row {
    const char* name;
    std::string text;
    std::optional<std::size_t> selection;
    std::string engine;
    VoiceChoice expected;
  };
  // A match, by selection or by typed label or name, takes both voice and engine from the entry,
  // so Carl picked under "both" yields sapi. Unmatched text keeps its own wording and takes the
  // normalised engine, " One-Core" becoming onecore. With "both" or a blank engine it gets none,
  // even though blank lists the onecore voices.
  const std::vector<Row> rows = {
      {"selected entry", "Bea (Spanish)", 1, "onecore", {"bea", "onecore"}},
      {"typed label", "Anna (English)", {}, "", {"anna", "onecore"}},
      {"typed voice name", "carl", {}, "sapi", {"carl", "sapi"}},
      {"chosen under both keeps its own engine", "Carl (English)", 2, "both", {"carl", "sapi"}},
      {"typed with one-core", "zed", {}, " One-Core", {"zed", "onecore"}},
      {"typed under both has no engine", "zed", {}, "both", {"zed", std::nullopt}},
      {"typed with no engine", "zed", {}, "", {"zed", std::nullopt}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(read_voice_choice(row.text, row.selection, voices, row.engine), row.expected) << row.name;
  }
  // This is the case in which read_voice_choice returns no engine, so the user has to name one.
  // Blank text means no voice and needs no engine.
  EXPECT_TRUE(voice_needs_engine_choice("zed", {}, voices, "both"));
  EXPECT_FALSE(voice_needs_engine_choice("  ", {}, voices, ""));
}

TEST(Voices, ChangingTheEngineKeepsAVoiceTheNewListLacksAsTypedText) {
  const VoiceList voices = listing();
  const VoiceBox chosen = fill_voice_choice("bea", "onecore", voices);
  // Sapi has no Bea, so the selection is dropped while the shown label stays as text.
  const VoiceBox under_sapi = voice_box_after_engine_choice(chosen, voices, "sapi");
  EXPECT_EQ(under_sapi, (VoiceBox{{"Carl (English)"}, {}, "Bea (Spanish)"}));
  // With no entry to match, the label itself is read as the voice name: "Bea (Spanish)", not
  // "bea".
  EXPECT_EQ(read_voice_choice(under_sapi.text, under_sapi.selection, voices, "sapi"),
            (VoiceChoice{"Bea (Spanish)", "sapi"}));
  // Switching back finds the kept label in the onecore list again, so the original selection
  // returns and a wrong engine choice loses nothing.
  EXPECT_EQ(voice_box_after_engine_choice(under_sapi, voices, "onecore"), chosen);
}

// ---- Deck properties: fields, checks and draft ----

DeckPropertiesInput deck_input() {
  // Only the prompt side has a voice and an engine. The response side starts empty, which later
  // tests use to give it a typed voice with no engine.
  DeckPropertiesInput input;
  set_deck_metadata_value(input.metadata, "title", "Verbs");
  set_deck_metadata_value(input.metadata, "next_card_id", "42");
  set_deck_metadata_value(input.metadata, "prompt_voice", "bea");
  set_deck_metadata_value(input.metadata, "prompt_voice_engine", "onecore");
  set_deck_uuid(input.metadata, "0f8c7f0e-5a57-4f4c-9d0a-0a7b7ad3c001");
  set_deck_visibility(input.metadata, DeckVisibility::Public);
  return input;
}

TEST(DeckPropertiesDraftTest, UntouchedKeepsEveryKeyAndSetsTheHeaderFlag) {
  const DeckPropertiesInput input = deck_input();
  const DeckPropertiesDraft draft =
      deck_properties_draft(input, deck_properties_fields(input, listing()), listing());
  // The expected header is a copy of the input with one flag changed, so a key that the draft
  // loses, adds or rewrites fails the comparison.
  DeckHeader expected = input.metadata;
  expected.has_metadata_header = true;
  EXPECT_EQ(draft, (DeckPropertiesDraft{expected, std::nullopt}));
}

TEST(DeckPropertiesDraftTest, TrimmedTextsBlankRemovesManualAudioAndTypedVoice) {
  const DeckPropertiesInput input = deck_input();
  DeckPropertiesFields fields = deck_properties_fields(input, listing());
  // A field of blanks removes its key from the header and does not store an empty value.
  fields.title = "   ";
  fields.author = "  Ana  ";
  // "zed" is in no list, so it is saved as typed, with its engine brought to the stored spelling:
  // ONE-CORE becomes onecore.
  fields.response_voice.text = "zed";
  fields.response_voice_engine = "ONE-CORE";
  fields.manual_audio = true;
  const DeckHeader header = deck_properties_draft(input, fields, listing()).metadata;
  EXPECT_EQ(get_deck_metadata_value(header, "title"), std::nullopt);
  EXPECT_EQ(get_deck_metadata_value(header, "author"), "Ana");
  EXPECT_EQ(get_deck_metadata_value(header, "response_voice"), "zed");
  EXPECT_EQ(get_deck_metadata_value(header, "response_voice_engine"), "onecore");
  EXPECT_TRUE(is_deck_audio_generation_disabled(header));
  // The second draft is built afresh from input, so nothing carries over from the first. With
  // manual audio off the key is absent, not written with some other value.
  fields.manual_audio = false;
  EXPECT_EQ(
      get_deck_metadata_value(deck_properties_draft(input, fields, listing()).metadata, "audio_generation"),
      std::nullopt);
}

TEST(DeckPropertiesDraftTest, IndependentCopyIsPrivateAndReportsTheOldValidUuid) {
  const std::string new_uuid = "11111111-2222-4333-8444-555555555555";
  DeckPropertiesInput input = deck_input();
  DeckPropertiesFields fields = deck_properties_fields(input, listing());
  // The call changes the fields in place and returns the status text. The header itself changes
  // only when the draft is made.
  EXPECT_EQ(prepare_independent_copy(Language::English, fields, new_uuid),
            "A new deck identity has been prepared and visibility was reset to Private.");
  fields.visibility = 2;  // Public chosen again
  // A pending new identity outranks the visibility field: the draft is Private even though Public
  // was chosen after the copy was prepared.
  const DeckPropertiesDraft draft = deck_properties_draft(input, fields, listing());
  EXPECT_EQ(get_deck_uuid(draft.metadata), new_uuid);
  EXPECT_EQ(get_deck_visibility(draft.metadata), DeckVisibility::Private);
  EXPECT_EQ(draft.replaced_deck_uuid, "0f8c7f0e-5a57-4f4c-9d0a-0a7b7ad3c001");

  // The fields still carry the new identity, so the deck is still replaced, but an old value that
  // is not a valid UUID is not reported as the replaced one.
  set_deck_metadata_value(input.metadata, "deck_uuid", "not a uuid");
  EXPECT_EQ(deck_properties_draft(input, fields, listing()).replaced_deck_uuid, std::nullopt);
}

TEST(DeckPropertiesCheck, LineBreaksFirstThenTheEngineOfEachSide) {
  const DeckPropertiesInput input = deck_input();
  DeckPropertiesFields fields = deck_properties_fields(input, listing());
  EXPECT_EQ(check_deck_properties_fields(Language::English, fields, listing()), std::nullopt);
  // The response side has no engine in this deck, and "zed" matches no entry that could supply
  // one.
  fields.response_voice.text = "zed";
  EXPECT_EQ(check_deck_properties_fields(Language::English, fields, listing())->focus,
            DeckPropertiesField::ResponseVoiceEngine);
  // Both sides now lack a usable engine, and the prompt side is the one reported.
  fields.prompt_voice = {{}, {}, "typed"};
  fields.prompt_voice_engine = "both";
  const auto engine = check_deck_properties_fields(Language::English, fields, listing());
  EXPECT_EQ(engine->focus, DeckPropertiesField::PromptVoiceEngine);
  EXPECT_EQ(engine->status, "Select onecore or sapi before saving a manually edited voice.");
  // The engine problems are still there, so this shows that line breaks are checked before voices.
  fields.description = "one\ntwo";
  const auto line = check_deck_properties_fields(Language::English, fields, listing());
  EXPECT_EQ(line->focus, DeckPropertiesField::Description);
  EXPECT_EQ(line->status, "Metadata fields must be single lines.");
}

TEST(DeckPropertiesCheck, RefusesARunawayTitle) {
  DeckPropertiesFields fields = deck_properties_fields(deck_input(), listing());
  fields.title.clear();
  // The limit counts characters, not bytes: 10000 two-byte letters make 20000 bytes and still
  // pass. It is also inclusive, as a title of exactly the limit is accepted.
  for (std::size_t n = 0; n < kMaxMetadataFieldCharacters; ++n)
    fields.title += "\xC3\xA9";  // two bytes, one character
  EXPECT_EQ(check_deck_properties_fields(Language::English, fields, listing()), std::nullopt);
  fields.title = std::string(100'000, 'x');
  const auto problem = check_deck_properties_fields(Language::Spanish, fields, listing());
  EXPECT_EQ(problem->focus, DeckPropertiesField::Title);
  EXPECT_EQ(problem->status, "Los campos de metadatos deben tener como máximo 10000 caracteres.");
}

TEST(DeckPropertiesCheck, AStoredVoiceWithoutListingOrEngineMustBeGivenOne) {
  DeckPropertiesInput input = deck_input();
  // With a listing, "bea" would match an entry and take onecore from it. With neither a listing
  // nor a stored engine nothing can supply one, so saving has to wait for a choice.
  remove_deck_metadata_value(input.metadata, "prompt_voice_engine");
  const DeckPropertiesFields fields = deck_properties_fields(input, VoiceList{});
  EXPECT_EQ(fields.prompt_voice.text, "bea");
  EXPECT_EQ(check_deck_properties_fields(Language::English, fields, VoiceList{})->focus,
            DeckPropertiesField::PromptVoiceEngine);
}

// A voice the engine does not list here is the reader's typo or another computer's voice: Save asks.
TEST(DeckPropertiesCheck, VoicesTheEngineDoesNotOfferAreNamedPromptSideFirst) {
  const DeckPropertiesInput input = deck_input();
  const DeckPropertiesFields opened = deck_properties_fields(input, listing());
  using F = DeckPropertiesField;
  struct Row {
    const char* name;
    VoiceBox prompt;
    std::string prompt_engine;
    VoiceBox response;
    std::string response_engine;
    std::vector<UnofferedVoice> expected;
  };
  // Results carry the trimmed voice and the normalised engine: " es " becomes es and one-core
  // becomes onecore. Labels count as offered just as names do, and blank text is not a voice. When
  // both sides lack the same voice under the same engine it is listed once, for the prompt side,
  // so the user is not asked twice.
  const std::vector<Row> rows = {
      {"chosen from the lists", opened.prompt_voice, "onecore", {{}, {}, "carl"}, "sapi", {}},
      {"typed as the label", {{}, {}, "Anna (English)"}, "onecore", {}, "", {}},
      {"no voice at all", {}, "", {{}, {}, "  "}, "sapi", {}},
      {"a language code", {{}, {}, " es "}, "sapi", {}, "", {{F::PromptVoice, "es", "sapi"}}},
      {"the other engine's voice", {}, "", {{}, {}, "bea"}, "SAPI", {{F::ResponseVoice, "bea", "sapi"}}},
      {"both sides",
       {{}, {}, "en"},
       "sapi",
       {{}, {}, "es"},
       "one-core",
       {{F::PromptVoice, "en", "sapi"}, {F::ResponseVoice, "es", "onecore"}}},
      {"the same voice twice",
       {{}, {}, "es"},
       "sapi",
       {{}, {}, "es"},
       "sapi",
       {{F::PromptVoice, "es", "sapi"}}},
  };
  for (const Row& row : rows) {
    // Each row starts again from the opened fields, so one row's voices cannot leak into the next.
    DeckPropertiesFields fields = opened;
    fields.prompt_voice = row.prompt;
    fields.prompt_voice_engine = row.prompt_engine;
    fields.response_voice = row.response;
    fields.response_voice_engine = row.response_engine;
    EXPECT_EQ(unoffered_voices(fields, listing()), row.expected) << row.name;
  }
  // Without a listing nothing is known, and the status line has already said why.
  DeckPropertiesFields typed = opened;
  typed.prompt_voice = {{}, {}, "es"};
  typed.prompt_voice_engine = "sapi";
  EXPECT_TRUE(unoffered_voices(typed, VoiceList{}).empty());
}

TEST(DeckPropertiesCheck, TheQuestionNamesTheVoiceAndItsEngineInEachLanguage) {
  const UnofferedVoice voice{DeckPropertiesField::PromptVoice, "es", "sapi"};
  // The engine and voice are inserted into each translation, so the whole text is compared. The
  // quotation marks differ too: straight in English, angled in Spanish and Galician.
  const std::vector<std::pair<Language, QuestionRequest>> rows = {
      {Language::English,
       {"Voice Not Installed",
        "The sapi engine on this computer offers no voice \"es\", so Generate Audio cannot use it here.\n\n"
        "Save it anyway? Choose No to pick a voice from the list.",
        false}},
      {Language::Spanish,
       {"Voz no instalada",
        "El motor sapi de este ordenador no ofrece la voz «es», así que Generar audio no puede usarla "
        "aquí.\n\n¿Guardarla de todos modos? Elige No para escoger una voz de la lista.",
        false}},
      {Language::Galician,
       {"Voz non instalada",
        "O motor sapi deste ordenador non ofrece a voz «es», así que Xerar audio non pode usala "
        "aquí.\n\nGardala de todos os xeitos? Escolle Non para elixir unha voz da lista.",
        false}},
  };
  for (const auto& [language, expected] : rows) {
    EXPECT_EQ(unoffered_voice_question(language, voice), expected);
  }
}

// ---- Learning dashboard ----

TEST(DashboardCopy, PutsTheSectionsOnTheClipboardOrSaysItCouldNot) {
  const std::vector<DashboardSection> sections{{"Summary", "a"}, {"Cards", "b"}};
  ScriptedUiPort ui;
  EXPECT_EQ(copy_learning_dashboard_report(Language::English, ui.clipboard(), sections),
            "Copied learning dashboard report to the clipboard.");
  // Each section becomes a "## " heading, a blank line and its body. One blank line separates
  // sections, and nothing follows the last body.
  EXPECT_EQ(ui.clipboard_texts(), std::vector<std::string>{"## Summary\n\na\n\n## Cards\n\nb"});
  // A clipboard that refuses the text is reported through the returned status, so the caller shows
  // whichever message it gets.
  ui.clipboard_works = false;
  EXPECT_EQ(copy_learning_dashboard_report(Language::English, ui.clipboard(), sections),
            "Could not copy learning dashboard report to the clipboard.");
}

}  // namespace
}  // namespace brelin::test
