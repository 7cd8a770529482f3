/*
 * Exercises an audio generation run from naming its report to reading its outcome. Preparing a job
 * picks the program beside the running executable and a report name that is still free; launching
 * it starts the voice program and hands back a message channel and a reader thread. The fixture
 * links a fake voice program into a temporary folder, and that program obeys the commands in a
 * scenario file, so a test writes the scenario first and then runs the job. Progress lines become
 * messages, while the output of both streams is copied to the report.
 */
#include "audio/audio_generation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>

#include "audio/audio_test_support.h"
#include "test_support/expect_ok.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using namespace std::chrono_literals;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;
using test::write_file_in_new_folders;

TEST(PrepareAudioGenerationJob, NamesTheProgramAndAFreeReport) {
  TempDir dir;
  // Only the folder of this path matters: the voice program and the reports folder are both looked
  // for next to it.
  const FixedProgramLocation location(dir / "brelin");
  // 21:35 UTC on 14 December 2026.
  auto job = prepare_audio_generation_job("decks/Spanish verbs.brelin-deck", 1797284100,
                                          AudioGenerationFormat::Wav, location);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->program_path, dir / "voice");
  EXPECT_EQ(job->deck_path, "decks/Spanish verbs.brelin-deck");
  EXPECT_EQ(job->report_path, dir / "reports" / "Spanish verbs-audio-generation-2026-12-14-21-35.txt");
  EXPECT_EQ(job->format, AudioGenerationFormat::Wav);

  // The time given is the first second of 21:35, so 59 seconds later is still the same minute.
  // With the first report now on disk the name is taken, and the second job gets the suffix -2.
  write_file_in_new_folders(job->report_path, "");
  auto second = prepare_audio_generation_job("decks/Spanish verbs.brelin-deck", 1797284100 + 59,
                                             AudioGenerationFormat::Opus, location);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->report_path, dir / "reports" / "Spanish verbs-audio-generation-2026-12-14-21-35-2.txt");

  // Characters that are unsuitable in a file name are replaced one for one, so the stem ":?"
  // becomes "__".
  auto epoch = prepare_audio_generation_job("a/:?.brelin-deck", 0, AudioGenerationFormat::Opus, location);
  ASSERT_TRUE(epoch);
  EXPECT_EQ(epoch->report_path.filename(), "__-audio-generation-1970-01-01-00-00.txt");
}

// A long deck name is shortened so that even the 10000th report of a minute fits a file name.
TEST(PrepareAudioGenerationJob, ALongDeckNameStillGivesAReportThatFits) {
  TempDir dir;
  const FixedProgramLocation location(dir / "brelin");
  // 243 characters plus the 12 of ".brelin-deck" make 255, the longest file name common file
  // systems accept, so this is the longest stem a deck can have there.
  const std::string stem(243, 'v');
  auto job = prepare_audio_generation_job("decks/" + stem + ".brelin-deck", 1797284100,
                                          AudioGenerationFormat::Opus, location);
  ASSERT_TRUE(job);
  const std::string name = job->report_path.filename().string();
  EXPECT_TRUE(name.ends_with("-audio-generation-2026-12-14-21-35.txt")) << name;
  // The name may use 249 bytes, as "-10000" needs 6 of the 255. The fixed ending takes 38, which
  // leaves at most 211 for the deck's stem.
  EXPECT_LE(name.size() + std::string("-10000").size(), 255U) << name;
  // Creating the file shows that the file system itself accepts the shortened name, not just the
  // arithmetic.
  write_file_in_new_folders(job->report_path, "");
  EXPECT_TRUE(std::filesystem::exists(job->report_path));
}

TEST(PrepareAudioGenerationJob, WithoutAProgramFolder) {
  auto unknown = prepare_audio_generation_job("d.brelin-deck", 0, AudioGenerationFormat::Opus,
                                              FixedProgramLocation(std::nullopt));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(audio_generation_error_text(unknown.error()), "could not determine the current executable");
  // A bare file name has no folder part, which is a different error from not knowing the
  // executable at all.
  auto bare = prepare_audio_generation_job("d.brelin-deck", 0, AudioGenerationFormat::Opus,
                                           FixedProgramLocation(std::filesystem::path("brelin")));
  ASSERT_FALSE(bare);
  EXPECT_EQ(audio_generation_error_text(bare.error()), "current executable has no parent directory");
}

// A program folder with the stand-in voice program, a deck, and the scenario the stand-in follows.
class AudioGenerationTest : public ::testing::Test {
 protected:
  // The variable must be set before a launch, because the voice program is a child process that
  // inherits the environment. The scenario file itself may be written later, since only its path
  // is passed here.
  AudioGenerationTest() {
    test::install_voice_program(test::fake_voice_program(), dir_ / "program");
    dir_.write("decks/deck.brelin-deck", "Hello\n---\nHola\n=1=\n");
    ::setenv("BRELIN_TEST_VOICE_SCENARIO", (dir_ / "scenario.txt").c_str(), 1);
  }
  // The environment belongs to the whole test process, so the variable is removed before other
  // tests run.
  ~AudioGenerationTest() override { ::unsetenv("BRELIN_TEST_VOICE_SCENARIO"); }

