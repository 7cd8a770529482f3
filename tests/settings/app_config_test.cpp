// The settings file's text: reading, writing and the value rules.
#include "settings/app_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin {
namespace {

// The file that the defaults give, byte for byte.
constexpr std::string_view kDefaultFileText =
    "[settings]\n"
    "minimum_cards_per_session=0\n"
    "deck_backup_policy=full\n"
    "review_db_backup_policy=on-session-start\n"
    "automatic_full_deck_backup_policy=off\n"
    "sound_notification_policy=never\n"
    "review_audio_policy=off\n"
    "review_audio_cues=false\n"
    "audio_generation_format=opus\n"
    "exam_post_answer_audio_policy=off\n"
    "quiz_audio_policy=off\n"
    "calibration_recall_rule=lenient\n"
    "minimize_to_tray=false\n"
    "\n"
    "[state]\n"
    "ready_card_filter=all\n"
    "ready_card_sort=deck-order\n"
    "ready_card_sort_direction=ascending\n"
    "\n"
    "[sync]\n"
    "sync_server_url=https://sync.brelin.invalid/\n";

std::string token_text(const AppConfig& config) {
  return config.sync_bearer_token ? std::string(config.sync_bearer_token->reveal()) : "<none>";
}

// Pins the default text in both directions. There is no language line in it, although the settings
// have such a field: a value that is unset gets no line at all, while false, zero and off are
// written out.
TEST(WriteSettingsIni, DefaultsGiveTheFixedTwentyOneLinesAndReadBackUnchanged) {
  const std::string text = write_settings_ini(default_app_config());
  EXPECT_EQ(text, kDefaultFileText);
  // Counts line feeds, so the two blank separator lines and the end of the last line are included:
  // 1 header and 12 keys, a blank, 1 header and 3 keys, a blank, 1 header and 1 key make 21.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
  EXPECT_TRUE(app_configs_equal(parse_settings_ini(text), default_app_config()));
  EXPECT_EQ(write_settings_ini(parse_settings_ini(kDefaultFileText)), kDefaultFileText);
}

// Round trip with values that mostly differ from the defaults, since a field that the writer or
// reader forgot would otherwise come back right by accident. The token is left unset here because
// it is never written and could not survive.
TEST(WriteSettingsIni, EveryFieldSurvivesAWriteAndARead) {
  AppConfig config;
  // The card minimum is 2^64 - 1, the largest unsigned 64-bit value, so a detour through a signed
  // or floating-point type would show.
  config.settings = SettingsSection{
      .minimum_cards_per_session = 18446744073709551615u,
      .language = Language::Galician,
      .deck_backup_policy = DeckBackupPolicy::LastOnly,
      .review_db_backup_policy = ReviewDbBackupPolicy::Off,
      .automatic_full_deck_backup_policy = AutomaticFullDeckBackupPolicy::Daily,
      .sound_notification_policy = SoundNotificationPolicy::WhenInTray,
      .review_audio_policy = ReviewAudioPolicy::Manual,
      .review_audio_cues = true,
      .audio_generation_format = AudioGenerationFormat::Wav,
      .exam_post_answer_audio_policy = ExamPostAnswerAudioPolicy::Answer,
      .quiz_audio_policy = QuizAudioPolicy::Choices,
      .calibration_recall_rule = CalibrationRecallRule::Strict,
      .minimize_to_tray = true,
  };
  // The path holds " = ", so the reader must split a line at its first equals sign and leave the
  // rest, spaces included, as the value.
  config.last_open_deck = "/home/ana/decks/verbs = irregular.brelin-deck";
  // The '#' in the second path must not start a comment in the middle of a value. The last open
  // deck heads the list as well, and it must come back once, not twice.
  config.recent_decks = {"/home/ana/decks/verbs = irregular.brelin-deck", "/home/ana/#notes.brelin-deck"};
  config.ready_card_filter = ReadyCardFilter::LowConfidenceSuccesses;
  config.ready_card_sort = ReadyCardSort::LastReviewed;
  // Ascending is the opposite of what last-reviewed gives on its own, so this survives only if the
  // written direction line wins over the direction that follows from the sort.
  config.ready_card_sort_direction = SortDirection::Ascending;
  config.sync_server_url = "https://sync.example.test/base";
  config.device_name = "Ana's laptop";
  config.sync_owner_identity = "@ana@social.example";
  // Both records carry the same deck UUID with different servers, and both must be kept: the UUID
  // alone does not identify a record. Fields without a value get no line, which is why the second
  // section is shorter.
  config.deck_sync_states = {
      DeckSyncState{"0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a", "https://sync.example.test/base",
                    "@ana@social.example", "rev-7", "sha256:aa", std::nullopt},
      DeckSyncState{"0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a", "https://other.example.test/", std::nullopt,
                    std::nullopt, std::nullopt, "sha256:bb"},
  };

  const std::string text = write_settings_ini(config);
  const AppConfig read_back = parse_settings_ini(text);
  // Compares the configurations first, then a second write, then the literal text. The literal is
  // needed because a key misspelled alike in writer and reader would pass the first two checks.
  EXPECT_TRUE(app_configs_equal(read_back, config)) << text;
  EXPECT_EQ(write_settings_ini(read_back), text);
  EXPECT_EQ(text,
            "[settings]\n"
            "language=gl\n"
            "minimum_cards_per_session=18446744073709551615\n"
            "deck_backup_policy=last-only\n"
            "review_db_backup_policy=off\n"
            "automatic_full_deck_backup_policy=daily\n"
            "sound_notification_policy=when-in-tray\n"
            "review_audio_policy=manual\n"
            "review_audio_cues=true\n"
            "audio_generation_format=wav\n"
            "exam_post_answer_audio_policy=answer\n"
            "quiz_audio_policy=choices\n"
            "calibration_recall_rule=strict\n"
            "minimize_to_tray=true\n"
            "\n"
            "[state]\n"
            "last_open_deck=/home/ana/decks/verbs = irregular.brelin-deck\n"
            "recent_deck=/home/ana/decks/verbs = irregular.brelin-deck\n"
            "recent_deck=/home/ana/#notes.brelin-deck\n"
            "ready_card_filter=low-confidence-successes\n"
            "ready_card_sort=last-reviewed\n"
            "ready_card_sort_direction=ascending\n"
            "\n"
            "[sync]\n"
            "sync_server_url=https://sync.example.test/base\n"
            "device_name=Ana's laptop\n"
            "sync_owner_identity=@ana@social.example\n"
            "\n"
            "[sync.deck]\n"
            "deck_uuid=0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a\n"
            "sync_server_url=https://sync.example.test/base\n"
            "owner_identity=@ana@social.example\n"
            "last_seen_remote_revision=rev-7\n"
            "last_uploaded_local_bundle_hash=sha256:aa\n"
            "\n"
            "[sync.deck]\n"
            "deck_uuid=0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a\n"
            "sync_server_url=https://other.example.test/\n"
            "last_downloaded_remote_bundle_hash=sha256:bb\n");
}

// Covers two separate omissions: the token is left out whether sync is on or off, the owner
// identity once sync is switched off.
TEST(WriteSettingsIni, NeverWritesTheTokenNorALoginForSwitchedOffSync) {
  AppConfig config;
  config.sync_owner_identity = "@ana@social.example";
  config.sync_bearer_token = SecretText("secret-token-123");
  EXPECT_EQ(write_settings_ini(config).find("secret-token-123"), std::string::npos);

  // The owner and token stay set in the configuration, so their absence from the text below is the
  // writer's doing and not the result of empty fields.
  config.sync_disabled = true;
  config.sync_server_url.reset();
  const std::string text = write_settings_ini(config);
  // The line feeds on both sides make this match a whole line, not part of a longer key or value.
  EXPECT_NE(text.find("\nsync_server_url=none\n"), std::string::npos);
  EXPECT_EQ(text.find("sync_owner_identity"), std::string::npos);
}

// A deck file name may hold line breaks on Linux; written as is it would add lines of its own.
TEST(WriteSettingsIni, ValuesWithLineBreaksAreLeftOutInsteadOfAddingLines) {
  AppConfig config;
  // Written raw, this one path would become three extra lines: a new [sync] header, a server URL
  // under it and a leftover line.
  const std::filesystem::path crafted =
      "/tmp/x\n[sync]\nsync_server_url=https://evil.example/\nz.brelin-deck";
  config.last_open_deck = crafted;
  // A lone carriage return counts as a line break too. The plain path in the same list must
  // survive, so just the bad entries are dropped, not the list.
  config.recent_decks = {crafted, "/tmp/carriage\rreturn.brelin-deck", "/tmp/plain.brelin-deck"};
  // The device name already stands in [sync], so its second line would need no header of its own
  // to set the owner identity.
  config.device_name = "laptop\nsync_owner_identity=@mallory";
  // A line break in the optional owner costs the whole record. Leaving out just the owner line
  // would read back as a record with no owner, which says something different about the deck.
  config.deck_sync_states = {DeckSyncState{"0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a",
                                           "https://sync.example.test/", "@ana\n[settings]", std::nullopt,
                                           std::nullopt, std::nullopt}};

  const AppConfig read_back = parse_settings_ini(write_settings_ini(config));
  // The default URL shows that the one inside the crafted path never reached the reader as a line
  // of its own.
  EXPECT_EQ(read_back.sync_server_url, std::string(kDefaultSyncServerUrl));
  EXPECT_EQ(read_back.last_open_deck, std::nullopt);
  EXPECT_EQ(read_back.recent_decks, std::vector<std::filesystem::path>{"/tmp/plain.brelin-deck"});
  EXPECT_EQ(read_back.device_name, std::nullopt);
  EXPECT_EQ(read_back.sync_owner_identity, std::nullopt);
  EXPECT_TRUE(read_back.deck_sync_states.empty());
}

// Text before the first header accepts [settings] and [state] keys, but not [sync] keys. A key
// under the wrong header is ignored without an error.
TEST(ParseSettingsIni, ReadsKeysOnlyWhereTheyMayStand) {
  const AppConfig headerless = parse_settings_ini("minimize_to_tray=yes");
  AppConfig expected = default_app_config();
  expected.settings.minimize_to_tray = true;
  EXPECT_TRUE(app_configs_equal(headerless, expected));

  // The default URL as the expected result means that the line was ignored. The last row differs:
  // a carriage return inside the value gives no URL at all instead of the default. The other rows
  // show that header names are trimmed but case-sensitive, that text after the closing bracket
  // spoils a header, and that "[]" ends the section before it.
  const struct {
    std::string_view text;
    std::optional<std::string> url;
  } rows[] = {
      {"sync_server_url=https://a.example/\n", std::string(kDefaultSyncServerUrl)},
      {"[settings]\nsync_server_url=https://a.example/\n", std::string(kDefaultSyncServerUrl)},
      {"[sync]\nsync_server_url=https://a.example/\n", "https://a.example/"},
      {"[sync]\nsync_server_url=  https://a.example/  \n", "https://a.example/"},
      {"[ sync ]\nsync_server_url=https://a.example/\n", "https://a.example/"},
      {"[Sync]\nsync_server_url=https://a.example/\n", std::string(kDefaultSyncServerUrl)},
      {"[sync] ; comment\nsync_server_url=https://a.example/\n", std::string(kDefaultSyncServerUrl)},
      {"[sync]\n#sync_server_url=https://a.example/\n", std::string(kDefaultSyncServerUrl)},
      {"[sync]\n[]\nsync_server_url=https://a.example/\n", std::string(kDefaultSyncServerUrl)},
      {"[sync]\nsync_server_url=https://a.example/#x=1\n", "https://a.example/#x=1"},
      {"[sync]\nsync_server_url=https://a\rb/\n", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parse_settings_ini(row.text).sync_server_url, row.url) << row.text;
  }

  // [state] keys also stand before the first header; nowhere but there and in [state].
  EXPECT_EQ(parse_settings_ini("ready_card_filter=due").ready_card_filter, ReadyCardFilter::Due);
  // All and false are the defaults, so these two checks prove that the misplaced lines had no
  // effect.
  EXPECT_EQ(parse_settings_ini("[settings]\nready_card_filter=due").ready_card_filter, ReadyCardFilter::All);
  EXPECT_EQ(parse_settings_ini("[sync]\nminimize_to_tray=yes").settings.minimize_to_tray, false);
}

// For most keys the last usable line wins and an unusable one is skipped. Booleans have no
// unusable value: any word not known as true means false, so "enabled" turns an earlier true into
// false.
TEST(ParseSettingsIni, UnusableValuesLeaveWhatAnEarlierLineSet) {
  // Policy words are case-sensitive, so "Full" does not replace "none". Languages accept a region
  // after '-' or '_' but not the spelled-out name "spanish". Numbers may start with '+', yet a
  // sign alone, a minus, an exponent or 2^64 is rejected, not clamped. The sound_notifications key
  // is an on/off switch for the same field as sound_notification_policy: "on" gives Always, an
  // unknown word Never.
  const struct {
    std::string_view text;
    // Members not named in a row keep their defaults. As the whole section is compared, a line
    // that also changed some other setting would fail the row.
    SettingsSection expected;
  } rows[] = {
      {"deck_backup_policy=none\ndeck_backup_policy=Full", {.deck_backup_policy = DeckBackupPolicy::None}},
      {"review_audio_cues=TRUE", {.review_audio_cues = true}},
      {"review_audio_cues=true\nreview_audio_cues=enabled", {.review_audio_cues = false}},
      {"language=es-ES", {.language = Language::Spanish}},
      {"language=gl\nlanguage=spanish", {.language = Language::Galician}},
      {"language=gl\nlanguage=en_GB", {.language = Language::English}},
      {"minimum_cards_per_session=+12", {.minimum_cards_per_session = 12}},
      {"minimum_cards_per_session=7\nminimum_cards_per_session=-3", {.minimum_cards_per_session = 7}},
      {"minimum_cards_per_session=7\nminimum_cards_per_session=1e3", {.minimum_cards_per_session = 7}},
      {"minimum_cards_per_session=7\nminimum_cards_per_session=18446744073709551616",
       {.minimum_cards_per_session = 7}},
      {"minimum_cards_per_session=7\nminimum_cards_per_session=+", {.minimum_cards_per_session = 7}},
      {"minimum_cards_per_session=18446744073709551615",
       {.minimum_cards_per_session = 18446744073709551615u}},
      {"audio_generation_format=wave", {.audio_generation_format = AudioGenerationFormat::Wav}},
      {"audio_generation_format=wav\naudio_generation_format=mp3",
       {.audio_generation_format = AudioGenerationFormat::Wav}},
      {"sound_notifications=on", {.sound_notification_policy = SoundNotificationPolicy::Always}},
      {"sound_notification_policy=always\nsound_notifications=whatever",
       {.sound_notification_policy = SoundNotificationPolicy::Never}},
      {"quiz_audio_policy=choices\nexam_post_answer_audio_policy=both\ncalibration_recall_rule=strict",
       {.exam_post_answer_audio_policy = ExamPostAnswerAudioPolicy::Both,
        .quiz_audio_policy = QuizAudioPolicy::Choices,
        .calibration_recall_rule = CalibrationRecallRule::Strict}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parse_settings_ini(row.text).settings, row.expected) << row.text;
  }
}

// The direction depends on the sort only while no direction line is present, and the order of the
// two lines must not matter. In the second row ascending comes first and last-reviewed, which
// alone gives descending, must not overwrite it. In the last row the rejected "Prompt-Text"
// changes neither sort nor direction.
TEST(ParseSettingsIni, SortDirectionFollowsTheSortUnlessSetExplicitly) {
  const struct {
    std::string_view text;
    ReadyCardSort sort;
    SortDirection direction;
  } rows[] = {
      {"[state]\nready_card_sort=last-reviewed", ReadyCardSort::LastReviewed, SortDirection::Descending},
      {"[state]\nready_card_sort_direction=ascending\nready_card_sort=last-reviewed",
       ReadyCardSort::LastReviewed, SortDirection::Ascending},
      {"[state]\nready_card_sort_direction=descending\nready_card_sort=prompt-text",
       ReadyCardSort::PromptText, SortDirection::Descending},
      {"[state]\nready_card_sort=last-reviewed\nready_card_sort=Prompt-Text", ReadyCardSort::LastReviewed,
       SortDirection::Descending},
  };
  for (const auto& row : rows) {
    const AppConfig config = parse_settings_ini(row.text);
    EXPECT_EQ(config.ready_card_sort, row.sort) << row.text;
    EXPECT_EQ(config.ready_card_sort_direction, row.direction) << row.text;
  }
}

// Repeats are found by path equality, which compares path elements and not the raw text.
TEST(ParseSettingsIni, RecentDecksKeepTheFirstEightDistinctPaths) {
  std::string text = "[state]\n";
  // Nine paths are one more than the list holds. The first eight stay, so d9 is the one lost and
  // d8 becomes the last entry.
  for (int index = 1; index <= 9; ++index) text += "recent_deck=/decks/d" + std::to_string(index) + "\n";
  text += "recent_deck=/decks//d1\nrecent_deck=\n";
  const AppConfig nine = parse_settings_ini(text);
  // An ASSERT, since front() and back() on an empty vector would be undefined behaviour.
  ASSERT_EQ(nine.recent_decks.size(), 8u);
  EXPECT_EQ(nine.recent_decks.front(), std::filesystem::path("/decks/d1"));
  EXPECT_EQ(nine.recent_decks.back(), std::filesystem::path("/decks/d8"));

  // Doubled slashes make no difference, so "/c//d" and "/c/d" count as one. A trailing slash adds
  // an empty last element, so "/a" and "/a/" stay two entries.
  const AppConfig repeated = parse_settings_ini(
      "[state]\nrecent_deck=/a\nrecent_deck=/b\nrecent_deck=/a/\n"
      "recent_deck=/c//d\nrecent_deck=/c/d\nrecent_deck=/a\n");
  EXPECT_EQ(repeated.recent_decks, (std::vector<std::filesystem::path>{"/a", "/b", "/a/", "/c//d"}));

  // An empty last_open_deck line does not clear the earlier one. With no recent_deck lines, the
  // last open deck becomes the single entry of the recent list.
  const AppConfig only_last =
      parse_settings_ini("[state]\nlast_open_deck=/decks/last.brelin-deck\nlast_open_deck=");
  EXPECT_EQ(only_last.last_open_deck, std::filesystem::path("/decks/last.brelin-deck"));
  EXPECT_EQ(only_last.recent_decks, std::vector<std::filesystem::path>{"/decks/last.brelin-deck"});
}

TEST(ParseSettingsIni, SwitchedOffSyncDropsTheLoginAndIsWrittenBackAsNone) {
  // An empty value is in the list on purpose: for the server key it means off, whereas an empty
  // deck path is skipped. Off words ignore case, and any local-directory value counts as off.
  for (const std::string_view value : {"off", "OFF", "None", "disabled", "", "local-directory:/srv/decks"}) {
    // The owner and token lines follow the server line, so the reader must drop them although they
    // come after the value that switches sync off.
    const std::string text = "[sync]\nsync_server_url=" + std::string(value) +
                             "\nsync_owner_identity=@ana@social.example\nsync_bearer_token=abc123\n";
    const AppConfig config = parse_settings_ini(text);
    EXPECT_TRUE(config.sync_disabled) << value;
    EXPECT_EQ(config.sync_server_url, std::nullopt) << value;
    EXPECT_EQ(config.sync_owner_identity, std::nullopt) << value;
    EXPECT_EQ(token_text(config), "<none>") << value;
    // Writes "none" whatever word was read, so the different spellings end up as one.
    const std::string written = write_settings_ini(config);
    EXPECT_NE(written.find("\nsync_server_url=none\n"), std::string::npos) << value;
    EXPECT_EQ(written.find("sync_owner_identity"), std::string::npos) << value;
  }
  // A later server line switches it on again.
  const AppConfig again =
      parse_settings_ini("[sync]\nsync_server_url=off\nsync_server_url=https://a.example/");
  // The last server line decides, so "off" is not final: the flag must be cleared and the URL set
  // together.
  EXPECT_FALSE(again.sync_disabled);
  EXPECT_EQ(again.sync_server_url, "https://a.example/");
}

// Blanks around the token are trimmed, but a space or tab inside makes the value unusable. The
// token is not cut at the blank, as a shortened one could not work.
TEST(ParseSettingsIni, ATokenLineIsReadOnlyWhenItIsOneWord) {
  const struct {
    std::string_view line;
    std::string_view token;
  } rows[] = {
      {"sync_bearer_token=abc.DEF-123", "abc.DEF-123"},
      {"sync_bearer_token=  abc  ", "abc"},
      {"sync_bearer_token=abc def", "<none>"},
      {"sync_bearer_token=abc\tdef", "<none>"},
      {"sync_bearer_token=", "<none>"},
  };
  for (const auto& row : rows) {
    const AppConfig config = parse_settings_ini("[sync]\n" + std::string(row.line));
    EXPECT_EQ(token_text(config), row.token) << row.line;
    // The from-file flag must agree with the token: set when a line gave one, unset when the line
    // was refused.
    EXPECT_EQ(config.sync_bearer_token_from_file, row.token != "<none>") << row.line;
  }
  // A refused token line also clears the token read before it, unlike the settings keys, where an
  // unusable line leaves the earlier value alone.
  EXPECT_EQ(token_text(parse_settings_ini("[sync]\nsync_bearer_token=abc\nsync_bearer_token=a b")), "<none>");
}

// A [sync.deck] section ends at the next header or at the end of the text, and is judged as a
// whole at that point. Values must not leak between sections, or the one without a URL would
// borrow its neighbour's.
TEST(ParseSettingsIni, SyncDeckSectionsAreKeptOnlyWhenComplete) {
  const std::string text =
      "[sync.deck]\n"
      "deck_uuid=0E3C2A55-9F7D-4C1E-8F8A-2B6D5E4C3B2A\n"
      "sync_server_url=https://sync.example.test/\n"
      "owner_identity=  @ana@social.example  \n"
      "last_seen_remote_revision=\n"
      "[sync.deck]\n"  // nil UUID
      "deck_uuid=00000000-0000-0000-0000-000000000000\n"
      "sync_server_url=https://sync.example.test/\n"
      "[sync.deck]\n"
      "deck_uuid=11111111-2222-3333-4444-555555555555\n"
      "sync_server_url=local-directory:/srv\n"
      "[sync.deck]\n"  // no URL
      "deck_uuid=11111111-2222-3333-4444-555555555555\n"
      "[sync.deck]\n"  // bad UUID does not replace nothing
      "deck_uuid=not-a-uuid\n"
      "sync_server_url=https://sync.example.test/\n"
      "[other]\n"
      "deck_uuid=11111111-2222-3333-4444-555555555555\n"
      "sync_server_url=https://sync.example.test/\n"
      "[sync.deck]\n"
      "deck_uuid=11111111-2222-3333-4444-555555555555\n"
      "sync_server_url=https://sync.example.test/\n"
      "last_uploaded_local_bundle_hash=sha256:01";  // no final line feed
  const AppConfig config = parse_settings_ini(text);
  // Of the six [sync.deck] sections, the first and the last pass. The four between fail on a nil
  // UUID, a local directory, a missing URL and a malformed UUID. This must stop the test on
  // failure because the lines below index the vector.
  ASSERT_EQ(config.deck_sync_states.size(), 2u);
  // The upper-case UUID comes back in lower case, the owner is trimmed, and the empty revision
  // line becomes no value, not an empty text.
  EXPECT_EQ(config.deck_sync_states[0],
            (DeckSyncState{"0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a", "https://sync.example.test/",
                           "@ana@social.example", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(config.deck_sync_states[1].deck_uuid, "11111111-2222-3333-4444-555555555555");
  // This hash stands only in the last section, so it tells that record apart from [other], which
  // has the same UUID and URL. It also shows that a final line without a line feed is read and its
  // section still closed.
  EXPECT_EQ(config.deck_sync_states[1].last_uploaded_local_bundle_hash, "sha256:01");
}

// Tests the check on one section's collected values directly, without going through the text
// reader. That allows a carriage return inside a field.
TEST(FinishSyncDeckSection, KeepsOnlyAUsableRecordOfTrimmedSingleLineTexts) {
  const std::string uuid = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";
  const std::string url = "https://sync.example.test/";
  const struct {
    std::string_view name;
    // The values stand in the same order as in DeckSyncState: UUID, URL, owner, revision, uploaded
    // hash, downloaded hash. Short rows leave the remaining optionals empty.
    SyncDeckSectionValues values;
    // No value means that the record is refused. UUID and URL are required; a blank optional field
    // merely becomes empty, but one with a line break refuses the whole record.
    std::optional<DeckSyncState> expected;
  } rows[] = {
      {"complete",
       {uuid, " " + url + " ", " @ana ", "  ", std::nullopt, "sha256:01"},
       DeckSyncState{uuid, url, "@ana", std::nullopt, std::nullopt, "sha256:01"}},
      {"no uuid", {std::nullopt, url}, std::nullopt},
      {"no url", {uuid, std::nullopt}, std::nullopt},
      {"blank url", {uuid, "  "}, std::nullopt},
      {"local directory", {uuid, " local-directory:/srv/decks"}, std::nullopt},
      {"field with a line break", {uuid, url, std::nullopt, "rev\r7"}, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(finish_sync_deck_section(row.values), row.expected) << row.name;
  }
}

// Whatever else a file holds, the values the reader understands still apply.
TEST(ParseSettingsIni, OddFilesStillGiveEveryUsableValue) {
  // Mixes a byte order mark, CRLF and LF line ends, an unknown key, a line without '=', an unknown
  // section, an unclosed header and an indented comment. [settings] is opened three times, and
  // each later opening adds to the earlier ones instead of starting afresh.
  const std::string text =
      "\xEF\xBB\xBF# written by hand\r\n"
      "[settings]\r\n"
      "unknown_key=1\r\n"
      "no equals sign here\r\n"
      "[plugins]\r\n"
      "minimize_to_tray=yes\r\n"
      "[settings]\r\n"
      "review_audio_policy=automatic\r\n"
      "[state\r\n"
      "  ; indented comment\r\n"
      "[state]\r\n"
      "last_open_deck=/decks/a.brelin-deck\r\n"
      "[settings]\n"
      "quiz_audio_policy=both";
  const AppConfig config = parse_settings_ini(text);
  // The "yes" stands under [plugins], so the key is ignored there although its name is known.
  EXPECT_FALSE(config.settings.minimize_to_tray);
  EXPECT_EQ(config.settings.review_audio_policy, ReviewAudioPolicy::Automatic);
  EXPECT_EQ(config.settings.quiz_audio_policy, QuizAudioPolicy::Both);
  // Also proves that the carriage return of a CRLF line end is removed, as it would otherwise be
  // part of the path.
  EXPECT_EQ(config.last_open_deck, std::filesystem::path("/decks/a.brelin-deck"));
}

TEST(SettingsValueRules, BooleansDisablingWordsAndServerUrls) {
  // Case and outer blanks do not matter for the words that mean true.
  for (const std::string_view text : {"1", "on", "YES", " True ", "tRuE"}) {
    EXPECT_TRUE(parse_settings_bool(text)) << text;
  }
  // Everything else is false without an error. The words must match whole, so "y" and "truee"
  // fail, and "2" shows that numbers are not judged by being nonzero.
  for (const std::string_view text : {"", "0", "off", "no", "y", "2", "truee", "t rue"}) {
    EXPECT_FALSE(parse_settings_bool(text)) << text;
  }
  // Blank text counts as off. The words ignore case and outer blanks; local-directory is matched
  // as a prefix, even with nothing after the colon.
  for (const std::string_view text :
       {"", "  ", "off", "Off", " NONE ", "Disabled", "local-directory:", " local-directory:x"}) {
    EXPECT_TRUE(is_sync_server_disabled_value(text)) << text;
  }
  // The local-directory prefix is case-sensitive, unlike the words. "offline" must not match by
  // its beginning, and "no" is false as a boolean but does not switch sync off.
  for (const std::string_view text : {"Local-Directory:/x", "offline", "https://off/", "no"}) {
    EXPECT_FALSE(is_sync_server_disabled_value(text)) << text;
  }
  EXPECT_EQ(normalize_sync_server_url(std::nullopt), std::nullopt);
  EXPECT_EQ(normalize_sync_server_url(" https://a.example/ "), "https://a.example/");
  // A line break inside refuses the whole URL; the part before it is not kept. An off word gives
  // no URL either, so an empty result alone does not tell the two apart.
  EXPECT_EQ(normalize_sync_server_url("https://a.example/\nx"), std::nullopt);
  EXPECT_EQ(normalize_sync_server_url("none"), std::nullopt);
  // Trims the ends and keeps inner spaces. Text that is blank after trimming gives no value, so
  // callers need not handle an empty string as a separate case.
  EXPECT_EQ(trimmed_single_line_setting("  x y "), "x y");
  EXPECT_EQ(trimmed_single_line_setting(" \t "), std::nullopt);
  EXPECT_EQ(trimmed_single_line_setting("a\rb"), std::nullopt);
}

}  // namespace
}  // namespace brelin
