/*
 * Translates between stored settings and what the Options controls hold. On opening,
 * options_fields turns each stored value into a list position and clamps the minimum cards to the
 * spin range. On OK, check_options_fields looks for a field to refuse, options_result turns
 * positions back into stored values, and options_result_unchanged tells whether anything differs
 * from the input. The item tables link the two directions, so a position means nothing without the
 * table of its choice. No state is kept between calls.
 */
#include "dialogs/options.h"

#include <algorithm>
#include <utility>

#include "common/numbers.h"
#include "common/single_line_text.h"
#include "common/text.h"
#include "settings/translations.h"

namespace brelin {
namespace {

using Item = OptionsChoiceItem;

// Values equal positions here and in the deck backup list; options_choice_index relies on that for
// both.
constexpr std::array<Item, 3> kLanguageItems{{{"English", 0}, {"Spanish", 1}, {"Galician", 2}}};
// "None" elsewhere stands for a missing value of any gender; here it is a choice of backups.
constexpr std::array<Item, 3> kDeckBackupItems{
    {{"Full", 0}, {"Last only", 1}, {"None", 2, "None (deck backups choice)"}}};
constexpr std::array<Item, 2> kReviewDbBackupItems{{{"On session start", 0}, {"Off", 1}}};
// Position and value differ: "Off" is listed first but holds 1, and "Daily" second but holds 0.
// Reordering the rows is harmless to stored settings, while changing the numbers is not.
constexpr std::array<Item, 2> kAutomaticFullDeckBackupItems{{{"Off", 1}, {"Daily", 0}}};
// Listed from least to most sound, which runs against the stored values: position 0 holds 3 and
// position 3 holds 0.
constexpr std::array<Item, 4> kSoundNotificationItems{
    {{"Never", 3}, {"When Brelin is in the system tray", 2}, {"When Brelin is visible", 1}, {"Always", 0}}};
constexpr std::array<Item, 3> kReviewAudioItems{{{"No audio", 2}, {"Manual", 1}, {"Automatic", 0}}};
constexpr std::array<Item, 2> kAudioGenerationFormatItems{{{"Opus", 0}, {"WAV", 1}}};
// The exam's "Both" stands for two feminine nouns in Spanish and Galician; the quiz's does not.
constexpr std::array<Item, 4> kExamPostAnswerAudioItems{
    {{"No automatic audio", 0}, {"Question", 1}, {"Answer", 2}, {"Both", 3, "Both (exam audio choice)"}}};
constexpr std::array<Item, 4> kQuizAudioItems{
    {{"No automatic audio", 0}, {"Prompt", 1}, {"Choices", 2}, {"Both", 3}}};
constexpr std::array<Item, 2> kCalibrationRecallRuleItems{
    {{"Lenient: Hard, Good, and Easy count as recalled", 0}, {"Strict: Good and Easy count as recalled", 1}}};

// Brings the different setting enums to the one integer type that the item tables use.
template <class Enum>
std::uint8_t raw(Enum value) {
  return static_cast<std::uint8_t>(value);
}

// The stored values of each choice, in OptionsChoice order.
std::array<std::uint8_t, kOptionsChoiceCount> choice_values(const SettingsSection& values) {
  // Entry i must belong to OptionsChoice i, since callers index the array by the cast enum. A
  // forgotten last entry would compile and read as 0. A missing language counts as English.
  return {raw(values.language.value_or(Language::English)),
          raw(values.deck_backup_policy),
          raw(values.review_db_backup_policy),
          raw(values.automatic_full_deck_backup_policy),
          raw(values.sound_notification_policy),
          raw(values.review_audio_policy),
          raw(values.audio_generation_format),
          raw(values.exam_post_answer_audio_policy),
          raw(values.quiz_audio_policy),
          raw(values.calibration_recall_rule)};
}

// The value the choice's selection stands for, or the opened value without a usable selection.
std::uint8_t chosen_value(OptionsChoice choice, const OptionsFields& fields, std::uint8_t opened) {
  const auto items = options_choice_items(choice);
  const auto& selection = fields.choice(choice);
  // Covers both no selection and a position past the end of the list. A sound policy stored as 9
  // matches no item, opens without a selection and comes back as 9.
  if (!selection || *selection >= items.size()) return opened;
  return items[*selection].value;
}

// Keeps a missing name apart from one that is present, and trims only the latter.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return trimmed_single_line_text(text);
}

}  // namespace

