/*
 * Runs the audio generation command on decks of one card, with a scripted voice program doing the
 * generating. The fixture names a scenario file in an environment variable, scenario() fills that
 * file, and run() hands the command the open deck, the recording dialogs and screen, and the
 * settings. What the voice program prints comes back as gauge values and as the text of the
 * closing message, and the tests read both from the recorded calls. The last test checks the gauge
 * arithmetic by itself.
 */
#include "commands/audio_generation_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "audio/audio_generation_progress.h"
#include "audio/audio_test_support.h"
#include "commands/flow_fixtures.h"
#include "settings/credential_store.h"

namespace brelin::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The disabled case below inserts a line at offset 15, just behind "deck_version=2" and its line
// break (14 + 1 characters), so that line has to stay first and keep its length.
constexpr char kVoicedHeader[] =
    "deck_version=2\nprompt_voice=en\nresponse_voice=es\nprompt_voice_engine=sapi\n"
    "response_voice_engine=sapi\n:::\n";

// A program folder with the stand-in voice program, which follows the scenario file of each test.
class AudioGenerationCommandTest : public FlowTest {
 protected:
  // setenv copies the string, so the temporary path may go at once. The variable belongs to the
  // whole process, which is why the destructor takes it away again before another test runs.
  AudioGenerationCommandTest() { ::setenv("BRELIN_TEST_VOICE_SCENARIO", (dir_ / "scenario.txt").c_str(), 1); }
  ~AudioGenerationCommandTest() override { ::unsetenv("BRELIN_TEST_VOICE_SCENARIO"); }

  void open_deck_with_header(const std::string& header, bool with_voice_program = true) {
    if (with_voice_program) install_voice_program(fake_voice_program(), dir_ / "program");
    write_deck(header + "\nQ1\n---\nA1\n=1=\n");
    install(opened(quiet_options()));
  }
  // Commands end at a real line break, while a doubled backslash in the literals below puts the
  // two characters `\t` or `\n` into the file, for the voice program to turn into a tab or line
  // break.
  void scenario(const std::string& commands) { write_file_bytes(dir_ / "scenario.txt", commands); }
  void run() { generate_audio_command(cell_, ui_, screen_, settings_); }
  std::string reports() const { return (dir_ / "program" / "reports").string(); }

  InMemoryCredentialStore credentials_;
  SettingsStorage settings_{dir_ / "program" / "brelin.ini", credentials_};
};

// No voice program is installed here and no scenario is written: the refusal has to come from the
// deck's header alone.
TEST_F(AudioGenerationCommandTest, DecksThatCannotBeVoicedAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* name;
    std::string header;
    std::string text;
  };
  const std::string disabled =
      "Audio generation is disabled for this deck. It is marked as a manual audio deck to protect existing "
      "audio files. Use Deck -> Edit Deck Metadata to allow generation.";
  const std::string no_voices =
      "Audio generation requires prompt voice, response voice, prompt voice engine, and response voice "
      "engine metadata. Use Deck -> Edit Deck Metadata to choose the voices before generating audio.";
  // The first case has neither voices nor permission and expects the disabled text, which fixes
  // the order of the two checks. The last has all four voice fields, but an engine name that is
  // not accepted counts like an absent one.
  const std::vector<Case> cases{
      {"disabled wins over missing voices", "deck_version=2\naudio_generation=disabled\n:::\n", disabled},
      {"disabled with voices", std::string(kVoicedHeader).insert(15, "audio_generation=disabled\n"),
       disabled},
      {"no header", "", no_voices},
      {"an engine that does not parse",
       "deck_version=2\nprompt_voice=en\nresponse_voice=es\nprompt_voice_engine=x\nresponse_voice_engine=sapi\n"
       ":::\n",
       no_voices},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new port for each case, so comparing with a list of one box also shows that no progress
    // dialog came before it.
    ScriptedUiPort ui;
    write_deck(c.header + "\nQ1\n---\nA1\n=1=\n");
    const AppStateCell cell = make_app_state_cell(opened(quiet_options()));
    generate_audio_command(cell, ui, screen_, settings_);
    EXPECT_EQ(ui.calls(), std::vector{box(MessageStyle::Error, "Could not generate audio", c.text)});
  }
  EXPECT_FALSE(std::filesystem::exists(reports()));
}

