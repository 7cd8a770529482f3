// Builders of synchronisation and the sync login, audio playback and generation, exams, quizzes and the
// learning dashboard.
#include "settings/messages.h"

#include "settings/message_arguments.h"

namespace brelin {

using namespace message_detail;

namespace {

// The whole message when a sign-out finds no login, shared through owner_message by the local
// message and the two server ones.
constexpr std::string_view kNoSyncLoginStored = "No sync login was stored.";

// Passes one template as both singular and plural, since the English reads alike for both. The
// number handed over for the choice of form is total_questions, not answered_questions: for "3 of
// 10 answered" it is 10. The template must hold both placeholders.
std::string progress_message(Language language, std::string_view message_template,
                             std::uint64_t answered_questions, std::uint64_t total_questions) {
  return translate_counted_message(
      language, message_template, message_template, total_questions,
      {count_arg("answered_questions", answered_questions), count_arg("total_questions", total_questions)});
}

// The sign-out messages: the template filled with the owner, or the fixed sentence when none was stored.
std::string owner_message(Language language, std::string_view message_template,
                          std::optional<std::string_view> owner_identity) {
  // An absent owner replaces the message entirely, so a template need not make sense without a
  // name. An owner that is present but empty still takes the template.
  if (!owner_identity) return std::string(translated(language, kNoSyncLoginStored));
  // Owners, deck labels and revisions go through fill_outside or outside_arg here, and paths
  // through the shown_path forms; a new value of either kind should follow suit.
  return fill_outside(language, message_template, "owner_identity", *owner_identity);
}

// Gives a lower-case word to stand after a label inside a larger message, which then needs only
// one template for both cases.
std::string study_history_word(Language language, bool included) {
  return std::string(translated(language, included ? "included" : "not included"));
}

// "<template filled with count>\n" when the count is above 0, else nothing.
std::string optional_count_line(Language language, std::string_view line_template, std::string_view name,
                                std::uint64_t count) {
  // The line break belongs to the line template, so an empty result takes the whole line away: 0
  // gives an empty string, 3 gives the filled line with its break.
  if (count == 0) return {};
  return translate_message(language, line_template, {count_arg(name, count)});
}

}  // namespace

// Only answers goes in as a number. The confidence, target, observed value and status must arrive
// already formatted and worded in the same language.
std::string message_calibration_line(Language language, std::string_view confidence, std::string_view target,
                                     std::string_view observed, std::uint64_t answers,
                                     std::string_view status) {
  return translate_message(
      language, "{confidence}: target {target}; observed {observed}; answers: {answers}; {status}",
      {text_arg("confidence", confidence), text_arg("target", target), text_arg("observed", observed),
       count_arg("answers", answers), text_arg("status", status)});
}

// Takes no value, so the text is looked up without filling. It states that the change was not
// saved, so it fits only where nothing has been stored.
std::string message_no_keyring_for_sync_login(Language language) {
  return translated_text(language,
                         "No keyring is available to keep the sync login.\n\nThe requested change was not "
                         "saved. Start a Secret Service keyring, such as GNOME Keyring or the one in "
                         "KeePassXC, and try again.");
}

// Speaks only of the stored login, unlike the two invalidation messages, which also report a
// change on the server. Without an owner the reader is told that no login was stored, not that one
// was cleared.
std::string message_cleared_sync_login(Language language, std::optional<std::string_view> owner_identity) {
  return owner_message(language,
                       "Brelin has cleared the stored sync login.\n\nPrevious owner: {owner_identity}",
                       owner_identity);
}

// The one number both selects the sentence and fills the placeholder, so the two cannot disagree.
// It is worded as answers here but as cards in message_started_exam_session.
std::string message_completed_exam_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Completed exam session with {total_cards} answer.",
                      "Completed exam session with {total_cards} answers.", "total_cards", total_cards);
}

std::string message_completed_quiz_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Completed quiz session with {total_cards} answer.",
                      "Completed quiz session with {total_cards} answers.", "total_cards", total_cards);
}

