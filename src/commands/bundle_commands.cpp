/*
 * Carries out the bundle commands in a fixed pattern: values are copied from the state under a
 * short borrow, the user is asked, the file work runs on a worker through run_bundle_work, and its
 * result is shown back on the calling thread. Both exports share export_bundle, and the manual
 * backup is the same pattern without questions. A restore carries its context in a RestoreRun
 * through planning, refusal, question, detaching and opening, and that order matters: nothing of
 * the chosen bundle is restored before the user agrees. Once the review database is detached,
 * failures must go through report_failure, which brings the previous deck back.
 */
#include "commands/bundle_commands.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/deck_opening.h"
#include "app/review_db_maintenance.h"
#include "backups/deck_bundle.h"
#include "backups/full_deck_backups.h"
#include "backups/restore_journal.h"
#include "commands/deck_files.h"
#include "commands/deck_replacement.h"
#include "commands/work_beside_window.h"
#include "common/progress.h"
#include "common/text.h"
#include "engine/review_store_error.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// What the bundle commands copy from the open deck under one shared borrow.
struct BundleValues {
  Language language = Language::English;
  std::filesystem::path deck_path{};
  std::filesystem::path review_db_path{};
  std::filesystem::path backup_dir{};
  AppServices services{};
};

// The borrow ends on return, so the worker and the dialogs use these copies without touching the
// state cell.
BundleValues copy_bundle_values(const AppStateCell& cell) {
  auto state = cell->borrow();
  return {state->language, state->deck_path, state->review_db_path, state->backup_dir, state->services};
}

// Runs `work` on a worker behind the progress dialog titled `title`; gives its result, or a failure when it
// ended without one (it threw).
template <class T>
Result<T, FileOpError> run_bundle_work(UiPort& ui, Language language, std::string_view title,
                                       std::string_view text,
                                       std::function<Result<T, FileOpError>(const ProgressSink&)> work) {
  // The closure takes `work` over by move and hands it the dialog's gauge as its progress sink.
  auto done = run_for_answer(
      ui, progress_job_wait(language, title, text),
      [work = std::move(work)](const WorkDisplay& display) { return work(display.show_gauge); });
  // An empty answer becomes an ordinary FileOpError, so callers have a single failure path for
  // work that failed and work that threw.
  if (!done.answer) return Err{FileOpError{IoErrorKind::Other, "the work ended without a result"}};
  return std::move(*done.answer);
}

// ---- Export ----

std::filesystem::path with_zip_extension_when_missing(std::filesystem::path target) {
  // A typed "spanish" becomes "spanish.zip". A name that has an extension is kept, so
  // "spanish.bak" stays as it is, and "spanish.v2" counts as having the extension ".v2".
  if (!target.has_extension()) target.replace_extension("zip");
  return target;
}

// Whether the export may replace what is at `target`. A backup an index lists gets a question of its own
// (the toolkit's replace question has Replace as its default). Otherwise the chooser asked about the name as
// typed; the ".zip" added after it may name a file it never saw.
bool may_replace_export_target(UiPort& ui, Language language, const std::string& title,
                               const std::filesystem::path& chosen, const std::filesystem::path& target,
                               FileSystem& fs) {
  // Only a kind that was read and is Missing lets the export go on at once. When the kind cannot
  // be read, the backup question is skipped, but a name that had ".zip" added still gets the plain
  // replace question.
  auto kind = fs.file_kind(target, FollowLinks::No);
  if (kind && *kind == FileKind::Missing) return true;
  const std::string shown = shorten_path_for_display(path_display_text(target));
  // This comes before the comparison with the typed name, so a listed backup gets its question
  // even when the chooser has already asked about that very file.
  if (kind && is_listed_bundle_backup(target, fs)) {
    return ask_yes_no(
        ui, Question::ReplaceExistingFile, translated_text(language, "Replace Backup?"),
        translate_message(language,
                          "The file {path} is a backup listed in Brelin's backup index. Replacing "
                          "it loses that backup. Do you want to replace it?",
                          {{"path", shown}}));
  }
  // With "deck.zip" typed, both paths are equal and no second question follows. With "deck" typed,
  // the target is "deck.zip", so the user is asked here.
  if (target == chosen) return true;
  return ask_yes_no(ui, Question::ReplaceExistingFile, title,
                    translate_message(language, "The file {path} already exists. Do you want to replace it?",
                                      {{"path", shown}}));
}

