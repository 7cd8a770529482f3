/*
 * Turns the settings read earlier into an open deck, in two stages. The first picks a path, opens
 * or creates the deck and yields an AppState or a reason as text; it calls no window port, so it
 * can run beside the toolkit's start. The second, open_startup_state, takes that result, falls
 * back to the question loop on failure and adds the warnings gathered in StartupContext to the
 * status text. The early check, the ZIP test and the opening each work out the deck's path anew,
 * so they must share configured_deck_path and the same config to agree.
 */
#include "commands/startup.h"

#include <utility>

#include "app/deck_opening.h"
#include "app/ready_view_data.h"
#include "app/status_text.h"
#include "backups/restore_journal.h"
#include "commands/deck_files.h"
#include "commands/no_deck_loop.h"
#include "engine/deck_paths.h"
#include "platform/file_ops.h"
#include "platform/stale_temporary_files.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// The file system has a say in the choice, so the result can differ from last_open_deck;
// open_configured_deck compares the two to tell the user.
std::filesystem::path configured_deck_path(const std::optional<AppConfig>& config,
                                           const AppServices& services) {
  const auto default_path = app_relative_path(kDefaultDeckPath, *services.program);
  if (!config || !config->last_open_deck) return default_path;
  return choose_startup_deck_path(default_path, *config->last_open_deck, *services.fs);
}

// Must run before prepare_ready_view, so that the list read ahead already has the saved filter and
// order. Without a config the list shows all cards in deck order, ascending.
void apply_saved_view(AppState& state, const std::optional<AppConfig>& config) {
  state.selected_item_key.reset();
  state.ready_card_filter = config ? config->ready_card_filter : ReadyCardFilter::All;
  state.ready_card_sort = config ? config->ready_card_sort : ReadyCardSort::DeckOrder;
  state.ready_card_sort_direction = config ? config->ready_card_sort_direction : SortDirection::Ascending;
  // No selection yet: the window's first draw takes the list read ahead and selects its top row.
}

// True only when the lookup succeeded and found nothing. A path that could not be examined counts
// as present, so open_configured_deck tries to open it and never creates a deck there.
bool is_missing(const std::filesystem::path& path, FileSystem& fs) {
  auto kind = fs.file_kind(path, FollowLinks::Yes);
  return kind && *kind == FileKind::Missing;
}

// The chooser's start folder: the decks folder, made when missing; none when it cannot be made.
std::filesystem::path chooser_start_folder(const StartupContext& context) {
  const auto folder = default_decks_directory(*context.services.program);
  if (auto made = context.services.fs->create_folders(folder); made) return folder;
  // A failed creation alone does not rule the folder out: it is still offered unless the lookup
  // confirms that it is missing.
  return is_missing(folder, *context.services.fs) ? std::filesystem::path{} : folder;
}

// Remembers the deck in brelin.ini and in the context's record of it.
void remember_startup_deck(UiPort& ui, StartupContext& context, const AppState& state) {
  // When saving fails the deck stays open, and the early return leaves the context's config as it
  // was, in step with the file.
  if (auto saved = remember_opened_deck(context.settings, state.deck_path, context.language); !saved) {
    show_error_message(ui, translate_message(context.language, "Could Not Save Startup Deck"),
                       settings_error_text(saved.error()));
    return;
  }
  if (context.config) record_opened_deck(*context.config, state.deck_path);
}

// The status line's warning that nothing stops a second start on the program folder, and why.
UnguardedFolderCause unguarded_cause(const ProgramFolderLockError& error) {
  switch (error.kind) {
    case ProgramFolderLockError::Kind::HeldElsewhere:
      return UnguardedFolderCause::HeldElsewhere;
    case ProgramFolderLockError::Kind::CouldNotLock:
      return UnguardedFolderCause::CouldNotLock;
    // Here the cause depends on what was found in the lock file's place, so this case goes on to
    // the second switch.
    case ProgramFolderLockError::Kind::NotAFile:
      break;
  }
  switch (error.found) {
    case FileKind::Folder:
      return UnguardedFolderCause::LockFileIsFolder;
    case FileKind::SymbolicLink:
      return UnguardedFolderCause::LockFileIsLink;
    default:
      return UnguardedFolderCause::LockFileIsSpecial;
  }
}

// Tells of a lock that the running program does not hold; unguarded_settings_text tells of one
// that was not held while brelin.ini was read. Both share the same causes.
std::string unguarded_folder_text(Language language, const ProgramFolderLockError& error) {
  return message_program_folder_unguarded(language, unguarded_cause(error), error.path, error.cause.text);
}

std::string unguarded_settings_text(Language language, const ProgramFolderLockError& error) {
  return message_settings_unguarded(language, unguarded_cause(error), error.path, error.cause.text);
}

// The folder that holds brelin.ini and the lock.
std::filesystem::path program_folder(const ProgramLocation& program) {
  // Derived from the path of brelin.ini itself, so the folder that is locked and the folder named
  // in the "already running" box cannot drift apart.
  return folder_or_current(app_relative_path(kSettingsFileName, program));
}

// Both routes to the configured deck, the direct one and the one run ahead, pass through here, so
// the sweep is over before the deck is opened in either.
Result<AppState, std::string> sweep_and_open_configured_deck(const StartupContext& context) {
  remove_stale_program_temporary_files(*context.services.program, *context.services.clock,
                                       *context.services.fs);
  return open_configured_deck(context);
}

}  // namespace

std::optional<ProgramFolderLock> lock_program_folder_for_start(const ProgramLocation& program) {
  auto locked = lock_program_folder(program_folder(program));
  if (locked) return std::move(*locked);
  if (locked.error().kind == ProgramFolderLockError::Kind::HeldElsewhere) return std::nullopt;
  return ProgramFolderLock(std::move(locked).error());
}

