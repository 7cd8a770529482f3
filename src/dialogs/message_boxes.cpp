/*
 * Builds the message box and question records that several flows share, with their texts
 * translated. Questions go through question_box, which takes the default button from
 * question_defaults_to_no, so a caller cannot choose a default that disagrees with the question.
 */
#include "dialogs/message_boxes.h"

#include <utility>

#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

MessageBoxRequest about_box(Language language) {
  return {MessageStyle::Information, translate_message(language, "About Brelin"),
          message_about_text(language)};
}

// The switch has no default label, so compilers that check enum switches can report a new Question
// that has not been sorted into either group.
bool question_defaults_to_no(Question question) {
  switch (question) {
    case Question::OpenAnotherDeck:
    case Question::CreateMissingDeck:
    case Question::ApplyBulkCardAction:
    case Question::MakeCardsReversible:
    case Question::ReclaimDatabaseSpace:
    case Question::ResolveDuplicatePrompts:
    case Question::SaveUnofferedVoice:
      return false;
    case Question::RemoveCard:
    case Question::RemoveInoperativeAudio:
    case Question::UndoLastBulkReversal:
    case Question::ScrubReviewDatabase:
    case Question::WipeBackupDirectory:
    case Question::DeleteOldBackups:
    case Question::ReplaceExistingFile:
    case Question::RestoreFullDeck:
    case Question::MakeIndependentCopy:
    case Question::DownloadSyncedDeck:
    case Question::SyncUploadConflict:
    case Question::DeleteSyncedDeck:
    case Question::InvalidateAllSyncTokens:
      return true;
  }
  // Reached only for a value outside the enum; No is the cautious answer.
  return true;
}

QuestionRequest question_box(Question question, std::string title, std::string text) {
  return {std::move(title), std::move(text), question_defaults_to_no(question)};
}

// Yes stays the default here, as CreateMissingDeck is in the false group.
QuestionRequest create_missing_deck_question(Language language, const std::filesystem::path& deck_path) {
  return question_box(Question::CreateMissingDeck, translate_message(language, "Create Deck"),
                      message_create_missing_deck_question(language, path_display_text(deck_path)));
}

}  // namespace brelin
