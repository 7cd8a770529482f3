/*
 * Turns a deck header into the texts and selections of the properties editor, and edited controls
 * back into a header. deck_properties_fields fills the fields; at Save
 * check_deck_properties_fields comes first, then unoffered_voices, then deck_properties_draft,
 * which edits a copy of the input header. These three steps resolve voices through
 * read_voice_choice with the same listing and engine text, so the voice that was checked is the
 * voice that gets stored. No state is kept between calls: the identity prepared for an independent
 * copy travels in the fields until the draft writes it.
 */
#include "dialogs/deck_properties_editor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/ascii_text.h"
#include "common/text.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Code points of UTF-8 text: every byte that does not continue a sequence.
std::size_t character_count(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them. "é" is
  // C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, which gives 1.
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
  return count;
}

// The form in which engine texts are compared: " SAPI " and "sapi" both give "sapi". The text in
// the fields is left as it is.
std::string engine_key(std::string_view engine_text) {
  return ascii_lowercase(trim_white_space(engine_text));
}

// An engine the listing lacks leaves `entries` as it was, so a caller can append several engines
// in a row without checking.
void append_engine(std::vector<VoiceListEntry>& entries, std::string_view engine, const VoiceList& listing) {
  const auto found = listing.find(engine);
  if (found != listing.end()) entries.insert(entries.end(), found->second.begin(), found->second.end());
}

// The engine a typed voice can be stored with. "both" gives none although voices_for_engine
// accepts it: it names two lists and does not say to which of them the voice belongs. An empty
// text gives none too.
std::optional<std::string> typed_engine(std::string_view engine_text) {
  const std::string key = engine_key(engine_text);
  if (key == "sapi") return "sapi";
  if (key == "onecore" || key == "one-core") return "onecore";
  return std::nullopt;
}

// The key stored trimmed, or removed when nothing is left.
void store_or_remove(DeckHeader& header, std::string_view key, std::string_view text) {
  const std::string trimmed(trim_white_space(text));
  if (trimmed.empty()) {
    remove_deck_metadata_value(header, key);
  } else {
    set_deck_metadata_value(header, key, trimmed);
  }
}

// A missing key reads as an empty text, and store_or_remove turns a blank text back into a missing
// key.
std::string metadata_text(const DeckHeader& header, std::string_view key) {
  return std::string(get_deck_metadata_value(header, key).value_or(""));
}

// The positions are those of visibility_items in deck_properties_texts, and visibility_of_index is
// the inverse. The three must change together, or the editor would store another visibility than
// the one shown.
std::size_t visibility_index(DeckVisibility visibility) {
  switch (visibility) {
    case DeckVisibility::Unlisted:
      return 1;
    case DeckVisibility::Public:
      return 2;
    case DeckVisibility::Private:
      break;
  }
  return kVisibilityPrivateIndex;
}

// No selection, index 0 and an index past the list all become Private, so an unclear choice does
// not publish the deck.
DeckVisibility visibility_of_index(std::optional<std::size_t> index) {
  if (index == 1) return DeckVisibility::Unlisted;
  if (index == 2) return DeckVisibility::Public;
  return DeckVisibility::Private;
}

// Whether `engine` lists `voice` by its identifier or its label, as the voice program finds voices.
bool engine_offers(const VoiceList& listing, std::string_view engine, std::string_view voice) {
  // An engine absent from the listing offers nothing, so a typed voice for it is reported as not
  // offered.
  const auto found = listing.find(engine);
  if (found == listing.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [voice](const VoiceListEntry& entry) {
    return entry.voice == voice || entry.label == voice;
  });
}

// Voice and engine are written together: a choice without an engine removes the engine key, so the
// engine of a former voice does not stay behind. A blank voice with the engine text "sapi" removes
// the voice key and keeps the engine.
void store_voice_side(DeckHeader& header, std::string_view voice_key, std::string_view engine_key_name,
                      const VoiceChoice& choice) {
  store_or_remove(header, voice_key, choice.voice);
  store_or_remove(header, engine_key_name, choice.engine.value_or(""));
}

}  // namespace