// The spans point into constant tables with static storage, so callers may keep them.
std::span<const OptionsChoiceItem> options_choice_items(OptionsChoice choice) {
  switch (choice) {
    case OptionsChoice::Language:
      return kLanguageItems;
    case OptionsChoice::DeckBackups:
      return kDeckBackupItems;
    case OptionsChoice::ReviewDbBackups:
      return kReviewDbBackupItems;
    case OptionsChoice::AutomaticFullDeckBackups:
      return kAutomaticFullDeckBackupItems;
    case OptionsChoice::SoundNotifications:
      return kSoundNotificationItems;
    case OptionsChoice::ReviewAudio:
      return kReviewAudioItems;
    case OptionsChoice::AudioGenerationFormat:
      return kAudioGenerationFormatItems;
    case OptionsChoice::ExamPostAnswerAudio:
      return kExamPostAnswerAudioItems;
    case OptionsChoice::QuizAudio:
      return kQuizAudioItems;
    case OptionsChoice::CalibrationRecallRule:
      return kCalibrationRecallRuleItems;
  }
  // A value outside the enum gets an empty list, so it yields no labels and any selection made for
  // it falls back to the opened value.
  return {};
}

std::optional<std::size_t> options_choice_index(OptionsChoice choice, std::uint8_t value) {
  // These two lists hold values 0, 1 and 2 in order, so the value is the position: 1 selects item
  // 1, and 7 is capped to item 2.
  if (choice == OptionsChoice::Language || choice == OptionsChoice::DeckBackups) {
    return std::min<std::size_t>(value, 2);
  }
  const auto items = options_choice_items(choice);
  // Searches by stored value, not by position: for sound notifications, value 3 gives index 0 and
  // value 0 gives index 3.
  const auto found = std::ranges::find(items, value, &OptionsChoiceItem::value);
  if (found == items.end()) return std::nullopt;
  return static_cast<std::size_t>(found - items.begin());
}

OptionsFields options_fields(const OptionsDialogInput& input) {
  OptionsFields fields;
  const auto values = choice_values(input.values);
  for (std::size_t index = 0; index < kOptionsChoiceCount; ++index) {
    fields.choices[index] = options_choice_index(static_cast<OptionsChoice>(index), values[index]);
  }
  // Clamped while still 64 bits wide, so a large stored number cannot wrap: 250000 is shown as
  // "100000".
  fields.minimum_cards = std::to_string(
      std::min<std::uint64_t>(input.values.minimum_cards_per_session, kMinimumCardsSpinMax));
  fields.review_audio_cues = input.values.review_audio_cues;
  fields.minimize_to_tray = input.values.minimize_to_tray;
  fields.sync_server_url = input.sync_server_url.value_or("");
  fields.device_name = input.device_name.value_or("");
  return fields;
}

std::optional<int> minimum_cards_value(std::string_view text) {
  const auto value = parse_decimal_u64(trim_white_space(text), PlusSign::Accepted);
  // The range test comes before the cast, so the narrowing to int cannot lose anything. " +25 "
  // gives 25, while "100001" gives none.
  if (!value || *value > static_cast<std::uint64_t>(kMinimumCardsSpinMax)) return std::nullopt;
  return static_cast<int>(*value);
}

// Returns at the first problem, so the user sees one status at a time and `field` tells which
// control it concerns.
std::optional<OptionsProblem> check_options_fields(Language language, const OptionsFields& fields) {
  if (!minimum_cards_value(fields.minimum_cards)) {
    return OptionsProblem{
        OptionsTextField::MinimumCards,
        translate_message(language,
                          "Enter a whole number from 0 to {maximum} for the minimum cards per session.",
                          {{"maximum", std::to_string(kMinimumCardsSpinMax)}})};
  }
  if (has_line_break(fields.sync_server_url)) {
    return OptionsProblem{OptionsTextField::SyncServerUrl,
                          translate_message(language, "Sync server URL must be a single line.")};
  }
  if (has_line_break(fields.device_name)) {
    return OptionsProblem{OptionsTextField::DeviceName,
                          translate_message(language, "Local device name must be a single line.")};
  }
  return std::nullopt;
}