TEST_F(AudioGenerationCommandTest, ARunFillsTheGaugeAndReportsItsSummary) {
  open_deck_with_header(kVoicedHeader);
  {
    // The block ends the mutable borrow before run() hands the same cell to the command.
    auto state = cell_->borrow_mut();
    state->selected_item_key = "card:1";
    state->options.review_audio_policy = ReviewAudioPolicy::Manual;  // the button shows only with audio on
  }
  // The scenario's `touch` puts a file in this folder, so the folder has to be there first.
  std::filesystem::create_directories(dir_ / "decks" / "deck");
  // The summary carries nine numbers. The message shows 1, 2, 3 and then 4, so the two zeros in
  // between get no line of their own.
  scenario(
      "touch " + (dir_ / "decks" / "deck" / "1.prompt.opus").string() + "\n"
      "out brelin-progress-total\\t3\\n\n"
      "out brelin-progress-step\\t1\\t3\\n\n"
      "out brelin-progress-step\\t3\\t3\\n\n"
      "out brelin-progress-summary\\t1\\t2\\t3\\t0\\t0\\t4\\t5\\t6\\t7\\n\n");
  run();
  // The total alone gives 0, step 1 of 3 gives 1000 / 3 = 333 rounded down, step 3 of 3 gives
  // 1000, and one more 1000 follows at the end.
  EXPECT_EQ(ui_.gauge_values(), (std::vector<std::uint32_t>{0, 333, 1000, 1000}));
  ASSERT_EQ(ui_kinds(), (std::vector{UiCallKind::Wait, UiCallKind::Message}));
  EXPECT_EQ(ui_.calls()[0].title, "Generate Audio");
  const UiCall& done = ui_.calls()[1];
  EXPECT_EQ(done.title, "Audio Generation Finished");
  EXPECT_THAT(done.text,
              StartsWith("Brelin finished generating audio for the current deck.\n\nCards with "
                         "generated audio: 1\nNew audio files generated: 2\nManaged audio files "
                         "regenerated or converted: 3\nExisting untracked audio files preserved: 4\n"));
  EXPECT_THAT(done.text, HasSubstr("\n\nOutput report: " + reports() + "/deck-audio-generation-"));
  // The screen is drawn again: the selected card's new audio gets its button.
  EXPECT_EQ(screen_.calls(), std::vector<ScreenCall>{{ScreenCallKind::Refresh}});
  ASSERT_NE(screen_.drawn(), nullptr);
  ASSERT_TRUE(screen_.drawn()->ready);
  EXPECT_TRUE(screen_.drawn()->ready->selected_card_has_audio);
}

TEST_F(AudioGenerationCommandTest, VoiceProgramFailuresNameTheReport) {
  struct Case {
    const char* name;
    bool install_program;
    std::string scenario;
    std::string text_start;
  };
  // The crash case prints "error: voice lost", and the message repeats it without the "error: " in
  // front. The bytes ff and fe can occur nowhere in UTF-8, so the third case fails on reading the
  // output.
  const std::vector<Case> cases{
      {"missing program", false, "", "Brelin could not generate audio: voice helper not found at "},
      {"crash half-way", true,
       "out brelin-progress-total\\t4\\n\nout brelin-progress-step\\t1\\t4\\n\nerr error: voice lost\\n\nexit 3\n",
       "Brelin could not generate audio: voice helper exited with exit code: 3: voice lost\n\nOutput report: " +
           reports()},
      {"garbage on its output", true, "out \\xff\\xfe\\n\n",
       "Brelin could not generate audio: stream did not contain valid UTF-8\n\nOutput report: " + reports()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so a program installed by the case before is taken away first.
    // Removing a file that is not there is no error.
    std::filesystem::remove(dir_ / "program" / "voice");
    if (c.install_program) install_voice_program(fake_voice_program(), dir_ / "program");
    scenario(c.scenario);
    ScriptedUiPort ui;
    write_deck(std::string(kVoicedHeader) + "\nQ1\n---\nA1\n=1=\n");
    const AppStateCell cell = make_app_state_cell(opened(quiet_options()));
    RecordingScreenPort screen;
    generate_audio_command(cell, ui, screen, settings_);
    // A run that failed may have written some files all the same; one that never started changed nothing.
    EXPECT_EQ(screen.calls().size(), c.install_program ? 1u : 0u);
    ASSERT_FALSE(ui.calls().empty());
    EXPECT_EQ(ui.calls().back().title, "Could not generate audio");
    EXPECT_THAT(ui.calls().back().text, StartsWith(c.text_start));
  }
}

// With no total line the gauge gets no value at all. The line on regenerated or converted files is
// left out at zero, while the other three counts are shown even then.
TEST_F(AudioGenerationCommandTest, ARunWithoutSummaryFinishesWithZeroCountsAndAnEmptyGauge) {
  open_deck_with_header(kVoicedHeader);
  scenario("out nothing to report\\n\n");
  run();
  EXPECT_TRUE(ui_.gauge_values().empty());
  ASSERT_EQ(ui_.calls().size(), 2u);
  EXPECT_THAT(
      ui_.calls()[1].text,
      StartsWith("Brelin finished generating audio for the current deck.\n\nCards with generated audio: "
                 "0\nNew audio files generated: 0\nExisting untracked audio files preserved: 0\n"));
}

// A step past the total is held at 1000 and a total of 0 gives 0 instead of a division by zero.
// The large pairs would overflow 64 bits if multiplied by 1000 first; kMax / 2 is just under half
// of kMax, hence 499 and not 500.
TEST(AudioGenerationGaugeTest, ThousandthsOfTheRun) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>> cases{
      {7, 5, 1000}, {1, 3, 333}, {5, 0, 0}, {0, 12, 0}, {kMax / 2, kMax, 499}, {kMax, kMax, 1000}};
  for (const auto& [current, total, expected] : cases) {
    EXPECT_EQ(audio_generation_gauge_value(current, total), expected) << current << " of " << total;
  }
}

}  // namespace
}  // namespace brelin::test
