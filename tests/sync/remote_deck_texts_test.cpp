// The remote decks dialog's model: merged list, labels, details reports and typed deck references.
#include "sync/remote_deck_texts.h"

#include <gtest/gtest.h>

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin::test {
namespace {

// These sort as kA, kB, kC in text order, so a list that comes back as kB, kA shows that the order
// given was kept and nothing was sorted.
constexpr char kA[] = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";
constexpr char kB[] = "1f4d3b66-0a8e-4d2f-9a9b-3c7e6f5d4c3b";
constexpr char kC[] = "2a5e4c77-1b9f-4e30-8bac-4d8f7a6e5d4c";

RemoteDeck remote(const char* uuid, RemoteDeckDetails details = {},
                  DeckVisibility visibility = DeckVisibility::Public) {
  return RemoteDeck{uuid, "r1", visibility, "acct:me@example.org", "sha256:content", std::move(details)};
}

// An own deck is unlisted, unlike the public default of remote(), so a label shows which of the
// two it came from. The closing nullopt is the last upload device, which the status report prints
// as "None".
RemoteDeckWithHistory own(const char* uuid, RemoteDeckDetails details = {},
                          OptionalText history = std::nullopt) {
  return RemoteDeckWithHistory{remote(uuid, std::move(details), DeckVisibility::Unlisted), std::move(history),
                               std::nullopt};
}

TEST(RemoteDeckList, OwnDecksComeFirstAndHideTheirPublicCopies) {
  // Of the two own and three shared entries, only the shared kA goes, because an own deck has its
  // UUID: 2 + 3 - 1 = 4. Own decks keep their given order, kB before kA. The repeated kC stays
  // twice, so the merge does not remove duplicates within the shared list.
  auto merged = merge_remote_deck_lists({own(kB), own(kA)}, {remote(kC), remote(kA), remote(kC)});
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(merged[0].kind, RemoteDeckEntry::Kind::Owned);
  EXPECT_EQ(merged[0].deck.deck.deck_uuid, kB);
  EXPECT_EQ(merged[1].deck.deck.deck_uuid, kA);
  EXPECT_EQ(merged[2].kind, RemoteDeckEntry::Kind::Shared);
  EXPECT_EQ(merged[2].deck.deck.deck_uuid, kC);
  EXPECT_EQ(merged[3].deck.deck.deck_uuid, kC);
  EXPECT_EQ(merge_remote_deck_lists({}, {remote(kC)}).size(), 1u);
}

TEST(RemoteDeckList, LabelsJoinTheKnownParts) {
  // The values are title, deck name, cards, audio files, generated audio files and formats. The
  // list label takes the 12 cards and the formats but leaves out the audio counts 5 and 3, and the
  // title wins over the deck name.
  const RemoteDeckDetails details{"Verbs", "verbs", 12, 5, 3, {"opus", "wav"}};
  EXPECT_EQ(remote_deck_list_label(RemoteDeckEntry::owned(own(kA, details)), Language::English),
            "Owned; Verbs; Cards: 12; Audio formats: opus, wav; Unlisted; @me@example.org");
  // With neither title nor deck name the UUID identifies the deck, and the unknown card count and
  // formats leave no empty parts between the semicolons.
  EXPECT_EQ(remote_deck_list_label(RemoteDeckEntry::shared(remote(kA)), Language::English),
            std::string("Public; ") + kA + "; @me@example.org");
  // Without a title the deck name takes its place in the label.
  EXPECT_EQ(
      remote_deck_list_label(RemoteDeckEntry::owned(own(kA, {std::nullopt, "verbs"})), Language::English),
      "Owned; verbs; Unlisted; @me@example.org");
}

TEST(RemoteDeckStatus, ReportsDetailsOwnerInformationAndIdentifiers) {
  // The manual or untracked count in the report is derived: 5 audio files less 3 generated ones
  // gives 2. Deck name and card count are unknown here, so their lines are absent rather than
  // blank.
  const RemoteDeckDetails details{"Verbs", std::nullopt, std::nullopt, 5, 3, {"opus"}};
  EXPECT_EQ(
      remote_deck_status_text(RemoteDeckEntry::owned(own(kA, details, "sha256:history")), Language::English,
                              "https://sync.example.test/"),
      std::string("Remote deck\nTitle: Verbs\nAudio files: 5\nGenerated audio files: 3\n"
                  "Manual or untracked audio files: 2\nAudio formats: opus\nRemote visibility: Unlisted\n"
                  "Remote owner: @me@example.org\nRemote study history: Available\n"
                  "Remote last upload device: None\n\nTechnical details\n"
                  "Sync server URL: https://sync.example.test/\nDeck UUID: ") +
          kA +
          "\nRemote revision: r1\nContent bundle hash: sha256:content\n"
          "Study-history bundle hash: sha256:history\n");
  // A deck without any details gets its UUID in the upper part too. A shared entry has no device
  // line and no study-history hash; the history line says instead that this is owner-only
  // information.
  EXPECT_EQ(remote_deck_status_text(RemoteDeckEntry::shared(remote(kA)), Language::English, "u"),
            std::string("Remote deck\nDeck UUID: ") + kA +
                "\nRemote visibility: Public\nRemote owner: @me@example.org\n"
                "Remote study history: Not available: owner-only information.\n\nTechnical details\n"
                "Sync server URL: u\nDeck UUID: " +
                kA + "\nRemote revision: r1\nContent bundle hash: sha256:content\n");

  std::string report;
  // The result tells whether any detail was known. One field is enough, and without the total of
  // audio files no manual count can be worked out, so a single line is written.
  EXPECT_FALSE(remote_deck_details_text(Language::English, report, {}));
  EXPECT_TRUE(remote_deck_details_text(Language::English, report,
                                       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, {}}));
  EXPECT_EQ(report, "Generated audio files: 3\n");
}

// A server may send a title of megabytes; the list and the reports show its start only.
TEST(RemoteDeckTexts, ShortenLongServerTextsForDisplay) {
  const std::string long_text(1'000'000, 'x');
  // The cut keeps kServerTextDisplayLimit characters and then adds U+2026, which is three bytes in
  // UTF-8, so the shown text is longer than the limit itself.
  const std::string shown = std::string(kServerTextDisplayLimit, 'x') + "\xe2\x80\xa6";
  RemoteDeckWithHistory deck =
      own(kA, {long_text, long_text, std::nullopt, std::nullopt, std::nullopt, {}}, "sha256:" + long_text);
  deck.deck.owner_identity = "acct:" + long_text + "@example.org";
  deck.deck.revision = long_text;
  deck.last_upload_device_name = long_text;
  const RemoteDeckEntry entry = RemoteDeckEntry::owned(deck);

  // The leading @ counts towards the limit, which leaves room for one x less. The cut falls inside
  // the name, so the instance after it is lost as well.
  const std::string owner = "@" + std::string(kServerTextDisplayLimit - 1, 'x') + "\xe2\x80\xa6";
  EXPECT_EQ(remote_deck_list_label(entry, Language::English), "Owned; " + shown + "; Unlisted; " + owner);
  const std::string report = remote_deck_status_text(entry, Language::English, "u");
  // The bound on the whole report also covers the study-history hash, which is just as long but is
  // not looked up below.
  EXPECT_LT(report.size(), 10 * (kServerTextDisplayLimit + 100));
  for (const char* label : {"Title: ", "Deck name: ", "Remote last upload device: ", "Remote revision: "})
    EXPECT_NE(report.find(label + shown + "\n"), std::string::npos) << label;
  EXPECT_NE(report.find("Remote owner: " + owner + "\n"), std::string::npos);
  EXPECT_EQ(account_display_label("acct:me@example.org"), "@me@example.org");
  // A text of exactly the limit is returned whole, without the ellipsis.
  EXPECT_EQ(server_text_for_display(std::string(kServerTextDisplayLimit, 'y')),
            std::string(kServerTextDisplayLimit, 'y'));
}

TEST(SharedDeckReference, FindsTheLastUuidOfATypedText) {
  // The same UUID as kA in capitals; the expected result is kA, so the parser returns the
  // lower-case form.
  const std::string upper = "0E3C2A55-9F7D-4C1E-8F8A-2B6D5E4C3B2A";
  const struct {
    std::string text;
    std::optional<std::string> uuid;
  } cases[] = {
      {" \"" + upper + "\" ", kA},
      {"<'" + std::string(kA) + "'>", kA},
      {"https://sync.example.test/decks/" + std::string(kA) + "/", kA},
      {"https://sync.example.test/decks/" + std::string(kA) + "?kind=shared", kA},
      {"https://sync.example.test/decks/" + std::string(kA) + "#top", kA},
      {"https://sync.example.test/decks/" + std::string(kA) + "/details", kA},
      {"https://x/" + std::string(kA) + "/" + std::string(kB), kB},
      {"https://x/decks?uuid=" + std::string(kA), std::nullopt},
      {"https://x/decks/none", std::nullopt},
      {"", std::nullopt},
      {"00000000-0000-0000-0000-000000000000", std::nullopt},
  };
  // Quotes, angle brackets, a query, a fragment and further path parts around the UUID are
  // ignored, and of two UUIDs in a path the last wins. A UUID found only in the query does not
  // count, and the all-zero UUID is refused although its form is right.
  for (const auto& row : cases) EXPECT_EQ(parse_shared_deck_reference(row.text), row.uuid) << row.text;
}

}  // namespace
}  // namespace brelin::test
