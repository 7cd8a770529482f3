/*
 * Gathers the language, the recent decks and the login state that the main window's texts are
 * built from, either for a caller's settings or, when redrawing, from the application state and
 * freshly loaded settings.
 */
#include "commands/window_texts.h"

#include <vector>

#include "commands/sync_command_support.h"

namespace brelin {

MainWindowTexts main_window_texts(Language language, const AppConfig* settings,
                                  const std::filesystem::path& open_deck) {
  return main_window_texts(language, settings, open_deck, settings != nullptr && has_sync_login(*settings));
}

MainWindowTexts main_window_texts(Language language, const AppConfig* settings,
                                  const std::filesystem::path& open_deck, bool logged_in) {
  std::vector<std::filesystem::path> recent;
  // Without settings or an open deck the list stays empty, and the texts are built all the same.
  if (settings != nullptr && !open_deck.empty())
    recent = filter_recent_deck_paths(settings->recent_decks, open_deck);
  return build_main_window_texts(language, recent, logged_in);
}

void redraw_window_texts(const AppStateCell& cell, ScreenPort& screen, const SettingsStorage& settings) {
  Language language = Language::English;
  std::filesystem::path open_deck;
  {
    // Copies are taken so that the borrow ends with this block, before the settings are loaded and
    // the screen draws.
    const auto state = cell->borrow();
    language = state->language;
    open_deck = state->deck_path;
  }
  const auto config = load_settings(settings);
  screen.draw_window_texts(main_window_texts(language, config ? &*config : nullptr, open_deck));
}

}  // namespace brelin