// For a failure with no output report to point to; message_could_not_generate_audio_report names
// the report instead of suggesting what to check.
std::string message_could_not_generate_audio(Language language, std::string_view error) {
  return fill_text(
      language,
      "Brelin could not generate audio: {error}\n\nCheck that voice is beside brelin and that the "
      "current deck file is available.",
      "error", error);
}

std::string message_could_not_generate_audio_report(Language language, std::string_view error,
                                                    std::string_view report_path) {
  return translate_message(language,
                           "Brelin could not generate audio: {error}\n\nOutput report: {report_path}",
                           {text_arg("error", error), shown_path_arg("report_path", report_path)});
}

std::string message_could_not_play_audio_file(Language language, std::string_view path) {
  return fill_shown_path(language, "Could not play audio file: {path}", "path", path);
}

std::string message_contacting_sync_server(Language language, std::string_view server) {
  return fill_text(language, "Contacting {server}...", "server", server);
}

std::string message_could_not_read_remote_sync_state(Language language, std::string_view error) {
  return fill_text(language, "Could not read remote sync state: {error}", "error", error);
}

// Describes a logout that is only half done: the local login must already be cleared when this is
// shown, while the token may still work on the server.
std::string message_could_not_revoke_sync_token(Language language, std::string_view error) {
  return fill_text(language,
                   "The local login was cleared, but Brelin could not revoke the server token: {error}",
                   "error", error);
}

// No noun follows the count, so one template does for every number: 12 with "4 minutes" gives "12
// (estimated time: 4 minutes)". The time must already be worded in the same language.
std::string message_count_with_estimated_time(Language language, std::uint64_t count,
                                              std::string_view estimated_time) {
  return translate_message(language, "{count} (estimated time: {estimated_time})",
                           {count_arg("count", count), text_arg("estimated_time", estimated_time)});
}

// Both owners have the same type and are easy to swap: remote_owner holds the deck on the server,
// current_owner is the account logged in here. The text says the deck will not be uploaded, so the
// caller must not go on with the upload.
std::string message_deck_owned_by_other_account(Language language, std::string_view remote_owner,
                                                std::string_view current_owner) {
  return translate_message(
      language,
      "This deck is already owned on the sync server by {remote_owner}. Brelin is logged in as "
      "{current_owner}, so "
      "it will not upload this deck. Use Edit Deck Metadata -> Make Independent Copy if this should become "
      "your own "
      "synced copy.",
      {outside_arg("remote_owner", remote_owner), outside_arg("current_owner", current_owner)});
}

// The text promises that the remote metadata and bundles go and the local deck stays, so a change
// to what the deletion covers has to be matched here.
std::string message_delete_synced_deck_question(Language language, std::string_view deck_label) {
  return fill_outside(
      language,
      "Delete this deck from the sync server?\n\n{deck_label}\n\nThis deletes the remote deck metadata "
      "and all stored sync bundles for this deck. It does not delete your local deck.",
      "deck_label", deck_label);
}

std::string message_deleted_synced_deck(Language language, std::string_view deck_label) {
  return fill_outside(language, "Deleted the synced deck.\n\n{deck_label}", "deck_label", deck_label);
}

// For a deck whose sync ID matches nothing local. Where a local deck would be replaced,
// message_replace_local_deck_from_sync_question is the one to ask.
std::string message_download_new_synced_deck_question(Language language, std::string_view sync_directory) {
  return fill_shown_path(
      language,
      "Download and restore this deck from the sync target?\n\nSync target: {sync_directory}\n\nNo "
      "local deck with this sync ID was found. Brelin will restore it as a separate deck and will avoid "
      "overwriting existing deck files.",
      "sync_directory", sync_directory);
}

