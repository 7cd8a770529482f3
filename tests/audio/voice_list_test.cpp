#include "audio/voice_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "audio/audio_test_support.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using namespace std::chrono_literals;
using test::write_file_bytes;

// The fake program finds its scenario through an environment variable of the test process, which
// the child inherits. The destructor removes the variable so that later tests do not see a path
// into a deleted folder.
class VoiceListTest : public ::testing::Test {
 protected:
  VoiceListTest() {
    test::install_voice_program(test::fake_voice_program(), dir_ / "program");
    ::setenv("BRELIN_TEST_VOICE_SCENARIO", (dir_ / "scenario.txt").c_str(), 1);
  }
  ~VoiceListTest() override { ::unsetenv("BRELIN_TEST_VOICE_SCENARIO"); }

  // A command prefixed with `@onecore` or `@sapi` takes effect only in that engine's run; one
  // without a prefix applies to both runs.
  Result<VoiceList, VoiceListError> list(std::string commands,
                                         std::chrono::milliseconds limit = kVoiceListTimeLimit) {
    write_file_bytes(dir_ / "scenario.txt", commands);
    return list_voices(location_, limit);
  }
  // The voices, or an empty list after an error.
  VoiceList voices_of(std::string commands, std::chrono::milliseconds limit = kVoiceListTimeLimit) {
    // The error is dropped here, so tests that care about the reason call `list` instead.
    auto listed = list(std::move(commands), limit);
    return listed ? *listed : VoiceList{};
  }
  std::filesystem::path program() const { return dir_ / "program" / "voice"; }

  test::TempDir dir_;
  // The location names the `brelin` program, and the voice program is looked up beside it in the
  // same folder.
  FixedProgramLocation location_{dir_ / "program" / "brelin"};
};

TEST_F(VoiceListTest, EachEngineKeepsItsOwnWellFormedLines) {
  // Of the onecore lines only the first and the last survive: the others name the wrong engine,
  // have four fields or spell the engine in capitals. Escapes are undone twice, by the fake
  // program and by the parser, so `Tab\\\\there` here is printed as `Tab\there` and read as a tab.
  // The last line also shows that a missing line end and a single trailing backslash are accepted.
  const VoiceList voices = voices_of("args " + (dir_ / "args.txt").string() +
                                     "\n"
                                     "@onecore out onecore\\tEnglish [en]\\tgmw/en\\r\\n\n"
                                     "@onecore out sapi\\tFrench\\troa/fr\\n\n"
                                     "@onecore out onecore\\ttoo\\tmany\\tfields\\n\n"
                                     "@onecore out ONECORE\\tUpper\\tx\\n\n"
                                     "@onecore out onecore\\tTab\\\\there\\tv\\\\\n"
                                     "@sapi out sapi\\tSpanish\\troa/es\n");
  EXPECT_EQ(voices,
            (VoiceList{{"onecore", {{"onecore", "English [en]", "gmw/en"}, {"onecore", "Tab\there", "v\\"}}},
                       {"sapi", {{"sapi", "Spanish", "roa/es"}}}}));
  // Both runs write this file, so it holds the arguments of the one that wrote last, the sapi run.
  EXPECT_EQ(test::read_file_bytes(dir_ / "args.txt"), "--list-voices\n--engine\nsapi\n--machine\n");
}

TEST_F(VoiceListTest, AFailedRunListsNothingForItsEngine) {
  // Both runs print both lines and each keeps its own. The sapi run then exits with 1, so its
  // voice is discarded although the line was well formed.
  EXPECT_EQ(voices_of("out onecore\\tA\\ta\\n\nout sapi\\tB\\tb\\n\n@sapi exit 1\n"),
            (VoiceList{{"onecore", {{"onecore", "A", "a"}}}}));
  EXPECT_EQ(voices_of("@onecore kill\nout sapi\\tB\\tb\\n\n"), (VoiceList{{"sapi", {{"sapi", "B", "b"}}}}));
}

TEST_F(VoiceListTest, InvalidUtf8BecomesReplacementCharacters) {
  // The byte E9 is é in Latin-1 but not valid UTF-8 on its own. It becomes U+FFFD, the bytes EF BF
  // BD, and the voice stays in the list.
  EXPECT_EQ(voices_of("@sapi out sapi\\tCaf\\xe9\\tv\\n\n"),
            (VoiceList{{"sapi", {{"sapi", "Caf\xEF\xBF\xBD", "v"}}}}));
}

TEST_F(VoiceListTest, AHungOrFloodingProgramIsCutOff) {
  const auto started = std::chrono::steady_clock::now();
  // The onecore run prints a valid voice before it hangs, and that voice is still discarded, while
  // sapi is listed as usual.
  EXPECT_EQ(
      voices_of("@onecore out onecore\\tA\\ta\\n\n@onecore sleep 60000\n@sapi out sapi\\tB\\tb\\n\n", 1s),
      (VoiceList{{"sapi", {{"sapi", "B", "b"}}}}));
  // A program that closes its output but never exits is cut off as well.
  EXPECT_EQ(voices_of("@onecore out onecore\\tA\\ta\\n\n@onecore close out\n@onecore sleep 60000\n", 1s),
            VoiceList{});
  // The bound leaves room for slow machines but is far below the 60 seconds the program would
  // sleep if it were not cut off.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
  EXPECT_EQ(voices_of("@sapi flood out 5000000\n"), VoiceList{});
}

