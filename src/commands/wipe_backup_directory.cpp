/*
 * Asks before emptying the backup folder, then reports the number of removed entries or the error,
 * working from values copied out of the state so that no borrow is held while a box is open.
 */
#include "commands/wipe_backup_directory.h"

#include <filesystem>

#include "app/review_db_maintenance.h"
#include "backups/deck_backups.h"
#include "commands/confirmations.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

void wipe_backup_directory_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  Language language;
  std::filesystem::path folder;
  FileSystem* fs = nullptr;
  {
    auto state = cell->borrow();
    language = state->language;
    folder = state->backup_dir;
    fs = state->services.fs;
  }
  const ReadyFocus focus = screen.focused_ready_control();
  if (!confirm_wipe_backup_directory(ui, language, path_display_text(folder))) return;
  // Runs only after a Yes and before the deletion. The mutable borrow lasts for this statement
  // alone, so it has ended when the folder is wiped.
  finish_session_start_backup(*cell->borrow_mut());
  auto removed = wipe_backup_directory(folder, *fs);
  if (removed) {
    show_info_message(ui, translate_message(language, "Wipe Backup Directory"),
                      message_deleted_backup_directory_entries(language, *removed));
  } else {
    show_error_message(ui, translate_message(language, "Could Not Wipe Backup Directory"),
                       file_op_error_text(removed.error()));
  }
  screen.focus_ready_control(focus);
}

}  // namespace brelin
