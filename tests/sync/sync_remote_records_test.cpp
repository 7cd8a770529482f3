/*
 * Checks the records exchanged with the sync server, from random UUIDs and hashed bundles to
 * receipts, deck details and login results. The record builders take raw text, trim it and give
 * either a finished record or an error whose text names the field or rule at fault. Many tests are
 * tables of results built in advance, and a row with several faults shows which check runs first.
 * Login results fail with their own error type, the other records with the bundle error. The last
 * tests cover the wording of sync errors and the moving of secrets.
 */
#include "sync/sync_remote_records.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/deck_uuid.h"
#include "sync/sync_records.h"

namespace brelin {
namespace {

using Text = OptionalText;

// The expected hash of the bytes "abc": a prefix of 7 characters and 64 lower-case hex digits.
const char kAbcHash[] = "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// `bytes` must not be empty: `new_sync_bundle` refuses that, and the result is unwrapped here
// without a check.
SyncBundle bundle_of(std::string bytes, bool includes_review_database) {
  // Taken before the call below, because `bytes` is moved there and arguments have no fixed order
  // of evaluation.
  const std::string hash = sync_bundle_hash(bytes);
  return *new_sync_bundle(std::move(bytes), hash, includes_review_database);
}

std::string bundle_error(const SyncBundleError& error) { return sync_bundle_error_text(error); }

TEST(RandomUuid, IsCanonicalVersionFourWithRfcVariant) {
  std::set<std::string> seen;
  for (int round = 0; round < 64; ++round) {
    auto uuid = generate_random_uuid();
    ASSERT_TRUE(uuid) << uuid_generation_error_text(uuid.error());
    ASSERT_TRUE(parse_uuid(*uuid));
    // Parsing lowers the case of the digits, so equality shows that the generator already writes
    // the canonical form.
    EXPECT_EQ(*parse_uuid(*uuid), *uuid);
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), which holds the version.
    // Index 19 opens the fourth group, whose two top bits must be 10, leaving 8, 9, a or b.
    EXPECT_EQ((*uuid)[14], '4');
    EXPECT_NE(std::string("89ab").find((*uuid)[19]), std::string::npos) << *uuid;
    seen.insert(*uuid);
  }
  // Catches a generator that repeats itself, which the checks on single values would let through.
  EXPECT_EQ(seen.size(), 64u);
}

TEST(RandomUuid, FormatsBytesAndSetsVersionBits) {
  std::array<std::uint8_t, 16> ones{};
  ones.fill(0xff);
  // All-one and all-zero bytes show that the fixed bits are both cleared and set: ff becomes 4f in
  // the version byte and bf in the variant byte, while 00 becomes 40 and 80. Even all-zero input
  // therefore never gives the nil UUID that `parse_uuid` refuses.
  EXPECT_EQ(format_random_uuid(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(format_random_uuid({}), "00000000-0000-4000-8000-000000000000");
  // Error numbers belong to the platform; 38 has this text on Linux.
  EXPECT_EQ(uuid_generation_error_text(UuidGenerationError{38}),
            "could not read operating-system randomness: errno 38 (Function not implemented)");
}

TEST(SyncBundleRecord, HashesAndVerifiesTheDeclaredHash) {
  EXPECT_EQ(sync_bundle_hash("abc"), kAbcHash);
  // Empty input can be hashed, giving 7 + 64 characters, although a bundle with no bytes is
  // refused below.
  EXPECT_EQ(sync_bundle_hash("").size(), 71u);

  auto trimmed = new_sync_bundle("abc", std::string(" ") + kAbcHash + "\n", true);
  ASSERT_TRUE(trimmed) << bundle_error(trimmed.error());
  EXPECT_EQ(trimmed->bundle_hash, kAbcHash);
  EXPECT_TRUE(trimmed->includes_review_database);

  std::string upper = kAbcHash;
  // Starts after the 7 characters of "sha256:", so only the hex digits change case. The declared
  // hash is compared as written, and the upper-case form counts as a mismatch.
  for (std::size_t i = 7; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  // The second row lacks both bytes and hash and reports the bytes, so that check comes first. An
  // absent hash is refused rather than filled in from the bytes.
  const struct {
    Result<SyncBundle, SyncBundleError> result;
    std::string text;
  } cases[] = {
      {new_sync_bundle("", std::string(kAbcHash), false), "bytes must not be empty"},
      {new_sync_bundle("", std::nullopt, false), "bytes must not be empty"},
      {new_sync_bundle("abc", std::nullopt, false), "bundle_hash must not be empty"},
      {new_sync_bundle("abc", "  ", false), "bundle_hash must not be empty"},
      {new_sync_bundle("abc", "sha\n256", false), "bundle_hash must fit on one line"},
      {new_sync_bundle("abc", upper, false),
       "sync bundle hash mismatch: declared " + upper + ", actual " + kAbcHash},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.text;
    EXPECT_EQ(bundle_error(c.result.error()), c.text);
  }
}

TEST(SyncUploadRequestRecord, ChecksBundlesBeforeFields) {
  const std::string uuid = "123e4567-e89b-12d3-a456-426614174000";
  const auto content = bundle_of("deck", false);
  const auto history = bundle_of("deck+db", true);
  // The first row has neither a bundle nor an owner and reports the bundle. The next two put a
  // bundle in the wrong place, judged by its review database flag: content must not have one,
  // study history must. Only then are the owner and the expected revision looked at.
  const struct {
    Result<SyncUploadRequest, SyncBundleError> result;
    const char* text;
  } cases[] = {
      {new_sync_upload_request(uuid, std::nullopt, DeckVisibility::Public, std::nullopt, std::nullopt,
                               std::nullopt, std::nullopt),
       "sync upload must include a content or study-history bundle"},
      {new_sync_upload_request(uuid, "me", DeckVisibility::Public, std::nullopt, std::nullopt, history,
                               history),
       "content-only sync bundles must not include a review database"},
      {new_sync_upload_request(uuid, "me", DeckVisibility::Public, std::nullopt, std::nullopt, std::nullopt,
                               content),
       "study-history sync bundles must include a review database"},
      {new_sync_upload_request(uuid, std::nullopt, DeckVisibility::Public, std::nullopt, std::nullopt,
                               content, std::nullopt),
       "owner_identity must not be empty"},
      {new_sync_upload_request(uuid, "me", DeckVisibility::Public, "r1\nr2", std::nullopt, content,
                               std::nullopt),
       "expected_revision must fit on one line"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.text;
    EXPECT_EQ(bundle_error(c.result.error()), c.text);
  }

  // A study-history bundle is enough without a content bundle, and a blank expected revision is
  // stored as none.
  auto request =
      new_sync_upload_request(uuid, " me ", DeckVisibility::Unlisted, " ", " laptop ", std::nullopt, history);
  ASSERT_TRUE(request) << bundle_error(request.error());
  EXPECT_EQ(request->owner_identity, "me");
  EXPECT_EQ(request->expected_revision, std::nullopt);
  EXPECT_EQ(request->device_name, " laptop ");  // passed through unchanged
  EXPECT_EQ(request->visibility, DeckVisibility::Unlisted);
  EXPECT_EQ(request->study_history_bundle->bundle_hash, history.bundle_hash);
}

TEST(SimpleRecords, RequireTheirFieldsInOrder) {
  struct Case {
    std::optional<SyncBundleError> error;  // none: built
    const char* text;
  };
  // The builders return different result types; keeping only the error lets them share one table.
  auto error_of = [](auto result) -> std::optional<SyncBundleError> {
    if (result) return std::nullopt;
    return result.error();
  };
  // The last two rows show the order within the deck details: a broken title hides the broken
  // name, but a blank title becomes none and lets the name's error through.
  const Case cases[] = {
      {error_of(new_sync_upload_receipt(std::nullopt, std::nullopt)), "revision must not be empty"},
      {error_of(new_sync_upload_receipt("r", "")), "bundle_hash must not be empty"},
      {error_of(new_downloaded_deck_bundle("r", DeckVisibility::Public, bundle_of("x", true), "a\rb")),
       "last_upload_device_name must fit on one line"},
      {error_of(new_fedi_login_start(" ", "url")), "login_token must not be empty"},
      {error_of(new_fedi_login_start("t", "u\nrl")), "authorization_url must fit on one line"},
      {error_of(new_remote_deck("u", std::nullopt, DeckVisibility::Public, std::nullopt, std::nullopt, {})),
       "revision must not be empty"},
      {error_of(new_remote_deck("u", "r", DeckVisibility::Public, "o", " ", {})),
       "content_bundle_hash must not be empty"},
      {error_of(remote_deck_with_study_history({}, "a\nb", "d")),
       "study_history_bundle_hash must fit on one line"},
      {error_of(new_remote_deck_details("t\nt", "n\nn", {}, {}, {}, {})), "title must fit on one line"},
      {error_of(new_remote_deck_details(" ", "n\nn", {}, {}, {}, {})), "deck_name must fit on one line"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.error) << c.text;
    EXPECT_EQ(bundle_error(*c.error), c.text);
  }

  // A receipt's hash is only trimmed and required to be there; unlike a bundle's, it is not
  // checked for form or content, so "h" passes.
  auto receipt = new_sync_upload_receipt(" 7 ", "\th\t");
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->revision, "7");
  EXPECT_EQ(receipt->bundle_hash, "h");
}

// A server text is kept or shown as it came, so a NUL could cut it short and an escape byte could act on a
// terminal: no record takes a control character anywhere inside.
TEST(ServerTexts, RefuseControlCharacters) {
  // The error type picks the renderer at compile time, since login results fail with
  // `SyncAuthError` and the other builders with `SyncBundleError`.
  auto error_of = [](auto result) -> std::string {
    if (result) return "(built)";
    if constexpr (std::is_same_v<std::decay_t<decltype(result.error())>, SyncAuthError>)
      return sync_auth_error_text(result.error());
    else
      return bundle_error(result.error());
  };
  using namespace std::string_literals;
  // The `s` suffix keeps the text after the NUL; a plain literal would end there and the row would
  // test "@me". The bytes c2 9b are one control character, U+009B, so looking for bytes below 20
  // hex is not enough. An inner tab is refused here too, though `optional_single_line_field` keeps
  // it.
  const struct {
    std::string error;
    const char* text;
  } cases[] = {
      {error_of(new_fedi_login_result("token", "@me\0@evil"s)),
       "owner_identity must not contain control characters"},
      {error_of(new_fedi_login_result("token", "@me\x1b[2J@example.org")),
       "owner_identity must not contain control characters"},
      {error_of(new_fedi_login_result("token", "@me\t@example.org")),
       "owner_identity must not contain control characters"},
      {error_of(new_fedi_login_result("to\x7fken", "@me@example.org")),
       "bearer_token must not contain control characters"},
      {error_of(new_sync_upload_receipt("r\x01", "h")), "revision must not contain control characters"},
      {error_of(new_remote_deck("u", "r", DeckVisibility::Public, "o\xc2\x9b", "h", {})),
       "owner_identity must not contain control characters"},
      {error_of(new_remote_deck_details("Verbs\x07", std::nullopt, {}, {}, {}, {})),
       "title must not contain control characters"},
      {error_of(remote_deck_with_study_history({}, std::nullopt, "lap\x08top")),
       "last_upload_device_name must not contain control characters"},
      {error_of(new_fedi_login_start("t", "https://x/\x1b")),
       "authorization_url must not contain control characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.text);

  // Outer white space is trimmed first, and text beyond ASCII stays.
  auto kept = new_remote_deck_details("\tVerbos \xc3\xa9\xe2\x80\x94 \xf0\x9f\x93\x9a\n", std::nullopt, {},
                                      {}, {}, {});
  ASSERT_TRUE(kept) << bundle_error(kept.error());
  // Several bytes here, such as 80, 94 and 9f, lie in the range of the control characters U+0080
  // to U+009F but are parts of longer UTF-8 sequences. A check made byte by byte would refuse this
  // title.
  EXPECT_EQ(kept->title, "Verbos \xc3\xa9\xe2\x80\x94 \xf0\x9f\x93\x9a");
}

TEST(RemoteDeckDetailsRecord, NormalisesFormatsCountsAndDisplayName) {
  auto details =
      new_remote_deck_details(" ", "Spanish", 3, 5, 7, {".WAV", "opus", "mp3", " ", std::nullopt, "wav"});
  ASSERT_TRUE(details) << bundle_error(details.error());
  // ".WAV" loses its dot and its capitals and merges with "wav"; mp3 and the blank entries are
  // dropped. The result is sorted, so opus comes first although it was given second.
  EXPECT_EQ(details->audio_formats, (std::vector<std::string>{"opus", "wav"}));
  // The second count, 5, wins over the third, 7. The third is used only when the second is absent,
  // as in `managed_only` below.
  EXPECT_EQ(details->managed_audio_file_count, 5u);
  EXPECT_EQ(details->title, std::nullopt);
  // The blank title was stored as none, so the deck name is shown; with both present, the title
  // wins.
  EXPECT_EQ(remote_deck_display_name(*details), "Spanish");

  auto managed_only = new_remote_deck_details("Title", "name", std::nullopt, std::nullopt, 7, {});
  ASSERT_TRUE(managed_only);
  EXPECT_EQ(managed_only->managed_audio_file_count, 7u);
  EXPECT_EQ(remote_deck_display_name(*managed_only), "Title");
  EXPECT_EQ(remote_deck_display_name(RemoteDeckDetails{}), std::nullopt);

  // An unlisted format such as mp3 is skipped quietly, but a line break in any format refuses the
  // whole record.
  auto broken = new_remote_deck_details(std::nullopt, std::nullopt, {}, {}, {}, {"wav", "op\nus"});
  ASSERT_FALSE(broken);
  EXPECT_EQ(bundle_error(broken.error()), "audio_format must fit on one line");
}

TEST(FediLoginResultRecord, TrimsTheTokenAndRefusesInnerWhiteSpace) {
  auto result = new_fedi_login_result("  tok-en\t", " @me@example.org ");
  ASSERT_TRUE(result) << sync_auth_error_text(result.error());
  EXPECT_EQ(result->bearer_token.reveal(), "tok-en");
  EXPECT_EQ(result->owner_identity, "@me@example.org");

  // The order of the token checks shows here: "a\nb" is reported as a line break although that is
  // white space too, and the form feed in "to\fken" as white space although it is a control
  // character. With both values absent, the token is named first.
  const struct {
    Result<FediLoginResult, SyncAuthError> result;
    const char* text;
  } cases[] = {
      {new_fedi_login_result("to ken", std::nullopt), "sync auth bearer token must not contain whitespace"},
      {new_fedi_login_result("to\fken", "me"), "sync auth bearer token must not contain whitespace"},
      {new_fedi_login_result(std::nullopt, std::nullopt), "bearer_token must not be empty"},
      {new_fedi_login_result("a\nb", "me"), "bearer_token must fit on one line"},
      {new_fedi_login_result("token", " "), "owner_identity must not be empty"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result) << c.text;
    EXPECT_EQ(sync_auth_error_text(c.result.error()), c.text);
  }
}

TEST(SyncErrorTexts, RenderEveryVariant) {
  // The flag given to `download` and `deletion` chooses between not allowed (true) and not found
  // (false). Absent revisions are written as "none", an empty server message keeps its prefix, and
  // a bundle refusal shows the bundle's own text with nothing in front.
  const struct {
    SyncError error;
    const char* text;
  } cases[] = {
      {SyncError::invalid_server_url("bad"), "invalid sync server URL: bad"},
      {SyncError::connection("reset"), "sync HTTP connection failed: reset"},
      {SyncError::request("timeout"), "sync HTTP request failed: timeout"},
      {SyncError::protocol("odd"), "sync HTTP protocol error: odd"},
      {SyncError::server(""), "sync server error: "},
      {SyncError::remote_refusal(RevisionConflict{}), "remote revision conflict: expected none, found none"},
      {SyncError::remote_refusal(RevisionConflict{"3", "4"}),
       "remote revision conflict: expected 3, found 4"},
      {SyncError::remote_refusal(UploadNotAllowed{}), "sync upload is not allowed for this owner"},
      {SyncError::download(true), "sync download is not allowed"},
      {SyncError::download(false), "remote deck was not found"},
      {SyncError::deletion(true), "sync deletion is not allowed"},
      {SyncError::deletion(false), "remote deck was not found"},
      {SyncError::bundle_refusal(SyncBundleError::of(SyncBundleError::Kind::NoBundle)),
       "sync upload must include a content or study-history bundle"},
  };
  for (const auto& c : cases) EXPECT_EQ(sync_error_text(c.error), c.text);
}

TEST(SecretTextValue, MovesAwayAndCompares) {
  SecretText original(std::string("bearer-secret"));
  SecretText copy = original;
  EXPECT_EQ(copy, original);
  // Moving must leave the source empty. A plain std::string promises only a valid, unspecified
  // state after a move, so a secret could otherwise linger in the old object.
  SecretText moved = std::move(original);
  EXPECT_EQ(moved.reveal(), "bearer-secret");
  EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): moved-from secrets are empty
  // Assigning over a filled secret must replace its text completely.
  moved = SecretText(std::string("x"));
  EXPECT_EQ(moved.reveal(), "x");
}

}  // namespace
}  // namespace brelin