std::string message_downloaded_and_restored_deck(Language language, std::string_view deck_path,
                                                 std::string_view revision, bool with_study_history,
                                                 std::optional<std::string_view> backup_path) {
  // An absent backup_path is reported as nothing having been overwritten, so it must not be left
  // out for another reason, such as a failed backup. The fixed sentence is copied into a
  // std::string so that both branches have one type.
  const std::string backup_notice =
      backup_path ? fill_shown_path(language, "Backup of overwritten deck: {path}", "path", *backup_path)
                  : std::string(translated(language, "No existing deck was overwritten."));
  return translate_message(
      language,
      "Downloaded and restored the deck from the sync target.\n\nDeck file: {deck_path}\n"
      "Revision: {revision}\nStudy history: {study_history}\n\n{backup_notice}",
      {shown_path_arg("deck_path", deck_path), outside_arg("revision", revision),
       text_arg("study_history", study_history_word(language, with_study_history)),
       text_arg("backup_notice", backup_notice)});
}

// The five figures come as text, so each may carry more than a number, such as an estimated time.
// They are shown as given; nothing here checks that a longer period includes the shorter ones.
std::string message_due_forecast(Language language, std::string_view due_now,
                                 std::string_view due_within_24_hours, std::string_view due_within_3_days,
                                 std::string_view due_within_7_days, std::string_view due_within_30_days) {
  return translate_message(
      language,
      "Available now: {due_now}\nDue within 24 hours: {due_within_24_hours}\nDue within 3 days: "
      "{due_within_3_days}\nDue within 7 days: {due_within_7_days}\nDue within 30 days: "
      "{due_within_30_days}",
      {text_arg("due_now", due_now), text_arg("due_within_24_hours", due_within_24_hours),
       text_arg("due_within_3_days", due_within_3_days), text_arg("due_within_7_days", due_within_7_days),
       text_arg("due_within_30_days", due_within_30_days)});
}

// Both number forms are whole sentences because the verb changes along with the noun: "1 answer
// has", "2 answers have".
std::string message_exam_is_finished(Language language, std::uint64_t submitted_answers) {
  return fill_counted(language, "Exam is finished.\n\n{submitted_answers} answer has been submitted.",
                      "Exam is finished.\n\n{submitted_answers} answers have been submitted.",
                      "submitted_answers", submitted_answers);
}

std::string message_exam_progress(Language language, std::uint64_t answered_questions,
                                  std::uint64_t total_questions) {
  return progress_message(language, "Exam: {answered_questions} of {total_questions} answered.",
                          answered_questions, total_questions);
}

// active_card_count must already leave out suspended and deferred cards, since the text says they
// are excluded and the number is shown as given.
std::string message_exam_setup_size_hint(Language language, std::uint64_t active_card_count) {
  return fill_counted(
      language,
      "Choose how much of the active deck to examine. {active_card_count} card is available. "
      "Suspended and deferred cards are excluded.",
      "Choose how much of the active deck to examine. {active_card_count} cards are available. "
      "Suspended and deferred cards are excluded.",
      "active_card_count", active_card_count);
}

// Differs from message_exam_is_finished only in its first sentence, so a change to the wording of
// the count belongs in both.
std::string message_exam_time_is_out(Language language, std::uint64_t submitted_answers) {
  return fill_counted(language, "Time is out.\n\n{submitted_answers} answer has been submitted.",
                      "Time is out.\n\n{submitted_answers} answers have been submitted.", "submitted_answers",
                      submitted_answers);
}

std::string message_exam_time_remaining(Language language, std::string_view remaining) {
  return fill_text(language, "Exam time remaining: {remaining}", "remaining", remaining);
}

std::string message_generated_audio_status(Language language, std::uint64_t generated_cards) {
  return fill_counted(language, "Audio generated for {generated_cards} card.",
                      "Audio generated for {generated_cards} cards.", "generated_cards", generated_cards);
}