// The suggested name is one no file in the chooser's folder has (a backup of this minute may).
std::string suggested_export_file_name(const BundleValues& values, const std::filesystem::path& start,
                                       std::int64_t now, bool with_history) {
  // An empty start folder gives nothing to compare names with, so the default name is suggested
  // without looking for a free one.
  if (start.empty()) {
    return with_history ? default_export_with_history_file_name(values.deck_path, now)
                        : default_export_file_name(values.deck_path, now);
  }
  return unused_export_file_name(values.deck_path, start, now, with_history, *values.services.fs);
}

// Runs on the worker: the study history is read through a connection of its own, which sees every answer
// the window's connection has committed.
Result<BundleWriteResult, FileOpError> write_export(const BundleValues& values,
                                                    const std::filesystem::path& target, bool with_history,
                                                    const ProgressSink& progress) {
  FileSystem& fs = *values.services.fs;
  // Without history the review database is not opened at all, so a database that cannot be opened
  // does not stop a plain export.
  if (!with_history) return write_deck_bundle(values.deck_path, target, std::nullopt, fs, progress);
  auto store = open_review_store(values.review_db_path);
  if (!store) {
    // The store's own error is turned into a FileOpError that names the database path, so
    // export_bundle can report it like a failed write.
    return Err{io_error_with_context("could not open review database for bundle export",
                                     values.review_db_path,
                                     IoError{IoErrorKind::Other, review_store_error_text(store.error())})};
  }
  return write_deck_bundle_with_review_snapshot(values.deck_path, values.review_db_path, *store, target, fs,
                                                progress);
}

// Closing the chooser or declining the replace question ends the export with no message and
// nothing written.
void export_bundle(const AppStateCell& cell, UiPort& ui, bool with_history) {
  const BundleValues values = copy_bundle_values(cell);
  const Language language = values.language;
  const std::int64_t now = unix_seconds_or_zero(*values.services.clock);
  const auto start = chooser_start_folder(values.backup_dir, *values.services.fs);
  const std::string title =
      translated_text(language, with_history ? "Export full deck with study history" : "Export full deck");
  const auto chosen = choose_bundle_export_path(
      ui, language, start, suggested_export_file_name(values, start, now, with_history), title);
  if (!chosen) return;
  // From here on `target` is the file that counts; `chosen` is kept only so that
  // may_replace_export_target can tell whether the name was changed.
  const std::filesystem::path target = with_zip_extension_when_missing(*chosen);
  if (!may_replace_export_target(ui, language, title, *chosen, target, *values.services.fs)) return;
  // The work captures these locals by reference. That holds because run_bundle_work comes back
  // only when the work has ended.
  auto written = run_bundle_work<BundleWriteResult>(
      ui, language, with_history ? "Export full deck with study history" : "Export full deck",
      "Writing the deck bundle.",
      [&](const ProgressSink& progress) { return write_export(values, target, with_history, progress); });
  if (!written) {
    return show_error_message(ui, translated_text(language, "Could not export full deck"),
                              message_could_not_export_deck_bundle(language, path_display_text(target),
                                                                   file_op_error_text(written.error())));
  }
  // The path shown is the one the writer reports in its result, while the failure box above has
  // only the requested target to name.
  const std::string path = path_display_text(written->bundle_path);
  show_info_message(ui, translated_text(language, "Deck Exported"),
                    with_history
                        ? message_exported_deck_bundle_with_history(language, path, written->file_count)
                        : message_exported_deck_bundle(language, path, written->file_count));
}

// ---- Restore ----

struct RestoreRun {
  // The four references belong to the caller, so a run must not outlive the command that built it.
  // The values and the two paths below are its own.
  const AppStateCell& cell;
  UiPort& ui;
  ScreenPort& screen;
  const SettingsStorage& settings;
  // Taken before the restore begins, so its deck_path is the previous deck, which report_failure
  // reopens.
  BundleValues values;
  std::filesystem::path bundle;
  std::filesystem::path decks;
};

