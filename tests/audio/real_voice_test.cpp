// The real voice program, run by the generation job on a small deck and on the deck each user guide shows,
// and its files played by the player.
#include <gtest/gtest.h>

#include <regex>

#include "audio/audio_generation.h"
#include "audio/audio_test_support.h"
#include "audio/inoperative_audio.h"
#include "audio/review_audio_player.h"
#include "test_support/expect_ok.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using test::write_file_bytes;
using test::write_file_in_new_folders;

// Runs generation from start to end in a temporary folder. The tests call generate on the current
// deck, then look up the files it wrote and measure how much of them the player queues.
class RealVoiceTest : public ::testing::Test {
 protected:
  RealVoiceTest() {
    test::install_voice_program(test::real_voice_program(), dir_ / "program");
    // Three cards with two sides make six files, the number the tests count on. The ids are
    // written out so that file names such as 2.response.opus are known beforehand, and the two
    // sides use different engines so that one job covers both.
    write_deck(
        "deck_version=2\nprompt_voice=gmw/en\nprompt_voice_engine=onecore\n"
        "response_voice=roa/es\nresponse_voice_engine=sapi\n:::\n"
        "Good morning\n---\nBuenos días\n=1=\nThank you\n---\nGracias\n=2=\nThe cat\n---\nEl gato\n=3=\n");
  }

  std::filesystem::path deck() const { return dir_ / "decks" / "Spanish.brelin-deck"; }
  void write_deck(const std::string& text) { write_file_in_new_folders(deck(), text); }

  // The program location names a "brelin" in the folder where the voice program was installed; the
  // fixture creates no such file, because the location serves to find its neighbour.
  AudioGenerationSummary generate(AudioGenerationFormat format) {
    auto job =
        prepare_audio_generation_job(deck(), 0, format, FixedProgramLocation(dir_ / "program" / "brelin"));
    EXPECT_TRUE(job);
    auto run = launch_voice_helper(*job);
    EXPECT_OK(run);
    std::optional<AudioGenerationOutcome> outcome;
    std::uint64_t last_step = 0;
    // The loop reads until the channel has no more messages, so the last progress step and the
    // final outcome are both known afterwards.
    while (auto message = run->messages.receive()) {
      if (auto* progress = std::get_if<VoiceProgress>(&*message)) last_step = progress->current;
      if (auto* finished = std::get_if<AudioGenerationFinished>(&*message))
        outcome = std::move(finished->outcome);
    }
    // Steps count card sides, skipped ones included: a second run that writes nothing must also
    // reach 6. Any deck passed here therefore needs three cards.
    EXPECT_EQ(last_step, 6u);
    // The outer optional is empty when no finished message came, and the inner result fails when
    // the job did. The job's report is added to the message to show the cause.
    if (!outcome || !*outcome) {
      ADD_FAILURE() << (outcome ? audio_generation_error_text(outcome->error()) : "no result") << "\n"
                    << test::read_file_bytes(job->report_path);
      return {};
    }
    return **outcome;
  }

  // Returns 0 unless exactly one stream was opened, which makes the callers' lower bounds fail.
  std::size_t played_samples(const AudioRequest& request, int expected_rate) {
    test::RecordingAudioOutput output;
    FixedEnvironment environment;
    ReviewAudioPlayer player(AudioServices{&output, &environment});
    EXPECT_EQ(play_audio_request(player, request), std::nullopt);
    // The finished flag is set by the playback, so the count is read only after the whole file was
    // queued. The longer limit leaves time for real speech.
    EXPECT_TRUE(test::wait_until([&] { return player.active_playback->flags->finished.load(); },
                                 std::chrono::seconds(20)));
    const auto streams = output.streams();
    if (streams.size() != 1) return 0;
    EXPECT_EQ(streams[0].sample_rate, expected_rate);
    return streams[0].queued_samples;
  }

  test::TempDir dir_;
};

