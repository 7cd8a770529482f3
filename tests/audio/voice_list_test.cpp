#include "audio/voice_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "audio/audio_test_support.h"
#include "test_support/temp_dir.h"

namespace brelin {
namespace {

using namespace std::chrono_literals;
using test::write_file_bytes;

class VoiceListTest : public ::testing::Test {
 protected:
  VoiceListTest() {
    test::install_voice_program(test::fake_voice_program(), dir_ / "program");
    ::setenv("BRELIN_TEST_VOICE_SCENARIO", (dir_ / "scenario.txt").c_str(), 1);
  }
  ~VoiceListTest() override { ::unsetenv("BRELIN_TEST_VOICE_SCENARIO"); }

  VoiceList list(std::string commands, std::chrono::milliseconds limit = kVoiceListTimeLimit) {
    write_file_bytes(dir_ / "scenario.txt", commands);
    return list_voices(location_, limit);
  }

  test::TempDir dir_;
  FixedProgramLocation location_{dir_ / "program" / "brelin"};
};

TEST_F(VoiceListTest, EachEngineKeepsItsOwnWellFormedLines) {
  const VoiceList voices = list("args " + (dir_ / "args.txt").string() +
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
  EXPECT_EQ(test::read_file_bytes(dir_ / "args.txt"), "--list-voices\n--engine\nsapi\n--machine\n");
}

TEST_F(VoiceListTest, AFailedRunListsNothingForItsEngine) {
  EXPECT_EQ(list("out onecore\\tA\\ta\\n\nout sapi\\tB\\tb\\n\n@sapi exit 1\n"),
            (VoiceList{{"onecore", {{"onecore", "A", "a"}}}}));
  EXPECT_EQ(list("@onecore kill\nout sapi\\tB\\tb\\n\n"), (VoiceList{{"sapi", {{"sapi", "B", "b"}}}}));
}

TEST_F(VoiceListTest, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(list("@sapi out sapi\\tCaf\\xe9\\tv\\n\n"),
            (VoiceList{{"sapi", {{"sapi", "Caf\xEF\xBF\xBD", "v"}}}}));
}

TEST_F(VoiceListTest, AHungOrFloodingProgramIsCutOff) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(list("@onecore out onecore\\tA\\ta\\n\n@onecore sleep 60000\n@sapi out sapi\\tB\\tb\\n\n", 1s),
            (VoiceList{{"sapi", {{"sapi", "B", "b"}}}}));
  // A program that closes its output but never exits is cut off as well.
  EXPECT_EQ(list("@onecore out onecore\\tA\\ta\\n\n@onecore close out\n@onecore sleep 60000\n", 1s),
            VoiceList{});
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
  EXPECT_EQ(list("@sapi flood out 5000000\n"), VoiceList{});
}

TEST_F(VoiceListTest, NoProgramNoList) {
  std::filesystem::remove(dir_ / "program" / "voice");
  EXPECT_EQ(list("touch " + (dir_ / "ran").string() + "\n"), VoiceList{});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ran"));
  EXPECT_EQ(list_voices(FixedProgramLocation(std::nullopt)), VoiceList{});
}

}  // namespace
}  // namespace brelin
