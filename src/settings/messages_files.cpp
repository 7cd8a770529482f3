// Builders of deck files, start-up, review-database maintenance, backups, bundles, report files, help links
// and the About text.
#include "settings/messages.h"

#include "settings/message_arguments.h"

namespace brelin {

using namespace message_detail;

namespace {

// Serves callers that already hold the path as text; file_path_and_source is for those with a
// filesystem path. The argument names are fixed here, so a template passed in must spell its
// placeholders {path} and {error}.
std::string path_and_error(Language language, std::string_view message_template, std::string_view path,
                           std::string_view error) {
  return translate_message(language, message_template,
                           {shown_path_arg("path", path), text_arg("error", error)});
}

// Takes a filesystem path and names the cause {source}, where path_and_error names it {error}.
// Moving a message from one helper to the other therefore also means renaming the placeholder in
// its template, or the cause would have no argument to fill it.
std::string file_path_and_source(Language language, std::string_view message_template,
                                 const std::filesystem::path& path, std::string_view source) {
  return translate_message(language, message_template, {path_arg("path", path), text_arg("source", source)});
}

// Looks up the question and the note as two separate texts, so one question serves with or without
// a note. Neither lookup is given arguments, so both texts must be free of placeholders. An empty
// note_key means there is no note.
std::string question_with_note(Language language, std::string_view question, std::string_view note_key) {
  std::string text(translated(language, question));
  // The test keeps a question without a note from ending in two stray line breaks, and an empty
  // key from being looked up.
  if (!note_key.empty()) text.append("\n\n").append(translated(language, note_key));
  return text;
}

}  // namespace

// The version is filled in as an argument instead of being written into the text, so the template
// stays the same from one version to the next.
std::string message_about_text(Language language) {
  return translate_message(language,
                           "Brelin\n\nCurrent version: {version}\nStatus: beta\n\nAuthor: Brelin developers\n"
                           "Support: Brelin developers",
                           {text_arg("version", kProgramVersion)});
}

std::string message_already_running(Language language, const std::filesystem::path& folder) {
  return translate_message(language,
                           "Brelin is already running with the program folder {path}.\n\nSwitch to its "
                           "window: two Brelin instances on the same program folder would overwrite each "
                           "other's changes.",
                           {path_arg("path", folder)});
}

// Chooses a whole sentence by cause, then fills it. The switch has no default, so a new
// UnguardedFolderCause value needs its own case here and in message_settings_unguarded; without
// one the template would stay empty. The error text is shown only for the last two causes, where
// the lock attempt itself did not succeed.
std::string message_program_folder_unguarded(Language language, UnguardedFolderCause cause,
                                             const std::filesystem::path& lock_path, std::string_view error) {
  std::string_view message_template;
  switch (cause) {
    case UnguardedFolderCause::LockFileIsFolder:
      message_template =
          "A second Brelin started on this program folder would not be stopped: the lock file {path} is a "
          "folder.";
      break;
    case UnguardedFolderCause::LockFileIsLink:
      message_template =
          "A second Brelin started on this program folder would not be stopped: the lock file {path} is a "
          "symbolic link, which Brelin does not follow.";
      break;
    case UnguardedFolderCause::LockFileIsSpecial:
      message_template =
          "A second Brelin started on this program folder would not be stopped: the lock file {path} is not "
          "a regular file.";
      break;
    // Both causes share one sentence here, so only the error text tells them apart.
    // message_settings_unguarded gives HeldElsewhere a wording of its own.
    case UnguardedFolderCause::CouldNotLock:
    case UnguardedFolderCause::HeldElsewhere:
      message_template =
          "A second Brelin started on this program folder would not be stopped: Brelin could not lock "
          "{path}: {error}.";
      break;
  }
  // Both arguments are passed whatever the cause, though the three lock file templates have no
  // {error} placeholder and leave that text out.
  return translate_message(language, message_template,
                           {path_arg("path", lock_path), text_arg("error", error)});
}

// Two full sentences are needed because more than the noun changes with the count: "1 line of
// brelin.ini was left out: it was not valid" against "3 lines of brelin.ini were left out: they
// were not valid". Any change of wording has to be made in both.
std::string message_settings_lines_left_out(Language language, std::uint64_t line_count) {
  return fill_counted(
      language,
      "{line_count} line of brelin.ini was left out: it was not valid UTF-8 text or belonged to a section "
      "whose header was not; the other settings were read.",
      "{line_count} lines of brelin.ini were left out: they were not valid UTF-8 text or belonged to a "
      "section whose header was not; the other settings were read.",
      "line_count", line_count);
}

// The template sets a full stop directly after {source}, so a source that ends in its own stop
// would show two.
std::string message_settings_not_read(Language language, const std::filesystem::path& path,
                                      std::string_view source) {
  return file_path_and_source(language,
                              "Brelin started with the default settings: it could not read {path}: {source}.",
                              path, source);
}

// Builds the message in two passes: the cause becomes a translated clause, and that clause then
// fills the outer sentence. The clauses start in lower case or with the program's name and carry
// no final stop, because they follow a colon and the outer template closes the sentence. For
// LockFileIsFolder the result ends "at the same time: the lock file {path} is a folder." with the
// path filled in.
std::string message_settings_unguarded(Language language, UnguardedFolderCause cause,
                                       const std::filesystem::path& lock_path, std::string_view error) {
  std::string_view reason_template;
  switch (cause) {
    case UnguardedFolderCause::LockFileIsFolder:
      reason_template = "the lock file {path} is a folder";
      break;
    case UnguardedFolderCause::LockFileIsLink:
      reason_template = "the lock file {path} is a symbolic link, which Brelin does not follow";
      break;
    case UnguardedFolderCause::LockFileIsSpecial:
      reason_template = "the lock file {path} is not a regular file";
      break;
    case UnguardedFolderCause::CouldNotLock:
      reason_template = "Brelin could not lock {path}: {error}";
      break;
    // The clause for this cause has no {error} placeholder, so the caller's error text does not
    // appear in the message.
    case UnguardedFolderCause::HeldElsewhere:
      reason_template = "another process holds the lock {path}";
      break;
  }
  // The inner pass must come first, because its finished text is the value of {error} in the outer
  // template. That outer {error} is thus the whole reason, not the error parameter, which can
  // appear only inside the reason.
  const std::string reason =
      translate_message(language, reason_template, {path_arg("path", lock_path), text_arg("error", error)});
  return translate_message(
      language,
      "A change of settings made now could overwrite one that another Brelin makes at the same time: {error}.",
      {text_arg("error", reason)});
}

// Prints the two numbers as given; the caller has to work out longest_stem. Both are bytes, not
// characters, so a name with non-ASCII letters reaches the limit with fewer characters. With limit
// 255 and longest_stem 240, the text speaks of a "limit of 255 bytes per file name" and a deck
// name "of at most 240 bytes before the extension".
std::string message_deck_name_too_long(Language language, const std::filesystem::path& deck_path,
                                       std::size_t limit, std::size_t longest_stem) {
  return translate_message(
      language,
      "The name of the deck file {path} is too long: the review database beside it is named after the "
      "deck and would not fit the file system's limit of {limit} bytes per file name. Choose a deck name "
      "of at most {stem_limit} bytes before the extension.",
      {path_arg("path", deck_path), text_arg("limit", std::to_string(limit)),
       text_arg("stem_limit", std::to_string(longest_stem))});
}

// The path closes the text with no stop after it, so no punctuation can be mistaken for part of
// the file name.
std::string message_backup_of_overwritten_deck(Language language, std::string_view backup_path) {
  return fill_shown_path(language, "Backup of overwritten deck: {backup_path}", "backup_path", backup_path);
}

// The text promises that the operation stopped before changing anything, so it fits only callers
// that give up when the backup fails. Where work goes on without the backup,
// message_could_not_back_up_review_database_warning is the one to use.
std::string message_could_not_back_up_review_database(Language language, std::string_view review_db_path,
                                                      std::string_view backup_dir, std::string_view error) {
  return translate_message(
      language,
      "Could not back up review database {review_db_path} to {backup_dir}: {error}\n\nThe "
      "database-changing operation was stopped before making changes.",
      {shown_path_arg("review_db_path", review_db_path), shown_path_arg("backup_dir", backup_dir),
       text_arg("error", error)});
}

// Takes the same values as message_could_not_back_up_review_database but tells the user that
// review can continue and that the retained backup is now out of date. It fits a failure that does
// not stop the session.
std::string message_could_not_back_up_review_database_warning(Language language,
                                                              std::string_view review_db_path,
                                                              std::string_view backup_dir,
                                                              std::string_view error) {
  return translate_message(
      language,
      "Warning: could not back up review database {review_db_path} to {backup_dir}: "
      "{error}\n\nReview can continue, but the retained database backup was not refreshed.",
      {shown_path_arg("review_db_path", review_db_path), shown_path_arg("backup_dir", backup_dir),
       text_arg("error", error)});
}

// Tells the user that no deck was opened, so it must not be used where another deck is open after
// the failure.
std::string message_could_not_create_deck_file(Language language, const std::filesystem::path& path,
                                               std::string_view source) {
  return file_path_and_source(
      language,
      "Could not create deck file {path}: {source}\n\nNo deck was opened. Check that the "
      "folder is writable and then restart Brelin or open another deck.",
      path, source);
}

// fill_text takes the placeholder's name apart from the template, so the name passed as "error"
// and the {error} in the text have to change together. The same holds for the other calls of
// fill_text and fill_shown_path.
std::string message_could_not_create_deck_uuid(Language language, std::string_view error) {
  return fill_text(language, "Could not create an independent deck UUID: {error}", "error", error);
}

std::string message_could_not_export_deck_bundle(Language language, std::string_view path,
                                                 std::string_view error) {
  return path_and_error(
      language,
      "Brelin could not export the full deck bundle to:\n\n{path}\n\n{error}\n\nThe deck was not "
      "exported.",
      path, error);
}

// The address stands in a paragraph of its own, so the user can still read it and open it by hand.
// It is passed as plain text, not through the path helpers.
std::string message_could_not_open_bug_report_page(Language language, std::string_view url) {
  return fill_text(language, "The bug report page could not be opened:\n\n{url}", "url", url);
}

std::string message_could_not_open_project_wiki(Language language, std::string_view url) {
  return fill_text(language, "The project wiki could not be opened:\n\n{url}", "url", url);
}

// States that the deck file was not changed, so it is right only if opening failed before anything
// was written to the deck. After the header and card ids have been written,
// message_could_not_open_review_database_after_deck_update must be used instead.
std::string message_could_not_open_review_database(Language language, const std::filesystem::path& path,
                                                   std::string_view source) {
  return file_path_and_source(language,
                              "Could not open review database {path}: {source}\n\nThe deck file was not "
                              "changed. If the database is locked, "
                              "close other Brelin windows or programs using it. If the database does not "
                              "exist, Brelin normally creates it; "
                              "check that the folder is writable.",
                              path, source);
}

// Differs from message_could_not_open_review_database in the state of the deck it reports: the
// header and card ids are already on disk although the database did not open. The advice about
// locks and folder permissions is the same in both, so a change to it belongs in both.
std::string message_could_not_open_review_database_after_deck_update(Language language,
                                                                     const std::filesystem::path& path,
                                                                     std::string_view source) {
  return file_path_and_source(language,
                              "Could not open review database {path}: {source}\n\nThe deck file was updated "
                              "(header and card ids) before the review database failed. If the database is "
                              "locked, close other Brelin windows or programs using it. If the database does "
                              "not exist, Brelin normally creates it; check that the folder is writable.",
                              path, source);
}

std::string message_could_not_open_user_guide(Language language, const std::filesystem::path& path) {
  return translate_message(language, "The user guide could not be opened:\n\n{path}",
                           {path_arg("path", path)});
}

// For a deck that was read but whose text could not be understood; a file that could not be read
// at all belongs to message_could_not_read_deck_file, whose advice is about access instead of
// separators and terminators.
std::string message_could_not_parse_deck_file(Language language, const std::filesystem::path& path,
                                              std::string_view source) {
  return file_path_and_source(
      language,
      "Could not parse deck file {path}: {source}\n\nThe deck file was not changed. Check "
      "the deck text, especially prompt/response separators and card terminators.",
      path, source);
}

// Promises another attempt the next time the deck is opened, so it fits only when the restore is
// left pending and the deck stays closed. When the restore is given up and the deck opened anyway,
// message_interrupted_restore_set_aside applies.
std::string message_could_not_finish_interrupted_restore(Language language, const std::filesystem::path& path,
                                                         std::string_view source) {
  return file_path_and_source(
      language,
      "Could not finish the interrupted restore of deck file {path}: {source}\n\nNo deck "
      "data were loaded. Brelin will try again the next time the deck is opened.",
      path, source);
}

// Reports a restore that was given up while the deck opened as it stood, perhaps with files from
// two bundles. The reason is itself a template and is translated before it goes into the main
// text; the backup decides which of two endings the user sees.
std::string message_interrupted_restore_set_aside(Language language, const std::filesystem::path& path,
                                                  std::string_view reason, std::string_view detail,
                                                  const std::optional<std::filesystem::path>& backup) {
  // The detail is the only argument offered to the reason, so a reason template may use {detail}
  // and no other placeholder. The finished text then fills {source} in either message below.
  const std::string source = translate_message(language, reason, {text_arg("detail", detail)});
  // Without a known backup the text says so openly instead of showing an empty path. Returning
  // here also guarantees that the backup holds a value when it is dereferenced further down.
  if (!backup) {
    return file_path_and_source(
        language,
        "The interrupted restore of deck file {path} could not be finished: {source}\n\nThe deck was opened "
        "as it is, but it may hold files of two bundles. No backup of the deck from before that restore is "
        "known.",
        path, source);
  }
  // file_path_and_source can fill only {path} and {source}, so this version, which also needs
  // {backup}, calls translate_message itself.
  return translate_message(
      language,
      "The interrupted restore of deck file {path} could not be finished: {source}\n\nThe deck was opened as "
      "it is, but it may hold files of two bundles. The backup of the deck as it was before that restore "
      "is:\n\n{backup}",
      {path_arg("path", path), text_arg("source", source), path_arg("backup", *backup)});
}

// Adds that no deck data were loaded and what to check, which makes it specific to opening a deck;
// message_could_not_read_file is the bare form that claims nothing about what happened next.
std::string message_could_not_read_deck_file(Language language, const std::filesystem::path& path,
                                             std::string_view source) {
  return file_path_and_source(
      language,
      "Could not read deck file {path}: {source}\n\nNo deck data were loaded. Check that "
      "the file exists, that you have permission to read it, and that it is not locked by "
      "another program.",
      path, source);
}

std::string message_could_not_read_file(Language language, const std::filesystem::path& path,
                                        std::string_view source) {
  return file_path_and_source(language, "Could not read {path}: {source}", path, source);
}

// The path here is the bundle being read, not the deck it would be restored into. The closing
// sentence says that the deck was not restored, so a caller must not use it after a restore that
// went through.
std::string message_could_not_restore_deck_bundle(Language language, std::string_view path,
                                                  std::string_view error) {
  return path_and_error(
      language,
      "Brelin could not restore the full deck bundle from:\n\n{path}\n\n{error}\n\nThe deck was "
      "not restored.",
      path, error);
}

// Names no file, since only the cause is passed in. A caller that wants the path shown can use
// message_could_not_write_file.
std::string message_could_not_save_deck(Language language, std::string_view source) {
  return fill_text(language, "Could not save deck: {source}", "source", source);
}

// The exam, learning dashboard, quiz and review versions differ only in the name of the report,
// yet each is a complete template of its own. A change to the shared advice has to be made in all
// four to keep them alike.
std::string message_could_not_save_exam_report(Language language, std::string_view path,
                                               std::string_view error) {
  return path_and_error(language,
                        "Could not save exam report to {path}: {error}\n\nThe report was not saved. Check "
                        "write permission, available disk space, and whether another program is "
                        "locking the reports directory.",
                        path, error);
}

std::string message_could_not_save_learning_dashboard_report(Language language, std::string_view path,
                                                             std::string_view error) {
  return path_and_error(language,
                        "Could not save learning dashboard report to {path}: {error}\n\nThe report was not "
                        "saved. Check write permission, available disk space, and whether another program is "
                        "locking the reports directory.",
                        path, error);
}

std::string message_could_not_save_quiz_report(Language language, std::string_view path,
                                               std::string_view error) {
  return path_and_error(language,
                        "Could not save quiz report to {path}: {error}\n\nThe report was not saved. Check "
                        "write permission, available disk space, and whether another program is "
                        "locking the reports directory.",
                        path, error);
}

std::string message_could_not_save_review_report(Language language, std::string_view path,
                                                 std::string_view error) {
  return path_and_error(language,
                        "Could not save review report to {path}: {error}\n\nThe report was not saved. Check "
                        "write permission, available disk space, and whether another program is "
                        "locking the reports directory.",
                        path, error);
}

// The deck did open, so this is a warning and not a refusal: only the daily full backup is
// missing. It fills three placeholders, two of them paths, which neither of the two-value helpers
// above can do.
std::string message_could_not_write_automatic_backup_warning(Language language,
                                                             const std::filesystem::path& deck_path,
                                                             const std::filesystem::path& backup_dir,
                                                             std::string_view error) {
  return translate_message(
      language,
      "Warning: could not write the automatic full deck backup for {deck_path} to "
      "{backup_dir}: {error}\n\nThe deck opened, but the daily full backup was not refreshed.",
      {path_arg("deck_path", deck_path), path_arg("backup_dir", backup_dir), text_arg("error", error)});
}

std::string message_could_not_write_file(Language language, const std::filesystem::path& path,
                                         std::string_view source) {
  return file_path_and_source(
      language,
      "Could not write {path}: {source}\n\nThe requested change was not saved. Check write "
      "permission, available disk space, and whether another program is locking the file.",
      path, source);
}

// Names the settings key but not its value: the value is not valid UTF-8, so it could not be shown
// faithfully. The user finds the setting by its key.
std::string message_settings_value_not_utf8(Language language, const std::filesystem::path& path,
                                            std::string_view key) {
  return translate_message(
      language,
      "The settings were not saved in {path}: the value of {key} is not valid UTF-8 text, "
      "which the settings file cannot hold. Change that value and try again.",
      {path_arg("path", path), text_arg("key", key)});
}

// Covers values that hold control characters, while message_settings_value_not_utf8 covers bytes
// that are not UTF-8 text at all. Both say that the settings were not saved, so neither suits a
// save that merely skipped the value.
std::string message_settings_value_has_control_characters(Language language,
                                                          const std::filesystem::path& path,
                                                          std::string_view key) {
  return translate_message(language,
                           "The settings were not saved in {path}: the value of {key} holds control "
                           "characters, which the settings file does not keep.",
                           {path_arg("path", path), text_arg("key", key)});
}

std::string message_could_not_write_full_deck_backup(Language language, std::string_view error) {
  return fill_text(
      language,
      "Brelin could not write the full compressed deck backup: {error}\n\nThe backup was not written.",
      "error", error);
}

// The path comes last, after the question, so a long one does not break up the sentence the user
// has to answer.
std::string message_create_missing_deck_question(Language language, std::string_view deck_path) {
  return fill_shown_path(
      language, "The selected deck file does not exist.\n\nCreate an empty deck there?\n\n{deck_path}",
      "deck_path", deck_path);
}

// The count is used twice: counted picks the template by it, and count_arg then puts it into the
// text. In English, 1 gives "Deleted 1 file or folder" and 4 gives "Deleted 4 files or folders".
// Both uses must get the same number, or the noun would not match the figure.
std::string message_deleted_backup_directory_entries(Language language, std::uint64_t removed_count) {
  return translate_message(
      language,
      counted(language, "Deleted {removed_count} file or folder from the backup directory.",
              "Deleted {removed_count} files or folders from the backup directory.", removed_count),
      {count_arg("removed_count", removed_count)});
}

// Two independent counts each need a singular and a plural, which makes four whole templates.
// Removing 3 backups and keeping 1 reads "Deleted 3 obsolete backups. Kept 1 backup." in English,
// the third form.
std::string message_deleted_obsolete_backups(Language language, std::uint64_t removed_count,
                                             std::uint64_t kept_count) {
  // The order of the forms carries meaning: one removed and one kept, one removed and several
  // kept, several removed and one kept, several of both. The templates are told apart by position
  // alone, so reordering them would pair counts with the wrong nouns.
  static constexpr TwoCountTemplates kForms{
      "Deleted {removed_count} obsolete backup. Kept {kept_count} backup.",
      "Deleted {removed_count} obsolete backup. Kept {kept_count} backups.",
      "Deleted {removed_count} obsolete backups. Kept {kept_count} backup.",
      "Deleted {removed_count} obsolete backups. Kept {kept_count} backups."};
  // The removed count goes before the kept count, matching the order of kForms. Swapped, 3 removed
  // and 1 kept would select the second form and read "Deleted 3 obsolete backup. Kept 1 backups."
  return translate_message(
      language, lookup_two_count_translation(language_code(language), kForms, removed_count, kept_count),
      {count_arg("removed_count", removed_count), count_arg("kept_count", kept_count)});
}

// The count follows a label instead of standing before a noun, so a single template reads
// correctly for 1 file as well as for 5 and no plural choice is needed.
std::string message_exported_deck_bundle(Language language, std::string_view path, std::uint64_t file_count) {
  return translate_message(language,
                           "Exported the full deck bundle to:\n\n{path}\n\nFiles included: {file_count}",
                           {shown_path_arg("path", path), count_arg("file_count", file_count)});
}

// Only this version tells the user that the archive holds the review database. Callers should pick
// it exactly when the history was exported, since someone who shares the file may rely on that
// sentence.
std::string message_exported_deck_bundle_with_history(Language language, std::string_view path,
                                                      std::uint64_t file_count) {
  return translate_message(
      language,
      "Exported the full deck bundle with study history to:\n\n{path}\n\nFiles included: "
      "{file_count}\n\nThis archive includes the review database.",
      {shown_path_arg("path", path), count_arg("file_count", file_count)});
}

// The path shown is the deck that was missing, not the default one that opened in its place. The
// text fits only once the default deck is really open.
std::string message_last_open_deck_not_found(Language language, const std::filesystem::path& missing) {
  return translate_message(
      language, "The last open deck {deck_path} was not found, so the default deck opened instead.",
      {path_arg("deck_path", missing)});
}

// Sets the error in a paragraph of its own between fixed texts, so it may be a complete message of
// several sentences. Both paths are shown whatever the cause, because the advice on permissions
// and locks applies to either file.
std::string message_no_deck_open(Language language, std::string_view error,
                                 const std::filesystem::path& deck_path,
                                 const std::filesystem::path& review_db_path) {
  return translate_message(
      language,
      "No deck is currently open.\n\n{error}\n\nDeck file: {deck_path}\nReview database: "
      "{review_db_path}\n\nFix the file or folder permissions, close any program locking these "
      "files, or open another deck.",
      {text_arg("error", error), path_arg("deck_path", deck_path),
       path_arg("review_db_path", review_db_path)});
}

// The note appears only while review database backups are off; with backups on, the empty key
// makes question_with_note return the question alone.
std::string message_reclaim_database_space_question(Language language, bool review_db_backups_off) {
  return question_with_note(
      language,
      "Reclaim unused space in the review database? This rewrites the database file and may take some time.",
      review_db_backups_off
          ? "Review database backups are off. Make sure you have a backup if you are concerned."
          : "");
}

// Only the template is translated here. study_history and overwrite_notice are inserted as
// argument texts, so the caller should pass them already in the user's language. The counts stand
// after labels and need no plural forms. As overwrite_notice ends the message, an empty one leaves
// just the line breaks before it.
std::string message_restore_deck_bundle_question(Language language, std::string_view path,
                                                 std::string_view deck_file_name, std::uint64_t card_count,
                                                 std::uint64_t audio_file_count, std::uint64_t file_count,
                                                 std::string_view study_history,
                                                 std::string_view overwrite_notice) {
  return translate_message(
      language,
      "Restore this full deck bundle?\n\nBundle:\n{path}\n\nDeck file: {deck_file_name}\nCards: "
      "{card_count}\nAudio files: {audio_file_count}\nFiles: {file_count}\nStudy history: "
      "{study_history}\n\n{overwrite_notice}",
      {shown_path_arg("path", path), shown_path_arg("deck_file_name", deck_file_name),
       count_arg("card_count", card_count), count_arg("audio_file_count", audio_file_count),
       count_arg("file_count", file_count), text_arg("study_history", study_history),
       text_arg("overwrite_notice", overwrite_notice)});
}

// As in the question asked before a restore, study_history and backup_notice arrive as finished
// texts and are only put in place. The path is the restored deck's, whereas
// message_restore_deck_bundle_question shows that of the bundle.
std::string message_restored_deck_bundle(Language language, std::string_view deck_path,
                                         std::uint64_t card_count, std::uint64_t audio_file_count,
                                         std::string_view study_history, std::string_view backup_notice) {
  return translate_message(
      language,
      "Restored the full deck bundle into:\n\n{deck_path}\n\nCards: {card_count}\nAudio files: "
      "{audio_file_count}\nStudy history: {study_history}\n\n{backup_notice}",
      {shown_path_arg("deck_path", deck_path), count_arg("card_count", card_count),
       count_arg("audio_file_count", audio_file_count), text_arg("study_history", study_history),
       text_arg("backup_notice", backup_notice)});
}

std::string message_saved_exam_report(Language language, std::string_view path) {
  return fill_shown_path(language, "Saved exam report: {path}", "path", path);
}

std::string message_saved_learning_dashboard_report(Language language, std::string_view path) {
  return fill_shown_path(language, "Saved learning dashboard report: {path}", "path", path);
}

std::string message_saved_quiz_report(Language language, std::string_view path) {
  return fill_shown_path(language, "Saved quiz report: {path}", "path", path);
}

std::string message_saved_study_session_report(Language language, std::string_view path) {
  return fill_shown_path(language, "Saved study session report: {path}", "path", path);
}

// Chooses at most one note from the two flags, and backups being off takes precedence. If both
// flags are true, the user reads that the process is irreversible and nothing about the retained
// backup; if both are false, the question stands alone.
std::string message_scrub_review_database_question(Language language, bool review_db_backups_off,
                                                   bool retained_backup_overwritten) {
  // Starts out empty, which question_with_note takes as "no note", so the case where neither flag
  // is set needs no branch.
  std::string_view note;
  if (review_db_backups_off) {
    note = "Review database backups are off. This process is irreversible.";
  } else if (retained_backup_overwritten) {
    note = "The retained review database backup will be overwritten before this change.";
  }
  return question_with_note(
      language, "Delete dormant review database data for removed cards and inactive reverse cards?", note);
}

// Selects the template and fills it in two steps, as message_deleted_backup_directory_entries
// does, with the same count for both: 1 reads "1 dormant row" and 12 reads "12 dormant rows" in
// English.
std::string message_scrubbed_review_database(Language language, std::uint64_t removed_rows) {
  return translate_message(
      language,
      counted(language, "Scrubbed review database and removed {removed_rows} dormant row.",
              "Scrubbed review database and removed {removed_rows} dormant rows.", removed_rows),
      {count_arg("removed_rows", removed_rows)});
}

// The text explains the answers by name, so the dialog that shows it must offer Yes and No, with
// Yes leading to opening a deck and No to quitting.
std::string message_startup_failed_question(Language language, std::string_view error) {
  return fill_text(
      language,
      "Brelin could not finish startup.\n\n{error}\n\nChoose Yes to open a deck, or No to quit Brelin.",
      "error", error);
}

// The error follows a full stop, unlike the messages that put it after a colon, so it reads
// properly only as a full sentence with its own capital and stop.
std::string message_unable_to_start_review(Language language, std::string_view error) {
  return fill_text(language, "Unable to start review. {error}", "error", error);
}

// For a guide that is absent from the given path; message_could_not_open_user_guide is for a guide
// that could not be opened. Neither takes an error text, so the path is the only clue the user
// gets.
std::string message_user_guide_not_found(Language language, const std::filesystem::path& path) {
  return translate_message(language, "The compiled user guide was not found:\n\n{path}",
                           {path_arg("path", path)});
}

// Warns that the deletion goes beyond the program's own backups, because everything in the folder
// is removed. Keep that sentence in step with what the wipe deletes: it is the user's last notice
// before files of other origin are lost.
std::string message_wipe_backup_directory_question(Language language, std::string_view backup_dir) {
  return fill_shown_path(
      language,
      "Delete every file and folder in the backup directory {backup_dir}? This includes files that may "
      "not have been generated or tracked by Brelin. This cannot be undone.",
      "backup_dir", backup_dir);
}

// Reports the compressed backup in the same shape as message_exported_deck_bundle, with the path
// in its own paragraph and the count after a label, so one template serves any number of files.
std::string message_wrote_full_deck_backup(Language language, std::string_view path,
                                           std::uint64_t file_count) {
  return translate_message(
      language, "Wrote the full compressed deck backup to:\n\n{path}\n\nFiles included: {file_count}",
      {shown_path_arg("path", path), count_arg("file_count", file_count)});
}

}  // namespace brelin
