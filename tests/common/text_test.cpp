/*
 * Checks the shared text helpers on UTF-8 input, valid and broken: trimming, splitting and
 * joining, conversion to code points and lower case, shortening for display, and the Result type.
 * Non-ASCII characters are mostly written as byte escapes, which makes the expected byte sequences
 * exact.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/result.h"

namespace brelin {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceOnlyAtTheEnds) {
  // Trimming works from both ends on whole characters. An invalid or cut-off byte is not white
  // space, so trimming stops at it and keeps it.
  const struct {
    std::string_view input;
    std::string_view expected;
  } cases[] = {
      {"  a b \t", "a b"},
      {"\xC2\xA0x\xE3\x80\x80", "x"},      // no-break space, ideographic space
      {"\xE2\x80\xA8 x \xC2\x85", "x"},    // line separator, next line
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // zero-width space is not White_Space
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // nor is the byte-order mark
      {"\xFF x \xFF", "\xFF x \xFF"},      // invalid bytes are ordinary characters
      {" \xC2", "\xC2"},                   // truncated sequence at the end
      {"", ""},
      {" \n\r ", ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(trim_white_space(row.input), row.expected) << "input: " << row.input;
  }
  EXPECT_TRUE(is_blank("\t\xE2\x80\x83 "));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(SplitLfLines, CutsAtLineFeedsAndDropsOnlyTheCrBeforeThem) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lf_lines("a\nb\r\nc"), (Lines{"a", "b", "c"}));
  // A line feed ends a line and does not open a new one, so two of them give two lines and no
  // empty third.
  EXPECT_EQ(split_lf_lines("a\n\n"), (Lines{"a", ""}));
  // A carriage return with no line feed after it is ordinary text, even at the end of the input.
  EXPECT_EQ(split_lf_lines("a\rb\r"), (Lines{"a\rb\r"}));
  // Just the one directly before the line feed goes; the first stays as the content of the line.
  EXPECT_EQ(split_lf_lines("\r\r\n"), (Lines{"\r"}));
  // Empty input has no lines, not one empty line.
  EXPECT_EQ(split_lf_lines(""), Lines{});
}

TEST(JoinTexts, PutsTheSeparatorBetweenEachTwo) {
  EXPECT_EQ(join_texts(std::vector<std::string>{"a", "", "c"}, "; "), "a; ; c");
  EXPECT_EQ(join_texts(std::vector<std::string>{"only"}, "\n"), "only");
  EXPECT_EQ(join_texts({}, "\n"), "");
}

TEST(Utf8, ValidityLossyFormAndLowerCase) {
  EXPECT_TRUE(is_valid_utf8("a\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\x80"));      // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
  // The literal is split because a hexadecimal escape takes as many digits as follow, and "b"
  // would be read as one.
  EXPECT_EQ(to_valid_utf8_lossy("a\xFF"
                                "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Sigma has a different small form at the end of a word, so lower-casing must look at the
  // neighbours and not just map characters one by one.
  EXPECT_EQ(to_unicode_lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");  // final sigma
  EXPECT_EQ(to_unicode_lower("MiXeD 42 [Z]"), "mixed 42 [z]");
  EXPECT_EQ(to_unicode_lower("\xC4\xB0"), "i\xCC\x87");  // capital I with dot: two code points
}

TEST(Utf8, CodePointsCountInvalidBytesOneEach) {
  // Seven bytes make three code points, of one, two and four bytes.
  EXPECT_EQ(to_code_points("a\xC3\xA9\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x1F600}));
  EXPECT_EQ(to_code_points("\xFF"
                           "b"),
            (std::u32string{0xFFFD, U'b'}));
  EXPECT_EQ(to_code_points(""), std::u32string{});
}

TEST(ShortenText, CutsAfterTheLimitInCharactersWithAnEllipsis) {
  EXPECT_EQ(shorten_text("abc", 3), "abc");
  // The ellipsis comes on top of the limit: 3 characters are kept and 4 are shown.
  // shorten_path_for_display below counts it inside its limit instead.
  EXPECT_EQ(shorten_text("abcd", 3), "abc\xE2\x80\xA6");
  EXPECT_EQ(shorten_text("\xC3\xA9\xC3\xA9\xC3\xA9", 2),
            "\xC3\xA9\xC3\xA9\xE2\x80\xA6");  // never mid-character
  EXPECT_EQ(shorten_text("", 0), "");
  // Far longer than the default limit, which applies when no second argument is given. The last
  // check shows that a text of exactly that length stays whole.
  const std::string long_error(600'000, 'x');
  const std::string shown = shorten_text(long_error);
  EXPECT_EQ(shown, std::string(kMessageBoxTextLimit, 'x') + "\xE2\x80\xA6");
  EXPECT_EQ(shorten_text(std::string(kMessageBoxTextLimit, 'y')), std::string(kMessageBoxTextLimit, 'y'));
}

TEST(ShortenPathForDisplay, KeepsTheStartAndTheFileNameAndElidesTheMiddle) {
  struct Case {
    const char* name;
    std::string path;
    std::size_t limit;
    std::string shown;
  };
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string long_name = std::string(240, 'n') + ".brelin-deck";
  // Limits count characters, with the ellipsis as one. At 30, the ellipsis and the 11 of
  // "/verbs.deck" leave 18 for the start. At 31 the name alone is too long, so of the 30 left
  // after the ellipsis the start gets a third, 10, and the end 20. Without a separator, 13 divides
  // in the same way into 4, 1 and 8.
  const std::vector<Case> cases{
      {"short enough", "/home/ana/decks/verbs.brelin-deck", 40, "/home/ana/decks/verbs.brelin-deck"},
      {"exactly the limit", "/abcdefgh/x.deck", 16, "/abcdefgh/x.deck"},
      {"the folders give way to the name", "/home/ana/a-long-folder/another-folder/verbs.deck", 30,
       "/home/ana/a-long-f" + ellipsis + "/verbs.deck"},
      {"a long name keeps a third of the room for the start", "/home/" + long_name, 31,
       "/home/nnnn" + ellipsis + std::string(8, 'n') + ".brelin-deck"},
      {"no separator", std::string(50, 'x') + ".txt", 13, "xxxx" + ellipsis + "xxxx.txt"},
      {"never inside a character", "/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/n\xC3\xA9", 6,
       "/\xC3\xA9" + ellipsis + "/n\xC3\xA9"},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(shorten_path_for_display(row.path, row.limit), row.shown) << row.name;
    // Checks the table itself: no expected text may be longer than its own limit.
    EXPECT_LE(to_code_points(row.shown).size(), row.limit) << row.name;
  }
  const std::string shown = shorten_path_for_display("/home/ana/" + long_name);
  // A path that has to be cut fills the default limit exactly and wastes no room.
  EXPECT_EQ(to_code_points(shown).size(), kShownPathLimit);
  EXPECT_TRUE(shown.starts_with("/home/ana/"));
  EXPECT_TRUE(shown.ends_with("nnn.brelin-deck"));
}

TEST(Result, CarriesAValueOrAnError) {
  // A value converts by itself, while an error has to be wrapped in Err or made by fail, so the
  // two cannot be mixed up even when both have the same type.
  Result<int, std::string> good = 4;
  Result<int, std::string> bad = Err{std::string("no")};
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 4);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "no");
  // A void result has no value to give, so Ok{} stands for success.
  Result<void, int> done = Ok{};
  Result<void, int> failed = fail(3);
  EXPECT_TRUE(done);
  EXPECT_EQ(failed.error(), 3);
}

}  // namespace
}  // namespace brelin
