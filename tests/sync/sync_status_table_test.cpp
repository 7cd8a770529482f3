// The Deck Sync Status text, the Deck Properties text and the byte-size texts.
#include "sync/sync_status_table.h"

#include <gtest/gtest.h>

#include "sync/deck_metadata_table.h"

namespace brelin::test {
namespace {

// DeckMetadataTable passes this UUID in upper case and expects this lower-case form in the table.
constexpr char kUuid[] = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";
constexpr char kServer[] = "https://sync.example.test/";
constexpr char kOwner[] = "acct:me@example.org";
// Searched for in the finished tables, which must not contain it.
constexpr char kToken[] = "secret-token-5f3a";

// Without a uuid the key is left unset, not set to an empty text. visibility is stored as raw
// metadata, so a case can pass a word that is no visibility, such as "secret", which the table
// shows as Private.
Deck deck_with(std::optional<std::string> uuid, std::string visibility = "unlisted") {
  Deck deck;
  if (uuid) set_deck_metadata_value(deck, "deck_uuid", *uuid);
  set_deck_metadata_value(deck, "visibility", visibility);
  return deck;
}

// The complete starting point: cases copy it and take away one thing, so a changed row can be
// traced to that one setting.
AppConfig logged_in_settings() {
  AppConfig settings = default_app_config();
  settings.sync_server_url = kServer;
  settings.device_name = "Laptop";
  settings.sync_owner_identity = kOwner;
  settings.sync_bearer_token = SecretText(kToken);
  // Two records for the same deck and owner that differ in the server. The table must pick the one
  // for kServer; showing r0 would mean the server was left out of the lookup.
  settings.deck_sync_states = {
      {kUuid, "https://other.example.test/", kOwner, "r0", std::nullopt, std::nullopt},
      {kUuid, kServer, kOwner, "r1", "sha256:up", "sha256:down"},
  };
  return settings;
}

// The remote values differ from the local ones (r2 against r1, Desk against Laptop, Public against
// unlisted), so a row filled from the wrong side is noticed. A null history stands for a deck
// without study history on the server.
RemoteSyncState found(std::string owner = kOwner, OptionalText history = "sha256:history") {
  RemoteDeck deck{kUuid, "r2", DeckVisibility::Public, std::move(owner), "sha256:content", {}};
  return RemoteSyncState::found(RemoteDeckWithHistory{std::move(deck), std::move(history), "Desk"});
}

// In field order: 10 decks and 1 GiB per owner, 10 GiB for the whole server, then 3 decks and 1536
// bytes in use. 1536 / 1024 gives the 1.5 KiB of the storage row.
const SyncQuota kQuota{10, 1'073'741'824, 10'737'418'240, 3, 1536};

TEST(SyncStatusTable, ShowsEveryRowOfAFoundDeckOfTheLoggedInAccount) {
  const std::string table = sync_status_table(Language::English, deck_with(kUuid), logged_in_settings(),
                                              found(), RemoteQuotaState::known(kQuota));
  // Comparing the whole text also fixes the order of sections and rows and the blank lines between
  // them. The acct: prefix of an owner is shown as a leading @.
  EXPECT_EQ(table,
            "Available actions\n"
            "Upload with study history: Available\n"
            "Download synced deck: Available: deck and study history\n"
            "\n"
            "Remote copy\n"
            "Remote deck: Found\n"
            "Remote visibility: Public\n"
            "Remote owner: @me@example.org\n"
            "Remote study history: Available\n"
            "Remote last upload device: Desk\n"
            "Remote deck quota: 3 of 10 decks used\n"
            "Remote storage quota: 1.5 KiB of 1.0 GiB used\n"
            "Remote server storage limit: 10 GiB\n"
            "\n"
            "Local sync settings\n"
            "Visibility: Unlisted\n"
            "Sync server URL: https://sync.example.test/\n"
            "Local device name: Laptop\n"
            "Sync account: @me@example.org\n"
            "\n"
            "Technical details\n"
            "Deck UUID: 0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a\n"
            "Remote revision: r2\n"
            "Last seen remote revision: r1\n"
            "Last uploaded bundle hash: sha256:up\n"
            "Last downloaded bundle hash: sha256:down\n");
  EXPECT_EQ(table.find(kToken), std::string::npos);
}

TEST(SyncStatusTable, MissingInputsBecomeNotAvailableOrNone) {
  // Each variant removes one precondition from a fresh copy: the server address, the stored sync
  // record, or the login token.
  AppConfig no_server = logged_in_settings();
  no_server.sync_server_url.reset();
  no_server.sync_disabled = true;
  AppConfig no_record = logged_in_settings();
  no_record.deck_sync_states.clear();
  AppConfig logged_out = logged_in_settings();
  logged_out.sync_bearer_token.reset();
  // Study history needs both a login and a matching owner. The "other owner" and "logged out"
  // cases each break one of the two and get the same owner-only text, while "no history" meets
  // both and shows None.
  const struct {
    const char* name;
    Deck deck;
    AppConfig settings;
    RemoteSyncState remote;
    RemoteQuotaState quota;
    std::vector<std::string> rows;  // each must be a whole line of the table
    // Searched as case-sensitive substrings of the whole table. "Remote revision" can therefore be
    // absent while "Last seen remote revision" is still there.
    std::vector<std::string> absent;
  } cases[] = {
      {"no deck UUID",
       deck_with(std::nullopt),
       logged_in_settings(),
       RemoteSyncState::not_asked(),
       RemoteQuotaState::known({}),
       {"Upload with study history: Not available: log in to the sync server first.",
        "Download synced deck: Not available: this deck has no deck UUID.",
        "Remote deck: Not available: this deck has no deck UUID.", "Deck UUID: None",
        "Remote deck quota: No deck-count limit announced",
        "Remote storage quota: No per-owner storage limit announced"},
       {"Remote server storage limit", "Remote revision"}},
      {"no server URL",
       deck_with(kUuid),
       no_server,
       RemoteSyncState::not_asked(),
       RemoteQuotaState::not_asked(),
       {"Download synced deck: Not available: set a sync server URL first.",
        "Remote deck: Not available: log in to the sync server first.", "Sync server URL: None",
        "Last seen remote revision: None"},
       {"Remote deck quota"}},
      {"not found",
       deck_with(kUuid),
       logged_in_settings(),
       RemoteSyncState::not_found(),
       RemoteQuotaState::failed("quota down"),
       {"Download synced deck: Available", "Remote deck: Not found",
        "Remote deck quota: Could not read remote sync state: quota down"},
       {"Remote storage quota"}},
      {"other owner",
       deck_with(kUuid),
       logged_in_settings(),
       found("acct:you@example.net"),
       RemoteQuotaState::known({std::nullopt, 2048, std::nullopt, 4, std::nullopt}),
       {"Download synced deck: Available: deck content only", "Remote owner: @you@example.net",
        "Remote study history: Not available: owner-only information.",
        "Remote last upload device: Not available: owner-only information.",
        "Remote deck quota: 4 decks used; no deck-count limit announced",
        "Remote storage quota: Limit: 2.0 KiB per owner"},
       {}},
      {"no history",
       deck_with(kUuid),
       logged_in_settings(),
       found(kOwner, std::nullopt),
       RemoteQuotaState::known({5, std::nullopt, std::nullopt, std::nullopt, 100}),
       {"Download synced deck: Available: deck content only", "Remote study history: None",
        "Remote deck quota: Limit: 5 decks per owner",
        "Remote storage quota: 100 bytes used; no per-owner storage limit announced"},
       {}},
      {"logged out",
       deck_with(kUuid, "public"),
       logged_out,
       found(),
       RemoteQuotaState::not_asked(),
       {"Upload with study history: Not available: log in to the sync server first.",
        "Remote study history: Not available: owner-only information.", "Visibility: Public"},
       {}},
      {"no record",
       deck_with(kUuid, "secret"),
       no_record,
       RemoteSyncState::failed("offline"),
       RemoteQuotaState::not_asked(),
       {"Remote deck: Could not read remote sync state: offline", "Visibility: Private",
        "Last seen remote revision: None", "Last uploaded bundle hash: None",
        "Last downloaded bundle hash: None"},
       {}},
  };
  for (const auto& row : cases) {
    const std::string table =
        sync_status_table(Language::English, row.deck, row.settings, row.remote, row.quota);
    for (const auto& line : row.rows) {
      // The added newline lets the first line of the table match too. Requiring one on both sides
      // keeps "Download synced deck: Available" from matching the longer "Download synced deck:
      // Available: deck content only".
      EXPECT_NE(("\n" + table).find("\n" + line + "\n"), std::string::npos)
          << row.name << ": " << line << "\n"
          << table;
    }
    for (const auto& label : row.absent)
      EXPECT_EQ(table.find(label), std::string::npos) << row.name << ": " << label;
    EXPECT_EQ(table.find(kToken), std::string::npos) << row.name;
  }
}

// In the "x of y" form the noun follows the limit, so one deck used out of two reads "1 of 2 decks
// used". Without a limit it follows the number used, and without a number used it follows the
// limit.
TEST(SyncStatusTable, DeckQuotaCountsOneDeckInTheSingular) {
  struct Case {
    // The first field is the deck limit and the fourth the number of decks used; the storage
    // fields stay empty.
    SyncQuota quota;
    Language language;
    // The Spanish and Galician rows leave out the translated label, which works because the search
    // below anchors the end of the line but not its start.
    std::string row;
  };
  const Case cases[] = {
      {{1, std::nullopt, std::nullopt, 1, std::nullopt}, Language::English, "Remote deck quota: 1 of 1 deck used"},
      {{2, std::nullopt, std::nullopt, 1, std::nullopt}, Language::English, "Remote deck quota: 1 of 2 decks used"},
      {{std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt}, Language::English,
       "Remote deck quota: 1 deck used; no deck-count limit announced"},
      {{1, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, Language::English,
       "Remote deck quota: Limit: 1 deck per owner"},
      {{1, std::nullopt, std::nullopt, 0, std::nullopt}, Language::Spanish, "0 de 1 mazo usado"},
      {{1, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, Language::Galician,
       "Límite: 1 mazo por persoa propietaria"},
  };
  for (const Case& c : cases) {
    const std::string table = sync_status_table(c.language, deck_with(kUuid), logged_in_settings(), found(),
                                                RemoteQuotaState::known(c.quota));
    EXPECT_NE(table.find(c.row + "\n"), std::string::npos) << c.row << "\n" << table;
  }
}

TEST(SyncStatusTable, IsTranslated) {
  // With no deck UUID and a bare AppConfig many rows have nothing to show, so an untranslated
  // "None" would very likely surface here.
  const std::string table = sync_status_table(Language::Spanish, deck_with(std::nullopt), AppConfig{},
                                              RemoteSyncState::not_asked(), RemoteQuotaState::not_asked());
  EXPECT_EQ(table.find("Available actions"), std::string::npos);
  EXPECT_EQ(table.find("None"), std::string::npos);
}

// Halves round to the even digit: 1280 / 1024 = 1.25 gives 1.2, 10752 / 1024 = 10.5 gives 10, and
// 11776 / 1024 = 11.5 gives 12. From ten upwards the decimal is dropped.
TEST(FormatByteSize, UsesBinaryUnitsWithOneDecimalBelowTen) {
  // The unit is chosen before rounding, so 1048575, one byte short of a MiB, reads 1024 KiB. GiB
  // is the largest unit, so the greatest 64-bit value stays in GiB with a long number.
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {{0, "0 bytes"},
               {1, "1 byte"},
               {1023, "1023 bytes"},
               {1024, "1.0 KiB"},
               {1280, "1.2 KiB"},
               {1536, "1.5 KiB"},
               {10240, "10 KiB"},
               {10752, "10 KiB"},
               {11776, "12 KiB"},
               {1048575, "1024 KiB"},
               {1048576, "1.0 MiB"},
               {1073741824, "1.0 GiB"},
               {~0ull, "17179869184 GiB"}};
  for (const auto& row : cases)
    EXPECT_EQ(format_byte_size(Language::English, row.bytes), row.text) << row.bytes;
  // Spanish writes a decimal comma. At ten and above there is no decimal part, so the Galician
  // text matches the English one.
  EXPECT_EQ(format_byte_size(Language::Spanish, 1280), "1,2 KiB");
  EXPECT_EQ(format_byte_size(Language::Galician, 11776), "12 KiB");
  for (const Language language : {Language::Spanish, Language::Galician}) {
    EXPECT_EQ(format_byte_size(language, 1), "1 byte");
    EXPECT_EQ(format_byte_size(language, 2), "2 bytes");
  }
}

TEST(DeckMetadataTable, ListsTwelveRowsWithNoneForMissingKeys) {
  // An empty deck still has values for three rows: version 1, Private and Allowed. The other nine
  // show None.
  EXPECT_EQ(
      deck_metadata_table(Language::English, Deck{}),
      "Deck version: 1\nDeck UUID: None\nVisibility: Private\nTitle: None\nAuthor: None\n"
      "Description: None\nURL: None\nPrompt voice: None\nPrompt voice engine: None\nResponse voice: None\n"
      "Response voice engine: None\nAudio generation: Allowed\n");
  // Setting metadata moves the version row from 1 to 2, and the UUID is lower-cased for display.
  Deck deck = deck_with("0E3C2A55-9F7D-4C1E-8F8A-2B6D5E4C3B2A", "public");
  set_deck_metadata_value(deck, "title", "Verbs");
  set_deck_metadata_value(deck, "response_voice_engine", "espeak");
  // The padded upper-case value must still be recognised; otherwise the row would not read
  // Disabled.
  set_deck_metadata_value(deck, "audio_generation", " DISABLED ");
  const std::string table = deck_metadata_table(Language::English, deck);
  EXPECT_EQ(
      table,
      "Deck version: 2\nDeck UUID: 0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a\nVisibility: Public\nTitle: Verbs\n"
      "Author: None\nDescription: None\nURL: None\nPrompt voice: None\nPrompt voice engine: None\n"
      "Response voice: None\nResponse voice engine: espeak\nAudio generation: Disabled\n");
  // A malformed UUID is treated like a missing one instead of being shown as it stands.
  set_deck_metadata_value(deck, "deck_uuid", "not-a-uuid");
  EXPECT_NE(deck_metadata_table(Language::English, deck).find("Deck UUID: None\n"), std::string::npos);
}

}  // namespace
}  // namespace brelin::test
