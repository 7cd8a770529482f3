/*
 * Keeps asking for a deck until one opens or the user gives up, with the NoDeckLoop deciding how a
 * file is opened, whether a missing one may be created and where the chooser starts. Only a
 * refusal of the question ends the loop without a deck. A cancelled chooser or a declined creation
 * starts the next round with the same reason, while a failed attempt replaces it.
 */
#include "commands/no_deck_loop.h"

#include <utility>

#include "app/deck_opening.h"
#include "commands/deck_files.h"
#include "engine/deck_paths.h"
#include "platform/file_system.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

Result<AppState, std::string> open_existing(const NoDeckLoop& loop, const std::filesystem::path& path) {
  if (loop.opening == NoDeckLoop::Opening::Open) {
    return open_deck(path, review_db_path_for_deck(path), loop.language, loop.options, loop.services);
  }
  return reopen_deck(path, loop.language, loop.options, loop.services);
}

// The chosen deck: opened, created after the user agreed, or none when the user declined to create it.
std::optional<Result<AppState, std::string>> open_chosen(UiPort& ui, const NoDeckLoop& loop,
                                                         const std::filesystem::path& path) {
  // Without the offer, a missing file goes straight to the open call. With it, the kind is read
  // first, and a failed read is an error of its own, not a missing file, so no creation is offered
  // where a deck may exist.
  if (!loop.offers_to_create_missing) return open_existing(loop, path);
  auto kind = loop.services.fs->file_kind(path, FollowLinks::Yes);
  if (!kind) return fail(message_could_not_read_deck_file(loop.language, path, kind.error().text));
  if (*kind != FileKind::Missing) return open_existing(loop, path);
  return offer_to_create_missing_deck(ui, path, loop.language, loop.options, loop.services);
}

}  // namespace

NoDeckLoop replacement_no_deck_loop(Language language, SettingsSection options, AppServices services) {
  // The start folder lambda holds its own copies of the deck folder and `fs`, so it stays usable
  // after this function returns; the lookup itself runs anew in each round.
  return NoDeckLoop{.language = language,
                    .options = std::move(options),
                    .services = services,
                    .opening = NoDeckLoop::Opening::Reopen,
                    .offers_to_create_missing = true,
                    .start_folder = [decks = default_decks_directory(*services.program),
                                     fs = services.fs] { return chooser_start_folder(decks, *fs); },
                    .suggested_file_name = default_deck_file_name()};
}

std::optional<AppState> ask_until_a_deck_opens(UiPort& ui, ScreenPort& screen, const NoDeckLoop& loop,
                                               std::string reason) {
  const Language language = loop.language;
  for (;;) {
    screen.show_no_deck_screen(message_unable_to_start_review(language, reason));
    if (!ask_yes_no(ui, Question::OpenAnotherDeck, translate_message(language, "No Deck Is Open"),
                    message_startup_failed_question(language, reason))) {
      return std::nullopt;
    }
    auto chosen = choose_deck_file_to_open(ui, language, loop.start_folder(), loop.suggested_file_name);
    if (!chosen) continue;
    auto outcome = open_chosen(ui, loop, *chosen);
    if (!outcome) continue;
    // Two layers are unwrapped: an empty optional meant the user declined, and here the inner
    // Result tells a failure from an opened state.
    if (!*outcome) {
      reason = std::move(*outcome).error();
      continue;
    }
    return std::move(**outcome);
  }
}

}  // namespace brelin
