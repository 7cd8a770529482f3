/*
 * Opens, creates and switches decks. The commands copy what they need from the current state, let
 * the user or the recent list pick a path, and build a complete new AppState as a Result before
 * the current one is touched. Success and failure both go to open_deck_and_save_as_startup, which
 * shows the error or ends the running pass, carries the list view over, replaces the state, saves
 * the startup deck and redraws. Borrows are kept to short scopes, so none is open while a box is
 * shown or the state is replaced.
 */
#include "commands/deck_files.h"
#include "commands/ready_screen_flows.h"
#include "commands/window_texts.h"

#include <optional>
#include <string>
#include <utility>

#include "app/deck_opening.h"
#include "app/review_db_maintenance.h"
#include "commands/deck_replacement.h"
#include "engine/deck_format.h"
#include "engine/deck_paths.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// What a deck switch copies from the open deck under one shared borrow.
struct OpenDeckValues {
  Language language = Language::English;
  SettingsSection options{};
  std::filesystem::path deck_path{};
  AppServices services{};
};

// Returns copies, so the borrow ends with this function and the caller may open windows
// afterwards.
OpenDeckValues copy_open_deck_values(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->language, state->options, state->deck_path, state->services};
}

// The open deck's file name when it lies in the start folder, so that the chooser suggests it.
std::string suggested_deck_file_name(const std::filesystem::path& open_deck,
                                     const std::filesystem::path& start_folder) {
  if (start_folder.empty() || open_deck.parent_path() != start_folder) return {};
  return path_file_name_text_or(open_deck, "");
}

// The card list's view of the deck that is being replaced, handed on to the new one.
void take_over_list_view(const AppStateCell& cell, AppState& opened) {
  {
    // The inner scope ends the borrow as soon as the view is copied.
    auto current = cell->borrow();
    opened.filter_text = current->filter_text;
    opened.ready_card_filter = current->ready_card_filter;
    opened.ready_card_sort = current->ready_card_sort;
    opened.ready_card_sort_direction = current->ready_card_sort_direction;
  }
  // The selection named an item of the old deck, so it is not carried over.
  opened.selected_item_key.reset();
}

void show_notice(UiPort& ui, Language language, std::optional<std::string> notice) {
  if (notice)
    show_error_message(ui, translate_message(language, "Interrupted Restore Not Finished"),
                       std::move(*notice));
}

}  // namespace

// A failed creation is forgiven when a folder, or a link to one, is already there. Otherwise the
// creation's own error is returned, not that of the second look.
Result<void, IoError> make_chooser_folder(const std::filesystem::path& folder, FileSystem& fs) {
  auto made = fs.create_folders(folder);
  if (made) return {};
  auto kind = fs.file_kind(folder, FollowLinks::Yes);
  if (kind && *kind == FileKind::Folder) return {};
  return fail(std::move(made).error());
}

// An empty path stands for no usable start folder; suggested_deck_file_name then suggests no name
// either.
std::filesystem::path chooser_start_folder(const std::filesystem::path& folder, FileSystem& fs) {
  return make_chooser_folder(folder, fs) ? folder : std::filesystem::path{};
}

std::string default_deck_file_name() {
  return path_file_name_text_or(std::filesystem::path(kDefaultDeckPath), "");
}

std::filesystem::path default_decks_directory(const ProgramLocation& location) {
  return folder_or_current(app_relative_path(kDefaultDeckPath, location));
}

// The name check and the serialization come before the write, so a failure in either leaves no new
// file behind. The empty deck is then opened from disk like any other.
Result<AppState, std::string> create_and_open_deck(const std::filesystem::path& deck_path, Language language,
                                                   const SettingsSection& options,
                                                   const AppServices& services) {
  if (auto fits = check_deck_name_fits(deck_path, language); !fits) return fail(std::move(fits).error());
  auto text = serialize_deck(Deck{});
  if (!text) {
    return fail(message_could_not_create_deck_file(language, deck_path, deck_write_error_text(text.error())));
  }
  auto written = write_file_in_place(deck_path, *text, *services.fs);
  if (!written) {
    return fail(message_could_not_create_deck_file(language, deck_path, file_op_error_text(written.error())));
  }
  return open_deck(deck_path, review_db_path_for_deck(deck_path), language, options, services);
}

// Three outcomes: nullopt when the user declines, an error text when the name does not fit or
// creation fails, otherwise the opened state. The name is checked first so that the user is not
// asked about a deck that could not be created.
std::optional<Result<AppState, std::string>> offer_to_create_missing_deck(
    UiPort& ui, const std::filesystem::path& deck_path, Language language, const SettingsSection& options,
    const AppServices& services) {
  if (auto fits = check_deck_name_fits(deck_path, language); !fits) return fail(std::move(fits).error());
  if (!confirm_create_missing_deck(ui, language, deck_path)) return std::nullopt;
  return create_and_open_deck(deck_path, language, options, services);
}

