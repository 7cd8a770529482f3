/*
 * Feeds literal response text to the sync response readers and compares the parsed value or the
 * exact error text. Failures go through error_of, which flattens a Result into one string, and are
 * matched against protocol(...), which adds the prefix for malformed server data; a message
 * expected without that prefix comes from a check on the value itself. deck_json builds a complete
 * deck object to which a case appends the member it is about. The tests share constants and
 * helpers but no mutable state, so their order does not matter.
 */
#include "sync/sync_response_readers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vector>

namespace brelin {
namespace {

// A success yields "(succeeded)" instead of touching error(), so a case that should have failed
// shows up as a plain text mismatch.
template <class T>
std::string error_of(const Result<T, SyncError>& result) {
  return result ? std::string("(succeeded)") : sync_error_text(result.error());
}

// protocol("quota exceeded") gives "sync HTTP protocol error: quota exceeded".
std::string protocol(const std::string& message) { return "sync HTTP protocol error: " + message; }

// Lower case on purpose: the upper-case UUID in ReadsEveryField has to come back in this spelling.
const char kUuid[] = "123e4567-e89b-12d3-a456-426614174000";

// Both arguments are raw JSON. `extra` goes in just before the closing brace, so it must start
// with its own comma, and `revision` carries its own quotes, which lets a case pass a blank string
// or another type.
std::string deck_json(const std::string& extra = "", const std::string& revision = "\"r1\"") {
  return std::string("{\"deck_uuid\":\"") + kUuid + "\",\"revision\":" + revision +
         ",\"visibility\":\"public\",\"owner_identity\":\"@me@example.org\","
         "\"content_bundle_hash\":\"sha256:aa\"" +
         extra + "}";
}

TEST(JsonStringField, ReadsTheFirstOccurrenceAndResolvesEscapes) {
  using Text = OptionalText;
  // The key is matched as text, without regard to nesting: in {"n":{"a":"inner"},"a":"outer"} the
  // inner "a" comes first and wins. The colon must follow the key's closing quote directly, while
  // white space after the colon is skipped.
  const struct {
    const char* text;
    const char* key;
    // nullopt is a success without a value, as for an absent key or a JSON null. That differs from
    // the refusals below, where the key is present but its value cannot be read as a string.
    Text value;
  } cases[] = {
      {R"({"a":"x"})", "a", "x"},
      {R"({"a": 	"x"})", "a", "x"},
      {"{\"a\":\xe3\x80\x80\"x\"}", "a", "x"},  // ideographic space skipped
      {R"({"a" : "x"})", "a", std::nullopt},    // space before the colon: not this key
      {R"({"a":null})", "a", std::nullopt},
      {R"({"b":"x"})", "a", std::nullopt},
      {R"({"n":{"a":"inner"},"a":"outer"})", "a", "inner"},
      {R"({"a":"say \"hi\"\/\\ \u00e9\u00C9 \b\f\n\r\t"})", "a", "say \"hi\"/\\ \xc3\xa9\xc3\x89 \b\f\n\r\t"},
      {"{\"a\":\"raw\nline \xf0\x9f\x98\x80\"}", "a", "raw\nline \xf0\x9f\x98\x80"},
      {R"({"a":""})", "a", ""},
  };
  for (const auto& c : cases) {
    auto value = json_string_field(c.text, c.key);
    // ASSERT rather than EXPECT, because the next line dereferences the result and a failed one
    // has no value to read.
    ASSERT_TRUE(value) << c.text << ": " << error_of(value);
    EXPECT_EQ(*value, c.value) << c.text;
  }

  const std::vector<std::pair<const char*, const char*>> refusals = {
      {R"({"a":3})", "server response contains a non-string JSON field"},
      {R"({"a":)", "server response contains a non-string JSON field"},
      {R"({"a":nul})", "server response contains a non-string JSON field"},
      {R"({"a":"open)", "unterminated JSON string"},
      {R"({"a":"x\)", "unterminated JSON escape"},
      {R"({"a":"\u12)", "short JSON unicode escape"},
      {R"({"a":"\u12G4"})", "invalid JSON unicode escape"},
      {R"({"a":"\ud83d\ude00"})", "invalid JSON unicode scalar"},
      {R"({"a":"\x"})", "invalid JSON escape"},
  };
  for (const auto& [text, message] : refusals) {
    EXPECT_EQ(error_of(json_string_field(text, "a")), protocol(message)) << text;
  }
  // The plain reader turns null into "no value"; the required form turns that same outcome into an
  // error naming the key.
  EXPECT_EQ(error_of(required_json_string_field(R"({"a":null})", "a")),
            protocol("server response is missing a"));
}