std::string message_generated_audio_report(Language language, const GeneratedAudioCounts& counts,
                                           std::string_view report_path) {
  // The three optional placeholders stand side by side with no break between them, as each line
  // brings its own. With 2 changed, 0 untracked and 1 overwritten file, two lines appear before
  // the preserved files and no gap is left; a break added to the template would leave an empty
  // line whenever a count is 0. The remaining counts are shown even at 0.
  return translate_message(
      language,
      "Brelin finished generating audio for the current deck.\n\nCards with generated audio: "
      "{generated_cards}\nNew "
      "audio files generated: {generated_new_files}\n{changed_line}{untracked_line}{overwrite_line}Existing "
      "untracked audio files preserved: {preserved_existing_files}\nSkipped already tracked audio files: "
      "{skipped_unchanged}\nSkipped cards without stable IDs: {skipped_missing_id}\nSkipped empty card "
      "sides: "
      "{skipped_empty_text}\n\nOutput report: {report_path}",
      {count_arg("generated_cards", counts.generated_cards),
       count_arg("generated_new_files", counts.generated_new_files),
       text_arg("changed_line",
                optional_count_line(
                    language, "Managed audio files regenerated or converted: {regenerated_changed_files}\n",
                    "regenerated_changed_files", counts.regenerated_changed_files)),
       text_arg("untracked_line",
                optional_count_line(language,
                                    "Existing untracked audio files regenerated to create the manifest: "
                                    "{regenerated_untracked_files}\n",
                                    "regenerated_untracked_files", counts.regenerated_untracked_files)),
       text_arg("overwrite_line",
                optional_count_line(language,
                                    "Files force-regenerated by explicit overwrite: {overwritten_files}\n",
                                    "overwritten_files", counts.overwritten_files)),
       count_arg("preserved_existing_files", counts.preserved_existing_files),
       count_arg("skipped_unchanged", counts.skipped_unchanged),
       count_arg("skipped_missing_id", counts.skipped_missing_id),
       count_arg("skipped_empty_text", counts.skipped_empty_text),
       shown_path_arg("report_path", report_path)});
}

// The owner is required for this question, while the messages about the result accept that none
// was stored.
std::string message_invalidate_all_sync_tokens_question(Language language, std::string_view owner_identity) {
  return fill_outside(
      language,
      "Invalidate every Brelin sync token for {owner_identity} on this server?\n\nThis logs out every "
      "copied Brelin folder and device currently using this sync account. Use it if a copied Brelin "
      "folder or device may be compromised.",
      "owner_identity", owner_identity);
}

// The owner stands in the middle of the sentence, which is why a missing one has to replace the
// whole message.
std::string message_invalidated_all_sync_tokens(Language language,
                                                std::optional<std::string_view> owner_identity) {
  return owner_message(
      language,
      "Brelin has invalidated every sync token for {owner_identity} on this server and cleared the "
      "stored sync login.",
      owner_identity);
}

// Covers the single token in use, where message_invalidated_all_sync_tokens covers all those of
// the account.
std::string message_invalidated_sync_token(Language language,
                                           std::optional<std::string_view> owner_identity) {
  return owner_message(
      language,
      "Brelin has invalidated this sync token on the server and cleared the stored sync login.\n\n"
      "Previous owner: {owner_identity}",
      owner_identity);
}

// For when no browser could be started: the user has to copy the URL from this text, so it must be
// passed complete.
std::string message_open_authorization_url_manually(Language language, std::string_view authorization_url) {
  return fill_text(
      language,
      "Could not open the browser automatically. Open this authorization URL manually, then paste the "
      "authorization code into the next dialogue.\n\nAuthorization URL: {authorization_url}",
      "authorization_url", authorization_url);
}

// Returns a lower-case fragment to set in a longer line. The words already give the direction, so
// the difference should come without a sign: 5 rather than -5.
std::string message_over_confident_by(Language language, std::string_view difference) {
  return fill_text(language, "over-confident by {difference}", "difference", difference);
}

// current_question is shown unchanged and so must count from 1: the first of ten is passed as 1,
// not as an index of 0.
std::string message_question_heading(Language language, std::uint64_t current_question,
                                     std::uint64_t total_questions, std::string_view prompt) {
  return translate_message(language, "Question {current_question} of {total_questions}: {prompt}",
                           {count_arg("current_question", current_question),
                            count_arg("total_questions", total_questions), text_arg("prompt", prompt)});
}