void open_deck_and_save_as_startup(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                   const SettingsStorage& settings, Language language,
                                   Result<AppState, std::string> outcome) {
  // Checked before the pass is ended, so a deck that fails to open does not cost the user the
  // running pass.
  if (!outcome) {
    show_error_message(ui, translate_message(language, "Could not open deck"), std::move(outcome).error());
    return refresh_ready_screen(cell, screen);
  }
  // When this returns false the newly opened state is simply dropped and the current deck stays.
  if (!end_pass_before_deck_change(cell, ui, screen)) return;
  AppState& opened = *outcome;
  // Taken out before the state moves into the cell, so that show_opening_notice cannot show it a
  // second time.
  std::optional<std::string> notice = std::exchange(opened.opening_notice, std::nullopt);
  // Both paths are copied now: the move below empties the opened state, and the replacement
  // discards the left one.
  const std::filesystem::path deck_path = opened.deck_path;
  const std::filesystem::path left_deck = cell->borrow()->deck_path;
  take_over_list_view(cell, opened);
  {
    // The left deck's backup must be finished while its state still exists, and this scope must
    // close before the replacement.
    auto left = cell->borrow_mut();
    finish_session_start_backup(*left);
    // A failed copy of the left deck still warns once: its end, still queued, finds the warning here.
    opened.pending_warning = std::exchange(left->pending_warning, std::nullopt);
  }
  cell->replace(std::move(opened));
  // The switch has already happened; a failure to save it is reported but does not undo it.
  auto remembered = remember_deck_switch(settings, deck_path, left_deck, language);
  if (!remembered) {
    show_error_message(ui, translate_message(language, "Could Not Save Startup Deck"),
                       settings_error_text(remembered.error()));
  }
  redraw_window_texts(cell, screen, settings);
  refresh_ready_screen_after_change(cell, screen);
  show_notice(ui, language, std::move(notice));
}

void show_opening_notice(const AppStateCell& cell, UiPort& ui) {
  std::optional<std::string> notice;
  Language language = Language::English;
  {
    // Exchanging under a mutable borrow makes the notice appear at most once; the box waits until
    // the borrow is released.
    auto state = cell->borrow_mut();
    notice = std::exchange(state->opening_notice, std::nullopt);
    language = state->language;
  }
  show_notice(ui, language, std::move(notice));
}

void open_deck_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                       const SettingsStorage& settings) {
  const OpenDeckValues open = copy_open_deck_values(cell);
  FileSystem& fs = *open.services.fs;
  const std::filesystem::path start =
      chooser_start_folder(default_decks_directory(*open.services.program), fs);
  const auto chosen =
      choose_deck_file_to_open(ui, open.language, start, suggested_deck_file_name(open.deck_path, start));
  if (!chosen) return;
  // An unreadable path is reported here, so that it is not mistaken for a missing file and offered
  // for creation.
  auto kind = fs.file_kind(*chosen, FollowLinks::Yes);
  if (!kind) {
    return show_error_message(ui, translate_message(open.language, "Could not open deck"),
                              message_could_not_read_deck_file(open.language, *chosen, kind.error().text));
  }
  // Whatever exists under that path goes to reopen_deck, and its error, if any, is shown by the
  // shared switch.
  if (*kind != FileKind::Missing) {
    return open_deck_and_save_as_startup(cell, ui, screen, settings, open.language,
                                         reopen_deck(*chosen, open.language, open.options, open.services));
  }
  auto created = offer_to_create_missing_deck(ui, *chosen, open.language, open.options, open.services);
  // Empty means the user said No, so nothing changes; a creation error is still passed on and
  // shown.
  if (!created) return;
  open_deck_and_save_as_startup(cell, ui, screen, settings, open.language, std::move(*created));
}

void open_recent_deck_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                              const SettingsStorage& settings, std::uint8_t slot) {
  const OpenDeckValues open = copy_open_deck_values(cell);
  auto config = load_settings(settings);
  if (!config) {
    return show_error_message(ui, translate_message(open.language, "Could not open deck"),
                              settings_error_text(config.error()));
  }
  // The same list as the menu's (main_window_texts): the recent decks without the deck now open.
  const auto recent = filter_recent_deck_paths(config->recent_decks, open.deck_path);
  // With recent decks A, B, C and A open, the list is B, C: slot 0 opens B, and slot 2 is past the
  // end. The window texts are then redrawn from the settings just read, without an error box.
  if (slot >= recent.size()) {
    return screen.draw_window_texts(main_window_texts(open.language, &*config, open.deck_path));
  }
  open_deck_and_save_as_startup(cell, ui, screen, settings, open.language,
                                reopen_deck(recent[slot], open.language, open.options, open.services));
}

}  // namespace brelin
