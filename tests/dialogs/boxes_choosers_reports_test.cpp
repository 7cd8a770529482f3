// The wx-free records of the message boxes, file choosers and report dialogs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/deck_properties_editor.h"
#include "dialogs/file_choosers.h"
#include "dialogs/message_boxes.h"
#include "dialogs/options.h"
#include "dialogs/report_texts.h"
#include "settings/messages.h"

namespace brelin::test {
namespace {

// Compares whole records, so a change to any one field fails the test. The filter string
// alternates a shown label with a file pattern, split by bars. The all-files label keeps its
// "(*.*)", while the pattern behind it is a plain "*".
TEST(FileChoosers, DeckChooserAcceptsNewNamesWithTheDeckFilter) {
  const FileChooserRequest chooser =
      deck_file_to_open_chooser(Language::English, "/home/u/decks", "deck.brelin-deck");
  EXPECT_EQ(chooser, (FileChooserRequest{FileChooserMode::OpenOrNew, "Open a deck file",
                                         "Brelin deck (*.brelin-deck)|*.brelin-deck|All files (*.*)|*",
                                         "/home/u/decks", "deck.brelin-deck", "Open", "Cancel"}));
  // An empty folder and an empty name are accepted, and the filter and button labels still follow
  // the language.
  const FileChooserRequest spanish = deck_file_to_open_chooser(Language::Spanish, "", "");
  EXPECT_EQ(spanish.filter, "Mazo de Brelin (*.brelin-deck)|*.brelin-deck|Todos los archivos (*.*)|*");
  // It runs as a save chooser so that a new name can be typed, yet its button opens.
  EXPECT_EQ(spanish.accept_label, "Abrir");
  EXPECT_EQ(spanish.cancel_label, "Cancelar");
}

TEST(FileChoosers, BundleChoosersExportWithOverwriteQuestionAndRestoreExistingFiles) {
  // The title is handed in by the caller and comes back unchanged, whereas the filter labels and
  // buttons are picked from the language argument.
  const FileChooserRequest export_chooser =
      bundle_export_chooser(Language::Galician, "/b", "deck-2024-01-02-03-04.zip", "Exportar mazo completo");
  EXPECT_EQ(export_chooser,
            (FileChooserRequest{FileChooserMode::SaveWithOverwritePrompt, "Exportar mazo completo",
                                "Paquete de mazo de Brelin (*.zip)|*.zip|Todos os ficheiros (*.*)|*", "/b",
                                "deck-2024-01-02-03-04.zip", "Gardar", "Cancelar"}));
  // Restoring reads a file that already exists, so the mode is plain Open and the file name starts
  // out empty.
  EXPECT_EQ(
      bundle_to_restore_chooser(Language::English, "/b"),
      (FileChooserRequest{FileChooserMode::Open, "Restore full deck",
                          "Brelin deck bundle (*.zip)|*.zip|All files (*.*)|*", "/b", "", "Open", "Cancel"}));
}

// On Linux "*.*" matches only names that contain a dot, so files without an extension would stay
// hidden under "All files". The function turns that pattern into "*", and must leave labels alone
// even when a label reads "*.*" itself.
TEST(FileChoosers, OnlyAllFilesPatternsChange) {
  struct Row {
    std::string filter;
    std::string expected;
  };
  // Counting the pieces between bars from zero, the odd ones are patterns. In "*.*|*.*|*.*|*.zip"
  // only piece 1 is both a pattern and equal to "*.*", so only it changes. A lone "*.*" is piece
  // 0, a label, and stays. In "A||B|*.*" the empty piece has to be counted: dropping it would make
  // "*.*" piece 2, a label, and leave it unchanged.
  for (const Row& row : std::vector<Row>{
           {"A (*.*)|*.*", "A (*.*)|*"},
           {"*.*|*.*|*.*|*.zip", "*.*|*|*.*|*.zip"},
           {"Deck|*.brelin-deck", "Deck|*.brelin-deck"},
           {"*.*", "*.*"},
           {"", ""},
           {"A||B|*.*", "A||B|*"},
       }) {
    EXPECT_EQ(all_files_pattern_for_linux(row.filter), row.expected) << row.filter;
  }
}

TEST(FileChoosers, StartFolderIsSetOnlyWhenItIsUtf8) {
  EXPECT_EQ(start_folder_text("/home/ü/decks"), "/home/ü/decks");
  // The byte 0xFF can't occur in UTF-8. The result is no folder at all, not a repaired path, since
  // a path with a replaced character would name a different folder.
  EXPECT_EQ(start_folder_text(std::string("/home/\xff/decks")), std::nullopt);
  EXPECT_EQ(start_folder_text(""), std::nullopt);
}

TEST(MessageBoxes, AboutBoxAndCreateDeckQuestion) {
  const MessageBoxRequest about = about_box(Language::Spanish);
  EXPECT_EQ(about.style, MessageStyle::Information);
  EXPECT_EQ(about.title, "Acerca de Brelin");
  EXPECT_EQ(about.text, message_about_text(Language::Spanish));
  // The version number is written out here, so this line has to change together with the one in
  // the about text.
  EXPECT_NE(about.text.find("0.1.10"), std::string::npos);

  // The path is only shown here, so the bad byte 0xFF becomes the replacement character U+FFFD (EF
  // BF BD) and the rest of the name stays readable. The start folder of a chooser is treated
  // differently: there the same byte makes the whole path unusable.
  EXPECT_EQ(create_missing_deck_question(Language::English, std::string("/d/n\xffw.brelin-deck")),
            (QuestionRequest{"Create Deck",
                             "The selected deck file does not exist.\n\nCreate an empty deck there?\n\n"
                             "/d/n\xEF\xBF\xBDw.brelin-deck"}));
}

// Enter alone must never delete, replace or log out.
TEST(MessageBoxes, QuestionsThatDeleteReplaceOrLogOutDefaultToNo) {
  struct Row {
    Question question;
    bool default_no;
  };
  const Row rows[] = {
      {Question::OpenAnotherDeck, false},         {Question::CreateMissingDeck, false},
      {Question::ApplyBulkCardAction, false},     {Question::MakeCardsReversible, false},
      {Question::ReclaimDatabaseSpace, false},    {Question::ResolveDuplicatePrompts, false},
      {Question::RemoveCard, true},               {Question::RemoveInoperativeAudio, true},
      {Question::UndoLastBulkReversal, true},     {Question::ScrubReviewDatabase, true},
      {Question::WipeBackupDirectory, true},      {Question::DeleteOldBackups, true},
      {Question::ReplaceExistingFile, true},      {Question::RestoreFullDeck, true},
      {Question::MakeIndependentCopy, true},      {Question::DownloadSyncedDeck, true},
      {Question::SyncUploadConflict, true},       {Question::DeleteSyncedDeck, true},
      {Question::InvalidateAllSyncTokens, true},  {Question::SaveUnofferedVoice, false},
  };
  // The title and text go through unchanged, so the default button is the only thing decided by
  // the kind of question. The cast to int puts the number of the failing enumerator in the
  // message.
  for (const Row& row : rows) {
    const QuestionRequest box = question_box(row.question, "T", "Q?");
    EXPECT_EQ(box, (QuestionRequest{"T", "Q?", row.default_no})) << static_cast<int>(row.question);
  }
  // These builders write their own title and text, so the table above says nothing about the
  // default they return.
  EXPECT_TRUE(delete_old_backups_question(Language::English).default_no);
  EXPECT_TRUE(make_independent_copy_question(Language::English).default_no);
  EXPECT_FALSE(create_missing_deck_question(Language::English, "/d/x.brelin-deck").default_no);
}

TEST(ReportTexts, CardDetailsReport) {
  EXPECT_EQ(card_details_report(Language::Galician, "text"),
            (TextReport{"Detalles da carta", "Detalles da carta seleccionada.", "Pechar", "text"}));
}

TEST(ReportTexts, SummaryShowsAWarningAboveTheSummary) {
  SessionSummaryInput input;
  input.language = Language::English;
  input.summary.answers = 3;
  input.summary.grade_counts = {1, 0, 2, 0};
  // The expected text comes from the function that writes the summary, so this test fixes only how
  // a warning is placed above it, with one blank line between, and not the summary's wording.
  const std::string summary = study_session_summary_text(Language::English, input.summary);
  EXPECT_EQ(session_summary_dialog_text(input), summary);
  input.warning = "Could not record the pass.";
  EXPECT_EQ(session_summary_dialog_text(input), "Could not record the pass.\n\n" + summary);

  const SessionSummaryTexts texts = session_summary_texts(Language::Spanish);
  EXPECT_EQ(texts.title, "Resumen de la sesión de estudio");
  // The ampersand marks the next letter as the button's access key and is not shown as text.
  EXPECT_EQ(texts.save_report, "Guardar in&forme");
  EXPECT_EQ(texts.continue_, "Continuar");
}

// Each role has a smallest size: 11 for status labels and buttons, 12 for text. The result is that
// floor and not a fixed step up, so label sizes 9 and 10 both give 11 and text size 1 gives 12. No
// value means the font is kept, which also covers sizes of zero or less: they are not lifted to
// the floor.
TEST(ReportTexts, SmallFontsAreRaisedOthersLeftAlone) {
  struct Row {
    ReportFontRole role;
    int size;
    std::optional<int> raised;
  };
  for (const Row& row : std::vector<Row>{
           {ReportFontRole::StatusLabel, 9, 11},
           {ReportFontRole::StatusLabel, 10, 11},
           {ReportFontRole::StatusLabel, 11, std::nullopt},
           {ReportFontRole::Text, 11, 12},
           {ReportFontRole::Text, 12, std::nullopt},
           {ReportFontRole::Text, 1, 12},
           {ReportFontRole::Button, 10, 11},
           {ReportFontRole::Button, 0, std::nullopt},
           {ReportFontRole::Text, -1, std::nullopt},
       }) {
    EXPECT_EQ(enlarged_report_point_size(row.role, row.size), row.raised)
        << static_cast<int>(row.role) << " " << row.size;
  }
}

}  // namespace
}  // namespace brelin::test