void say_program_already_running(UiPort& ui, const ProgramLocation& program, const Environment& environment,
                                 FileSystem& fs) {
  // Read only for the box's language: replaced whole by the running program, it never reads half-written.
  const Language language = choose_language(app_relative_path(kSettingsFileName, program), environment, fs)
                                .language.value_or(Language::English);
  show_info_message(ui, translate_message(language, "Brelin Is Already Running"),
                    message_already_running(language, program_folder(program)));
}

// Pass the config that the opening will use: with another one the check could run on a different
// deck's database.
bool start_configured_deck_check(OpeningAhead& ahead, const std::optional<AppConfig>& config,
                                 const AppServices& services) {
  const auto deck_path = configured_deck_path(config, services);
  if (is_missing(deck_path, *services.fs)) return false;
  return start_deck_database_check(ahead, deck_path, services);
}

bool configured_opening_uses_zip(const StartupContext& context) {
  // The daily policy alone answers yes, without asking whether a backup is really due. Only under
  // another policy is the disk searched for an interrupted restore.
  if (context.options.automatic_full_deck_backup_policy == AutomaticFullDeckBackupPolicy::Daily) return true;
  return has_interrupted_restore(configured_deck_path(context.config, context.services),
                                 *context.services.fs);
}

void start_configured_deck_opening(const StartupContext& context) {
  // The closure has its own copy of the context, so later changes to the caller's config do not
  // reach it. The copy still refers to the caller's settings, services and `ahead`, which must
  // outlive the opening. `ahead` must not be null here.
  context.ahead->open_beside([context] { return sweep_and_open_configured_deck(context); });
}

Result<AppState, std::string> open_configured_deck(const StartupContext& context) {
  const std::optional<AppConfig>& config = context.config;
  FileSystem& fs = *context.services.fs;
  const auto deck_path = configured_deck_path(config, context.services);
  const auto review_db_path = review_db_path_for_deck(deck_path);
  auto opened = is_missing(deck_path, fs)
                    ? create_and_open_deck(deck_path, context.language, context.options, context.services)
                    : open_deck(deck_path, review_db_path, context.language, context.options,
                                context.services, context.ahead);
  // An open that ended before the database (an unreadable deck file) leaves the check running; it ends
  // before anything is asked.
  if (context.ahead != nullptr) context.ahead->finish_quick_check();
  if (!opened) return fail(message_no_deck_open(context.language, opened.error(), deck_path, review_db_path));
  apply_saved_view(*opened, config);
  prepare_ready_view(*opened);
  // For example, when the settings name a deck that is gone and the default deck opened in its
  // place, the paths differ and the notice is put before the opening's own status text. When the
  // named deck itself opened, nothing is added.
  if (config && config->last_open_deck && *config->last_open_deck != deck_path) {
    opened->status_text = join_status_texts(
        message_last_open_deck_not_found(context.language, *config->last_open_deck), opened->status_text);
  }
  return opened;
}

std::optional<AppState> open_startup_deck(ScreenPort& screen, UiPort& ui, StartupContext& context,
                                          std::string reason) {
  // The status line's text is built from `reason` before the loop below takes the string over by
  // move.
  screen.show_no_deck_screen(message_unable_to_start_review(context.language, reason));
  screen.show_main_frame();
  // The start folder is passed as a function, so the decks folder is created only if the loop asks
  // for it. Its reference to the context is good because the loop ends within this call.
  const NoDeckLoop loop{.language = context.language,
                        .options = context.options,
                        .services = context.services,
                        .opening = NoDeckLoop::Opening::Open,
                        .offers_to_create_missing = true,
                        .start_folder = [&context] { return chooser_start_folder(context); },
                        .suggested_file_name = default_deck_file_name()};
  std::optional<AppState> state = ask_until_a_deck_opens(ui, screen, loop, std::move(reason));
  // Reached with a state only when a deck opened; after a No the settings keep the deck they named
  // before.
  if (state) remember_startup_deck(ui, context, *state);
  return state;
}

// For a start without an opening run ahead: it sweeps and opens on the calling thread, then joins
// the common path below.
std::optional<AppState> open_startup_state(ScreenPort& screen, UiPort& ui, StartupContext& context) {
  return open_startup_state(screen, ui, context, sweep_and_open_configured_deck(context));
}

std::optional<AppState> open_startup_state(ScreenPort& screen, UiPort& ui, StartupContext& context,
                                           Result<AppState, std::string> opened) {
  // From here on it makes no difference whether the configured deck or one chosen in the loop was
  // opened: both get the warnings below. Without a state the user has quit and each step is
  // skipped.
  std::optional<AppState> state = opened ? std::optional(std::move(*opened))
                                         : open_startup_deck(screen, ui, context, std::move(opened).error());
  // Each step passes its warning first and the text so far second, so later steps come out in
  // front. With two unreadable lines and an unlocked folder, the order is the folder warning, the
  // line warning, then the deck's own text.
  if (state && context.unreadable_settings_lines > 0) {
    state->status_text = join_status_texts(
        message_settings_lines_left_out(context.language, context.unreadable_settings_lines),
        state->status_text);
  }
  if (state && context.settings_not_read) {
    state->status_text =
        join_status_texts(message_settings_not_read(context.language, context.settings_not_read->path,
                                                    context.settings_not_read->source),
                          state->status_text);
  }
  if (state && context.settings_not_locked) {
    state->status_text = join_status_texts(
        unguarded_settings_text(context.language, *context.settings_not_locked), state->status_text);
  }
  if (state && context.folder_not_locked) {
    state->status_text = join_status_texts(
        unguarded_folder_text(context.language, *context.folder_not_locked), state->status_text);
  }
  return state;
}

}  // namespace brelin