TEST(SplitJsonArrayObjects, CutsTopLevelObjects) {
  // The braces inside "}{" and "x{" are string content and do not count towards nesting. The
  // number, the string and the empty array are skipped, and {"c":1} stays inside its parent rather
  // than becoming a piece of its own.
  auto objects = split_json_array_objects(R"( [ {"a":"}{"}, 3, "x{", {"b":{"c":1}} , [] ] )");
  ASSERT_TRUE(objects) << error_of(objects);
  // The pieces are string_views, so the text they are cut from has to outlive them; the literal
  // above does.
  EXPECT_EQ(*objects, (std::vector<std::string_view>{R"({"a":"}{"})", R"({"b":{"c":1}})"}));
  // An array without objects is a success with no pieces, not a refusal.
  EXPECT_TRUE(split_json_array_objects("[]")->empty());
  EXPECT_TRUE(split_json_array_objects("[1, 2, 3]")->empty());

  // A lone "[" fails the array check because its closing bracket is missing. "[{\"a\":1]" passes
  // that check and fails later, when the text ends with the object still open.
  const std::vector<std::pair<const char*, const char*>> refusals = {
      {"{}", "server response is not a JSON array"},
      {"[", "server response is not a JSON array"},
      {"", "server response is not a JSON array"},
      {"[}]", "invalid JSON object nesting"},
      {"[{\"a\":1]", "unterminated JSON in server response"},
      {"[\"open]", "unterminated JSON in server response"},
  };
  for (const auto& [text, message] : refusals) {
    EXPECT_EQ(error_of(split_json_array_objects(text)), protocol(message)) << text;
  }
}

TEST(ParseRemoteDeck, ReadsEveryField) {
  // Covers the tolerant side of the reader: a null deck_name counts as absent and the member
  // called unknown is ignored whatever it holds.
  auto deck = parse_remote_deck(
      deck_json(R"(,"title":" Verbs ","deck_name":null,"card_count":12,"audio_file_count":5,)"
                R"("managed_audio_file_count":7,"audio_formats":["WAV",".opus","mp3"],"unknown":[1,{}])"));
  ASSERT_TRUE(deck) << error_of(deck);
  EXPECT_EQ(deck->deck_uuid, kUuid);
  EXPECT_EQ(deck->revision, "r1");
  EXPECT_EQ(deck->visibility, DeckVisibility::Public);
  EXPECT_EQ(deck->owner_identity, "@me@example.org");
  EXPECT_EQ(deck->content_bundle_hash, "sha256:aa");
  // The blanks around " Verbs " are trimmed.
  EXPECT_EQ(deck->details.title, "Verbs");
  EXPECT_EQ(deck->details.deck_name, std::nullopt);
  EXPECT_EQ(deck->details.card_count, 12u);
  // Both counts are present, and audio_file_count with 5 wins over managed_audio_file_count with
  // 7.
  EXPECT_EQ(deck->details.managed_audio_file_count, 5u);
  // "WAV" is lower-cased, ".opus" loses its dot, "mp3" is left out, and the result is sorted
  // rather than kept in response order.
  EXPECT_EQ(deck->details.audio_formats, (std::vector<std::string>{"opus", "wav"}));

  // The UUID is normalised to lower case, and a null audio_formats gives an empty list instead of
  // a refusal.
  auto upper_uuid = parse_remote_deck(
      R"({"deck_uuid":"123E4567-E89B-12D3-A456-426614174000","revision":"r","visibility":"private",)"
      R"("owner_identity":"o","content_bundle_hash":"h","audio_formats":null})");
  ASSERT_TRUE(upper_uuid) << error_of(upper_uuid);
  EXPECT_EQ(upper_uuid->deck_uuid, kUuid);
  EXPECT_EQ(upper_uuid->visibility, DeckVisibility::Private);
  EXPECT_TRUE(upper_uuid->details.audio_formats.empty());
}

TEST(ParseRemoteDeck, RefusesMalformedDecks) {
  // Wrong in two ways, with no deck_uuid and a capitalised visibility. The missing UUID is the one
  // reported, which pins the order of the checks.
  const std::string key_order = R"({"revision":"r","visibility":"Public"})";
  // Counts must be written as plain unsigned integers: 3.0 and 1e2 are refused although their
  // values are whole, and 18446744073709551616, one more than 64 bits can hold, is refused rather
  // than wrapped. A quoted "12" gets the separate non-numeric message.
  const struct {
    std::string text;
    // "(reader error)" is a marker, not expected text. For that row the loop compares the start of
    // the message and leaves the JSON reader's own wording open.
    std::string message;
  } cases[] = {
      {key_order, protocol("server response is missing deck_uuid")},
      {R"({"deck_uuid":"00000000-0000-0000-0000-000000000000"})",
       protocol("server response contains invalid deck UUID: nil UUID is not a valid sync identity")},
      {std::string(R"({"deck_uuid":")") + kUuid + R"(","revision":7})",
       protocol("server response contains a non-string JSON field")},
      {std::string(R"({"deck_uuid":")") + kUuid + R"(","revision":"r","visibility":"Public"})",
       protocol("server response has unknown visibility Public")},
      {std::string(R"({"deck_uuid":")") + kUuid + R"(","revision":"r","visibility":"unlisted"})",
       protocol("server response is missing owner_identity")},
      {deck_json(R"(,"card_count":3.0)"),
       protocol("remote deck status contains invalid unsigned integer card_count")},
      {deck_json(R"(,"card_count":-1)"),
       protocol("remote deck status contains invalid unsigned integer card_count")},
      {deck_json(R"(,"audio_file_count":1e2)"),
       protocol("remote deck status contains invalid unsigned integer audio_file_count")},
      {deck_json(R"(,"managed_audio_file_count":18446744073709551616)"),
       protocol("remote deck status contains invalid unsigned integer managed_audio_file_count")},
      {deck_json(R"(,"card_count":"12")"), protocol("remote deck status contains non-numeric card_count")},
      {deck_json(R"(,"title":5)"), protocol("remote deck status contains non-string title")},
      {deck_json(R"(,"audio_formats":"wav")"),
       protocol("remote deck status contains non-array audio_formats")},
      {deck_json(R"(,"audio_formats":["wav",1])"),
       protocol("remote deck status contains non-string audio_formats")},
      {deck_json(R"(,"title":"a\nb")"), "title must fit on one line"},
      {deck_json("", "\"  \""), "revision must not be empty"},
      {deck_json(",,"), "(reader error)"},
  };
  for (const auto& c : cases) {
    auto deck = parse_remote_deck(c.text);
    if (c.message == "(reader error)") {
      EXPECT_TRUE(error_of(deck).starts_with(protocol("invalid remote deck status JSON: ")))
          << error_of(deck);
    } else {
      EXPECT_EQ(error_of(deck), c.message) << c.text;
    }
  }
  EXPECT_EQ(error_of(parse_remote_deck_details("[1]")), protocol("remote deck status is not a JSON object"));
}

TEST(ParseDeckLists, ReadAllOrNothing) {
  // The second title contains braces, so the list must be cut with strings respected, or "{brace}"
  // would upset the nesting count.
  auto decks = parse_own_remote_deck_list(
      "[" + deck_json(R"(,"study_history_bundle_hash":" sha256:bb ","last_upload_device_name":null)") + "," +
      deck_json(R"(,"title":"{brace}")") + "]");
  ASSERT_TRUE(decks) << error_of(decks);
  ASSERT_EQ(decks->size(), 2u);
  EXPECT_EQ((*decks)[0].study_history_bundle_hash, "sha256:bb");
  EXPECT_EQ((*decks)[0].last_upload_device_name, std::nullopt);
  EXPECT_EQ((*decks)[1].deck.details.title, "{brace}");

  EXPECT_TRUE(parse_remote_deck_list("[]")->empty());
  // Elements that are not objects are skipped, so this list is empty and still a success.
  EXPECT_TRUE(parse_remote_deck_list("[1,2]")->empty());
  // The first deck is complete and the second lacks a revision. The whole call fails, so a caller
  // does not get a partial list.
  const std::string second_without_revision =
      "[" + deck_json() + R"(,{"deck_uuid":")" + kUuid + R"(","visibility":"public"}])";
  EXPECT_EQ(error_of(parse_remote_deck_list(second_without_revision)),
            protocol("server response is missing revision"));
  // A null device name was accepted above; a number is not.
  EXPECT_EQ(error_of(parse_own_remote_deck_list("[" + deck_json(R"(,"last_upload_device_name":4)") + "]")),
            protocol("server response contains a non-string JSON field"));
}

TEST(ParseSyncQuota, ReadsOptionalCounts) {
  auto empty = parse_sync_quota("{}");
  ASSERT_TRUE(empty) << error_of(empty);
  // Each count is optional, so an empty object equals a default SyncQuota.
  EXPECT_EQ(*empty, SyncQuota{});
  // A null limit reads as absent, a count of 0 is kept as 0, and 18446744073709551615 is the
  // largest 64-bit value and must survive exactly.
  auto quota = parse_sync_quota(
      R"({"max_decks_per_owner":null,"max_storage_bytes_per_owner":100,"max_storage_bytes_total":18446744073709551615,)"
      R"("owner_deck_count":0,"owner_storage_bytes":5})");
  ASSERT_TRUE(quota) << error_of(quota);
  EXPECT_EQ(*quota, (SyncQuota{std::nullopt, 100, 18446744073709551615ull, 0, 5}));

  // -1 and 2.5 are numbers of the wrong kind, while "5" and true are not numbers, hence the two
  // messages. The last row has two bad members and reports max_decks_per_owner first.
  const std::vector<std::pair<const char*, const char*>> refusals = {
      {"[]", "quota response is not a JSON object"},
      {R"({"owner_deck_count":-1})", "quota response contains invalid unsigned integer owner_deck_count"},
      {R"({"owner_deck_count":2.5})", "quota response contains invalid unsigned integer owner_deck_count"},
      {R"({"owner_storage_bytes":"5"})", "quota response contains non-numeric owner_storage_bytes"},
      {R"({"max_decks_per_owner":true,"owner_deck_count":-1})",
       "quota response contains non-numeric max_decks_per_owner"},
  };
  for (const auto& [text, message] : refusals)
    EXPECT_EQ(error_of(parse_sync_quota(text)), protocol(message)) << text;
  EXPECT_TRUE(error_of(parse_sync_quota("{")).starts_with(protocol("invalid quota JSON: ")));
}

TEST(ParseRevisionConflictBody, ReadsBothFormsAndRefusesOthers) {
  using Text = OptionalText;
  // Two body forms are understood: a JSON object whose error is revision_conflict, and a plain
  // sentence. JSON null, an absent member and the word none each become nullopt, and blanks around
  // the values in the sentence are trimmed.
  const struct {
    const char* text;
    Text expected;
    Text found;
  } cases[] = {
      {R"({"error":"revision_conflict","expected_revision":null,"actual_revision":"r9"})", std::nullopt,
       "r9"},
      {R"({"error":"revision_conflict","expected_revision":"r1"})", "r1", std::nullopt},
      {"remote revision conflict: expected 4, found none", "4", std::nullopt},
      {"remote revision conflict: expected  none , found  7 ", std::nullopt, "7"},
      {R"({"error":"revision_conflict","expected_revision":3})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto conflict = parse_revision_conflict_body(c.text);
    // The row with the numeric revision is picked out by its text; its two nullopt columns are not
    // compared.
    if (std::string_view(c.text).find(":3}") != std::string_view::npos) {
      // An extractor refusal is dropped, then neither form matches.
      EXPECT_EQ(error_of(conflict), protocol(c.text));
      continue;
    }
    ASSERT_TRUE(conflict) << c.text << ": " << error_of(conflict);
    EXPECT_EQ(conflict->expected_revision, c.expected) << c.text;
    EXPECT_EQ(conflict->found_revision, c.found) << c.text;
  }
  // A body in neither form is passed on whole as the message, so the server's own words reach the
  // user. An empty body leaves just the prefix.
  EXPECT_EQ(error_of(parse_revision_conflict_body("quota exceeded")), protocol("quota exceeded"));
  EXPECT_EQ(error_of(parse_revision_conflict_body("")), protocol(""));
  EXPECT_EQ(error_of(parse_revision_conflict_body(R"({"error":"other"})")), protocol(R"({"error":"other"})"));
}

TEST(ResponseHeaders, RequiredHeadersVisibilityAndFlags) {
  const std::map<std::string, std::string> headers = {{"x-brelin-revision", "r3"}};
  EXPECT_EQ(*required_response_header(headers, "x-brelin-revision"), "r3");
  EXPECT_EQ(error_of(required_response_header(headers, "x-brelin-visibility")),
            protocol("server response is missing x-brelin-visibility header"));
  EXPECT_EQ(*parse_remote_visibility("unlisted"), DeckVisibility::Unlisted);
  // The value is not trimmed, so the leading blank makes it unknown and shows as a double space in
  // the message.
  EXPECT_EQ(error_of(parse_remote_visibility(" public")),
            protocol("server response has unknown visibility  public"));
  // The match is exact and case-sensitive, so "True" is an error rather than false. The name
  // argument is what the error text quotes.
  EXPECT_TRUE(*parse_bool_header("X-Brelin-Has-Study-History", "true"));
  EXPECT_FALSE(*parse_bool_header("X-Brelin-Has-Study-History", "false"));
  EXPECT_EQ(error_of(parse_bool_header("X-Brelin-Has-Study-History", "True")),
            protocol("server response has invalid X-Brelin-Has-Study-History"));
}

TEST(ParseSyncUploadReceipt, RequiresRevisionAndHash) {
  auto receipt = parse_sync_upload_receipt(R"({"revision":" r2 ","bundle_hash":"sha256:cc"})");
  ASSERT_TRUE(receipt) << error_of(receipt);
  EXPECT_EQ(receipt->revision, "r2");
  EXPECT_EQ(error_of(parse_sync_upload_receipt(R"({"bundle_hash":"h"})")),
            protocol("server response is missing revision"));
  // A hash that is present but empty passes the JSON reader and fails the later value check, so
  // this message has no protocol prefix.
  EXPECT_EQ(error_of(parse_sync_upload_receipt(R"({"revision":"r","bundle_hash":""})")),
            "bundle_hash must not be empty");
}

}  // namespace
}  // namespace brelin
