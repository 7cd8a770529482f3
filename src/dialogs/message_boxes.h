// What the program's message boxes, questions and text entries show, as plain values.
//
// A flow builds one of these records (titles and texts already translated) and hands it to the UiPort
// (commands/ui_port.h), which shows it modally on the main window. The builders below hold the fixed texts
// of the boxes that several flows share. Everything here is wx-free and pure; any thread may call it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "settings/language.h"

namespace brelin {

// Information: OK button and the information icon. Error: OK button and the error icon.
enum class MessageStyle { Information, Error };

struct MessageBoxRequest {
  MessageStyle style = MessageStyle::Information;
  std::string title{};
  std::string text{};

  friend bool operator==(const MessageBoxRequest&, const MessageBoxRequest&) = default;
};

// A question with Yes and No (question icon), or Yes, No and Cancel (warning icon).
struct QuestionRequest {
  std::string title{};
  std::string text{};
  // No is the default button (question_box sets it from the question).
  bool default_no = false;

  friend bool operator==(const QuestionRequest&, const QuestionRequest&) = default;
};

// Every question the program asks, named by what its Yes does.
enum class Question : std::uint8_t {
  OpenAnotherDeck,          // "No Deck Is Open"
  CreateMissingDeck,        // "Create Deck"
  ApplyBulkCardAction,      // flags or suspends the shown cards
  MakeCardsReversible,
  ReclaimDatabaseSpace,
  ResolveDuplicatePrompts,  // opens the per-prompt choice, which asks again for each group
  RemoveCard,
  RemoveInoperativeAudio,
  UndoLastBulkReversal,
  ScrubReviewDatabase,
  WipeBackupDirectory,
  DeleteOldBackups,
  ReplaceExistingFile,
  RestoreFullDeck,
  MakeIndependentCopy,      // replaces the deck's sync identity
  SaveUnofferedVoice,       // a deck voice the engine does not list on this computer
  DownloadSyncedDeck,       // replaces the local deck, its audio and study history
  SyncUploadConflict,       // Yes replaces the server's newer deck
  DeleteSyncedDeck,
  InvalidateAllSyncTokens,  // logs every installation out
};

// True when Yes deletes, replaces or logs out: No is then the default button, so Enter alone never does it.
bool question_defaults_to_no(Question question);

// The box of `question` with its title and text (translated by the caller) and its default button.
QuestionRequest question_box(Question question, std::string title, std::string text);

// The answer of a Yes/No/Cancel question; closing the box counts as Cancel.
enum class YesNoCancel { Yes, No, Cancel };

// A one-line text entry with OK and Cancel; the field starts empty.
struct TextEntryRequest {
  std::string title{};
  std::string prompt{};

  friend bool operator==(const TextEntryRequest&, const TextEntryRequest&) = default;
};

// The About box: "About Brelin" with the program's name, version and credits, information style.
MessageBoxRequest about_box(Language language);

// "Create Deck": whether to create an empty deck at `deck_path`, a file that does not exist (the path in
// display form, invalid UTF-8 shown as U+FFFD).
QuestionRequest create_missing_deck_question(Language language, const std::filesystem::path& deck_path);

}  // namespace brelin