// The number follows a colon with no noun to agree with it, so a single template without a plural
// form is enough.
std::string message_quiz_active_cards_available(Language language, std::uint64_t active_card_count) {
  return translate_message(language, "Active cards available for quiz: {active_card_count}.",
                           {count_arg("active_card_count", active_card_count)});
}

std::string message_quiz_needs_four_choices(Language language, std::uint64_t distinct_answer_choices) {
  // The 4 is fixed in the wording, so it must be changed together with the limit wherever that is
  // applied.
  constexpr std::string_view kText =
      "Quiz mode needs at least 4 distinct answer choices in one study direction; this deck has "
      "{distinct_answer_choices}.";
  // The same text serves as singular and plural, since the English sentence ends in the bare
  // number.
  return fill_counted(language, kText, kText, "distinct_answer_choices", distinct_answer_choices);
}

std::string message_quiz_progress(Language language, std::uint64_t answered_questions,
                                  std::uint64_t total_questions) {
  return progress_message(language, "Quiz: {answered_questions} of {total_questions} answered.",
                          answered_questions, total_questions);
}

// The verdict is translated as a separate lower-case word and then set before the full stop, as in
// "Question 2 of 10: incorrect." The position must count from 1, as nothing is added to it.
std::string message_quiz_review_question_result(Language language, std::uint64_t current_answer,
                                                std::uint64_t total_answers, bool correct) {
  return translate_message(
      language, "Question {current_answer} of {total_answers}: {result}.",
      {count_arg("current_answer", current_answer), count_arg("total_answers", total_answers),
       text_arg("result", translated(language, correct ? "correct" : "incorrect"))});
}

// Gives the two reasons for removal as separate counts and no total;
// message_removed_inoperative_audio states the total afterwards. The counts have to be known
// before the user is asked.
std::string message_remove_inoperative_audio_question(Language language, std::string_view sidecar_dir,
                                                      std::uint64_t removed_card_count,
                                                      std::uint64_t shadowed_format_count) {
  return translate_message(
      language,
      "Remove inoperative audio files from {sidecar_dir}?\n\nFiles for cards no longer in the "
      "deck: {removed_card_count}\nFiles hidden by a preferred format: {shadowed_format_count}\n\n"
      "This deletes files from the deck sidecar directory. This cannot be undone.",
      {shown_path_arg("sidecar_dir", sidecar_dir), count_arg("removed_card_count", removed_card_count),
       count_arg("shadowed_format_count", shadowed_format_count)});
}

// Four numbers of one type are easy to swap. removed_files is passed in rather than added up from
// the two reasons, so the caller must keep them in step.
std::string message_removed_inoperative_audio(Language language, std::uint64_t removed_files,
                                              std::uint64_t removed_card_files,
                                              std::uint64_t shadowed_format_files,
                                              std::uint64_t manifest_entries_removed) {
  return translate_message(
      language,
      "Inoperative audio files removed: {removed_files}.\nFiles for cards no longer in the deck: "
      "{removed_card_files}.\nFiles hidden by a preferred format: {shadowed_format_files}.\n"
      "Manifest entries removed: {manifest_entries_removed}.",
      {count_arg("removed_files", removed_files), count_arg("removed_card_files", removed_card_files),
       count_arg("shadowed_format_files", shadowed_format_files),
       count_arg("manifest_entries_removed", manifest_entries_removed)});
}

std::string message_replace_local_deck_from_sync_question(Language language, std::string_view sync_directory,
                                                          std::string_view deck_path,
                                                          bool with_study_history) {
  // with_study_history must be the value the restore itself uses, since it decides whether the
  // user is told that the review database will be replaced or kept.
  const std::string_view scope =
      with_study_history
          ? translated(
                language,
                "This will replace the local deck file, audio files, and review database for that deck.")
          : translated(
                language,
                "This will replace the local deck file and audio files for that deck. The local review "
                "database will be kept.");
  // The chosen sentence is followed by a space and a further sentence, so it must end with its own
  // full stop and no line break. The promised backup applies to both cases and has to be written
  // before any deck file is replaced.
  return translate_message(
      language,
      "Download and restore this deck from the sync target?\n\nSync target: {sync_directory}\n\n"
      "Local deck to replace: {deck_path}\n\n{replacement_scope} Brelin will write a full "
      "compressed backup before replacing existing deck files.",
      {shown_path_arg("sync_directory", sync_directory), shown_path_arg("deck_path", deck_path),
       text_arg("replacement_scope", scope)});
}

