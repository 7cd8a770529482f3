// The user messages with variable parts: one builder per sentence. Each builder takes the interface language
// and typed values, picks its English template (by a count or a flag where it has several forms), translates
// it and fills its placeholders. Callers never assemble these sentences themselves.
//
// Value rendering: counts in plain decimal digits, signed numbers with a leading '-', paths taken as
// std::filesystem::path in display form (invalid UTF-8 shown as U+FFFD), texts inserted unchanged (error
// texts exactly as the failing operation gave them; interface words already translated by the caller).
// A count that chooses a text chooses the singular for exactly 1 and the plural for every other count.
//
// Every builder is a pure function returning a new text owned by the caller; none fails. Any thread may call
// them (the settings reader and writer messages also run on the sync worker threads).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/language.h"

namespace brelin {

struct SessionSummary;
struct ExamSummary;
struct QuizSummary;

// A pair of English templates that a count chooses between.
struct CountedTemplate {
  std::string_view singular;
  std::string_view plural;
};

// The four questions of the bulk actions on the shown cards, for message_bulk_shown_cards_question.
inline constexpr CountedTemplate kFlagShownCardsQuestion{
    "Flag {affected_card_count} of {shown_card_count} currently shown card? Cards already flagged will be "
    "left "
    "unchanged.",
    "Flag {affected_card_count} of {shown_card_count} currently shown cards? Cards already flagged will be "
    "left "
    "unchanged."};
inline constexpr CountedTemplate kSuspendShownCardsQuestion{
    "Suspend {affected_card_count} of {shown_card_count} currently shown card? Cards already suspended will "
    "be "
    "left unchanged.",
    "Suspend {affected_card_count} of {shown_card_count} currently shown cards? Cards already suspended will "
    "be "
    "left unchanged."};
inline constexpr CountedTemplate kUnsuspendShownCardsQuestion{
    "Unsuspend {affected_card_count} of {shown_card_count} currently shown card? Cards not suspended will be "
    "left unchanged.",
    "Unsuspend {affected_card_count} of {shown_card_count} currently shown cards? Cards not suspended will "
    "be "
    "left unchanged."};
inline constexpr CountedTemplate kUnflagShownCardsQuestion{
    "Unflag {affected_card_count} of {shown_card_count} currently shown card? Cards not flagged will be left "
    "unchanged.",
    "Unflag {affected_card_count} of {shown_card_count} currently shown cards? Cards not flagged will be "
    "left "
    "unchanged."};

// The help pages, on the project's own site. Both are translation keys: the wiki address gets the page of
// the interface language. The browser is handed no https: address outside kProgramPagesPrefix.
inline constexpr std::string_view kProgramPagesPrefix = "https://codeberg.org/brelin/brelin/";
inline constexpr std::string_view kBugReportPageAddress = "https://codeberg.org/brelin/brelin/issues/new";
inline constexpr std::string_view kProjectWikiAddress = "https://codeberg.org/brelin/brelin/wiki/Home";

// The program's version text, as the About box shows it.
inline constexpr std::string_view kProgramVersion = "0.1.10";

// ---- Study sessions, card operations, deck view, card details ----

std::string message_available_now_scheduled_at(Language language, std::string_view scheduled_at);
// `shown_card_count` chooses between the caller's templates (one of the k*ShownCardsQuestion pairs).
std::string message_bulk_shown_cards_question(Language language, const CountedTemplate& question,
                                              std::uint64_t affected_card_count,
                                              std::uint64_t shown_card_count);
std::string message_card_added(Language language, std::uint64_t total_cards);
std::string message_card_added_cards_in_deck(Language language, std::uint64_t total_cards);
std::string message_card_number_response_preview(Language language, std::uint64_t card_number,
                                                 std::string_view response_preview);
std::string message_card_saved(Language language, std::uint64_t total_cards);
std::string message_cards_due_now_status(Language language, std::uint64_t total_cards,
                                         std::uint64_t due_cards);
// `duration` is a duration text (format_duration_units).
std::string message_cards_next_review_in(Language language, std::uint64_t total_cards,
                                         std::string_view duration);
std::string message_cards_no_review_scheduled(Language language, std::uint64_t total_cards);
std::string message_cards_schedule_unavailable(Language language, std::uint64_t total_cards);
std::string message_could_not_build_study_queue(Language language, std::string_view error);
std::string message_could_not_preview_scheduled_cards(Language language, std::string_view error);
// `error` is the review store's error text.
std::string message_could_not_record_answer(Language language, std::string_view review_db_path,
                                            std::string_view error);
std::string message_could_not_record_session_summary_warning(Language language,
                                                             std::string_view review_db_path,
                                                             std::string_view error);
std::string message_could_not_start_scheduled_session(Language language, std::string_view error);
// The text for one card to remove names no count.
std::string message_duplicate_prompt_choice_hint(Language language, std::uint64_t remove_count);
std::string message_duplicate_prompt_warning(Language language, std::uint64_t card_count);
std::string message_ended_session_early(Language language, std::uint64_t reviewed_cards,
                                        std::uint64_t total_cards);
std::string message_flagged_shown_cards(Language language, std::uint64_t card_count);
std::string message_force_started_study_session(Language language, std::uint64_t total_cards);
std::string message_lapses_relearned(Language language, std::uint32_t lapses);
std::string message_learning_step_available_now(Language language, std::string_view scheduled_at);
std::string message_learning_step_scheduled_at(Language language, std::string_view scheduled_at);
std::string message_loaded_cards(Language language, std::uint64_t total_cards,
                                 std::string_view phase_instruction);
// With `retained_backup_overwritten`, a blank line and the backup note follow.
std::string message_make_cards_reversible_question(Language language, std::uint64_t card_count,
                                                   bool retained_backup_overwritten);
std::string message_marked_cards_reversible(Language language, std::uint64_t card_count);
// A minimum of 0 gives the advice to raise the minimum instead of naming it.
std::string message_no_cards_scheduled(Language language, std::uint64_t minimum_cards_per_session);

// What a scheduled session would take now: the cards (due cards filled up to the minimum) and how many of
// them are due.
struct ScheduledNowSummary {
  std::uint64_t scheduled_cards = 0;
  std::uint64_t due_cards = 0;
};
// `scheduled_now` is absent when the schedule could not be computed.
std::string message_ready_screen_deck_summary(Language language, std::uint64_t total_cards,
                                              std::uint64_t minimum_cards_per_session,
                                              const std::optional<ScheduledNowSummary>& scheduled_now,
                                              std::string_view review_db_path);
std::string message_ready_to_start_study_session(Language language, std::uint64_t total_cards);
std::string message_recent_recall_rate(Language language, std::uint64_t recalled, std::uint64_t considered,
                                       std::string_view percent);
std::string message_recorded_attempt_completed_all(Language language, std::int64_t review_id,
                                                   std::uint64_t total_cards);
std::string message_recorded_attempt_for_card(Language language, std::int64_t review_id,
                                              std::uint64_t completed_index, std::uint64_t total_cards);
std::string message_remove_card_question(Language language, std::string_view prompt_preview);
std::string message_remove_card_with_reverse_question(Language language, std::string_view prompt_preview);
std::string message_remove_reverse_card_question(Language language, std::string_view prompt_preview);
std::string message_removed_bulk_reversal_cards(Language language, std::uint64_t card_count);
// `removed_card_number` is the removed card's 1-based position; `total_cards` the cards left.
std::string message_removed_card(Language language, std::uint64_t removed_card_number,
                                 std::uint64_t total_cards);
std::string message_resolve_duplicate_prompts_question(Language language, std::uint64_t prompt_group_count,
                                                       std::uint64_t duplicate_card_count);
std::string message_resolved_duplicate_prompts(Language language, std::uint64_t removed_card_count);
std::string message_scheduled_at(Language language, std::string_view scheduled_at);
std::string message_scheduled_session_progress(Language language, std::uint64_t studied_cards,
                                               std::uint64_t total_cards);
std::string message_session_card_status(Language language, std::string_view last_status,
                                        std::uint64_t card_number, std::uint64_t total_cards,
                                        std::string_view phase_instruction);
std::string message_started_flagged_study_session(Language language, std::uint64_t total_cards);
std::string message_started_study_session(Language language, std::uint64_t total_cards);
std::string message_suspended_shown_cards(Language language, std::uint64_t card_count);
// `duration` and `timestamp` are texts of time_format.h.
std::string message_time_ago(Language language, std::string_view duration, std::string_view timestamp);
std::string message_time_in_future(Language language, std::string_view duration, std::string_view timestamp);
std::string message_time_now(Language language, std::string_view timestamp);
std::string message_undo_bulk_reversal_question(Language language, std::uint64_t card_count,
                                                bool retained_backup_overwritten);
std::string message_unflagged_shown_cards(Language language, std::uint64_t card_count);
std::string message_unscheduled_session_progress(Language language, std::uint64_t studied_cards,
                                                 std::uint64_t total_cards);
std::string message_unsuspended_shown_cards(Language language, std::uint64_t card_count);

// ---- Deck files, start-up, database maintenance, backups, bundles, reports, help, About ----

std::string message_about_text(Language language);
std::string message_backup_of_overwritten_deck(Language language, std::string_view backup_path);
std::string message_could_not_back_up_review_database(Language language, std::string_view review_db_path,
                                                      std::string_view backup_dir, std::string_view error);
std::string message_could_not_back_up_review_database_warning(Language language,
                                                              std::string_view review_db_path,
                                                              std::string_view backup_dir,
                                                              std::string_view error);
std::string message_could_not_create_deck_file(Language language, const std::filesystem::path& path,
                                               std::string_view source);
std::string message_could_not_create_deck_uuid(Language language, std::string_view error);
std::string message_could_not_export_deck_bundle(Language language, std::string_view path,
                                                 std::string_view error);
std::string message_could_not_open_bug_report_page(Language language, std::string_view url);
std::string message_could_not_open_project_wiki(Language language, std::string_view url);
std::string message_could_not_open_review_database(Language language, const std::filesystem::path& path,
                                                   std::string_view source);
// The same failure after opening had already rewritten the deck file (header, new card ids).
std::string message_could_not_open_review_database_after_deck_update(Language language,
                                                                     const std::filesystem::path& path,
                                                                     std::string_view source);
std::string message_could_not_open_user_guide(Language language, const std::filesystem::path& path);
std::string message_could_not_parse_deck_file(Language language, const std::filesystem::path& path,
                                              std::string_view source);
// "Could not finish the interrupted restore of deck file {path}: {source}" and what it means.
std::string message_could_not_finish_interrupted_restore(Language language, const std::filesystem::path& path,
                                                         std::string_view source);
// The box of an opening that set an interrupted restore's journal aside: why (an English text whose
// "{detail}" is filled in with `detail` once translated), and where the backup from before that restore is,
// when one is known.
std::string message_interrupted_restore_set_aside(Language language, const std::filesystem::path& path,
                                                  std::string_view reason, std::string_view detail,
                                                  const std::optional<std::filesystem::path>& backup);
std::string message_could_not_read_deck_file(Language language, const std::filesystem::path& path,
                                             std::string_view source);
std::string message_could_not_read_file(Language language, const std::filesystem::path& path,
                                        std::string_view source);
std::string message_could_not_restore_deck_bundle(Language language, std::string_view path,
                                                  std::string_view error);
std::string message_could_not_save_deck(Language language, std::string_view source);
std::string message_could_not_save_exam_report(Language language, std::string_view path,
                                               std::string_view error);
std::string message_could_not_save_learning_dashboard_report(Language language, std::string_view path,
                                                             std::string_view error);
std::string message_could_not_save_quiz_report(Language language, std::string_view path,
                                               std::string_view error);
std::string message_could_not_save_review_report(Language language, std::string_view path,
                                                 std::string_view error);
std::string message_could_not_write_automatic_backup_warning(Language language,
                                                             const std::filesystem::path& deck_path,
                                                             const std::filesystem::path& backup_dir,
                                                             std::string_view error);
std::string message_could_not_write_file(Language language, const std::filesystem::path& path,
                                         std::string_view source);
// A settings save refused before anything changed: the value of `key` could not be read back from `path`.
std::string message_settings_value_not_utf8(Language language, const std::filesystem::path& path,
                                            std::string_view key);
std::string message_settings_value_has_control_characters(Language language,
                                                          const std::filesystem::path& path,
                                                          std::string_view key);
std::string message_could_not_write_full_deck_backup(Language language, std::string_view error);
std::string message_create_missing_deck_question(Language language, std::string_view deck_path);
std::string message_deleted_backup_directory_entries(Language language, std::uint64_t removed_count);
std::string message_deleted_obsolete_backups(Language language, std::uint64_t removed_count,
                                             std::uint64_t kept_count);
std::string message_exported_deck_bundle(Language language, std::string_view path, std::uint64_t file_count);
std::string message_exported_deck_bundle_with_history(Language language, std::string_view path,
                                                      std::uint64_t file_count);
// The status after start-up left out `line_count` lines of brelin.ini that were not UTF-8 text.
std::string message_settings_lines_left_out(Language language, std::uint64_t line_count);
// A deck file whose review database name would not fit the file system's `limit` bytes per name.
std::string message_deck_name_too_long(Language language, const std::filesystem::path& deck_path,
                                       std::size_t limit, std::size_t longest_stem);
// The box of a start that found another Brelin running on the program folder `folder`.
std::string message_already_running(Language language, const std::filesystem::path& folder);
// Why a start holds no lock on its program folder or its settings (HeldElsewhere: settings only, since a
// program folder held elsewhere is a program already running).
enum class UnguardedFolderCause {
  LockFileIsFolder,
  LockFileIsLink,
  LockFileIsSpecial,
  CouldNotLock,
  HeldElsewhere
};
// The status after a start that holds no lock on its program folder, naming the lock file `lock_path` and,
// for CouldNotLock, the system's `error`: a second start there would not be stopped.
std::string message_program_folder_unguarded(Language language, UnguardedFolderCause cause,
                                             const std::filesystem::path& lock_path, std::string_view error);
// The status after a start that could not read brelin.ini at `path` (`source`: why) and used the defaults.
std::string message_settings_not_read(Language language, const std::filesystem::path& path,
                                      std::string_view source);
// The status after a start that went on without the settings lock `lock_path`, `cause` (and for CouldNotLock
// the system's `error`) saying why.
std::string message_settings_unguarded(Language language, UnguardedFolderCause cause,
                                       const std::filesystem::path& lock_path, std::string_view error);
// The status after start-up opened the default deck because the last open deck `missing` was gone.
std::string message_last_open_deck_not_found(Language language, const std::filesystem::path& missing);
std::string message_no_deck_open(Language language, std::string_view error,
                                 const std::filesystem::path& deck_path,
                                 const std::filesystem::path& review_db_path);
std::string message_reclaim_database_space_question(Language language, bool review_db_backups_off);
// `study_history` is the translated "included" or "not included"; `overwrite_notice` a translated sentence.
std::string message_restore_deck_bundle_question(Language language, std::string_view path,
                                                 std::string_view deck_file_name, std::uint64_t card_count,
                                                 std::uint64_t audio_file_count, std::uint64_t file_count,
                                                 std::string_view study_history,
                                                 std::string_view overwrite_notice);
// `backup_notice` is message_backup_of_overwritten_deck or the translated "No existing deck was
// overwritten.".
std::string message_restored_deck_bundle(Language language, std::string_view deck_path,
                                         std::uint64_t card_count, std::uint64_t audio_file_count,
                                         std::string_view study_history, std::string_view backup_notice);
std::string message_saved_exam_report(Language language, std::string_view path);
std::string message_saved_learning_dashboard_report(Language language, std::string_view path);
std::string message_saved_quiz_report(Language language, std::string_view path);
std::string message_saved_study_session_report(Language language, std::string_view path);
// With backups off only the irreversibility note follows; otherwise the overwrite note when it applies.
std::string message_scrub_review_database_question(Language language, bool review_db_backups_off,
                                                   bool retained_backup_overwritten);
std::string message_scrubbed_review_database(Language language, std::uint64_t removed_rows);
std::string message_startup_failed_question(Language language, std::string_view error);
std::string message_unable_to_start_review(Language language, std::string_view error);
std::string message_user_guide_not_found(Language language, const std::filesystem::path& path);
std::string message_wipe_backup_directory_question(Language language, std::string_view backup_dir);
std::string message_wrote_full_deck_backup(Language language, std::string_view path,
                                           std::uint64_t file_count);

// ---- Synchronisation, audio, exams, quizzes, learning dashboard ----

// The counts of one audio generation run, in the order the report lists them.
struct GeneratedAudioCounts {
  std::uint64_t generated_cards = 0;
  std::uint64_t generated_new_files = 0;
  std::uint64_t regenerated_changed_files = 0;
  std::uint64_t regenerated_untracked_files = 0;
  std::uint64_t overwritten_files = 0;
  std::uint64_t preserved_existing_files = 0;
  std::uint64_t skipped_unchanged = 0;
  std::uint64_t skipped_missing_id = 0;
  std::uint64_t skipped_empty_text = 0;
};

std::string message_calibration_line(Language language, std::string_view confidence, std::string_view target,
                                     std::string_view observed, std::uint64_t answers,
                                     std::string_view status);
// "No keyring is available to keep the sync login. ..." translated: a sync login was refused because no
// Secret Service keyring can be reached.
std::string message_no_keyring_for_sync_login(Language language);
// Without an owner identity: the translated "No sync login was stored.".
std::string message_cleared_sync_login(Language language, std::optional<std::string_view> owner_identity);
std::string message_completed_exam_session(Language language, std::uint64_t total_cards);
std::string message_completed_quiz_session(Language language, std::uint64_t total_cards);
std::string message_could_not_generate_audio(Language language, std::string_view error);
std::string message_could_not_generate_audio_report(Language language, std::string_view error,
                                                    std::string_view report_path);
std::string message_could_not_play_audio_file(Language language, std::string_view path);
std::string message_contacting_sync_server(Language language, std::string_view server);
std::string message_could_not_read_remote_sync_state(Language language, std::string_view error);
std::string message_could_not_revoke_sync_token(Language language, std::string_view error);
std::string message_count_with_estimated_time(Language language, std::uint64_t count,
                                              std::string_view estimated_time);
std::string message_deck_owned_by_other_account(Language language, std::string_view remote_owner,
                                                std::string_view current_owner);
std::string message_delete_synced_deck_question(Language language, std::string_view deck_label);
std::string message_deleted_synced_deck(Language language, std::string_view deck_label);
std::string message_download_new_synced_deck_question(Language language, std::string_view sync_directory);
// `backup_path` is the backup written before an existing deck was replaced, if any.
std::string message_downloaded_and_restored_deck(Language language, std::string_view deck_path,
                                                 std::string_view revision, bool with_study_history,
                                                 std::optional<std::string_view> backup_path);
std::string message_due_forecast(Language language, std::string_view due_now,
                                 std::string_view due_within_24_hours, std::string_view due_within_3_days,
                                 std::string_view due_within_7_days, std::string_view due_within_30_days);
std::string message_exam_is_finished(Language language, std::uint64_t submitted_answers);
std::string message_exam_progress(Language language, std::uint64_t answered_questions,
                                  std::uint64_t total_questions);
std::string message_exam_setup_size_hint(Language language, std::uint64_t active_card_count);
std::string message_exam_time_is_out(Language language, std::uint64_t submitted_answers);
std::string message_exam_time_remaining(Language language, std::string_view remaining);
// The status line after a successful run.
std::string message_generated_audio_status(Language language, std::uint64_t generated_cards);
// The three regeneration lines appear only for counts above 0.
std::string message_generated_audio_report(Language language, const GeneratedAudioCounts& counts,
                                           std::string_view report_path);
std::string message_invalidate_all_sync_tokens_question(Language language, std::string_view owner_identity);
std::string message_invalidated_all_sync_tokens(Language language,
                                                std::optional<std::string_view> owner_identity);
std::string message_invalidated_sync_token(Language language, std::optional<std::string_view> owner_identity);
std::string message_open_authorization_url_manually(Language language, std::string_view authorization_url);
std::string message_over_confident_by(Language language, std::string_view difference);
std::string message_question_heading(Language language, std::uint64_t current_question,
                                     std::uint64_t total_questions, std::string_view prompt);
std::string message_quiz_active_cards_available(Language language, std::uint64_t active_card_count);
std::string message_quiz_needs_four_choices(Language language, std::uint64_t distinct_answer_choices);
std::string message_quiz_progress(Language language, std::uint64_t answered_questions,
                                  std::uint64_t total_questions);
std::string message_quiz_review_question_result(Language language, std::uint64_t current_answer,
                                                std::uint64_t total_answers, bool correct);
std::string message_remove_inoperative_audio_question(Language language, std::string_view sidecar_dir,
                                                      std::uint64_t removed_card_count,
                                                      std::uint64_t shadowed_format_count);
std::string message_removed_inoperative_audio(Language language, std::uint64_t removed_files,
                                              std::uint64_t removed_card_files,
                                              std::uint64_t shadowed_format_files,
                                              std::uint64_t manifest_entries_removed);
std::string message_replace_local_deck_from_sync_question(Language language, std::string_view sync_directory,
                                                          std::string_view deck_path,
                                                          bool with_study_history);
std::string message_started_exam_session(Language language, std::uint64_t total_cards);
std::string message_started_quiz_session(Language language, std::uint64_t total_cards);
std::string message_sync_logged_in_as(Language language, std::string_view owner_identity);
std::string message_sync_login_browser_opened(Language language, std::string_view authorization_url);
// Each absent revision shows as the translated "none".
std::string message_sync_revision_conflict_question(Language language,
                                                    std::optional<std::string_view> local_revision,
                                                    std::optional<std::string_view> remote_revision);
std::string message_under_confident_by(Language language, std::string_view difference);
std::string message_uploaded_deck(Language language, std::string_view deck_uuid, std::string_view revision,
                                  std::string_view sync_directory);
std::string message_value_range(Language language, std::string_view lower, std::string_view upper);

// ---- Summaries of study passes, exams and quizzes, and report headers ----

// The "Review Statistics" text of a finished or early-ended study pass.
std::string study_session_summary_text(Language language, const SessionSummary& summary);
std::string message_exam_summary(Language language, const ExamSummary& summary);
std::string message_quiz_summary(Language language, const QuizSummary& summary);
// Report headers: paths as absolute path texts, times as format_utc_timestamp texts, the body last.
std::string message_exam_report(Language language, std::string_view deck_path,
                                std::string_view review_db_path, std::string_view started_at,
                                std::string_view finished_at, std::string_view summary);
std::string message_quiz_report(Language language, std::string_view deck_path,
                                std::string_view review_db_path, std::string_view started_at,
                                std::string_view finished_at, std::string_view summary);
std::string message_study_session_report(Language language, std::string_view deck_path,
                                         std::string_view review_db_path, std::string_view started_at,
                                         std::string_view finished_at, std::string_view summary);
std::string message_learning_dashboard_report(Language language, std::string_view deck_path,
                                              std::string_view review_db_path, std::string_view generated_at,
                                              std::string_view dashboard);

}  // namespace brelin
