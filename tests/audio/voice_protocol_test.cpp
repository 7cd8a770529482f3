/*
 * Covers the text formats shared with the voice helper: engine names, progress and summary lines,
 * exit messages and the tab-separated voice list. The parsers return an empty result for input
 * that breaks the rules rather than a partly filled one. Where a line can also be written, the
 * tests send it through both directions to show that the two agree.
 */
#include "audio/voice_protocol.h"

#include <gtest/gtest.h>

namespace brelin {
namespace {

Deck deck_with(DeckMetadata metadata) {
  Deck deck;
  deck.metadata = std::move(metadata);
  return deck;
}

TEST(ParseVoiceEngine, NamesAndSpellings) {
  // Spaces around the name, case and the hyphen are ignored, but an engine that is not known gives
  // nothing instead of a default.
  EXPECT_EQ(parse_voice_engine(" One-Core "), "onecore");
  EXPECT_EQ(parse_voice_engine("ONECORE"), "onecore");
  EXPECT_EQ(parse_voice_engine("sapi"), "sapi");
  EXPECT_EQ(parse_voice_engine("espeak"), std::nullopt);
  EXPECT_EQ(parse_voice_engine(""), std::nullopt);
  EXPECT_EQ(parse_voice_engine(std::nullopt), std::nullopt);
}

TEST(DeckHasVoiceMetadata, NeedsBothVoicesAndBothEngines) {
  // `SAPI` in capitals is deliberate: the engine value goes through the same lenient spelling
  // rules as user input.
  const DeckMetadata complete{{"prompt_voice", "gmw/en"},
                              {"prompt_voice_engine", "onecore"},
                              {"response_voice", "roa/fr"},
                              {"response_voice_engine", "SAPI"}};
  EXPECT_TRUE(deck_has_voice_metadata(deck_with(complete)));
  // Removing one key at a time from a complete set proves that each of the four is needed by
  // itself.
  for (const char* key : {"prompt_voice", "response_voice", "prompt_voice_engine", "response_voice_engine"}) {
    DeckMetadata missing = complete;
    missing.erase(key);
    EXPECT_FALSE(deck_has_voice_metadata(deck_with(missing))) << key;
  }
  DeckMetadata blank = complete;
  // A voice of only spaces counts as missing, although the key is present.
  blank["response_voice"] = " ";
  EXPECT_FALSE(deck_has_voice_metadata(deck_with(blank)));
  DeckMetadata espeak = complete;
  espeak["prompt_voice_engine"] = "espeak";
  EXPECT_FALSE(deck_has_voice_metadata(deck_with(espeak)));
}

TEST(ParseVoiceProgressLine, TotalsStepsAndLinesThatBreakTheRules) {
  struct Case {
    const char* line;
    std::optional<VoiceProgress> expected;
  };
  // A total line starts the count at 0. A step beyond its total is capped, so 7 of 5 becomes 5 of
  // 5. Numbers may carry a plus sign but no minus or inner space, and 18446744073709551616 is
  // 2^64, one more than 64 bits hold. Lines are not trimmed: a leading space, an extra tab or a
  // trailing carriage return rejects them.
  const Case cases[] = {
      {"brelin-progress-total\t12", VoiceProgress{0, 12}},
      {"brelin-progress-total\t+12", VoiceProgress{0, 12}},
      {"brelin-progress-total\t", std::nullopt},
      {"brelin-progress-total\t1\t2", std::nullopt},
      {"brelin-progress-total 12", std::nullopt},
      {"brelin-progress-step\t7\t5", VoiceProgress{5, 5}},
      {"brelin-progress-step\t1\t3", VoiceProgress{1, 3}},
      {"brelin-progress-step\t1\t3\t", std::nullopt},
      {"brelin-progress-step\t-1\t3", std::nullopt},
      {"brelin-progress-step\t1 0\t30", std::nullopt},
      {"brelin-progress-step\t18446744073709551616\t3", std::nullopt},
      {" brelin-progress-step\t1\t3", std::nullopt},
      {"brelin-progress-step\t1\t3\r", std::nullopt},
      {"something else", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_voice_progress_line(c.line), c.expected) << c.line;
}

TEST(ParseVoiceSummaryLine, NineNumbersInOrder) {
  // The values 1 to 9 differ so that a swapped field would show up in the checks below.
  auto summary = parse_voice_summary_line("brelin-progress-summary\t1\t2\t3\t4\t5\t6\t7\t8\t+9");
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->generated_cards, 1u);
  EXPECT_EQ(summary->overwritten_files, 5u);
  EXPECT_EQ(summary->skipped_empty_text, 9u);
  // Writing the line again drops the plus sign, so the output has one fixed form whatever spelling
  // was read.
  EXPECT_EQ(voice_summary_line(*summary), "brelin-progress-summary\t1\t2\t3\t4\t5\t6\t7\t8\t9");
  // Eight numbers or a ninth that is no number reject the whole line.
  EXPECT_FALSE(parse_voice_summary_line("brelin-progress-summary\t1\t2\t3\t4\t5\t6\t7\t8"));
  EXPECT_FALSE(parse_voice_summary_line("brelin-progress-summary\t1\t2\t3\t4\t5\t6\t7\t8\tx"));
}

TEST(VoiceHelperExitMessage, CodesAndDetails) {
  EXPECT_EQ(voice_helper_exit_message(2, "voice not installed"),
            "voice helper exited with exit code: 2: voice not installed");
  EXPECT_EQ(voice_helper_exit_message(1, " \t "), "voice helper exited with exit code: 1");
  EXPECT_EQ(voice_helper_exit_message(1, std::nullopt), "voice helper exited with exit code: 1");
  // 2147483648 is 2^31, and a code this large is shown as eight hex digits, while small codes stay
  // decimal.
  EXPECT_EQ(voice_helper_exit_message(2147483648u, std::nullopt),
            "voice helper exited with exit code: 0x80000000");
  EXPECT_EQ(voice_helper_exit_message(0xC0000005u, " crash "),
            "voice helper exited with exit code: 0xc0000005: crash");
}

TEST(VoiceErrorDetail, TrimsAndRemovesOnePrefix) {
  // Only the first prefix is removed, as a second one may belong to the message itself.
  EXPECT_EQ(voice_error_detail("  error: error: x \r"), "error: x");
  EXPECT_EQ(voice_error_detail("plain"), "plain");
  EXPECT_EQ(voice_error_detail(" \t"), std::nullopt);
}

TEST(VoiceListLines, FieldsAndEscapes) {
  // Empty fields count, including the one after the last tab: `a`, empty, `b`, empty. An empty
  // line therefore has one field, not none.
  EXPECT_EQ(split_tab_fields("a\t\tb\t").size(), 4u);
  EXPECT_EQ(split_tab_fields("").size(), 1u);
  // An unknown escape such as `\x` and a single backslash at the end are kept as they are.
  EXPECT_EQ(unescape_tsv_field("a\\tb\\\\c\\nd\\re\\x\\"), "a\tb\\c\nd\re\\x\\");
  EXPECT_EQ(unescape_tsv_field("Éire\\t"), "Éire\t");
  auto entry = parse_voice_list_line("sapi\tTab\\there\tvoice\\");
  ASSERT_TRUE(entry);
  EXPECT_EQ(*entry, (VoiceListEntry{"sapi", "Tab\there", "voice\\"}));
  EXPECT_FALSE(parse_voice_list_line(""));
  EXPECT_FALSE(parse_voice_list_line("sapi\tlabel"));
  // The trailing tab opens a fourth, empty field, and exactly three are required.
  EXPECT_FALSE(parse_voice_list_line("sapi\tlabel\tvoice\t"));
  // The label contains each character that has an escape, so it comes back unchanged only if
  // writing and reading use the same rules.
  const VoiceListEntry tricky{"onecore", "a\tb\\c\nd\re", "v"};
  EXPECT_EQ(parse_voice_list_line(voice_list_line(tricky)), tricky);
}

}  // namespace
}  // namespace brelin
