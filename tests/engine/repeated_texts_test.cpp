/*
 * Checks that texts count as repeated when they match after normalisation, and that normalising
 * copies a text only when it must. Line breaks become \n and edge whitespace goes, while case and
 * blank lines still tell texts apart.
 */
#include "engine/repeated_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/study_item.h"

namespace brelin::test {
namespace {

TEST(RepeatedTexts, MarksTextsEqualAfterLineBreaksAndEdgesAreNormalised) {
  const struct {
    std::vector<std::string_view> texts;
    std::vector<bool> repeated;
  } cases[] = {
      {{}, {}},
      {{"a"}, {false}},
      {{"a", "b", "a"}, {true, false, true}},
      {{"x\r\ny", "x\ny", "x\ry", "x\n\ny"}, {true, true, true, false}},
      {{" a ", "a", "\r\na\r"}, {true, true, true}},
      {{"A", "a"}, {false, false}},
  };
  for (const auto& row : cases) EXPECT_EQ(mark_repeated_normalized_texts(row.texts), row.repeated);
}

TEST(RepeatedTexts, ViewEqualsTheNormalisedCopyAndCopiesOnlyTextsWithCarriageReturns) {
  std::deque<std::string> copies;
  for (const std::string_view text : {"plain", "  edges\t", "a\r\nb", "\rlone\r", ""}) {
    EXPECT_EQ(normalized_line_breaks_view(text, copies), normalize_line_breaks(text));
  }
  // Only "a\r\nb" and "\rlone\r" hold a carriage return; "  edges\t" is trimmed by narrowing the
  // view.
  EXPECT_EQ(copies.size(), 2u);
}

}  // namespace
}  // namespace brelin::test