TEST_F(VoiceListTest, AnEmptyListSaysWhy) {
  using Kind = VoiceListError::Kind;
  // The status is empty when the run failed without an exit status to report, as with too much
  // output.
  const auto failed = [&](std::optional<std::uint32_t> status) {
    return VoiceListError{Kind::Failed, program(), status, {}};
  };
  struct Case {
    const char* name;
    std::string commands;
    VoiceListError error;
  };
  // `NoVoices` needs both runs to succeed; a failed run takes priority because it explains more. A
  // signal is reported as 128 plus its number, so SIGKILL, number 9, gives 137. Only the time-out
  // carries the limit.
  const Case cases[] = {
      {"both exit 0 without a voice", "out \\n\n", {Kind::NoVoices, program(), std::nullopt, {}}},
      {"both fail", "exit 3\n", failed(3)},
      {"killed by a signal", "kill\n", failed(137)},
      {"a failure wins over an engine without voices", "@sapi exit 2\n", failed(2)},
      {"too much output", "flood out 5000000\n", failed(std::nullopt)},
      {"hung", "sleep 60000\n", {Kind::TimedOut, program(), std::nullopt, 1s}},
  };
  for (const Case& c : cases) {
    const auto listed = list(c.commands, 1s);
    ASSERT_FALSE(listed) << c.name;
    EXPECT_EQ(listed.error(), c.error) << c.name;
  }
}

TEST_F(VoiceListTest, EachReasonHasItsOwnTranslatedText) {
  using Kind = VoiceListError::Kind;
  const VoiceListError missing{Kind::MissingProgram, "/opt/brelin/voice", std::nullopt, {}};
  const VoiceListError failed{Kind::Failed, "/opt/brelin/voice", 3, {}};
  // `Failed` without a status needs a text of its own, as there is no number to insert.
  const VoiceListError not_run{Kind::Failed, "/opt/brelin/voice", std::nullopt, {}};
  const VoiceListError timed_out{Kind::TimedOut, "/opt/brelin/voice", std::nullopt, 10s};
  const VoiceListError none{Kind::NoVoices, "/opt/brelin/voice", std::nullopt, {}};
  EXPECT_EQ(voice_list_error_text(Language::English, missing),
            "No voices could be listed: the voice program /opt/brelin/voice was not found. Type a voice and "
            "choose onecore or sapi for it.");
  EXPECT_EQ(voice_list_error_text(Language::English, failed),
            "No voices could be listed: the voice program failed with exit status 3. Type a voice and choose "
            "onecore or sapi for it.");
  EXPECT_EQ(voice_list_error_text(Language::English, timed_out),
            "No voices could be listed: the voice program did not finish within 10 seconds. Type a voice and "
            "choose onecore or sapi for it.");
  EXPECT_EQ(
      voice_list_error_text(Language::Spanish, failed),
      "No se pudo listar ninguna voz: el programa de voz falló con el código de salida 3. Escribe una voz "
      "y elige onecore o sapi para ella.");
  EXPECT_EQ(
      voice_list_error_text(Language::Galician, timed_out),
      "Non se puido listar ningunha voz: o programa de voz non rematou en 10 segundos. Escribe unha voz e "
      "escolle onecore ou sapi para ela.");
  // Every reason reads differently in every language.
  for (const Language language : {Language::English, Language::Spanish, Language::Galician}) {
    // The set merges equal texts, so a size of five proves that no two reasons read the same in
    // this language.
    std::set<std::string> texts;
    for (const VoiceListError& error : {missing, failed, not_run, timed_out, none}) {
      texts.insert(voice_list_error_text(language, error));
    }
    EXPECT_EQ(texts.size(), 5u);
  }
  EXPECT_NE(voice_list_error_text(Language::Spanish, not_run),
            voice_list_error_text(Language::English, not_run));
  EXPECT_NE(voice_list_error_text(Language::Galician, none), voice_list_error_text(Language::English, none));
}

TEST_F(VoiceListTest, NoProgramNoList) {
  using Kind = VoiceListError::Kind;
  std::filesystem::remove(program());
  // The scenario would create the file `ran`, so its absence below shows that nothing was started.
  const auto listed = list("touch " + (dir_ / "ran").string() + "\n");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), (VoiceListError{Kind::MissingProgram, program(), std::nullopt, {}}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ran"));
  // An unknown program location counts as a missing program too, and only the kind is compared.
  const auto nowhere = list_voices(FixedProgramLocation(std::nullopt));
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind, Kind::MissingProgram);
}

}  // namespace
}  // namespace brelin
