/*
 * Checks that text from outside can be put in a message without its control characters acting
 * there.
 */
#include "common/outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace brelin {
namespace {

TEST(OutsideTextForMessage, EscapesControlCharactersAndKeepsEverythingElse) {
  // Backslashes are not doubled, so the shown form cannot be turned back into the original. The
  // line separator U+2028 is not a control character and stays.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain a/b.wav", "plain a/b.wav"},
      {std::string("m\0.brelin-deck", 14), "m\\x00.brelin-deck"},
      {"a\tb\r\nc\x1b[31m\x7f", "a\\x09b\\x0d\\x0ac\\x1b[31m\\x7f"},
      {"next\xc2\x85line", "next\\u0085line"},
      {"back\\slash \xc3\xb1 \xe2\x80\xa8", "back\\slash \xc3\xb1 \xe2\x80\xa8"},
      {"bad \xff byte", "bad \xef\xbf\xbd byte"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(outside_text_for_message(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace brelin
