#include "common/file_name_safe.h"

#include <gtest/gtest.h>

namespace brelin {
namespace {

std::string safe(std::string_view text) {
  std::string out;
  push_file_name_safe_chars(text, out);
  return out;
}

TEST(FileNameSafeChars, ReplacesForbiddenCharactersOnly) {
  struct Row {
    std::string_view text;
    std::string_view expected;
  };
  const Row rows[] = {
      {"Spanish: verbs/nouns?", "Spanish_ verbs_nouns_"},
      {"a\tb\nc", "a_b_c"},
      {"<>", "__"},
      {"C:\\Decks\\x", "C__Decks_x"},
      {"\"*|", "___"},
      {std::string_view("nul\0end", 7), "nul_end"},
      {"del\x7f", "del_"},
      {"c1\xC2\x80\xC2\x9F|\xC2\xA0", "c1___\xC2\xA0"},  // U+0080 and U+009F replaced, U+00A0 kept
      {"Galego — ñandú 日本語 🎧", "Galego — ñandú 日本語 🎧"},
      {" .lead and trail. ", " .lead and trail. "},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(safe(row.text), row.expected) << row.text;
  }
}

TEST(FileNameSafeChars, AppendsWithoutClearing) {
  std::string out = "deck-";
  push_file_name_safe_chars("a/b", out);
  push_file_name_safe_chars("", out);
  EXPECT_EQ(out, "deck-a_b");
}

TEST(FileNameSafeChars, InvalidByteBecomesOneReplacementCharacter) {
  EXPECT_EQ(safe("x\xFFy"), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace brelin