// The order of the result matters: fill_voice_choice fills the box in this order and
// read_voice_choice uses the box's index to find the entry again. With two onecore voices and one
// sapi voice, "both" puts onecore at 0 and 1 and sapi at 2.
std::vector<VoiceListEntry> voices_for_engine(std::string_view engine_text, const VoiceList& listing) {
  std::vector<VoiceListEntry> entries;
  const std::string key = engine_key(engine_text);
  if (key == "sapi") {
    append_engine(entries, "sapi", listing);
  } else if (key == "both") {
    // With onecore first, a name or label found in both lists resolves to the onecore entry when
    // it is searched by text.
    append_engine(entries, "onecore", listing);
    append_engine(entries, "sapi", listing);
  } else {
    append_engine(entries, "onecore", listing);
  }
  return entries;
}

VoiceBox fill_voice_choice(std::string_view voice, std::string_view engine_text, const VoiceList& listing) {
  VoiceBox box;
  const auto entries = voices_for_engine(engine_text, listing);
  // One label per entry, in the same order, so that `index` below is valid for the entries and for
  // the items of the box.
  for (const VoiceListEntry& entry : entries) box.items.push_back(entry.label);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (entries[index].voice == voice || entries[index].label == voice) {
      box.selection = index;
      box.text = entries[index].label;
      return box;
    }
  }
  // No entry matched: `selection` stays empty and the text is shown unchanged, so a deck keeps the
  // name of a voice this computer lacks.
  box.text = std::string(voice);
  return box;
}

VoiceChoice read_voice_choice(std::string_view box_text, std::optional<std::size_t> selection,
                              const VoiceList& listing, std::string_view engine_text) {
  const auto entries = voices_for_engine(engine_text, listing);
  // The index alone does not prove the choice: the text may have been edited, or the engine text
  // changed so that the index belongs to another list. It is still tried before the text because
  // it tells equal labels apart: under "both", index 2 can be a sapi voice whose label also stands
  // at index 0 for onecore.
  if (selection && *selection < entries.size() && entries[*selection].label == box_text) {
    return {entries[*selection].voice, entries[*selection].engine};
  }
  // A listed voice that was typed takes its engine from the entry, so the engine text "both" is no
  // obstacle here.
  for (const VoiceListEntry& entry : entries) {
    if (entry.voice == box_text || entry.label == box_text) return {entry.voice, entry.engine};
  }
  // The text is handed back untrimmed; the functions that test or store it trim it themselves.
  return {std::string(box_text), typed_engine(engine_text)};
}

bool voice_needs_engine_choice(std::string_view box_text, std::optional<std::size_t> selection,
                               const VoiceList& listing, std::string_view engine_text) {
  const VoiceChoice choice = read_voice_choice(box_text, selection, listing, engine_text);
  // A blank voice removes its key when stored, so it needs no engine. "Foo" typed under "both" and
  // matching no entry does need one.
  return !choice.engine && !trim_white_space(choice.voice).empty();
}

DeckPropertiesFields deck_properties_fields(const DeckPropertiesInput& input, const VoiceList& listing) {
  const DeckHeader& header = input.metadata;
  DeckPropertiesFields fields;
  fields.title = metadata_text(header, "title");
  fields.author = metadata_text(header, "author");
  fields.description = metadata_text(header, "description");
  fields.url = metadata_text(header, "url");
  fields.visibility = visibility_index(get_deck_visibility(header));
  // The engine text is read before the voice, as fill_voice_choice needs it to pick the list.
  fields.prompt_voice_engine = metadata_text(header, "prompt_voice_engine");
  fields.prompt_voice =
      fill_voice_choice(metadata_text(header, "prompt_voice"), fields.prompt_voice_engine, listing);
  fields.response_voice_engine = metadata_text(header, "response_voice_engine");
  fields.response_voice =
      fill_voice_choice(metadata_text(header, "response_voice"), fields.response_voice_engine, listing);
  fields.manual_audio = is_deck_audio_generation_disabled(header);
  return fields;
}

VoiceBox voice_box_after_engine_choice(const VoiceBox& box, const VoiceList& listing,
                                       std::string_view chosen_engine) {
  // `box.selection` still counts in the former engine's list. Say "both" listed A, B, C with C
  // selected at 2, and sapi lists C alone: index 2 is out of range, the text "C" is found instead,
  // and the new box selects 0. Had B been selected, it would stay as plain text with no selection.
  const VoiceChoice voice = read_voice_choice(box.text, box.selection, listing, chosen_engine);
  return fill_voice_choice(voice.voice, chosen_engine, listing);
}

