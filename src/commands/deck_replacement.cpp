#include "commands/deck_replacement.h"

#include <optional>
#include <utility>

#include "app/deck_opening.h"
#include "app/review_audio.h"
#include "app/session_answers.h"
#include "commands/deck_files.h"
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

ReopenValues copy_reopen_values(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->language, state->options, state->services};
}

// The deck the user chose in the no-deck loop: opened, created after "Create Deck", or none when the user
// declined to create it.
std::optional<Result<AppState, std::string>> open_chosen_deck(UiPort& ui, const ReopenValues& values,
                                                              const std::filesystem::path& path) {
  FileSystem& fs = *values.services.fs;
  auto kind = fs.file_kind(path, FollowLinks::Yes);
  if (!kind) return fail(message_could_not_read_deck_file(values.language, path, kind.error().text));
  if (*kind != FileKind::Missing) return reopen_deck(path, values.language, values.options, values.services);
  if (!confirm_create_missing_deck(ui, values.language, path)) return std::nullopt;
  return create_and_open_deck(path, values.language, values.options, values.services);
}

// The start-up's "No Deck Is Open" loop on the running frame: a deck, or none when the user answered No.
std::optional<AppState> ask_until_a_deck_opens(UiPort& ui, ScreenPort& screen, const ReopenValues& values,
                                               std::string reason) {
  const Language language = values.language;
  const std::filesystem::path decks = default_decks_directory(*values.services.program);
  const std::string file_name = path_file_name_text_or(std::filesystem::path(kDefaultDeckPath), "");
  for (;;) {
    screen.show_no_deck_screen(message_unable_to_start_review(language, reason));
    if (!ask_yes_no(ui, translate_message(language, "No Deck Is Open"),
                    message_startup_failed_question(language, reason))) {
      return std::nullopt;
    }
    auto chosen =
        choose_deck_file_to_open(ui, language, chooser_start_folder(decks, *values.services.fs), file_name);
    if (!chosen) continue;
    auto outcome = open_chosen_deck(ui, values, *chosen);
    if (!outcome) continue;
    if (!*outcome) {
      reason = std::move(*outcome).error();
      continue;
    }
    return std::move(**outcome);
  }
}

}  // namespace

bool end_pass_before_deck_change(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  if (!cell->borrow()->session) return true;
  return end_session_early_with_summary(cell, ui, screen) != PassEnd::LeftOtherwise;
}

void end_pass_on_close(const AppStateCell& cell) {
  auto state = cell->borrow_mut();
  stop_review_audio(*state);
  end_study_session_on_close(*state);
}

void reopen_or_ask_for_deck(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                            const SettingsStorage& settings, const std::filesystem::path& deck_path,
                            const MessageBoxRequest& failure) {
  const ReopenValues values = copy_reopen_values(cell);
  auto reopened = reopen_deck(deck_path, values.language, values.options, values.services);
  if (reopened) {
    open_deck_and_save_as_startup(cell, ui, screen, settings, values.language, std::move(reopened));
    return ui.show_message(failure);
  }
  ui.show_message(failure);
  std::optional<AppState> chosen = ask_until_a_deck_opens(ui, screen, values, std::move(reopened).error());
  if (!chosen) return screen.close_main_frame();
  open_deck_and_save_as_startup(cell, ui, screen, settings, values.language, std::move(*chosen));
}

}  // namespace brelin
