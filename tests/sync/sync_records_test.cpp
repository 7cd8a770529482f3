/*
 * Pins the rules for the sync data kept on this side: UUID parsing, single-line text fields, and
 * the per-deck state record built from both. Bad input comes back as an error value, so the tests
 * check for failure first and then the error or its text. Blank text is not an error by itself; it
 * becomes an absent value, and only a record that needs the field refuses it. The last test covers
 * comparing whole lists of states.
 */
#include "sync/sync_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace brelin {
namespace {

// Rows with an error leave `canonical` empty, since the loop reads it only for inputs that parse.
struct UuidCase {
  const char* input;
  std::optional<UuidParseError> error;  // none: parses to `canonical`
  const char* canonical;
};

TEST(ParseUuid, AcceptsCanonicalFormsAndRefusesTheRest) {
  // Outer white space goes first, then the length is checked, then the characters from left to
  // right, and the first bad place decides the error. The second row is 42 bytes long as given,
  // because U+3000 takes three, and fits the 36 only after trimming; it also shows that upper-case
  // digits come back in lower case.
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
      // gtest evaluates the streamed text only when the assertion fails, so `error()` is not
      // called on a parsed value.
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

TEST(SingleLineRule, TrimsDropsBlanksAndRefusesLineBreaks) {
  using Text = std::optional<std::string>;
  // The star unwraps the result, and the optional inside it is what is compared: a missing or
  // blank field succeeds with no value.
  EXPECT_EQ(*optional_single_line_field("f", std::nullopt), Text{});
  EXPECT_EQ(*optional_single_line_field("f", " \u00a0 "), Text{});
  // Only line breaks are refused by this rule, so the inner tab and the control byte stay. The
  // byte at the end is not white space and survives trimming.
  EXPECT_EQ(*optional_single_line_field("f", "  a\tb\x01 "), Text{"a\tb\x01"});
  // A line break at the ends is trimmed away; inside it refuses.
  EXPECT_EQ(*optional_single_line_field("f", "\r\nabc\n"), Text{"abc"});
  // A lone carriage return counts as a line break, and the error carries the field name that the
  // caller passed in.
  auto refused = optional_single_line_field("revision", "a\rb");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().field, "revision");

  EXPECT_EQ(trimmed_single_line_text(Text{" x "}), Text{"x"});
  // This variant has no way to report an error: text with an inner line break gives the same empty
  // result as blank text.
  EXPECT_EQ(trimmed_single_line_text(Text{"x\ny"}), Text{});
  EXPECT_EQ(trimmed_single_line_text(Text{"   "}), Text{});
  EXPECT_EQ(into_trimmed_single_line(Text{"\u2003device\u2003"}), Text{"device"});
  EXPECT_EQ(into_trimmed_single_line(std::nullopt), Text{});
}

TEST(DeckSyncStateRecord, KeepsTrimmedFieldsAndDropsBlankOnes) {
  // After the UUID come server URL, owner, last seen revision, uploaded hash and downloaded hash.
  // Blank and absent values both end up as none.
  auto state = new_deck_sync_state("123e4567-e89b-12d3-a456-426614174000", " https://sync.example ",
                                   " alice ", "  ", std::nullopt, "\tsha256:ab\t");
  ASSERT_TRUE(state) << deck_sync_state_error_text(state.error());
  EXPECT_EQ(state->sync_server_url, "https://sync.example");
  EXPECT_EQ(state->owner_identity, "alice");
  EXPECT_EQ(state->last_seen_remote_revision, std::nullopt);
  EXPECT_EQ(state->last_uploaded_local_bundle_hash, std::nullopt);
  EXPECT_EQ(state->last_downloaded_remote_bundle_hash, "sha256:ab");
}

TEST(DeckSyncStateRecord, RefusesFirstBadFieldInStoredOrder) {
  const std::string uuid = "123e4567-e89b-12d3-a456-426614174000";
  struct Case {
    Result<DeckSyncState, DeckSyncStateError> result;
    const char* text;
  };
  // Rows with two faults fix the order of the checks: in the first the blank URL wins over the
  // broken owner, in the fourth the broken owner wins over the broken revision. A blank URL and an
  // absent one give the same text.
  const std::vector<Case> cases = {
      {new_deck_sync_state(uuid, " ", "a\nb", std::nullopt, std::nullopt, std::nullopt),
       "sync_server_url must not be empty"},
      {new_deck_sync_state(uuid, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       "sync_server_url must not be empty"},
      {new_deck_sync_state(uuid, "u\rl", std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       "sync_server_url must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a\nb", "r\nr", std::nullopt, std::nullopt),
       "owner_identity must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a", "r\nr", std::nullopt, std::nullopt),
       "last_seen_remote_revision must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a", "r", "h\nh", std::nullopt),
       "last_uploaded_local_bundle_hash must fit on one line"},
      {new_deck_sync_state(uuid, "url", "a", "r", "h", "h\nh"),
       "last_downloaded_remote_bundle_hash must fit on one line"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.text;
    EXPECT_EQ(deck_sync_state_error_text(c.result.error()), c.text);
  }
}

TEST(DeckSyncStateRecord, ListsEqualOnlyWhenEveryFieldMatches) {
  auto base = *new_deck_sync_state("123e4567-e89b-12d3-a456-426614174000", "url", std::nullopt, "r1",
                                   std::nullopt, std::nullopt);
  // Each copy differs from `base` in one field, so that field alone must make the lists unequal;
  // an absent owner against "alice" counts as a difference.
  auto with_owner = base;
  with_owner.owner_identity = "alice";
  auto other_revision = base;
  other_revision.last_seen_remote_revision = "r2";

  const std::vector<DeckSyncState> one = {base};
  EXPECT_TRUE(sync_deck_states_equal(one, std::vector<DeckSyncState>{base}));
  EXPECT_FALSE(sync_deck_states_equal(one, std::vector<DeckSyncState>{with_owner}));
  EXPECT_FALSE(sync_deck_states_equal(one, std::vector<DeckSyncState>{other_revision}));
  // The length counts as well: one list being the start of the other is not enough.
  EXPECT_FALSE(sync_deck_states_equal(one, std::vector<DeckSyncState>{base, base}));
  EXPECT_TRUE(sync_deck_states_equal({}, {}));
}

}  // namespace
}  // namespace brelin