OptionsDialogResult options_result(const OptionsDialogInput& input, const OptionsFields& fields) {
  // The values as opened, kept as the fallback for choices without a usable selection.
  const auto opened = choice_values(input.values);
  auto value = [&](OptionsChoice choice) {
    return chosen_value(choice, fields, opened[static_cast<std::size_t>(choice)]);
  };
  // Starts from a copy of the input, so preferences that the dialog does not show pass through
  // unchanged.
  SettingsSection values = input.values;
  // Comes out set even when the input held no language, because choice_values reads a missing one
  // as English.
  values.language = static_cast<Language>(value(OptionsChoice::Language));
  values.deck_backup_policy = static_cast<DeckBackupPolicy>(value(OptionsChoice::DeckBackups));
  values.review_db_backup_policy = static_cast<ReviewDbBackupPolicy>(value(OptionsChoice::ReviewDbBackups));
  values.automatic_full_deck_backup_policy =
      static_cast<AutomaticFullDeckBackupPolicy>(value(OptionsChoice::AutomaticFullDeckBackups));
  values.sound_notification_policy =
      static_cast<SoundNotificationPolicy>(value(OptionsChoice::SoundNotifications));
  values.review_audio_policy = static_cast<ReviewAudioPolicy>(value(OptionsChoice::ReviewAudio));
  values.audio_generation_format =
      static_cast<AudioGenerationFormat>(value(OptionsChoice::AudioGenerationFormat));
  values.exam_post_answer_audio_policy =
      static_cast<ExamPostAnswerAudioPolicy>(value(OptionsChoice::ExamPostAnswerAudio));
  values.quiz_audio_policy = static_cast<QuizAudioPolicy>(value(OptionsChoice::QuizAudio));
  values.calibration_recall_rule =
      static_cast<CalibrationRecallRule>(value(OptionsChoice::CalibrationRecallRule));
  // Runs the opened number through the same clamping and parsing as the typed one, so the two can
  // be compared.
  const std::optional<int> opened_spin = minimum_cards_value(options_fields(input).minimum_cards);
  const std::optional<int> typed = minimum_cards_value(fields.minimum_cards);
  // A stored 250000 opens as 100000; if the field still says 100000, the 250000 stays. Typing 500
  // stores 500. Text that does not parse leaves the stored number alone.
  if (typed && typed != opened_spin) values.minimum_cards_per_session = static_cast<std::uint64_t>(*typed);
  values.review_audio_cues = fields.review_audio_cues;
  values.minimize_to_tray = fields.minimize_to_tray;
  // Whether sync is off is read from the URL text itself, and that text is still returned as
  // typed.
  return {std::move(values), fields.sync_server_url, is_sync_server_disabled_value(fields.sync_server_url),
          fields.device_name};
}

bool options_result_unchanged(const OptionsDialogInput& input, bool sync_was_disabled,
                              const OptionsDialogResult& result) {
  // Both addresses go through the same normalization, so a difference that it removes does not
  // count as a change.
  const std::optional<std::string> shown_url = normalize_sync_server_url(input.sync_server_url);
  // With sync switched off the chosen server counts as none, whatever the text says. If the dialog
  // opened with a server, that alone makes the result a change.
  const std::optional<std::string> chosen_url =
      result.sync_disabled ? std::nullopt : normalize_sync_server_url(result.sync_server_url);
  return result.settings == input.values && chosen_url == shown_url &&
         result.sync_disabled == sync_was_disabled &&
         trimmed_single_line_text(result.device_name) == trimmed_or_none(input.device_name);
}

OptionsTexts options_texts(Language language) {
  OptionsTexts texts;
  texts.title = translated_text(language, "Options");
  texts.status = translated_text(language, "Options.");
  texts.language = translated_text(language, "Language");
  texts.minimum_cards = translated_text(language, "Minimum cards per session");
  texts.deck_backups = translated_text(language, "Deck backups");
  texts.review_db_backups = translated_text(language, "Review database backups");
  texts.automatic_full_deck_backups = translated_text(language, "Automatic full deck backups");
  texts.sound_notifications = translated_text(language, "Sound notifications");
  texts.review_audio = translated_text(language, "Audio during study");
  texts.audio_generation_format = translated_text(language, "Audio generation format");
  texts.exam_post_answer_audio =
      translated_text(language, "Automatically play audio during exam grading and review");
  texts.quiz_audio = translated_text(language, "Automatically play audio during quizzes");
  texts.calibration_recall_rule = translated_text(language, "Calibration recall rule");
  texts.sync_server_url = translated_text(language, "Sync server URL");
  texts.local_device_name = translated_text(language, "Local device name");
  texts.review_audio_cues = translated_text(language, "Guiding tones for automatic audio");
  texts.minimize_to_tray = translated_text(language, "Minimise to system tray");
  texts.cancel = translated_text(language, "Cancel");
  texts.ok = translated_text(language, "OK");
  texts.prune_backups = translated_text(language, "Delete Old Backups");
  return texts;
}

// Keeps the order of options_choice_items, so a label's position is the index that OptionsFields
// stores.
std::vector<std::string> options_choice_labels(Language language, OptionsChoice choice) {
  std::vector<std::string> labels;
  for (const OptionsChoiceItem& item : options_choice_items(choice)) {
    // An item with its own key is looked up by that key as well: the "None" of deck backups uses
    // "None (deck backups choice)", whereas "Full" has no key and takes the ordinary translation.
    labels.emplace_back(
        item.translation_key.empty()
            ? lookup_translation(language_code(language), item.label)
            : lookup_translation_in_context(language_code(language), item.label, item.translation_key));
  }
  return labels;
}

// DeleteOldBackups is in the group that defaults to No, so pressing Enter alone does not start the
// deletion.
QuestionRequest delete_old_backups_question(Language language) {
  return question_box(
      Question::DeleteOldBackups, translate_message(language, "Delete Old Backups"),
      translate_message(language,
                        "Delete obsolete deck backups?\n\nBrelin will keep only the newest ordinary deck "
                        "backup and the newest automatic full deck backup for each original deck path. "
                        "Ordinary deck backups may be renumbered. This cannot be undone."));
}

}  // namespace brelin
