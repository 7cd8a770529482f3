/*
 * Carries the program across the replacement or the closing of its deck. Before a replacement, a
 * running pass is ended through its summary, and the answer tells the caller whether to go on.
 * When a replacement has failed, the language, options and services are copied from the old state,
 * the given deck is reopened with them, and asking for another deck is the fallback. Both routes
 * install the result through open_deck_and_save_as_startup.
 */
#include "commands/deck_replacement.h"

#include <optional>
#include <utility>

#include "app/deck_opening.h"
#include "app/review_audio.h"
#include "app/review_db_maintenance.h"
#include "app/session_answers.h"
#include "commands/deck_files.h"
#include "commands/no_deck_loop.h"
#include "commands/study_pass.h"
#include "engine/deck_paths.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

struct ReopenValues {
  Language language = Language::English;
  SettingsSection options{};
  AppServices services{};
};

// Returns copies, because the values are still needed after the state they came from has been
// replaced.
ReopenValues copy_reopen_values(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->language, state->options, state->services};
}

}  // namespace

bool end_pass_before_deck_change(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  if (!cell->borrow()->session) return true;
  return end_session_early_with_summary(cell, ui, screen) != PassEnd::LeftOtherwise;
}

void end_pass_on_close(const AppStateCell& cell) {
  auto state = cell->borrow_mut();
  // The order matters: the audio and the pass end first, then the backup copy is waited for, and
  // the warning is cleared last because a failure of that copy may only just have set it.
  stop_review_audio(*state);
  end_study_session_on_close(*state);
  finish_session_start_backup(*state);
  // The window is going: a warning of the copy would show after it, saying review can continue.
  state->pending_warning.reset();
}

void reopen_or_ask_for_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage& settings, const std::filesystem::path& deck_path,
                            const MessageBoxRequest& failure) {
  const ReopenValues values = copy_reopen_values(cell);
  auto reopened = reopen_deck(deck_path, values.language, values.options, values.services);
  if (reopened) {
    // The deck is installed before the failure box appears, so a usable state is already in place
    // while that box is open.
    open_deck_and_save_as_startup(cell, ui, screen, settings, values.language, std::move(reopened));
    return ui.show_message(failure);
  }
  ui.show_message(failure);
  const NoDeckLoop loop = replacement_no_deck_loop(values.language, values.options, values.services);
  // The reopening's error text is handed to the loop, while the box above told of the failed
  // replacement.
  std::optional<AppState> chosen = ask_until_a_deck_opens(ui, screen, loop, std::move(reopened).error());
  if (!chosen) return screen.close_main_frame();
  open_deck_and_save_as_startup(cell, ui, screen, settings, values.language, std::move(*chosen));
}

}  // namespace brelin