  void scenario(const std::string& commands) { write_file_bytes(dir_ / "scenario.txt", commands); }

  // The paths are the same on each call and only the format differs, so job().report_path also
  // finds the report of a run started from an earlier job().
  AudioGenerationJob job(AudioGenerationFormat format = AudioGenerationFormat::Opus) {
    return AudioGenerationJob{dir_ / "program" / "voice", dir_ / "decks" / "deck.brelin-deck",
                              dir_ / "program" / "reports" / "deck-audio-generation.txt", format};
  }

  // Runs the job to its end: the progress seen and the outcome.
  std::pair<std::vector<VoiceProgress>, AudioGenerationOutcome> run(const AudioGenerationJob& job) {
    auto run = launch_voice_helper(job);
    EXPECT_OK(run);
    std::vector<VoiceProgress> progress;
    std::optional<AudioGenerationOutcome> outcome;
    // The loop ends when receive() gives nothing more, not at the finished message, so progress
    // arriving in any order is still collected. The reader is joined only after the channel has
    // been drained.
    while (auto message = run->messages.receive()) {
      if (auto* step = std::get_if<VoiceProgress>(&*message)) progress.push_back(*step);
      if (auto* finished = std::get_if<AudioGenerationFinished>(&*message))
        outcome = std::move(finished->outcome);
    }
    run->reader.join();
    EXPECT_TRUE(outcome) << "no Finished message";
    // A run without a finished message has already failed the expectation above; the error value
    // only gives the caller something to return.
    return {progress, outcome ? std::move(*outcome) : Err{AudioGenerationError{}}};
  }

  std::string error_text(const AudioGenerationOutcome& outcome) {
    EXPECT_FALSE(outcome);
    return outcome ? std::string() : audio_generation_error_text(outcome.error());
  }

  TempDir dir_;
};

TEST_F(AudioGenerationTest, ProgressSummaryAndEveryLineInTheReport) {
  // Each command line has its own line end, while the doubled backslashes leave escapes such as \t
  // and \n for the fake program to turn into output bytes. The last line is sent without a line
  // end, and the report must still end it with one.
  scenario("args " + (dir_ / "args.txt").string() + "\n" +
           "out brelin-progress-total\\t3\\r\\n\n"
           "err warming up\\n\n"
           "out brelin-progress-step\\t1\\t3\\n\n"
           "out brelin-progress-step\\t7\\t3\\n\n"
           "out brelin-progress-step\\t2\\t3\\t\\n\n"
           "out brelin-progress-summary\\t9\\t9\\t9\\t9\\t9\\t9\\t9\\t9\\t9\\n\n"
           "out brelin-progress-summary\\t1\\t2\\t3\\t4\\t5\\t6\\t7\\t8\\t9\\n\n"
           "out no line end\n");
  const auto [progress, outcome] = run(job(AudioGenerationFormat::Wav));
  ASSERT_OK(outcome);
  // The total gives {0, 3} and the first step {1, 3}. Step 7 of 3 is capped to {3, 3}, and the
  // step with a trailing tab has one field too many, so it yields no progress and is kept only as
  // report text.
  EXPECT_EQ(progress, (std::vector<VoiceProgress>{{0, 3}, {1, 3}, {3, 3}}));
  // Two summaries were sent and the later one counts: the first would have given 9 here.
  EXPECT_EQ(outcome->generated_cards, 1u);
  EXPECT_EQ(outcome->skipped_empty_text, 9u);
  const std::string report = read_file_bytes(job().report_path);
  EXPECT_NE(report.find("brelin-progress-total\t3\n"), std::string::npos);
  EXPECT_NE(report.find("warming up\n"), std::string::npos);
  EXPECT_NE(report.find("brelin-progress-step\t2\t3\t\n"), std::string::npos);
  // Standard error is copied by its own thread, so only each line's presence is fixed, not the order.
  EXPECT_NE(report.find("no line end\n"), std::string::npos);
  // The total line was sent with \r\n, so this shows that the carriage return is dropped on the
  // way to the report.
  EXPECT_EQ(report.find('\r'), std::string::npos);
  // The deck goes by its resolved path, never a relative one an option could hide in.
  EXPECT_EQ(read_file_bytes(dir_ / "args.txt"),
            std::filesystem::canonical(dir_ / "decks" / "deck.brelin-deck").string() +
                "\n--format\nwav\n--progress\n");
}