// Builds the box without showing it, because after a detach the box has to travel with the
// reopening of the previous deck.
MessageBoxRequest restore_failure_box(const RestoreRun& run, std::string_view error) {
  const Language language = run.values.language;
  return {MessageStyle::Error, translated_text(language, "Could not restore full deck"),
          message_could_not_restore_deck_bundle(language, path_display_text(run.bundle), error)};
}

// Used in both the question and the closing message, so the two describe the review database in
// the same words.
std::string study_history_word(Language language, bool included) {
  return translated_text(language, included ? "included" : "not included");
}

// Why the plan may not be carried out, before anything changes: the next opening could not follow its
// journal safely.
std::optional<std::string> restore_refusal(const RestoreRun& run, const BundleRestorePlan& plan) {
  const auto reason = unsafe_restore_reason(plan, run.values.backup_dir, *run.values.services.fs);
  if (!reason) return std::nullopt;
  switch (*reason) {
    case UnsafeRestore::AudioFolderIsLink:
      return translated_text(
          run.values.language,
          "The deck's audio folder is a link, which a restore would write through to wherever "
          "it leads. Brelin restores no deck whose audio folder is a link.");
    case UnsafeRestore::JournalTooLarge:
      return translated_text(
          run.values.language,
          "The bundle has too many files, or file names too long, for Brelin to restore it safely.");
  }
  return std::nullopt;
}

// An earlier restore of the deck killed during its moves is finished first: it may make the files this
// restore overwrites, which the question must tell of. Errors: finish_interrupted_restore's.
Result<void, FileOpError> finish_earlier_restore(const RestoreRun& run, BundleRestorePlan& plan) {
  FileSystem& fs = *run.values.services.fs;
  // In the usual case there is nothing to finish, so no progress dialog opens and the plan keeps
  // its list of existing files.
  if (!has_interrupted_restore(plan.target_deck_path, fs)) return Ok{};
  const std::int64_t now = unix_seconds_or_zero(*run.values.services.clock);
  auto finished = run_bundle_work<InterruptedRestoreOutcome>(
      run.ui, run.values.language, "Restoring Full Deck", "Restoring the deck bundle.",
      [&](const ProgressSink&) {
        // The sink is not used, so this step does not move the gauge.
        return finish_interrupted_restore(plan.target_deck_path, run.values.backup_dir, now, fs);
      });
  if (!finished) return fail(std::move(finished).error());
  // Taken afresh from the disk, since confirm_restore chooses its warning by whether this list is
  // empty. With the old list, a file just put in place by the earlier restore could be overwritten
  // without being announced.
  plan.existing_targets = existing_restore_targets(plan.entries, run.decks, fs);
  return Ok{};
}

// Gives true only for a yes. The plan must already have passed finish_earlier_restore, or the
// overwrite notice may not match the files on disk.
bool confirm_restore(const RestoreRun& run, const BundleRestorePlan& plan) {
  const Language language = run.values.language;
  const std::string notice = translated_text(
      language, plan.existing_targets.empty()
                    ? "No existing deck files will be overwritten."
                    : "Existing files in the decks directory will be overwritten. Brelin will write a full "
                      "compressed backup of the current deck before restoring.");
  return ask_yes_no(run.ui, Question::RestoreFullDeck, translated_text(language, "Restore Full Deck?"),
                    message_restore_deck_bundle_question(
                        language, path_display_text(run.bundle), plan.deck_file_name, plan.card_count,
                        plan.audio_file_count, plan.file_count,
                        study_history_word(language, plan.includes_review_database), notice));
}

// Swaps the open review database for an in-memory placeholder, which closes the file so that the restore
// may replace it. Errors: the placeholder's opening error (nothing changed).
Result<void, std::string> detach_review_database(const AppStateCell& cell) {
  // Opened before the state is borrowed for change, so a failure here leaves the real store in
  // place.
  auto placeholder = open_in_memory_review_store();
  if (!placeholder) return fail(review_store_error_text(placeholder.error()));
  auto state = cell->borrow_mut();
  // Must run while the state still holds the real store; after the move below only the placeholder
  // is left.
  finish_session_start_backup(*state);
  state->review_store = std::move(*placeholder);
  // Set together with the swap, under the same borrow, so no other code sees a placeholder store
  // that is not marked as one.
  state->review_store_is_placeholder = true;
  return Ok{};
}