TEST_F(RealVoiceTest, GeneratesPlayableFilesAndSkipsThemWhenNothingChanged) {
  const AudioGenerationSummary first = generate(AudioGenerationFormat::Opus);
  EXPECT_EQ(first.generated_cards, 3u);
  EXPECT_EQ(first.generated_new_files, 6u);

  auto request = find_card_side_audio_file(deck(), "card:2", CardSide::Response);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path, dir_ / "decks" / "Spanish" / "2.response.opus");
  // 48000 / 4 is 12000 samples, a quarter second of one channel at 48 kHz.
  EXPECT_GT(played_samples(*request, 48000), 48000u / 4);  // "Gracias" lasts more than a quarter second

  const AudioGenerationSummary again = generate(AudioGenerationFormat::Opus);
  EXPECT_EQ(again.skipped_unchanged, 6u);
  EXPECT_EQ(again.generated_cards, 0u);
}

TEST_F(RealVoiceTest, ChangingTheFormatConvertsTheFilesItWrote) {
  generate(AudioGenerationFormat::Opus);
  // Card 9 is not in the deck, so the conversion must neither replace nor delete this file.
  write_file_bytes(dir_ / "decks" / "Spanish" / "9.prompt.wav", "left alone");
  const AudioGenerationSummary converted = generate(AudioGenerationFormat::Wav);
  EXPECT_EQ(converted.regenerated_changed_files, 6u);
  // The reverse card shows the response first, so its prompt side resolves to card 1's response
  // file.
  auto request = find_card_side_audio_file(deck(), "card:1:reverse", CardSide::Prompt);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->path.filename(), "1.response.wav");
  EXPECT_GT(played_samples(*request, 22050), 22050u / 4);

  auto scan = scan_deck_audio_folder(
      deck(), std::vector<Datum>{Datum{1, "a", "b"}, Datum{2, "c", "d"}, Datum{3, "e", "f"}});
  ASSERT_TRUE(scan);
  // The scan also proves that the old Opus files are gone: had they stayed, the new WAV files
  // would be reported as hidden by them.
  ASSERT_EQ(scan->files.size(), 1u);  // only the file that belongs to no card
  EXPECT_EQ(scan->files[0].file_name, "9.prompt.wav");
}

// The first example of the guide's "deck file" section, as a reader would copy it into a file.
std::string guide_deck_example(const std::string& guide) {
  const std::string html = test::read_file_bytes(std::filesystem::path(BRELIN_DOCS_DIR) / guide);
  // Without this heading the text to search is empty and the function returns an empty string,
  // which the caller's check for "prompt_voice=" turns into a failure.
  const std::size_t section = html.find("<h2 id=\"format\">");
  std::smatch example;
  // The match keeps iterators into this string, so it has to be a named variable that lives as
  // long as the match is used.
  const std::string rest = section == std::string::npos ? std::string() : html.substr(section);
  // A dot would not match line breaks in this syntax, hence the class of all characters. The lazy
  // repeat stops at the first closing tag, so a later example is not drawn in.
  if (!std::regex_search(rest, example, std::regex("<pre>([\\s\\S]*?)</pre>"))) return {};
  std::string text = example[1].str();
  // The ampersand is decoded last. Decoded first, an escaped "&amp;lt;" would become "&lt;" and
  // then wrongly "<".
  constexpr std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities)
    text = std::regex_replace(text, std::regex(entity), character);
  return text + "\n";
}

// A reader who copies the example deck of any guide and chooses Generate Audio gets every file spoken.
TEST_F(RealVoiceTest, TheDeckEachGuideShowsGeneratesItsAudio) {
  for (const char* guide : {"user-guide.html", "user-guide-es.html", "user-guide-gl.html"}) {
    SCOPED_TRACE(guide);
    const std::string example = guide_deck_example(guide);
    ASSERT_NE(example.find("prompt_voice="), std::string::npos);
    write_deck(example);
    const AudioGenerationSummary summary = generate(AudioGenerationFormat::Opus);
    EXPECT_EQ(summary.generated_cards, 3u);
    EXPECT_EQ(summary.generated_new_files, 6u);
    // The guides share one deck path, so leftover files would be skipped or counted as changed
    // instead of as six new ones.
    std::filesystem::remove_all(dir_ / "decks" / "Spanish");
  }
}

}  // namespace
}  // namespace brelin
