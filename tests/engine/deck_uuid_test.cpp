#include "engine/deck_uuid.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brelin {
namespace {

struct UuidCase {
  const char* input;
  std::optional<UuidParseError> error;  // none: parses to `canonical`
  const char* canonical;
};

TEST(ParseUuid, AcceptsCanonicalFormsAndRefusesTheRest) {
  const std::vector<UuidCase> cases = {
      {"123e4567-e89b-12d3-a456-426614174000", std::nullopt, "123e4567-e89b-12d3-a456-426614174000"},
      {" \t123E4567-E89B-12D3-A456-42661417400F\u3000\n", std::nullopt,
       "123e4567-e89b-12d3-a456-42661417400f"},
      {"123e4567-e89b-12d3-a456-42661417400", UuidParseError::WrongLength, ""},
      {"123e4567-e89b-12d3-a456-4266141740001", UuidParseError::WrongLength, ""},
      {"", UuidParseError::WrongLength, ""},
      // hyphen moved one place right: position 9 holds a digit first
      {"123e45678-e89b-12d3-a456-42661417400", UuidParseError::MisplacedHyphen, ""},
      // hyphen moved one place left: position 8 holds the hyphen first
      {"123e456-7e89b-12d3-a456-426614174000", UuidParseError::NonHexDigit, ""},
      {"123e4567-e89b-12d3-a456-42661417400g", UuidParseError::NonHexDigit, ""},
      {"00000000-0000-0000-0000-000000000000", UuidParseError::NilUuid, ""},
      // non-ASCII byte in a digit place counts as 36 bytes only when the length fits
      {"123e4567-e89b-12d3-a456-4266141740\xc3\xa9", UuidParseError::NonHexDigit, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto parsed = parse_uuid(c.input);
    if (c.error) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), *c.error);
    } else {
      ASSERT_TRUE(parsed) << uuid_parse_error_text(parsed.error());
      EXPECT_EQ(*parsed, c.canonical);
    }
  }
}

TEST(ParseUuid, ErrorTexts) {
  EXPECT_EQ(uuid_parse_error_text(UuidParseError::WrongLength), "UUID must contain 36 characters");
  EXPECT_EQ(uuid_parse_error_text(UuidParseError::MisplacedHyphen),
            "UUID must use canonical hyphen positions");
  EXPECT_EQ(uuid_parse_error_text(UuidParseError::NonHexDigit), "UUID contains a non-hexadecimal digit");
  EXPECT_EQ(uuid_parse_error_text(UuidParseError::NilUuid), "nil UUID is not a valid sync identity");
}

}  // namespace
}  // namespace brelin