std::optional<DeckPropertiesProblem> check_deck_properties_fields(Language language,
                                                                  const DeckPropertiesFields& fields,
                                                                  const VoiceList& listing) {
  using F = DeckPropertiesField;
  // Pointers into `fields`, in the order in which problems are reported. The voice boxes are
  // checked by their visible text, not by the identifier that may be stored for it.
  const std::array<std::pair<F, const std::string*>, 8> texts{{
      {F::Title, &fields.title},
      {F::Author, &fields.author},
      {F::Description, &fields.description},
      {F::Url, &fields.url},
      {F::PromptVoice, &fields.prompt_voice.text},
      {F::PromptVoiceEngine, &fields.prompt_voice_engine},
      {F::ResponseVoice, &fields.response_voice.text},
      {F::ResponseVoiceEngine, &fields.response_voice_engine},
  }};
  for (const auto& [field, text] : texts) {
    if (has_line_break(*text)) {
      return DeckPropertiesProblem{field,
                                   translate_message(language, "Metadata fields must be single lines.")};
    }
  }
  // A second pass, so that a line break in a later field is reported before an overlong earlier
  // one. Code points are counted before trimming: 10,000 pass, 10,001 are refused.
  for (const auto& [field, text] : texts) {
    if (character_count(*text) > kMaxMetadataFieldCharacters) {
      return DeckPropertiesProblem{
          field, translate_message(language, "Metadata fields must be at most {max_length} characters.",
                                   {{"max_length", std::to_string(kMaxMetadataFieldCharacters)}})};
    }
  }
  const std::string engine_needed =
      translate_message(language, "Select onecore or sapi before saving a manually edited voice.");
  if (voice_needs_engine_choice(fields.prompt_voice.text, fields.prompt_voice.selection, listing,
                                fields.prompt_voice_engine)) {
    // The focus goes to the engine box and not to the voice box, since choosing onecore or sapi
    // there is what lets Save go on.
    return DeckPropertiesProblem{F::PromptVoiceEngine, engine_needed};
  }
  if (voice_needs_engine_choice(fields.response_voice.text, fields.response_voice.selection, listing,
                                fields.response_voice_engine)) {
    return DeckPropertiesProblem{F::ResponseVoiceEngine, engine_needed};
  }
  return std::nullopt;
}

std::vector<UnofferedVoice> unoffered_voices(const DeckPropertiesFields& fields, const VoiceList& listing) {
  std::vector<UnofferedVoice> unoffered;
  if (listing.empty()) return unoffered;
  const std::pair<DeckPropertiesField, VoiceChoice> sides[] = {
      {DeckPropertiesField::PromptVoice,
       read_voice_choice(fields.prompt_voice.text, fields.prompt_voice.selection, listing,
                         fields.prompt_voice_engine)},
      {DeckPropertiesField::ResponseVoice,
       read_voice_choice(fields.response_voice.text, fields.response_voice.selection, listing,
                         fields.response_voice_engine)},
  };
  for (const auto& [box, choice] : sides) {
    // Trimmed before the comparison, because the stored voice is trimmed as well.
    const std::string voice(trim_white_space(choice.voice));
    if (voice.empty() || !choice.engine || engine_offers(listing, *choice.engine, voice)) continue;
    // With "Foo" under sapi on both sides, the user is asked once, for the prompt box. The same
    // name under two different engines gives two questions.
    const bool asked = std::any_of(unoffered.begin(), unoffered.end(), [&](const UnofferedVoice& earlier) {
      return earlier.voice == voice && earlier.engine == *choice.engine;
    });
    if (!asked) unoffered.push_back({box, voice, *choice.engine});
  }
  return unoffered;
}

QuestionRequest unoffered_voice_question(Language language, const UnofferedVoice& voice) {
  return question_box(
      Question::SaveUnofferedVoice, translate_message(language, "Voice Not Installed"),
      translate_message(language,
                        "The {engine} engine on this computer offers no voice \"{voice}\", so "
                        "Generate Audio cannot use it here.\n\nSave it anyway? Choose No to "
                        "pick a voice from the list.",
                        {{"engine", voice.engine}, {"voice", voice.voice}}));
}