// The notice goes by what the restore did: a safety backup path in the outcome means that a deck
// was overwritten, and its absence gives the other sentence.
void show_restored(const RestoreRun& run, const RestoreOutcome& outcome) {
  const Language language = run.values.language;
  const std::string notice =
      outcome.safety_backup_path
          ? message_backup_of_overwritten_deck(language, path_display_text(*outcome.safety_backup_path))
          : translated_text(language, "No existing deck was overwritten.");
  show_info_message(run.ui, translated_text(language, "Full Deck Restored"),
                    message_restored_deck_bundle(
                        language, path_display_text(outcome.plan.target_deck_path), outcome.plan.card_count,
                        outcome.plan.audio_file_count,
                        study_history_word(language, outcome.plan.includes_review_database), notice));
}

// Shows `failure`; with the database detached, after putting the previous deck back first.
void report_failure(const RestoreRun& run, bool detached, const MessageBoxRequest& failure) {
  // Nothing was detached, so the open deck still has its review store and the box alone is enough.
  if (!detached) return run.ui.show_message(failure);
  reopen_or_ask_for_deck(run.cell, run.ui, run.screen, run.settings, run.values.deck_path, failure);
}

// A restore and the opening of the restored deck, as the worker did them.
struct RestoredDeck {
  // The two members can differ: `outcome` stands for a restore that succeeded, while `opened` may
  // still hold the error of the opening that followed.
  RestoreOutcome outcome;
  Result<AppState, std::string> opened;
};

// Runs on the worker: the restore, then the opening of the restored deck (long for a large deck too).
Result<RestoredDeck, FileOpError> restore_and_open(const RestoreRun& run, const BundleRestorePlan& plan,
                                                   const SettingsSection& options,
                                                   const ProgressSink& progress) {
  // The gauge position where the restore ends. Its own progress is mapped to 0 through 900, and
  // the opening takes up the rest in one step, when kProgressComplete is reported.
  constexpr std::uint32_t kRestoredAt = 900;
  const BundleValues& values = run.values;
  auto restored = restore_deck_bundle(run.bundle, run.decks, values.backup_dir,
                                      unix_seconds_or_zero(*values.services.clock), plan, *values.services.fs,
                                      progress_part(progress, 0, kRestoredAt));
  // A failed restore returns here, so the opening is tried only on a bundle that was restored.
  if (!restored) return fail(std::move(restored).error());
  // The new AppState is only built on the worker. It is installed later by open_restored_deck, on
  // the thread that owns the state.
  auto opened =
      reopen_deck_checking_ahead(restored->plan.target_deck_path, values.language, options, values.services);
  report_progress(progress, kProgressComplete);
  // A failed opening is still returned as a success of this function, with the error inside
  // `opened`, so the caller can tell "Could not open deck" from a failed restore.
  return RestoredDeck{std::move(*restored), std::move(opened)};
}

// Must run on the GUI thread, as it installs the state and shows boxes.
void open_restored_deck(const RestoreRun& run, bool detached, RestoredDeck restored) {
  const Language language = run.values.language;
  // The restored files stay on disk in this case; only the application goes on with, or back to,
  // the previous deck.
  if (!restored.opened) {
    return report_failure(run, detached,
                          {MessageStyle::Error, translated_text(language, "Could not open deck"),
                           std::move(restored.opened).error()});
  }
  // The deck is installed before the closing message is shown, so the user reads that message with
  // the restored deck already open.
  open_deck_and_save_as_startup(run.cell, run.ui, run.screen, run.settings, language,
                                std::move(restored.opened));
  show_restored(run, restored.outcome);
}