TEST_F(AudioGenerationTest, SuccessWithoutASummaryCountsNothing) {
  scenario("exit 0\n");
  const auto [progress, outcome] = run(job());
  ASSERT_TRUE(outcome);
  // A missing summary is not an error; the counts simply stay at zero.
  EXPECT_EQ(outcome->generated_cards + outcome->generated_new_files + outcome->skipped_unchanged, 0u);
  EXPECT_TRUE(progress.empty());
}

TEST_F(AudioGenerationTest, FailuresOfTheVoiceProgram) {
  struct Case {
    const char* name;
    std::string commands;
    std::string text;
  };
  // The detail comes from the last line of standard error that is not blank, with one leading
  // "error: " removed, so the doubled prefix keeps its second half. With only blank lines the
  // message ends at the exit code. A killed program reports 137, which is 128 plus signal 9.
  // Output that is not UTF-8 fails the run even when the program exits with 0.
  const Case cases[] = {
      {"exit with a detail", "err error: error: voice not installed\\n\nerr   \\n\nexit 2\n",
       "voice helper exited with exit code: 2: error: voice not installed"},
      {"exit with blank standard error", "err \\n \\n\nexit 1\n", "voice helper exited with exit code: 1"},
      {"killed", "out brelin-progress-total\\t1\\n\nkill\n", "voice helper exited with exit code: 137"},
      {"invalid UTF-8 on standard output", "out ok\\n\\xff\\xfe\\n\nexit 0\n",
       "stream did not contain valid UTF-8"},
      {"invalid UTF-8 on standard error", "err \\xc3\\n\nexit 0\n", "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    scenario(c.commands);
    EXPECT_EQ(error_text(run(job()).second), c.text) << c.name;
  }
}

TEST_F(AudioGenerationTest, FloodsArriveInTheReportWithoutALineEverBeingHeldWhole) {
  // The standard error flood has no line end of its own, and "+2" checks that a total with a plus
  // sign is read as 2.
  scenario("flood out 3000000\nout \\n\nflood err 200000\nout brelin-progress-total\\t+2\\n\nexit 0\n");
  const auto [progress, outcome] = run(job());
  ASSERT_OK(outcome);
  EXPECT_EQ(progress, (std::vector<VoiceProgress>{VoiceProgress{0, 2}}));
  // Standard output gives 3000000 bytes and a line end, standard error 200000 and the line end the
  // report adds. The progress line is 21 characters, a tab, "+2" and a line end, 25 in all.
  EXPECT_EQ(std::filesystem::file_size(job().report_path), 3000001u + 200001u + 25u);
}

TEST_F(AudioGenerationTest, LaunchFailures) {
  AudioGenerationJob missing_program = job();
  missing_program.program_path = dir_ / "nowhere" / "voice";
  auto absent = launch_voice_helper(missing_program);
  ASSERT_FALSE(absent);
  EXPECT_EQ(audio_generation_error_text(absent.error()),
            "voice helper not found at " + missing_program.program_path.string());
  // The program is checked before anything is written, so not even the reports folder appears.
  EXPECT_FALSE(std::filesystem::exists(job().report_path.parent_path()));

  AudioGenerationJob missing_deck = job();
  missing_deck.deck_path = dir_ / "decks" / "gone.brelin-deck";
  auto gone = launch_voice_helper(missing_deck);
  ASSERT_FALSE(gone);
  EXPECT_EQ(audio_generation_error_text(gone.error()), "could not locate deck file " +
                                                           missing_deck.deck_path.string() +
                                                           ": No such file or directory (os error 2)");

  test::FailingFileSystem fs;
  // Only the creation of the report is made to fail, so the program and deck checks before it
  // still pass on real files.
  fs.fail_at(test::FsCall::CreateNewFile, 1,
             IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  auto unwritable = launch_voice_helper(job(), fs);
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(audio_generation_error_text(unwritable.error()), "could not create audio generation report " +
                                                                 job().report_path.string() +
                                                                 ": Permission denied (os error 13)");

  // A plain text file exists, so it gets past the check for a missing program and fails only at
  // the start. By then the report has been created.
  write_file_bytes(dir_ / "program" / "not-a-program", "text");
  AudioGenerationJob not_executable = job();
  not_executable.program_path = dir_ / "program" / "not-a-program";
  auto refused = launch_voice_helper(not_executable);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(
      audio_generation_error_text(refused.error())
          .starts_with("could not start voice helper " + not_executable.program_path.string() + ": "));
  EXPECT_EQ(read_file_bytes(job().report_path), "");  // created, and left empty
}

TEST_F(AudioGenerationTest, AnExistingReportIsReplaced) {
  // Preparing a job avoids names in use, but launching takes the path it is given and overwrites
  // what is there.
  write_file_in_new_folders(job().report_path, "old report\n");
  scenario("out new\\n\n");
  ASSERT_TRUE(run(job()).second);
  EXPECT_EQ(read_file_bytes(job().report_path), "new\n");
}

}  // namespace
}  // namespace brelin
