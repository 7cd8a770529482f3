/*
 * Checks how text becomes part of a file name: forbidden and control characters turn into
 * underscores, and a part that is too long is cut and given a tail computed from the whole text.
 * The two steps are separate functions, and the cutting one takes the number of bytes to leave
 * free for the rest of the name.
 */
#include "common/file_name_safe.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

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
  // Replacement goes by character, not by byte: U+0080 takes two bytes but gives one underscore.
  // The NUL row passes its length, as the literal would otherwise end at the NUL.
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

TEST(FitFileNamePart, KeepsWhatFitsAndShortensTheRestApartAndWhole) {
  EXPECT_EQ(fit_file_name_part("deck", 16), "deck");
  // The longest part that fits: 239 bytes and the 16 reserved ones make 255.
  const std::string fits(239, 'a');
  EXPECT_EQ(fit_file_name_part(fits, 16), fits);

  const std::string over = fits + "b";
  const std::string other = fits + "c";
  const std::string fitted = fit_file_name_part(over, 16);
  // A shortened part fills the room exactly: 222 bytes of the text, "~" and 16 hexadecimal digits
  // make 239.
  EXPECT_EQ(fitted.size(), 239U);
  EXPECT_TRUE(fitted.starts_with(std::string(222, 'a') + "~")) << fitted;
  EXPECT_EQ(fitted.find_first_not_of("0123456789abcdef", 223), std::string::npos) << fitted;
  // Both parts lose their differing last byte in the cut, so the names stay apart only if the
  // digits come from the whole part.
  EXPECT_NE(fit_file_name_part(other, 16), fitted);
  EXPECT_EQ(fit_file_name_part(over, 16), fitted) << "the same part gives the same name";

  // A cut never splits a character: "ñ" is two bytes, so 221 bytes of room keep 220.
  std::string spanish;
  for (int i = 0; i < 200; ++i) spanish += "ñ";
  const std::string cut = fit_file_name_part(spanish, 16);
  EXPECT_LE(cut.size(), 239U);
  EXPECT_TRUE(is_valid_utf8(cut)) << cut;
  // 222 bytes hold exactly 111 of the two-byte characters, so nothing more is lost here. The next
  // check reserves one byte more and leaves an odd 221.
  EXPECT_TRUE(cut.starts_with(spanish.substr(0, 222) + "~")) << cut;
  EXPECT_EQ(fit_file_name_part(spanish, 17).substr(0, 221), spanish.substr(0, 220) + "~");
}

}  // namespace
}  // namespace brelin
