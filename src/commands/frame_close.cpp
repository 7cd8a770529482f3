/*
 * Settles what has to happen before the main window goes. The one step whose failure is handled,
 * saving the view, comes before the study pass is ended and the sync folder tidied, so a refused
 * close leaves the pass as it was.
 */
#include "commands/frame_close.h"

#include "app/review_audio.h"
#include "commands/deck_replacement.h"
#include "settings/translations.h"
#include "sync/sync_temp_folder.h"

namespace brelin {

bool on_main_frame_close(const AppStateCell& cell, UiPort& ui, const SettingsStorage& settings,
                         const std::function<void()>& keep_running) {
  stop_review_audio(*cell->borrow_mut());
  ReadyCardFilter filter{};
  ReadyCardSort sort{};
  SortDirection direction{};
  Language language{};
  {
    // The block copies the values and ends the borrow, so none is held when the later steps borrow
    // again or the error box opens.
    auto state = cell->borrow();
    filter = state->ready_card_filter;
    sort = state->ready_card_sort;
    direction = state->ready_card_sort_direction;
    language = state->language;
  }
  auto saved = save_ready_list_view_state(settings, filter, sort, direction, language);
  if (saved) {
    end_pass_on_close(cell);
    // No sync job runs once the close is accepted; each removed its own bundle.
    remove_sync_temp_folder_when_empty(*cell->borrow()->services.program);
    return true;
  }
  keep_running();
  show_error_message(ui, translate_message(language, "Could not save view"),
                     settings_error_text(saved.error()));
  return false;
}

}  // namespace brelin
