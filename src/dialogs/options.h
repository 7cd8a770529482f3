// The Options dialog as plain values: what it is given, the contents of its controls, the checks of OK and
// the result it returns. The wx dialog (dialogs/options_dialog.h) and the scripted UiPort of the tests both
// follow these functions. wx-free; the functions are pure and any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/message_boxes.h"
#include "settings/app_config.h"
#include "settings/language.h"

namespace brelin {

// Runs "Delete Old Backups" after the user said Yes and returns the status line to show, translated. Called
// on the GUI thread while the dialog is open; may be empty (the button then does nothing after Yes).
using DeleteOldBackups = std::function<std::string()>;

struct OptionsDialogInput {
  Language language = Language::English;
  // The preferences in use; `values.language` is the language the window speaks.
  SettingsSection values{};
  std::optional<std::string> sync_server_url{};  // none: the field starts empty
  std::optional<std::string> device_name{};
  DeleteOldBackups delete_old_backups{};
};

// The choice controls, in the order of the dialog.
enum class OptionsChoice : std::uint8_t {
  Language,
  DeckBackups,
  ReviewDbBackups,
  AutomaticFullDeckBackups,
  SoundNotifications,
  ReviewAudio,
  AudioGenerationFormat,
  ExamPostAnswerAudio,
  QuizAudio,
  CalibrationRecallRule,
};
inline constexpr std::size_t kOptionsChoiceCount = 10;

// One item of a choice: its English label (a translation key) and the enum value it stands for.
struct OptionsChoiceItem {
  std::string_view label;
  std::uint8_t value;
  // The row that translates `label` here, when the word needs its own translation in this list.
  std::string_view translation_key{};
};

// The items of a choice in the order listed.
std::span<const OptionsChoiceItem> options_choice_items(OptionsChoice choice);

// The item a stored value selects. Language and deck backups select their last item for any value but
// the first two; the others select the item holding the value (none when no item does).
std::optional<std::size_t> options_choice_index(OptionsChoice choice, std::uint8_t value);

// The spin control's range.
inline constexpr int kMinimumCardsSpinMax = 100'000;

// What the controls hold. A choice's selection is none when nothing is selected.
struct OptionsFields {
  std::array<std::optional<std::size_t>, kOptionsChoiceCount> choices{};
  std::string minimum_cards{};  // the spin control's text as typed
  bool review_audio_cues = false;
  bool minimize_to_tray = false;
  std::string sync_server_url{};
  std::string device_name{};

  std::optional<std::size_t>& choice(OptionsChoice which) { return choices[static_cast<std::size_t>(which)]; }
  const std::optional<std::size_t>& choice(OptionsChoice which) const {
    return choices[static_cast<std::size_t>(which)];
  }
};

// The controls as the dialog opens.
OptionsFields options_fields(const OptionsDialogInput& input);

// The fields OK may refuse.
enum class OptionsTextField : std::uint8_t { MinimumCards, SyncServerUrl, DeviceName };

struct OptionsProblem {
  OptionsTextField field = OptionsTextField::SyncServerUrl;
  std::string status{};  // translated
};

// The minimum cards as a number, none when the text is not a whole number from 0 to kMinimumCardsSpinMax
// (white space around it and one leading "+" allowed).
std::optional<int> minimum_cards_value(std::string_view text);

// What OK refuses, in the dialog's order: a minimum cards text that minimum_cards_value refuses (the status
// names the range), then a sync server URL, then a device name, holding CR or LF. None: the dialog may close.
std::optional<OptionsProblem> check_options_fields(Language language, const OptionsFields& fields);

// The values after OK, for fields that check_options_fields accepted. A choice without a selection keeps
// the value it opened with; a spin value equal to
// the opened value clamped to the spin's range keeps the opened value (so a stored value above the range
// survives an untouched dialog). The URL and the device name are the fields as typed.
OptionsDialogResult options_result(const OptionsDialogInput& input, const OptionsFields& fields);

// True when `result` changes nothing that the dialog showed: the same preferences, the same server (both
// none, or equal after trimming), the same sync-off state and the same device name (after trimming).
bool options_result_unchanged(const OptionsDialogInput& input, bool sync_was_disabled,
                              const OptionsDialogResult& result);

// Every fixed text of the dialog, translated.
struct OptionsTexts {
  std::string title{};   // "Options"
  std::string status{};  // "Options."
  std::string language{}, minimum_cards{}, deck_backups{}, review_db_backups{}, automatic_full_deck_backups{},
      sound_notifications{}, review_audio{}, audio_generation_format{}, exam_post_answer_audio{},
      quiz_audio{}, calibration_recall_rule{}, sync_server_url{}, local_device_name{};
  std::string review_audio_cues{};  // check box label and window name
  std::string minimize_to_tray{};   // check box label and window name
  std::string cancel{}, ok{}, prune_backups{};
};

OptionsTexts options_texts(Language language);

// The translated labels of a choice's items, in order.
std::vector<std::string> options_choice_labels(Language language, OptionsChoice choice);

// "Delete Old Backups": the question asked before anything is deleted.
QuestionRequest delete_old_backups_question(Language language);

}  // namespace brelin
