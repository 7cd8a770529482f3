/*
 * Moves settings between the application state, brelin.ini and the dialogs that edit them. A
 * command copies its dialog's input out under a short borrow, shows the dialog with the state
 * free, then stores the result before showing it on the screen. Options go to brelin.ini first and
 * reach the state only when that save succeeded. Deck properties go through save_deck_properties,
 * and the editor is shown again until a save succeeds or the user cancels.
 */
#include "commands/deck_settings_commands.h"
#include "commands/ready_screen_flows.h"
#include "commands/window_texts.h"

#include <optional>
#include <utility>

#include "app/deck_header_save.h"
#include "backups/deck_backups.h"
#include "backups/full_deck_backups.h"
#include "settings/messages.h"
#include "settings/translations.h"
#include "sync/deck_metadata_table.h"

namespace brelin {
namespace {

std::string backups_failed_text(Language language, const FileOpError& error) {
  return translate_message(language, "Could not delete old backups") + ": " + file_op_error_text(error);
}

OptionsDialogInput options_input(const AppStateCell& cell, const AppConfig& config) {
  const auto state = cell->borrow();
  OptionsDialogInput input;
  input.language = state->language;
  input.values = state->options;
  // The language in use replaces the one in the options, so the dialog opens with what the window
  // shows. options_to_store later compares against this same value.
  input.values.language = state->language;
  input.sync_server_url = config.sync_server_url;
  input.device_name = config.device_name;
  const Language language = state->language;
  FileSystem* fs = state->services.fs;
  // The callback runs while the dialog is open, so it holds copies of the language and the folder
  // and takes no borrow. The file system is kept as a bare pointer and must outlive the dialog.
  input.delete_old_backups = [language, backups = state->backup_dir, fs] {
    return delete_old_backups(language, backups, *fs);
  };
  return input;
}

// The values to store: a language choice left as it opened keeps the file's own setting.
OptionsDialogResult options_to_store(const OptionsDialogInput& input, const AppConfig& config,
                                     OptionsDialogResult result) {
  // Example: the file holds no language and the run uses English. The dialog opens with English,
  // and if English comes back, the empty setting is stored again. A different choice is stored as
  // chosen.
  if (result.settings.language == input.values.language) result.settings.language = config.settings.language;
  return result;
}

void apply_options(const AppStateCell& cell, ScreenPort& screen, const SettingsStorage& settings,
                   const OptionsDialogResult& result) {
  const Language language = result.settings.language.value_or(Language::English);
  {
    // The state takes the dialog's own result, not the adjusted copy written to the file, so a
    // language left alone stays the one in use. The block ends the borrow before the redraws,
    // which are given the same cell.
    auto state = cell->borrow_mut();
    state->options = result.settings;
    state->language = language;
    state->status_text.clear();
  }
  redraw_window_texts(cell, screen, settings);
  refresh_ready_screen(cell, screen);
}

struct EditorStart {
  DeckPropertiesInput input;
  ReadyFocus focus = ReadyFocus::Keep;
};

// Collects the editor's input and the focus to restore. During a pass the focus stays Keep, since
// the ready screen's controls are then not the ones in use.
EditorStart editor_start(const AppStateCell& cell, ScreenPort& screen) {
  EditorStart start;
  bool in_session = false;
  {
    const auto state = cell->borrow();
    start.input = {state->language, state->deck_metadata};
    in_session = state->session.has_value();
  }
  if (!in_session) start.focus = screen.focused_ready_control();
  return start;
}

// Saves the draft; the error text when it could not be saved. A draft equal to what the deck holds now
// writes nothing (the file stays byte for byte) yet confirms as a save does.
std::optional<std::string> save_draft(const AppStateCell& cell, const DeckPropertiesDraft& draft) {
  // One exclusive borrow covers both the comparison and the save. The error is returned as text,
  // so the caller shows its box after the borrow has ended.
  auto state = cell->borrow_mut();
  if (draft.metadata == state->deck_metadata) {
    // A pass keeps its own status line; there was nothing to refuse.
    if (!state->session) state->status_text = translated_text(state->language, "Deck properties saved.");
    return std::nullopt;
  }
  auto saved = save_deck_properties(*state, draft.metadata);
  if (saved) return std::nullopt;
  return std::move(saved).error();
}

// The deck is already saved when this runs, so a failure here is shown and the command carries on
// with its refresh.
void forget_replaced_identity(UiPort& ui, const SettingsStorage& settings, Language language,
                              const std::string& replaced_uuid) {
  auto forgotten = forget_sync_deck_state(settings, replaced_uuid, language);
  if (!forgotten) {
    show_error_message(ui, translate_message(language, "Could Not Clear Local Sync State"),
                       settings_error_text(forgotten.error()));
  }
}

}  // namespace

std::string delete_old_backups(Language language, const std::filesystem::path& backups, FileSystem& fs) {
  auto renumbered = renumber_deck_backups(backups, fs);
  if (!renumbered) return backups_failed_text(language, renumbered.error());
  auto pruned = prune_automatic_full_deck_backups(backups, fs);
  if (!pruned) return backups_failed_text(language, pruned.error());
  // The counts of both steps are added. If renumbering removed 2 and kept 5, and pruning removed 1
  // and kept 3, the line tells of 3 deleted and 8 kept.
  return translate_message(language, "Old Backups Deleted") + ": " +
         message_deleted_obsolete_backups(language, renumbered->removed + pruned->removed,
                                          renumbered->kept + pruned->kept);
}

void options_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                     const SettingsStorage& settings) {
  auto loaded = load_settings(settings);
  // Settings that cannot be read are replaced by the defaults, which then also serve as the base
  // for the comparison and for the language to store.
  const AppConfig config = loaded ? std::move(*loaded) : default_app_config();
  const OptionsDialogInput input = options_input(cell, config);
  const std::optional<OptionsDialogResult> result = ui.show_options(input);
  // Cancel and an unchanged result both leave here, before anything is written or redrawn.
  if (!result || options_result_unchanged(input, config.sync_disabled, *result)) return;

  auto saved = save_options_settings(settings, options_to_store(input, config, *result), input.language);
  if (!saved) {
    show_error_message(ui, translate_message(input.language, "Could not save options"),
                       settings_error_text(saved.error()));
    refresh_ready_screen(cell, screen);
    return;
  }
  apply_options(cell, screen, settings, *result);
}

