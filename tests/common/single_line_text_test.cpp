/*
 * Checks the rule for one-line fields: trim Unicode white space, treat a blank as no text, and
 * refuse a line break that is still inside. The field form reports the refusal as an error naming
 * the field, while the trimming form just returns no text.
 */
#include "common/single_line_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brelin {
namespace {

TEST(SingleLineRule, TrimsDropsBlanksAndRefusesLineBreaks) {
  using Text = std::optional<std::string>;
  // The star unwraps the result. The optional inside it then says whether there is any text, so a
  // missing field is a success and not an error.
  EXPECT_EQ(*optional_single_line_field("f", std::nullopt), Text{});
  EXPECT_EQ(*optional_single_line_field("f", " \u00a0 "), Text{});
  // Tabs and other control characters inside the text stay, since the rule is about line breaks.
  EXPECT_EQ(*optional_single_line_field("f", "  a\tb\x01 "), Text{"a\tb\x01"});
  // A line break at the ends is trimmed away; inside it refuses.
  EXPECT_EQ(*optional_single_line_field("f", "\r\nabc\n"), Text{"abc"});
  // A lone carriage return already counts as a line break.
  auto refused = optional_single_line_field("revision", "a\rb");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().field, "revision");

  EXPECT_EQ(trimmed_single_line_text(Text{" x "}), Text{"x"});
  EXPECT_EQ(trimmed_single_line_text(Text{"x\ny"}), Text{});
  EXPECT_EQ(trimmed_single_line_text(Text{"   "}), Text{});
  EXPECT_EQ(into_trimmed_single_line(Text{"\u2003device\u2003"}), Text{"device"});
  EXPECT_EQ(into_trimmed_single_line(std::nullopt), Text{});
}

}  // namespace
}  // namespace brelin
