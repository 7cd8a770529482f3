// The deck properties editor as plain values: the voice helpers, the contents of its controls, the checks
// of Save and the draft it returns. The wx dialog (dialogs/deck_properties_editor_dialog.h) and the scripted
// UiPort of the tests both follow these functions. wx-free; the functions are pure and any thread may call
// them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/voice_protocol.h"
#include "dialogs/message_boxes.h"
#include "engine/deck_format.h"
#include "settings/language.h"

namespace brelin {

struct DeckPropertiesInput {
  Language language = Language::English;
  DeckHeader metadata{};  // a copy of the open deck's header
};

// The editor's result: the edited copy (every key kept, the header flag set) and, after "Make Independent
// Copy", the deck's former valid UUID when it differs from the new one.
struct DeckPropertiesDraft {
  DeckHeader metadata{};
  std::optional<std::string> replaced_deck_uuid{};

  friend bool operator==(const DeckPropertiesDraft&, const DeckPropertiesDraft&) = default;
};

// ---- Voices ----

// The entries offered for an engine text (trimmed, ASCII lower-cased): "sapi" its own, "both" those of
// "onecore" then "sapi", anything else those of "onecore". An engine the listing lacks offers nothing.
std::vector<VoiceListEntry> voices_for_engine(std::string_view engine_text, const VoiceList& listing);

// The engine lists of a voice engine box, not translated.
inline constexpr std::string_view kVoiceEngineChoices[] = {"onecore", "sapi", "both"};

// A voice combo box: its list, its selection and its text.
struct VoiceBox {
  std::vector<std::string> items{};
  std::optional<std::size_t> selection{};
  std::string text{};

  friend bool operator==(const VoiceBox&, const VoiceBox&) = default;
};

// The box for `voice` under `engine_text`: the engine's labels; the first entry whose voice name, or else
// label, equals `voice` is selected and shown by its label; otherwise the text is `voice` as it is.
VoiceBox fill_voice_choice(std::string_view voice, std::string_view engine_text, const VoiceList& listing);

// The voice a box stands for and its engine: the selected entry when the text still is its label, else the
// first entry whose voice name or label equals the text, else the typed text with the engine text read
// ("sapi", "onecore" or "one-core"; anything else gives none).
struct VoiceChoice {
  std::string voice{};
  std::optional<std::string> engine{};

  friend bool operator==(const VoiceChoice&, const VoiceChoice&) = default;
};
VoiceChoice read_voice_choice(std::string_view box_text, std::optional<std::size_t> selection,
                              const VoiceList& listing, std::string_view engine_text);

// True when the box holds a typed voice (not blank) for which no engine is known.
bool voice_needs_engine_choice(std::string_view box_text, std::optional<std::size_t> selection,
                               const VoiceList& listing, std::string_view engine_text);

// ---- The controls ----

enum class DeckPropertiesField : std::uint8_t {
  Title,
  Author,
  Description,
  Url,
  PromptVoice,
  PromptVoiceEngine,
  ResponseVoice,
  ResponseVoiceEngine,
};

inline constexpr std::size_t kVisibilityPrivateIndex = 0;

// What the controls hold. `new_deck_uuid` is the identity "Make Independent Copy" prepared, if any.
struct DeckPropertiesFields {
  std::string title{}, author{}, description{}, url{};
  std::optional<std::size_t> visibility{};  // 0 Private, 1 Unlisted, 2 Public
  VoiceBox prompt_voice{};
  std::string prompt_voice_engine{};
  VoiceBox response_voice{};
  std::string response_voice_engine{};
  bool manual_audio = false;
  std::optional<std::string> new_deck_uuid{};
};

// The controls as the editor opens over `listing`.
DeckPropertiesFields deck_properties_fields(const DeckPropertiesInput& input, const VoiceList& listing);

// A side's voice box after an engine was chosen from its engine box's list.
VoiceBox voice_box_after_engine_choice(const VoiceBox& box, const VoiceList& listing,
                                       std::string_view chosen_engine);

struct DeckPropertiesProblem {
  DeckPropertiesField focus = DeckPropertiesField::Title;
  std::string status{};  // translated
};

// The longest text a field may hold; a deck header is read whole on every opening, so a runaway paste is
// refused rather than stored.
inline constexpr std::size_t kMaxMetadataFieldCharacters = 10'000;

// What Save refuses, in this order: a field holding CR or LF ("Metadata fields must be single lines."), a
// field longer than kMaxMetadataFieldCharacters ("Metadata fields must be at most {max_length} characters."),
// then a typed voice without an engine on the prompt side, then on the response side ("Select onecore or
// sapi before saving a manually edited voice.", the focus on that side's engine box).
std::optional<DeckPropertiesProblem> check_deck_properties_fields(Language language,
                                                                  const DeckPropertiesFields& fields,
                                                                  const VoiceList& listing);

// A voice Save would store that its engine does not list on this computer.
struct UnofferedVoice {
  DeckPropertiesField voice_box = DeckPropertiesField::PromptVoice;
  std::string voice{};   // trimmed, as it would be stored
  std::string engine{};  // "onecore" or "sapi"

  friend bool operator==(const UnofferedVoice&, const UnofferedVoice&) = default;
};

// The voices, with an engine, that `listing` does not offer under that engine: the prompt side first, the
// response side left out when it names the same voice and engine. Nothing when the listing is empty, as
// then nothing is known and the status line says why. Call after check_deck_properties_fields passed.
std::vector<UnofferedVoice> unoffered_voices(const DeckPropertiesFields& fields, const VoiceList& listing);

// "Voice Not Installed": whether to save `voice` anyway (a deck may move to a computer that has it).
QuestionRequest unoffered_voice_question(Language language, const UnofferedVoice& voice);

// The draft after Save: the input's header with the edited keys (trimmed; empty removes the key) and the
// prepared identity, which also makes the deck private.
DeckPropertiesDraft deck_properties_draft(const DeckPropertiesInput& input,
                                          const DeckPropertiesFields& fields, const VoiceList& listing);

// "Make Independent Copy" after Yes with a new UUID: the identity prepared, visibility Private; returns the
// status line.
std::string prepare_independent_copy(Language language, DeckPropertiesFields& fields, std::string new_uuid);

// The status line when no UUID could be made: "Could not create an independent deck UUID: {error}".
std::string independent_copy_failed_text(Language language, std::string_view error);

QuestionRequest make_independent_copy_question(Language language);

// Every fixed text of the editor, translated (the engine items are not).
struct DeckPropertiesTexts {
  std::string title{};   // "Edit Deck Properties"
  std::string status{};  // "Edit deck metadata."
  std::string title_label{}, author{}, description{}, url{}, visibility{}, prompt_voice{},
      prompt_voice_engine{}, response_voice{}, response_voice_engine{};
  std::vector<std::string> visibility_items{};  // "Private", "Unlisted", "Public"
  std::string manual_audio{};                   // label and tool tip
  std::string make_independent_copy{}, cancel{}, save{};
};

DeckPropertiesTexts deck_properties_texts(Language language);

}  // namespace brelin
