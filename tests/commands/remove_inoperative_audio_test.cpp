/*
 * Checks how leftover audio files of a deck are found, confirmed and deleted, using real files in
 * a temporary deck folder. A test writes its files and queues its yes/no answer before run(),
 * which opens the deck and carries out the command; the messages and the folder are checked
 * afterwards.
 */
#include "commands/remove_inoperative_audio.h"

#include <gtest/gtest.h>

#include "app/app_fixtures.h"
#include "test_support/scripted_ui_port.h"

namespace brelin::test {
namespace {

class RemoveInoperativeAudioTest : public AppStateTest {
 protected:
  // The deck has cards 1 and 2. An audio file name starts with its card's number, so 7 and 9
  // belong to no card.
  RemoveInoperativeAudioTest() {
    write_deck("One\n---\nUno\n=1=\nTwo\n---\nDos\n=2=\n");
    std::filesystem::create_directories(folder());
  }

  std::filesystem::path folder() const { return dir_ / "decks" / "deck"; }
  // Whatever the outcome, the command's last screen call must put the focus back where it was,
  // here on the audio control, so this is checked for each test.
  void run() {
    cell_ = make_app_state_cell(opened());
    screen_.focused = ReadyFocus::Audio;
    remove_inoperative_audio_command(cell_, ui_, screen_);
    EXPECT_EQ(screen_.calls().back(), (ScreenCall{ScreenCallKind::Focus, ReadyFocus::Audio}));
  }
  UiCall box(MessageStyle style, std::string title, std::string text) {
    return UiCall{UiCallKind::Message, std::move(title), std::move(text), style};
  }

  ScriptedUiPort ui_;
  RecordingScreenPort screen_;
  AppStateCell cell_;
};

TEST_F(RemoveInoperativeAudioTest, NothingFoundAsksNothing) {
  write_file_bytes(folder() / "1.prompt.opus", "a");
  run();
  EXPECT_EQ(ui_.calls(), std::vector{box(MessageStyle::Information, "Remove Inoperative Audio",
                                         "No inoperative audio files were found.")});
}

TEST_F(RemoveInoperativeAudioTest, AskedAndRemovedWithTheCounts) {
  for (const char* name : {"1.prompt.opus", "1.prompt.wav", "7.response.wav", "9.prompt.opus"}) {
    write_file_bytes(folder() / name, "a");
  }
  // Files 7 and 9 have no card and 1.prompt.wav is hidden by 1.prompt.opus, which makes 2 + 1 = 3
  // files removed. Of the two manifest lines only the one for 7.response.wav loses its file, hence
  // one entry removed.
  write_file_bytes(folder() / "audio-manifest.tsv", "7.response.wav\tv\n1.prompt.opus\tv\n");
  ui_.answer_yes_no(true);
  run();
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[0],
            (UiCall{UiCallKind::YesNo, "Remove Inoperative Audio",
                    "Remove inoperative audio files from " + folder().string() +
                        "?\n\nFiles for cards no longer in the deck: 2\nFiles hidden by a preferred "
                        "format: 1\n\nThis deletes files from the deck sidecar directory. This "
                        "cannot be undone.",
                    std::nullopt, std::nullopt, true}));
  EXPECT_EQ(ui_.calls()[1],
            box(MessageStyle::Information, "Remove Inoperative Audio",
                "Inoperative audio files removed: 3.\nFiles for cards no longer in the deck: 2.\n"
                "Files hidden by a preferred format: 1.\nManifest entries removed: 1."));
  EXPECT_TRUE(std::filesystem::exists(folder() / "1.prompt.opus"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "1.prompt.wav"));
}

TEST_F(RemoveInoperativeAudioTest, AnsweringNoChangesNothing) {
  write_file_bytes(folder() / "9.prompt.opus", "a");
  ui_.answer_yes_no(false);
  run();
  EXPECT_EQ(ui_.calls().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder() / "9.prompt.opus"));
}

TEST_F(RemoveInoperativeAudioTest, AFailureShowsTheErrorBox) {
  write_file_bytes(folder() / "9.prompt.opus", "a");
  // The byte 0xff cannot occur in UTF-8, so the manifest cannot be read as text. The error box
  // follows the question rather than replacing it.
  write_file_bytes(folder() / "audio-manifest.tsv", std::string("9.prompt.opus\t\xff\n"));
  ui_.answer_yes_no(true);
  run();
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_EQ(ui_.calls()[1], box(MessageStyle::Error, "Could Not Remove Inoperative Audio",
                                "stream did not contain valid UTF-8"));
}

}  // namespace
}  // namespace brelin::test