void deck_properties_command(const AppStateCell& cell, UiPort& ui, ScreenPort& /*screen*/,
                             const SettingsStorage& /*settings*/) {
  TextReport report;
  {
    const auto state = cell->borrow();
    const Language language = state->language;
    Deck deck;
    // Only the header part of the deck is assigned; its other members keep their default values.
    // The report owns its texts, so the dialog below needs no borrow.
    static_cast<DeckHeader&>(deck) = state->deck_metadata;
    report = {translate_message(language, "Deck Properties"),
              translate_message(language, "Properties for the current deck."),
              translate_message(language, "Close"), deck_metadata_table(language, deck)};
  }
  ui.show_text_report(report);
}

void edit_deck_properties_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                  const SettingsStorage& settings) {
  EditorStart start = editor_start(cell, screen);
  const Language language = start.input.language;
  std::optional<std::string> replaced_uuid;
  while (true) {
    std::optional<DeckPropertiesDraft> draft = ui.show_deck_properties_editor(start.input);
    if (!draft) return;
    // The first replaced UUID reported is kept over later attempts. If the first draft names one,
    // its save fails, and the second draft names none, the first is still forgotten once a save
    // succeeds.
    if (!replaced_uuid) replaced_uuid = draft->replaced_deck_uuid;
    const std::optional<std::string> failure = save_draft(cell, *draft);
    if (!failure) break;
    show_error_message(ui, translate_message(language, "Could not edit deck properties"), *failure);
    refresh_ready_screen(cell, screen);
    // The editor opens again with what the user had entered, so a passing failure loses no typing.
    start.input.metadata = std::move(draft->metadata);
  }
  // Reached only after save_draft reported no failure, so a cancelled or failed edit leaves the
  // sync records alone. A draft equal to the deck's header also gets the refreshes below.
  if (replaced_uuid) forget_replaced_identity(ui, settings, language, *replaced_uuid);
  refresh_ready_screen_and_focus(cell, screen, start.focus);
  refresh_card_menus(cell, screen);
}

}  // namespace brelin