void restore_planned_bundle(const RestoreRun& run, const BundleRestorePlan& plan) {
  // Comes before the detach: when the pass is not ended, the command stops with the review store
  // and the files as they were.
  if (!end_pass_before_deck_change(run.cell, run.ui, run.screen)) return;
  // Both conditions are needed. A bundle without history leaves the open database alone, and a
  // bundle for another deck replaces another file; in either case the store can stay open during
  // the restore.
  const bool detached =
      plan.includes_review_database && paths_refer_to_same_file(plan.target_deck_path, run.values.deck_path);
  if (detached) {
    // A failed swap leaves the real store in place, so a plain box is enough and there is no deck
    // to bring back.
    if (auto swapped = detach_review_database(run.cell); !swapped) {
      return run.ui.show_message(restore_failure_box(run, swapped.error()));
    }
  }
  // Copied here under a borrow that ends with the statement, so the worker can open the deck
  // without reading the application state.
  const SettingsSection options = run.cell->borrow()->options;
  auto restored = run_bundle_work<RestoredDeck>(
      run.ui, run.values.language, "Restoring Full Deck", "Restoring the deck bundle.",
      [&](const ProgressSink& progress) { return restore_and_open(run, plan, options, progress); });
  // From here the store may be the placeholder, so the error is passed on with `detached` and not
  // shown directly.
  if (!restored)
    return report_failure(run, detached, restore_failure_box(run, file_op_error_text(restored.error())));
  open_restored_deck(run, detached, std::move(*restored));
}

}  // namespace

void export_deck_bundle_command(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage&) {
  export_bundle(cell, ui, false);
}

void export_deck_bundle_with_study_history_command(const AppStateCell& cell, UiPort& ui, ScreenPort&,
                                                   const SettingsStorage&) {
  export_bundle(cell, ui, true);
}

// Asks nothing: the folder comes from the state, and the backup writer decides the file name,
// which is read back from its result for the message.
void write_deck_bundle_backup_command(const AppStateCell& cell, UiPort& ui, ScreenPort&,
                                      const SettingsStorage&) {
  const BundleValues values = copy_bundle_values(cell);
  const Language language = values.language;
  const std::int64_t now = unix_seconds_or_zero(*values.services.clock);
  auto written = run_bundle_work<BundleWriteResult>(
      ui, language, "Full deck backup", "Writing the deck bundle.", [&](const ProgressSink& progress) {
        return write_manual_full_deck_backup(values.deck_path, values.backup_dir, now, *values.services.fs,
                                             progress);
      });
  if (!written) {
    return show_error_message(
        ui, translated_text(language, "Could not write full deck backup"),
        message_could_not_write_full_deck_backup(language, file_op_error_text(written.error())));
  }
  show_info_message(
      ui, translated_text(language, "Full Deck Backup Written"),
      message_wrote_full_deck_backup(language, path_display_text(written->bundle_path), written->file_count));
}

void restore_deck_bundle_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                 const SettingsStorage& settings) {
  // Not const, because it is moved into the run below. `fs` refers to the service object itself
  // and `language` is a copy, so both stay usable after that move.
  BundleValues values = copy_bundle_values(cell);
  FileSystem& fs = *values.services.fs;
  const Language language = values.language;
  // The restore writes its safety backup there; without the folder it would have nowhere to go.
  auto backups_ready = make_chooser_folder(values.backup_dir, fs);
  // When the backups folder could not be made, the chooser still opens, only without a start
  // folder. The failure is shown after the choice, since its box names the chosen bundle.
  const auto chosen =
      choose_bundle_to_restore(ui, language, backups_ready ? values.backup_dir : std::filesystem::path{});
  if (!chosen) return;
  const std::filesystem::path decks = default_decks_directory(*values.services.program);
  RestoreRun run{cell, ui, screen, settings, std::move(values), *chosen, decks};
  if (!backups_ready) {
    return ui.show_message(restore_failure_box(run, "could not create backup directory " +
                                                        path_display_text(run.values.backup_dir) + ": " +
                                                        backups_ready.error().text));
  }
  // Only reads the bundle and plans. The plan is then changed at most by finish_earlier_restore,
  // and the same plan is confirmed and carried out.
  auto plan = open_deck_bundle(run.bundle, decks, fs);
  if (!plan) return ui.show_message(restore_failure_box(run, file_op_error_text(plan.error())));
  // Checked before the earlier restore is finished, so a refused bundle leaves the decks folder as
  // it was found.
  if (auto refusal = restore_refusal(run, *plan)) return ui.show_message(restore_failure_box(run, *refusal));
  if (auto finished = finish_earlier_restore(run, *plan); !finished)
    return ui.show_message(restore_failure_box(run, file_op_error_text(finished.error())));
  // A no ends the command quietly. An earlier restore that was finished just above stays finished.
  if (!confirm_restore(run, *plan)) return;
  restore_planned_bundle(run, *plan);
}

}  // namespace brelin