DeckPropertiesDraft deck_properties_draft(const DeckPropertiesInput& input,
                                          const DeckPropertiesFields& fields, const VoiceList& listing) {
  // Starting from the whole header keeps the keys the editor does not show.
  DeckPropertiesDraft draft{input.metadata, std::nullopt};
  DeckHeader& header = draft.metadata;
  const VoiceChoice prompt = read_voice_choice(fields.prompt_voice.text, fields.prompt_voice.selection,
                                               listing, fields.prompt_voice_engine);
  const VoiceChoice response = read_voice_choice(fields.response_voice.text, fields.response_voice.selection,
                                                 listing, fields.response_voice_engine);
  store_or_remove(header, "title", fields.title);
  store_or_remove(header, "author", fields.author);
  store_or_remove(header, "description", fields.description);
  store_or_remove(header, "url", fields.url);
  set_deck_visibility(header, visibility_of_index(fields.visibility));
  store_voice_side(header, "prompt_voice", "prompt_voice_engine", prompt);
  store_voice_side(header, "response_voice", "response_voice_engine", response);
  set_deck_audio_generation_disabled(header, fields.manual_audio);
  if (fields.new_deck_uuid) {
    // The old UUID has to be read before set_deck_uuid replaces it; read afterwards, it would
    // equal the new one and no replaced identity would be reported.
    const std::optional<std::string> old_uuid = get_deck_uuid(header);
    set_deck_uuid(header, *fields.new_deck_uuid);
    // Overrides the visibility written above: if the user picks Public again after preparing the
    // copy, the draft is still Private.
    set_deck_visibility(header, DeckVisibility::Private);
    if (old_uuid && *old_uuid != *fields.new_deck_uuid) draft.replaced_deck_uuid = old_uuid;
  }
  header.has_metadata_header = true;
  return draft;
}

// Changes the fields alone. The header gets the new identity in deck_properties_draft, so
// cancelling the editor leaves the deck as it was.
std::string prepare_independent_copy(Language language, DeckPropertiesFields& fields, std::string new_uuid) {
  fields.new_deck_uuid = std::move(new_uuid);
  fields.visibility = kVisibilityPrivateIndex;
  return translate_message(language,
                           "A new deck identity has been prepared and visibility was reset to Private.");
}

std::string independent_copy_failed_text(Language language, std::string_view error) {
  return translate_message(language, "Could not create an independent deck UUID: {error}",
                           {{"error", std::string(error)}});
}

// The sync information named in this text is not cleared here; the draft reports the former
// identity in replaced_deck_uuid.
QuestionRequest make_independent_copy_question(Language language) {
  return question_box(
      Question::MakeIndependentCopy, translate_message(language, "Make Independent Copy"),
      translate_message(language,
                        "This will give the deck a new sync identity and reset visibility to Private "
                        "before you save. Cards, audio, and local study history are kept, but local sync "
                        "revision information for the old identity is cleared. Continue?"));
}

DeckPropertiesTexts deck_properties_texts(Language language) {
  DeckPropertiesTexts texts;
  texts.title = translated_text(language, "Edit Deck Properties");
  texts.status = translated_text(language, "Edit deck metadata.");
  texts.title_label = translated_text(language, "Title");
  texts.author = translated_text(language, "Author");
  texts.description = translated_text(language, "Description");
  texts.url = translated_text(language, "URL");
  texts.visibility = translated_text(language, "Visibility");
  texts.prompt_voice = translated_text(language, "Prompt voice");
  texts.prompt_voice_engine = translated_text(language, "Prompt voice engine");
  texts.response_voice = translated_text(language, "Response voice");
  texts.response_voice_engine = translated_text(language, "Response voice engine");
  // Same order as visibility_index: 0 Private, 1 Unlisted, 2 Public.
  texts.visibility_items = {translated_text(language, "Private"), translated_text(language, "Unlisted"),
                            translated_text(language, "Public")};
  texts.manual_audio =
      translated_text(language, "Manual audio deck (protect against automatic audio generation)");
  // The ampersand marks the letter wx uses as the keyboard mnemonic, here I, and S for Save below.
  texts.make_independent_copy = translated_text(language, "Make &Independent Copy");
  texts.cancel = translated_text(language, "Cancel");
  texts.save = translated_text(language, "&Save");
  return texts;
}

}  // namespace brelin