std::string message_started_exam_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Started an exam session with {total_cards} card.",
                      "Started an exam session with {total_cards} cards.", "total_cards", total_cards);
}

// The placeholder is named total_cards although the sentence counts questions; a reworded template
// must keep that name, as the value is passed under it.
std::string message_started_quiz_session(Language language, std::uint64_t total_cards) {
  return fill_counted(language, "Started a quiz session with {total_cards} question.",
                      "Started a quiz session with {total_cards} questions.", "total_cards", total_cards);
}

std::string message_sync_logged_in_as(Language language, std::string_view owner_identity) {
  return fill_outside(language, "Brelin is logged in to the sync server as {owner_identity}.", "owner_identity",
                   owner_identity);
}

// The counterpart of message_open_authorization_url_manually for when the browser did start; the
// URL is still shown, so the page can also be opened by hand.
std::string message_sync_login_browser_opened(Language language, std::string_view authorization_url) {
  return fill_text(
      language,
      "A browser has been opened for sync login. After authorising Brelin, paste the authorization "
      "code here.\n\nAuthorization URL: {authorization_url}",
      "authorization_url", authorization_url);
}

// The text itself explains Yes, No and Cancel, so the dialogue must offer those three and act as
// told: Yes overwrites the remote deck, No replaces the local files after a backup, and Cancel
// changes nothing. Mixing them up would lose data on one side.
std::string message_sync_revision_conflict_question(Language language,
                                                    std::optional<std::string_view> local_revision,
                                                    std::optional<std::string_view> remote_revision) {
  // Takes the place of an absent revision on either side, so a deck with no last-seen revision
  // shows a translated "none" instead of an empty field.
  const std::string_view none = translated(language, "none");
  return translate_message(language,
                           "The server has a newer revision of this deck than this Brelin installation last "
                           "saw.\n\nLocal last-seen "
                           "revision: {local_revision}\nRemote revision: {remote_revision}\n\nChoose Yes to "
                           "force upload and replace the "
                           "remote deck with this local copy. Changes made elsewhere that are not present "
                           "here will be lost.\n\nChoose No "
                           "to download the remote copy instead. Brelin will write a full compressed backup "
                           "before replacing local "
                           "files.\n\nChoose Cancel to do nothing.",
                           {outside_arg("local_revision", local_revision.value_or(none)),
                            outside_arg("remote_revision", remote_revision.value_or(none))});
}

// The opposite of message_over_confident_by: the caller chooses between the two by the direction
// of the gap and passes only its size.
std::string message_under_confident_by(Language language, std::string_view difference) {
  return fill_text(language, "under-confident by {difference}", "difference", difference);
}

// The parameters come as UUID, revision and directory, while the text shows revision, directory
// and UUID. Values are tied to placeholders by name, so the order of the argument list does not
// matter, but the order in the call does.
std::string message_uploaded_deck(Language language, std::string_view deck_uuid, std::string_view revision,
                                  std::string_view sync_directory) {
  return translate_message(language,
                           "Uploaded the deck to the sync target.\n\nRevision: {revision}\nSync target: "
                           "{sync_directory}\n\nTechnical details:\nDeck UUID: {deck_uuid}",
                           {text_arg("deck_uuid", deck_uuid), outside_arg("revision", revision),
                            shown_path_arg("sync_directory", sync_directory)});
}

// The bounds are ready text, so nothing here checks that lower is the smaller: "5" and "10" give
// "5 to 10". Going through a template lets the joining word be translated.
std::string message_value_range(Language language, std::string_view lower, std::string_view upper) {
  return translate_message(language, "{lower} to {upper}",
                           {text_arg("lower", lower), text_arg("upper", upper)});
}

}  // namespace brelin
