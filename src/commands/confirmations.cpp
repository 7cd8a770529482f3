/*
 * Asks the user to confirm maintenance operations and carries out none of them. Each function
 * builds its message from the caller's language and facts, then passes it with an English title
 * and a Question value to one helper, which translates the title and returns the answer of the
 * box.
 */
#include "commands/confirmations.h"

#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Only the title is translated here; the message functions take the language themselves. The
// message comes by value so that it can be moved into the box call.
bool ask(UiPort& ui, Language language, Question question, std::string_view title, std::string message) {
  return ask_yes_no(ui, question, translate_message(language, title), std::move(message));
}

}  // namespace

// The two flags only shape the wording; neither of them skips the question.
bool confirm_scrub_review_database(UiPort& ui, Language language, bool review_db_backups_off,
                                   bool retained_backup_exists) {
  return ask(
      ui, language, Question::ScrubReviewDatabase, "Scrub Review Database",
      message_scrub_review_database_question(language, review_db_backups_off, retained_backup_exists));
}

bool confirm_wipe_backup_directory(UiPort& ui, Language language, std::string_view backup_dir_text) {
  return ask(ui, language, Question::WipeBackupDirectory, "Wipe Backup Directory",
                        message_wipe_backup_directory_question(language, backup_dir_text));
}

bool confirm_reclaim_database_space(UiPort& ui, Language language, bool review_db_backups_off) {
  return ask(ui, language, Question::ReclaimDatabaseSpace, "Reclaim Database Space",
             message_reclaim_database_space_question(language, review_db_backups_off));
}

// The counts go into the text unchecked. A zero would still open the box, so the caller decides
// beforehand whether there is anything to ask.
bool confirm_resolve_duplicate_prompts(UiPort& ui, Language language, std::uint64_t prompt_group_count,
                                       std::uint64_t card_count) {
  return ask(ui, language, Question::ResolveDuplicatePrompts, "Resolve Duplicate Prompts",
             message_resolve_duplicate_prompts_question(language, prompt_group_count, card_count));
}

bool confirm_undo_last_bulk_reversal(UiPort& ui, Language language, std::uint64_t reverse_card_count,
                                     bool retained_backup_exists) {
  return ask(ui, language, Question::UndoLastBulkReversal, "Undo Last Bulk Reversal",
             message_undo_bulk_reversal_question(language, reverse_card_count, retained_backup_exists));
}

bool confirm_make_cards_reversible(UiPort& ui, Language language, std::uint64_t eligible_card_count,
                                   bool retained_backup_exists) {
  return ask(ui, language, Question::MakeCardsReversible, "Make Cards Reversible",
             message_make_cards_reversible_question(language, eligible_card_count, retained_backup_exists));
}

}  // namespace brelin
