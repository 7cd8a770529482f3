// Loading and saving the settings file with its credential store, the single-change operations, the
// start-up migration and the language choice.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "settings/app_config.h"
#include "test_support/failing_file_system.h"
#include "test_support/temp_dir.h"

// GCC 12 counts fields left to their defaults in designated initializers as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brelin {
namespace {

using test::FailingFileSystem;
using test::FsCall;
using test::read_file_bytes;
using test::TempDir;
using test::write_file_bytes;

// An in-memory store that counts what it is asked to change and can refuse new tokens.
class SpyCredentialStore final : public CredentialStore {
 public:
  Result<std::optional<SecretText>, CredentialStoreError> read_token(
      const CredentialKey& key) const override {
    // Counted here even though the method is const, which is why the counter is mutable.
    ++reads;
    return tokens_.read_token(key);
  }
  Result<void, CredentialStoreError> store_token(const CredentialKey& key, const SecretText& token) override {
    // Counted before the refusal, so a count of 0 means the store was not even asked, not merely
    // that nothing changed in it.
    ++changes;
    if (refuse_stores) return Err{CredentialStoreError{"the keyring is locked"}};
    return tokens_.store_token(key, token);
  }
  Result<void, CredentialStoreError> remove_token(const CredentialKey& key) override {
    ++changes;
    // The refusal returns before the inner store is reached, so a token that could not be removed
    // is still there.
    if (refuse_removals) return Err{CredentialStoreError{"the keyring is gone"}};
    return tokens_.remove_token(key);
  }
  std::size_t size() const { return tokens_.size(); }

  mutable int reads = 0;
  int changes = 0;
  bool refuse_stores = false;
  bool refuse_removals = false;

 private:
  InMemoryCredentialStore tokens_;
};

constexpr std::string_view kServer = "https://sync.example.test/";
constexpr std::string_view kOtherServer = "https://other.example.test/";
constexpr std::string_view kDeckUuid = "0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a";

// Gives each test its own folder, credential store and file system, which storage() combines anew
// on every call. No settings are held in memory between calls, so what load() returns comes from
// the file and the credential store. The file system and the store can be told to fail, which lets
// a test break a save at a chosen step and then look at what is left in both places.
class SettingsStorageTest : public ::testing::Test {
 protected:
  std::filesystem::path settings_path() const { return dir_ / "brelin.ini"; }
  SettingsStorage storage() { return SettingsStorage(settings_path(), credentials_, fs_); }

  std::string file_text() const { return read_file_bytes(settings_path()); }
  void write_file(std::string_view text) const { write_file_bytes(settings_path(), text); }

  // A failed load is recorded as a test failure but still returns the defaults, so the calling
  // test goes on instead of reading a value that is not there.
  AppConfig load() {
    auto config = load_settings(storage());
    // The message is built only when the check fails, so error() is not called on a successful
    // result.
    EXPECT_TRUE(config) << settings_error_text(config.error());
    return config ? std::move(*config) : default_app_config();
  }

  // The key is made from the settings file's path and the server, so both must match to find the
  // token. A store error and an absent token both come back as no value. The lookup goes through
  // the spy and raises its read count, so tests that check that count do so before calling this.
  std::optional<std::string> stored_token(std::string_view server) const {
    auto token = credentials_.read_token(sync_token_key(settings_path(), server));
    if (!token || !*token) return std::nullopt;
    return std::string((*token)->reveal());
  }

  void log_in(std::string_view server, std::string token) {
    expect_ok(save_sync_login(storage(), server, "@ana@social.example", SecretText(std::move(token)),
                              Language::English));
  }

  // Records a failure with the error's text and lets the test go on.
  static void expect_ok(const Result<void, SettingsError>& result) {
    EXPECT_TRUE(result) << settings_error_text(result.error());
  }

  TempDir dir_;
  SpyCredentialStore credentials_;
  FailingFileSystem fs_;
};

// ---- Loading ------------------------------------------------------------------------------------

TEST_F(SettingsStorageTest, MissingFileLoadsAsDefaultsAndUnreadableFilesFailInEnglish) {
  // An absent file is a normal first start, not an error, and loading does not create it.
  EXPECT_TRUE(app_configs_equal(load(), default_app_config()));
  EXPECT_FALSE(std::filesystem::exists(settings_path()));

  // A folder under the file's name makes reading fail for any user, whereas removed permissions
  // would not stop a test run as root.
  std::filesystem::create_directory(settings_path());
  auto directory = load_settings(storage());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().kind, SettingsError::Kind::CouldNotRead);
  EXPECT_TRUE(
      settings_error_text(directory.error()).starts_with("Could not read " + settings_path().string() + ": "))
      << settings_error_text(directory.error());
  // Every change reports the same failure and writes nothing.
  auto changed = save_ready_list_view_state(storage(), ReadyCardFilter::Due, ReadyCardSort::DeckOrder,
                                            SortDirection::Ascending, Language::Spanish);
  ASSERT_FALSE(changed);
  // The change was asked for in Spanish, yet its text equals that of the plain load, so a read
  // failure does not take the caller's language.
  EXPECT_EQ(settings_error_text(changed.error()), settings_error_text(directory.error()));
}

// A line that is not UTF-8 text costs that line alone; start-up counts such lines for the status line.
TEST_F(SettingsStorageTest, LinesThatAreNotUtf8AreLeftOutAndTheRestLoads) {
  write_file(
      "[settings]\nlanguage=es\ndevice_name=\xFF\xFE\n[state]\nready_card_sort = prompt-text\n"
      "[sync]\ndevice_name=caf\xC3\n");
  const AppConfig config = load();
  EXPECT_EQ(config.settings.language, Language::Spanish);
  EXPECT_EQ(config.ready_card_sort, ReadyCardSort::PromptText);
  EXPECT_EQ(config.device_name, std::nullopt);

  // Neither legacy file exists here, so the migration has nothing to fold in and succeeds.
  const StartupSettingsRead read =
      read_settings_at_startup(storage(), dir_ / "brelin-settings.txt", dir_ / "brelin-last-open-deck.txt");
  ASSERT_TRUE(read.migrated);
  ASSERT_TRUE(read.config);
  EXPECT_EQ(read.config->settings.language, Language::Spanish);
  // The two are the device_name lines. In the second, \xC3 opens a two-byte character that the
  // line feed cannot complete.
  EXPECT_EQ(read.unreadable_lines, 2U);

  // A change writes the file anew, without them.
  expect_ok(remember_opened_deck(storage(), dir_ / "deck.brelin-deck", Language::English));
  EXPECT_NE(file_text().find("language=es\n"), std::string::npos) << file_text();
  EXPECT_EQ(
      read_settings_at_startup(storage(), dir_ / "brelin-settings.txt", dir_ / "brelin-last-open-deck.txt")
          .unreadable_lines,
      0U);
}

// A section header that is not UTF-8 text takes its section's lines with it: read into the section before,
// they would change meaning. A damaged header may have lost its "[" or its "]", so a bad line that starts
// with "[", or has no "=" and ends with "]", counts as one. Blank and comment lines of the dropped section
// are not counted.
TEST_F(SettingsStorageTest, ABadSectionHeaderTakesItsSectionsLinesWithIt) {
  const std::string deck = "deck_uuid = " + std::string(kDeckUuid) + "\n";
  const std::string other_deck = "deck_uuid = 1e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a\n";
  // Each row is run through the plain load and through the start-up read with the same check. The
  // number counts the damaged header, the lines lost with it, and damaged lines elsewhere.
  const struct {
    const char* name;
    std::string text;
    std::function<void(const AppConfig&)> check;
    std::size_t left_out;
  } rows[] = {
      {"a deck's server stays the deck's",
       "[sync]\nsync_server_url = " + std::string(kServer) + "\n[sync.deck\xFF]\n\n; moved\n" + deck +
           "sync_server_url = " + std::string(kOtherServer) + "\n",
       [](const AppConfig& config) {
         // Had the lines after the damaged header been read into [sync], the deck's server would
         // have replaced this one. The count is 3: the header, deck_uuid and sync_server_url; the
         // blank line and the comment are left out of it.
         EXPECT_EQ(config.sync_server_url, std::string(kServer));
         EXPECT_TRUE(config.deck_sync_states.empty());
       },
       3},
      {"[state] lines never set [settings]",
       "[settings]\nlanguage = es\n\n# the window\n[st\xC3te]\nlanguage = gl\nready_card_sort = prompt-text\n",
       [](const AppConfig& config) {
         // The lost section also holds a language line, which would have turned es into gl. The
         // sort order stays at its default because its line is lost as well. The header and two
         // lines make 3.
         EXPECT_EQ(config.settings.language, Language::Spanish);
         EXPECT_EQ(config.ready_card_sort, ReadyCardSort::DeckOrder);
       },
       3},
      {"of two deck records neither replaces the other",
       "[sync.deck]\n" + deck + "sync_server_url = " + std::string(kServer) + "\nowner_identity = @ana\n" +
           "\n[sync.deck]\xFF\n" + other_deck + "sync_server_url = " + std::string(kOtherServer) +
           "\nowner_identity = @bea\n",
       [](const AppConfig& config) {
         // Stops the check here when no record is left, since the next lines index into the list.
         // The second header is damaged after its closing bracket, and its three lines go with it,
         // which makes 4.
         ASSERT_EQ(config.deck_sync_states.size(), 1U);
         EXPECT_EQ(config.deck_sync_states[0].deck_uuid, kDeckUuid);
         EXPECT_EQ(config.deck_sync_states[0].owner_identity, "@ana");
       },
       4},
      {"a header that lost its bracket, and the next good header ends the loss",
       "[settings]\nlanguage = es\n  [sta\xFF\nlanguage = gl\ndevice_name = \xFF\n"
       "[state]\nready_card_sort = prompt-text\n",
       [](const AppConfig& config) {
         // The damaged header has blanks in front and no closing bracket, but it starts with "["
         // once the blanks are skipped. It takes language and the damaged device_name with it, 3
         // lines in all, and the intact [state] header puts reading back to normal.
         EXPECT_EQ(config.settings.language, Language::Spanish);
         EXPECT_EQ(config.ready_card_sort, ReadyCardSort::PromptText);
         EXPECT_EQ(config.device_name, std::nullopt);
       },
       3},
      {"a header damaged on its \"[\" byte, and a bad key line ending in \"]\" is no header",
       "[sync]\nsync_server_url = " + std::string(kServer) + "\n\xFFsync.deck] \r\n" + deck +
           "sync_server_url = " + std::string(kOtherServer) +
           "\n[settings]\ndevice_name = \xFF]\nlanguage = gl\n",
       [](const AppConfig& config) {
         // The first bad line has no "=" and ends with "]" once the trailing blank and carriage
         // return are ignored, so it takes two lines with it. The bad device_name line also ends
         // with "]" but holds "=", so it costs itself alone, and language after it is still read.
         // That makes 3 + 1 = 4.
         EXPECT_EQ(config.sync_server_url, std::string(kServer));
         EXPECT_TRUE(config.deck_sync_states.empty());
         EXPECT_EQ(config.settings.language, Language::Galician);
       },
       4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    write_file(row.text);
    row.check(load());
    const StartupSettingsRead read =
        read_settings_at_startup(storage(), dir_ / "brelin-settings.txt", dir_ / "brelin-last-open-deck.txt");
    ASSERT_TRUE(read.config);
    row.check(*read.config);
    EXPECT_EQ(read.unreadable_lines, row.left_out);
  }
}

// Moving a token line out of the file, or folding a legacy file in, writes the file anew without the lines
// left out; start-up still counts them.
TEST_F(SettingsStorageTest, LinesLeftOutAreCountedBeforeTheStartUpRewrite) {
  // Three lines are lost: the device name, the damaged header, and the deck_uuid that follows it.
  const std::string bad_lines =
      "device_name = \xFF\n[sync.deck\xFF]\ndeck_uuid = " + std::string(kDeckUuid) + "\n";
  const std::string token = "[sync]\nsync_server_url = " + std::string(kServer) +
                            "\nsync_owner_identity = @ana\nsync_bearer_token = file-token\n";
  // Each row gives start-up a different reason to write the file anew: the first a token line to
  // move out, the second a legacy file to fold in.
  const struct {
    const char* name;
    std::string text;
    bool legacy_file;
  } rows[] = {
      {"a token line", token + bad_lines, false},
      {"a legacy settings file", "[settings]\n" + bad_lines, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    write_file(row.text);
    if (row.legacy_file) write_file_bytes(dir_ / "brelin-settings.txt", "language=gl\n");
    const StartupSettingsRead read =
        read_settings_at_startup(storage(), dir_ / "brelin-settings.txt", dir_ / "brelin-last-open-deck.txt");
    ASSERT_TRUE(read.migrated);
    ASSERT_TRUE(read.config);
    // The lost lines are gone from the file by the time the call returns, so the count has to come
    // from the text as it stood before the rewrite.
    EXPECT_EQ(read.unreadable_lines, 3U);
    EXPECT_EQ(file_text().find('\xFF'), std::string::npos) << "the file was written anew";
    if (!row.legacy_file) {
      EXPECT_EQ(stored_token(kServer), "file-token");
    }
  }
}

// ---- Saving -------------------------------------------------------------------------------------

// What the file could not read back is never written: the save is refused, says what is wrong with the
// value in the caller's language, and the file stays.
TEST_F(SettingsStorageTest, ADeviceNameOrServerThatIsNotUtf8IsRefused) {
  // A good save comes first, so that there is a file with content whose survival can be checked.
  expect_ok(save_options_settings(storage(), {.device_name = "laptop"}, Language::English));
  const std::string before = file_text();
  const std::string path = settings_path().string();
  // Each text names the key at fault, so the user knows which value to change, and follows the
  // language passed to the save.
  const struct {
    OptionsDialogResult options;
    Language language;
    std::string text;
  } rows[] = {
      {{.device_name = "lap\xFFtop"},
       Language::English,
       "The settings were not saved in " + path +
           ": the value of device_name is not valid UTF-8 text, which the settings file cannot hold. Change "
           "that value and try again."},
      {{.sync_server_url = "https://sync.example.test/\xC3"},
       Language::Spanish,
       "La configuración no se guardó en " + path +
           ": el valor de sync_server_url no es texto UTF-8 válido, que es lo único que admite el archivo de "
           "configuración. Cambia ese valor e inténtalo de nuevo."},
      {{.device_name = "lap\xFFtop"},
       Language::Galician,
       "A configuración non se gardou en " + path +
           ": o valor de device_name non é texto UTF-8 válido, que é o único que admite o ficheiro de "
           "configuración. Cambia ese valor e téntao de novo."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto saved = save_options_settings(storage(), row.options, row.language);
    ASSERT_FALSE(saved);
    EXPECT_EQ(settings_error_text(saved.error()), row.text);
    EXPECT_EQ(file_text(), before);
  }
  auto login = save_sync_login(storage(), "https://sync.example.test/\xC3", "@ana@social.example",
                               SecretText("tok"), Language::English);
  ASSERT_FALSE(login);
  EXPECT_EQ(file_text(), before);
  // The server is checked before the token goes to the store, so a refused login leaves no token
  // behind.
  EXPECT_EQ(credentials_.size(), 0U);
}

// An owner identity is server text: control characters (a NUL, an escape sequence) are refused before the
// token is stored, as the login itself refuses them.
TEST_F(SettingsStorageTest, AnOwnerIdentityWithControlCharactersIsRefused) {
  write_file("[settings]\nlanguage = es\n");
  // The first text holds a NUL, so its length of 18 is passed explicitly; otherwise it would end
  // after "@ana". The third is split in two because the "2" would be read as a further digit of
  // the \x9B escape. Its two bytes are one valid UTF-8 character, so the check has to look at
  // characters and not just at single low bytes.
  for (const std::string& owner : {std::string("@ana\0@evil.example", 18), std::string("@ana\x1B[2J"),
                                   std::string("@ana\xC2\x9B") + "2J", std::string("@ana\x7F")}) {
    SCOPED_TRACE(owner);
    auto saved = save_sync_login(storage(), kServer, owner, SecretText("tok"), Language::English);
    ASSERT_FALSE(saved);
    EXPECT_EQ(settings_error_text(saved.error()),
              "The settings were not saved in " + settings_path().string() +
                  ": the value of sync_owner_identity holds control characters, which the settings file does "
                  "not keep.");
    EXPECT_EQ(file_text(), "[settings]\nlanguage = es\n");
    EXPECT_EQ(credentials_.size(), 0U);
  }
  // The same call with an ordinary identity goes through, so it was the identity that caused the
  // refusals.
  expect_ok(save_sync_login(storage(), kServer, "@ana@social.example", SecretText("tok"), Language::English));
}

TEST_F(SettingsStorageTest, AnUnchangedRecordIsOnlyWrittenWhenTheFileLacksTheDefaultServerLine) {
  const AppConfig defaults = default_app_config();
  // The same record is passed twice, which tells the save that nothing changed. The file is
  // written all the same because it does not exist yet.
  expect_ok(save_settings(storage(), defaults, defaults, Language::English));
  EXPECT_EQ(file_text(), write_settings_ini(defaults)) << "a missing file is written";

  // A file counts as complete when its [sync] section has a sync_server_url line, whatever the
  // value. The same key before any section header, or behind a comment sign, does not count, and
  // the file is then written anew.
  const struct {
    std::string_view text;
    bool rewritten;
  } rows[] = {
      {"# mine\n[sync]\nsync_server_url=https://sync.brelin.invalid/\n", false},
      {"# mine\n[sync]\nsync_server_url=\n", false},  // any value counts, the empty one too
      {"# mine\n[settings]\nminimize_to_tray=no\n", true},
      {"# mine\nsync_server_url=https://sync.brelin.invalid/\n", true},  // not in [sync]
      {"# mine\n[sync]\n; sync_server_url=x\n", true},
  };
  for (const auto& row : rows) {
    write_file(row.text);
    expect_ok(save_settings(storage(), defaults, defaults, Language::English));
    // Any difference in the text, including a lost "# mine" line, shows that the file was written.
    EXPECT_EQ(file_text() != row.text, row.rewritten) << row.text;
  }

  // Another server or switched-off sync: an unchanged record is never written.
  AppConfig other = default_app_config();
  // The rule about the server line holds for the default server alone; with another one the file
  // is left as it is, even without a [sync] section.
  other.sync_server_url = std::string(kOtherServer);
  write_file("# mine\n");
  expect_ok(save_settings(storage(), other, other, Language::English));
  EXPECT_EQ(file_text(), "# mine\n");
}

TEST_F(SettingsStorageTest, AFailedWriteKeepsTheOldFileAndSpeaksTheCallersLanguage) {
  expect_ok(save_ready_list_view_state(storage(), ReadyCardFilter::Due, ReadyCardSort::DeckOrder,
                                       SortDirection::Ascending, Language::English));
  const std::string before = file_text();
  // The count runs over the whole life of the file system object, so one more than the present
  // count means the next rename. That rename is the step that puts the new file in place of the
  // old one, so a failure there comes after the new content was written elsewhere.
  fs_.fail_at(FsCall::Rename, fs_.count(FsCall::Rename) + 1,
              IoError{IoErrorKind::PermissionDenied, "denied"});

  // The filter changes from Due to Flagged, so there is a real change to write and the save
  // reaches the rename.
  auto result = save_ready_list_view_state(storage(), ReadyCardFilter::Flagged, ReadyCardSort::DeckOrder,
                                           SortDirection::Ascending, Language::English);
  ASSERT_FALSE(result);
  EXPECT_EQ(
      settings_error_text(result.error()),
      "Could not write " + settings_path().string() + ": could not replace file " + settings_path().string() +
          ": denied\n\nThe requested change was not saved. Check write permission, available disk space, "
          "and whether another program is locking the file.");
  EXPECT_EQ(file_text(), before);
  // The settings file and the lock file beside it; no temporary file left.
  const std::string name = settings_path().filename().string();
  EXPECT_EQ(test::folder_listing(dir_.path()), (std::vector<std::string>{name, name + ".lock"}));

  // The planned failure was for one numbered call and is used up, so it has to be set again for
  // the next save.
  fs_.fail_at(FsCall::Rename, fs_.count(FsCall::Rename) + 1,
              IoError{IoErrorKind::PermissionDenied, "denied"});
  auto spanish = save_ready_list_view_state(storage(), ReadyCardFilter::Flagged, ReadyCardSort::DeckOrder,
                                            SortDirection::Ascending, Language::Spanish);
  ASSERT_FALSE(spanish);
  EXPECT_EQ(spanish.error().language, Language::Spanish);
}

// ---- The sync login and the credential store -------------------------------------------------------

TEST_F(SettingsStorageTest, TheTokenLivesInTheCredentialStoreForItsServerOnly) {
  // The login is split: the owner goes into the file as plain text and the token goes into the
  // credential store. A load puts the two back together.
  log_in(kServer, "tok-1");
  EXPECT_EQ(file_text().find("tok-1"), std::string::npos);
  EXPECT_NE(file_text().find("\nsync_owner_identity=@ana@social.example\n"), std::string::npos);
  EXPECT_EQ(stored_token(kServer), "tok-1");
  EXPECT_EQ(load().sync_bearer_token, SecretText("tok-1"));

  // A file that names another server never reads this token.
  write_file(std::string("[sync]\nsync_server_url=") + std::string(kOtherServer) + "\n");
  // The token is looked up under the server the file names, so changing that line is enough to cut
  // the file off from the token.
  EXPECT_EQ(load().sync_bearer_token, std::nullopt);
  // Nor does another settings file.
  SettingsStorage elsewhere(dir_ / "other" / "brelin.ini", credentials_, fs_);
  auto other = load_settings(elsewhere);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->sync_bearer_token, std::nullopt);
}

TEST_F(SettingsStorageTest, SavesThatKeepTheTokenNeverTouchTheStore) {
  log_in(kServer, "tok-1");
  // The login itself changes the store, so the count is taken after it, and the saves below must
  // leave it as it is.
  const int changes = credentials_.changes;
  expect_ok(save_ready_list_view_state(storage(), ReadyCardFilter::Due, ReadyCardSort::PromptText,
                                       SortDirection::Descending, Language::English));
  expect_ok(remember_opened_deck(storage(), dir_ / "deck.brelin-deck", Language::English));
  // The server is given with blanks around it. It has to be trimmed before it is compared with the
  // stored one; otherwise it would pass for another server and the login would be dropped.
  OptionsDialogResult options{.settings = {.minimize_to_tray = true},
                              .sync_server_url = " " + std::string(kServer) + " ",
                              .sync_disabled = false,
                              .device_name = "laptop"};
  expect_ok(save_options_settings(storage(), options, Language::English));
  EXPECT_EQ(credentials_.changes, changes);
  EXPECT_EQ(load().sync_owner_identity, "@ana@social.example");
  EXPECT_EQ(stored_token(kServer), "tok-1");
}

TEST_F(SettingsStorageTest, DroppedLoginsLeaveTheStoreAfterTheFileIsWritten) {
  // Three ways to end a login: an explicit log out, a change to another server, and switching sync
  // off while the server stays the same.
  const struct {
    std::string_view name;
    std::function<Result<void, SettingsError>(const SettingsStorage&)> change;
  } rows[] = {
      {"log out", [](const SettingsStorage& s) { return clear_stored_sync_login(s, Language::English); }},
      {"another server",
       [](const SettingsStorage& s) {
         return save_options_settings(s, {.sync_server_url = std::string(kOtherServer)}, Language::English);
       }},
      {"sync off",
       [](const SettingsStorage& s) {
         return save_options_settings(s, {.sync_server_url = std::string(kServer), .sync_disabled = true},
                                      Language::English);
       }},
  };
  for (const auto& row : rows) {
    // The previous row removed the login, so each row starts with a new one, and the assertion
    // below it makes sure there is something to drop.
    log_in(kServer, "tok-1");
    ASSERT_EQ(stored_token(kServer), "tok-1") << row.name;
    expect_ok(row.change(storage()));
    EXPECT_EQ(stored_token(kServer), std::nullopt) << row.name;
    EXPECT_EQ(credentials_.size(), 0u) << row.name;
    const AppConfig config = load();
    EXPECT_EQ(config.sync_owner_identity, std::nullopt) << row.name;
    EXPECT_EQ(config.sync_bearer_token, std::nullopt) << row.name;
  }

  // A removal that the store refuses does not undo a change that is already on disk.
  log_in(kServer, "tok-1");
  credentials_.refuse_removals = true;
  // The call still reports success, so a token that stays in the store does not show up as an
  // error here.
  expect_ok(clear_stored_sync_login(storage(), Language::English));
  EXPECT_EQ(file_text().find("sync_owner_identity"), std::string::npos);
}

// The file lost the login's server by hand; naming that server again through the options must not bring
// back the token that the earlier login left in the store.
TEST_F(SettingsStorageTest, ALoginDroppedByHandStaysDroppedWhenItsServerIsNamedAgain) {
  // The first edit switches sync off but leaves the owner line standing; the second names another
  // server without an owner. Both bypass the settings code, so the store still holds tok-1
  // afterwards.
  const std::string hand_edits[] = {
      "[sync]\nsync_server_url=off\nsync_owner_identity=@ana@social.example\n",
      "[sync]\nsync_server_url=" + std::string(kOtherServer) + "\n",
  };
  for (const std::string& hand_edit : hand_edits) {
    log_in(kServer, "tok-1");
    write_file(hand_edit);
    // An unrelated save comes between the edit and the options, as in ordinary use. Together the
    // two calls have to end with the old token gone from the store, not merely unread.
    expect_ok(remember_opened_deck(storage(), dir_ / "deck.brelin-deck", Language::English));
    expect_ok(save_options_settings(storage(), {.sync_server_url = std::string(kServer)}, Language::English));
    EXPECT_FALSE(load().sync_bearer_token.has_value()) << hand_edit;
    EXPECT_EQ(stored_token(kServer), std::nullopt) << hand_edit;
  }
}

TEST_F(SettingsStorageTest, ARefusedTokenChangesNothingAndAFailedWriteRestoresTheStore) {
  log_in(kServer, "tok-1");
  const std::string before = file_text();

  // With the store refusing, the save has to stop before the file is touched. Otherwise the file
  // would name @bea while the store still held the token of @ana.
  credentials_.refuse_stores = true;
  auto refused =
      save_sync_login(storage(), kServer, "@bea@social.example", SecretText("tok-2"), Language::Galician);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SettingsError::Kind::CouldNotWrite);
  EXPECT_NE(settings_error_text(refused.error()).find("the keyring is locked"), std::string::npos);
  EXPECT_EQ(file_text(), before);
  EXPECT_EQ(stored_token(kServer), "tok-1");

  credentials_.refuse_stores = false;
  // What the store must hold for the row's server after a login whose file write failed.
  const struct {
    std::string_view server;
    std::optional<std::string> expected_new_server_token;
  } rows[] = {
      {kServer, "tok-1"},            // same key: the old token comes back
      {kOtherServer, std::nullopt},  // new key: the new token goes again
  };
  for (const auto& row : rows) {
    // The store accepts the token this time and the file write fails afterwards, so the change to
    // the store has to be taken back.
    fs_.fail_at(FsCall::Rename, fs_.count(FsCall::Rename) + 1,
                IoError{IoErrorKind::StorageFull, "disk full"});
    auto failed =
        save_sync_login(storage(), row.server, "@bea@social.example", SecretText("tok-2"), Language::English);
    ASSERT_FALSE(failed) << row.server;
    EXPECT_EQ(file_text(), before) << row.server;
    EXPECT_EQ(stored_token(row.server), row.expected_new_server_token) << row.server;
    // The login that was in force before has to survive in both rows, also when the failed one was
    // for another server.
    EXPECT_EQ(stored_token(kServer), "tok-1") << row.server;
  }
}

TEST_F(SettingsStorageTest, ATokenLineInTheFileMovesToTheStoreAtTheNextWrite) {
  write_file(std::string("[sync]\nsync_server_url=") + std::string(kServer) +
             "\nsync_owner_identity=@ana@social.example\nsync_bearer_token=file-token\n");
  const AppConfig loaded = load();
  EXPECT_EQ(loaded.sync_bearer_token, SecretText("file-token"));
  // This check stands before the first stored_token() call, which would raise the count itself.
  EXPECT_EQ(credentials_.reads, 0) << "a token in the file is not looked up";

  // The save concerns a deck and not the login, yet it moves the token: a save that writes the
  // file leaves the token line out, so the token has to be in the store by then.
  expect_ok(remember_opened_deck(storage(), dir_ / "deck.brelin-deck", Language::English));
  EXPECT_EQ(file_text().find("file-token"), std::string::npos);
  EXPECT_EQ(file_text().find("sync_bearer_token"), std::string::npos);
  EXPECT_EQ(stored_token(kServer), "file-token");
  // The value is the same as in the first load, but it now comes from the store, since the file no
  // longer has it.
  EXPECT_EQ(load().sync_bearer_token, SecretText("file-token"));
}

TEST_F(SettingsStorageTest, SyncLoginNeedsAUsableServer) {
  write_file("[state]\nlast_open_deck=/decks/a.brelin-deck\n[sync]\nsync_server_url=none\n");
  // An empty text, blanks, the word that switches sync off, and an address with a line break,
  // which would spill into a second line of the file.
  for (const std::string_view url : {"", "  ", "off", "https://a.example/\nx"}) {
    auto refused =
        save_sync_login(storage(), url, "@ana@social.example", SecretText("tok"), Language::Spanish);
    ASSERT_FALSE(refused) << url;
    // The text is in English although the call asked for Spanish, so this message does not follow
    // the language.
    EXPECT_EQ(settings_error_text(refused.error()), "sync server URL must be configured before saving auth");
  }
  // A count of 0 shows that the server is checked before the token is offered to the store.
  EXPECT_EQ(credentials_.changes, 0);
  EXPECT_EQ(file_text(), "[state]\nlast_open_deck=/decks/a.brelin-deck\n[sync]\nsync_server_url=none\n");

  // The file had sync switched off with "none". A login to a usable server switches it on again,
  // and the deck in [state] stays as it was.
  log_in(kServer, "tok");
  const AppConfig config = load();
  EXPECT_FALSE(config.sync_disabled);
  EXPECT_EQ(config.sync_server_url, std::string(kServer));
  EXPECT_EQ(config.last_open_deck, std::filesystem::path("/decks/a.brelin-deck"));

  // A token holding a blank is not kept.
  expect_ok(save_sync_login(storage(), kServer, "@ana@social.example", SecretText("a b"), Language::English));
  // The login with the unusable token succeeds, but it also takes the earlier "tok" of the same
  // server out of the store, so no old token stands in for the new one.
  EXPECT_EQ(stored_token(kServer), std::nullopt);
}

// ---- Single-change operations ---------------------------------------------------------------------

TEST(RecentDecks, NewestFirstAtMostEightNoRepeats) {
  using Paths = std::vector<std::filesystem::path>;
  // The list is full with eight entries, so adding one at the front pushes /d8 out at the end.
  Paths full{"/d1", "/d2", "/d3", "/d4", "/d5", "/d6", "/d7", "/d8"};
  add_recent_deck(full, "/new");
  EXPECT_EQ(full, (Paths{"/new", "/d1", "/d2", "/d3", "/d4", "/d5", "/d6", "/d7"}));

  Paths holding{"/d1", "/d2", "/d3", "/d4", "/d5", "/d6"};
  // A deck already in the list moves to the front, and the size stays at 6.
  add_recent_deck(holding, "/d5");
  EXPECT_EQ(holding, (Paths{"/d5", "/d1", "/d2", "/d3", "/d4", "/d6"}));
  // Paths are compared part by part, and a trailing separator adds an empty last part. So "/d3//"
  // is not "/d3", nothing is removed, and the size grows from 6 to 7.
  add_recent_deck(holding, "/d3//");
  EXPECT_EQ(holding.front(), std::filesystem::path("/d3//"));
  EXPECT_EQ(holding.size(), 7u) << "a trailing separator names another path";

  // The list holds /a twice on purpose: filtering takes out both. Without a path to filter, the
  // list comes back as it was, repeats included.
  const Paths recent{"/a", "/b", "/a", "/c"};
  EXPECT_EQ(filter_recent_deck_paths(recent, std::filesystem::path("/a")), (Paths{"/b", "/c"}));
  EXPECT_EQ(filter_recent_deck_paths(recent, std::nullopt), recent);
}

TEST_F(SettingsStorageTest, RememberingTheCurrentDeckAgainWritesNothing) {
  // The decks folder and the file do not exist; a path is remembered without looking for the file.
  const std::filesystem::path deck = dir_ / "decks" / "verbs.brelin-deck";
  expect_ok(remember_opened_deck(storage(), deck, Language::English));
  const AppConfig config = load();
  EXPECT_EQ(config.last_open_deck, deck);
  EXPECT_EQ(config.recent_decks, std::vector<std::filesystem::path>{deck});

  // The added comment is a marker: the settings code writes the file anew from its record, which
  // would lose this line. Finding it at the end shows that no write took place.
  write_file(file_text() + "# untouched\n");
  expect_ok(remember_opened_deck(storage(), deck, Language::English));
  EXPECT_TRUE(file_text().ends_with("# untouched\n"));

  // A name with a line break cannot be stored and is not remembered.
  expect_ok(
      remember_opened_deck(storage(), dir_ / "x\n[sync]\nsync_server_url=https://evil/", Language::English));
  EXPECT_TRUE(file_text().ends_with("# untouched\n"));
}

TEST_F(SettingsStorageTest, ASwitchKeepsTheDeckLeftSecondInTheRecentDecks) {
  const std::filesystem::path a = dir_ / "a.brelin-deck";
  const std::filesystem::path b = dir_ / "b.brelin-deck";
  const std::filesystem::path c = dir_ / "c.brelin-deck";
  // The opened deck comes first in the call and the deck left behind second. The left deck was not
  // in the list before, so the switch has to add both.
  expect_ok(remember_deck_switch(storage(), b, a, Language::English));
  EXPECT_EQ(load().last_open_deck, b);
  EXPECT_EQ(load().recent_decks, (std::vector{b, a}));
  expect_ok(remember_deck_switch(storage(), c, b, Language::English));
  EXPECT_EQ(load().recent_decks, (std::vector{c, b, a}));
  // With the same deck on both sides, the list must neither change its order nor gain a repeat.
  expect_ok(remember_deck_switch(storage(), c, c, Language::English));  // reopened in place
  EXPECT_EQ(load().recent_decks, (std::vector{c, b, a}));
  // A deck left under a name the file cannot hold is not remembered; the opened one still is.
  expect_ok(remember_deck_switch(storage(), a, dir_ / "x\ny", Language::English));
  EXPECT_EQ(load().last_open_deck, a);
  // Deck a moves from third place to the front, and c and b close up behind it. The name with a
  // line break is dropped without failing the call.
  EXPECT_EQ(load().recent_decks, (std::vector{a, c, b}));
}

TEST_F(SettingsStorageTest, OptionsReplaceThePreferencesAndTheServer) {
  write_file("[settings]\nlanguage=es\nminimize_to_tray=yes\n");
  // The word "OFF" in the server field does not switch sync off while sync_disabled is false; it
  // gives the default server instead. The device name with a line break is dropped and the save
  // succeeds, unlike a name that is not UTF-8, which is refused.
  OptionsDialogResult options{.settings = {.minimum_cards_per_session = 20},
                              .sync_server_url = "OFF",
                              .sync_disabled = false,
                              .device_name = "two\nlines"};
  expect_ok(save_options_settings(storage(), options, Language::English));
  const AppConfig config = load();
  // The section is replaced as a whole: language and minimize_to_tray were in the file, but the
  // options did not set them, so they are back at their defaults.
  EXPECT_EQ(config.settings, (SettingsSection{.minimum_cards_per_session = 20}));
  EXPECT_EQ(file_text().find("language="), std::string::npos) << "a language not set has no line";
  EXPECT_EQ(config.sync_server_url, std::string(kDefaultSyncServerUrl));
  EXPECT_EQ(config.device_name, std::nullopt);

  // The flag decides here: it is written as "none" in the server line, and the device name is
  // stored without the blanks around it.
  options.sync_disabled = true;
  options.device_name = "  laptop ";
  expect_ok(save_options_settings(storage(), options, Language::English));
  EXPECT_NE(file_text().find("\nsync_server_url=none\ndevice_name=laptop\n"), std::string::npos)
      << file_text();
}

TEST_F(SettingsStorageTest, DeckSyncStatesAreReplacedInPlaceAppendedAndForgotten) {
  // Builds a record from the four values that vary here; the last two fields stay empty.
  const auto state = [](std::string_view uuid, std::string_view url, std::optional<std::string> owner,
                        std::string revision) {
    return DeckSyncState{std::string(uuid),   std::string(url), std::move(owner),
                         std::move(revision), std::nullopt,     std::nullopt};
  };
  const std::string_view other_uuid = "11111111-2222-3333-4444-555555555555";
  // A record is identified by deck, server and owner together, and the revision is not part of
  // that. Of these five saves, the fourth matches the first in all three and replaces it, while
  // the others differ in at least one and are appended.
  expect_ok(store_sync_deck_state(storage(), state(kDeckUuid, kServer, "@ana", "r1"), Language::English));
  expect_ok(store_sync_deck_state(storage(), state(other_uuid, kServer, "@ana", "r1"), Language::English));
  expect_ok(store_sync_deck_state(storage(), state(kDeckUuid, kServer, "@bea", "r1"), Language::English));
  expect_ok(store_sync_deck_state(storage(), state(kDeckUuid, kServer, "@ana", "r2"), Language::English));
  expect_ok(store_sync_deck_state(storage(), state(kDeckUuid, kOtherServer, std::nullopt, "r3"),
                                  Language::English));

  // Four records are left. The replaced one, now at r2, keeps its first place instead of moving to
  // the end.
  std::vector<DeckSyncState> expected{
      state(kDeckUuid, kServer, "@ana", "r2"), state(other_uuid, kServer, "@ana", "r1"),
      state(kDeckUuid, kServer, "@bea", "r1"), state(kDeckUuid, kOtherServer, std::nullopt, "r3")};
  EXPECT_EQ(load().deck_sync_states, expected);

  write_file(file_text() + "# untouched\n");
  // The deck is unknown, so there is nothing to forget, and the marker line shows that the file
  // was not written.
  expect_ok(forget_sync_deck_state(storage(), "99999999-2222-3333-4444-555555555555", Language::English));
  EXPECT_TRUE(file_text().ends_with("# untouched\n"));
  expect_ok(forget_sync_deck_state(storage(), kDeckUuid, Language::English));
  // Forgetting goes by the deck alone: all three records of that deck go, whatever their server or
  // owner.
  EXPECT_EQ(load().deck_sync_states, std::vector<DeckSyncState>{state(other_uuid, kServer, "@ana", "r1")});
}

// ---- Start-up migration ----------------------------------------------------------------------------

class LegacyMigrationTest : public SettingsStorageTest {
 protected:
  std::filesystem::path legacy_settings() const { return dir_ / "brelin-settings.txt"; }
  std::filesystem::path legacy_last_deck() const { return dir_ / "brelin-last-open-deck.txt"; }
  // Both legacy paths are handed over whether or not the files exist, so each test decides by
  // creating them what the migration finds.
  Result<void, SettingsError> migrate() {
    return migrate_legacy_settings(storage(), legacy_settings(), legacy_last_deck());
  }
};

TEST_F(LegacyMigrationTest, LegacyPreferencesReplaceAllOfSettingsAndTheRestStays) {
  write_file(
      "[settings]\ndeck_backup_policy=none\nminimize_to_tray=yes\n[state]\nrecent_deck=/decks/"
      "old.brelin-deck\n"
      "[sync]\nsync_server_url=https://sync.example.test/\n");
  // A section header, comments and an unknown key are passed over. The older key
  // sound_notifications with the value true becomes the policy Always.
  write_file_bytes(
      legacy_settings(),
      "[settings]\n# comment\n; language=es\nlanguage = gl\nunknown=1\nsound_notifications=true\n");
  // Blanks and the line end around the path, here a carriage return with a line feed, are not part
  // of it.
  write_file_bytes(legacy_last_deck(), "  /decks/last.brelin-deck \r\n");

  expect_ok(migrate());
  const AppConfig config = load();
  // The file's own deck_backup_policy and minimize_to_tray are gone, because the legacy
  // preferences replace the section and are not merged into it.
  EXPECT_EQ(config.settings, (SettingsSection{.language = Language::Galician,
                                              .sound_notification_policy = SoundNotificationPolicy::Always}));
  EXPECT_EQ(config.last_open_deck, std::filesystem::path("/decks/last.brelin-deck"));
  // The migrated deck is also placed at the front of the recent decks, ahead of the one the file
  // already had.
  EXPECT_EQ(config.recent_decks,
            (std::vector<std::filesystem::path>{"/decks/last.brelin-deck", "/decks/old.brelin-deck"}));
  EXPECT_EQ(config.sync_server_url, std::string(kServer));
  EXPECT_FALSE(std::filesystem::exists(legacy_settings()));
  EXPECT_FALSE(std::filesystem::exists(legacy_last_deck()));
}

TEST_F(LegacyMigrationTest, AnEmptyOrUnusableLastDeckFileClearsTheLastDeck) {
  // An empty file, one with blanks alone, and one with two paths, which does not name a single
  // deck.
  for (const std::string_view content : {"", " \n\t", "/decks/a\n/decks/b\n"}) {
    write_file("[state]\nlast_open_deck=/decks/kept.brelin-deck\nrecent_deck=/decks/kept.brelin-deck\n");
    write_file_bytes(legacy_last_deck(), content);
    expect_ok(migrate());
    const AppConfig config = load();
    EXPECT_EQ(config.last_open_deck, std::nullopt) << content;
    // Clearing the last deck does not touch the recent decks. The legacy file goes as well, so it
    // cannot clear the last deck again at the next start.
    EXPECT_EQ(config.recent_decks, std::vector<std::filesystem::path>{"/decks/kept.brelin-deck"}) << content;
    EXPECT_FALSE(std::filesystem::exists(legacy_last_deck())) << content;
  }
}

TEST_F(LegacyMigrationTest, WithoutLegacyFilesNothingIsCreatedOrAsked) {
  expect_ok(migrate());
  EXPECT_FALSE(std::filesystem::exists(settings_path()));

  write_file("# mine\n[settings]\nlanguage=es\n");
  expect_ok(migrate());
  // The comment line survives, so the file was not written anew.
  EXPECT_EQ(file_text(), "# mine\n[settings]\nlanguage=es\n");
  // With no token line in the file there is nothing to move, so the credential store is neither
  // read nor changed. That matters where a store may ask the user to unlock it.
  EXPECT_EQ(credentials_.reads + credentials_.changes, 0);
}

TEST_F(LegacyMigrationTest, FailuresAreReportedInEnglishAndStopTheRemovals) {
  // The byte \xC0 cannot occur in UTF-8. In a legacy file it fails the whole migration, whereas in
  // the settings file it would cost a single line. Nothing is written or removed, so the good
  // language line is not lost.
  write_file_bytes(legacy_settings(), "language=gl\n\xC0\n");
  auto unreadable = migrate();
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(settings_error_text(unreadable.error()),
            "Could not read " + legacy_settings().string() + ": the file is not valid UTF-8 text");
  EXPECT_FALSE(std::filesystem::exists(settings_path()));

  write_file_bytes(legacy_settings(), "language=gl\n");
  write_file_bytes(legacy_last_deck(), "/decks/a.brelin-deck");
  // The settings file's atomic write removes its name probe first; the next removal is the legacy file's.
  fs_.fail_at(FsCall::RemoveFile, fs_.count(FsCall::RemoveFile) + 2,
              IoError{IoErrorKind::PermissionDenied, "Permission denied (os error 13)"});
  auto not_removed = migrate();
  ASSERT_FALSE(not_removed);
  EXPECT_EQ(
      settings_error_text(not_removed.error()),
      "Could not write " + legacy_settings().string() +
          ": Permission denied (os error 13)\n\nThe requested change was not saved. Check write permission, "
          "available disk space, and whether another program is locking the file.");
  // The first removal failed and the second was not tried, so both legacy files are still there.
  EXPECT_TRUE(std::filesystem::exists(legacy_settings()));
  EXPECT_TRUE(std::filesystem::exists(legacy_last_deck()));
  // The settings file is written before a legacy file is removed. A failure in between leaves the
  // values in both places, and a second run folds in the same values again.
  EXPECT_EQ(load().settings.language, Language::Galician) << "the settings file was written before";

  // The next start migrates again and finishes.
  expect_ok(migrate());
  EXPECT_FALSE(std::filesystem::exists(legacy_settings()));
  EXPECT_FALSE(std::filesystem::exists(legacy_last_deck()));
}

TEST_F(LegacyMigrationTest, ATokenLeftInTheSettingsFileMovesToTheStoreAtStartUp) {
  const std::string with_token = std::string("[sync]\nsync_server_url=") + std::string(kServer) +
                                 "\nsync_owner_identity=@ana\nsync_bearer_token=file-token\n";
  write_file(with_token);
  // The store refuses, so the move has to end before the file is rewritten; otherwise the token
  // would be in neither place.
  credentials_.refuse_stores = true;
  auto refused = migrate();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, SettingsError::Kind::CouldNotWrite);
  EXPECT_EQ(file_text(), with_token) << "a refused token stays where it was";

  credentials_.refuse_stores = false;
  expect_ok(migrate());
  EXPECT_EQ(file_text().find("sync_bearer_token"), std::string::npos);
  EXPECT_EQ(stored_token(kServer), "file-token");
  // The owner line stays in the file, since the token is the one part of the login that moves.
  EXPECT_EQ(load().sync_owner_identity, "@ana");

  // A line the reader cannot use is still taken out of the file.
  write_file("[sync]\nsync_server_url=off\nsync_bearer_token=still-secret\n");
  expect_ok(migrate());
  EXPECT_EQ(file_text().find("still-secret"), std::string::npos);
  // The one token left is file-token from before. With sync off there is no server to store the
  // second token under, so it is dropped with its line.
  EXPECT_EQ(credentials_.size(), 1u);
}

// ---- Language choice ---------------------------------------------------------------------------------

TEST_F(SettingsStorageTest, LanguageComesFromTheOverrideThenTheFileThenTheLocale) {
  using Env = std::map<std::string, std::string, std::less<>>;
  // The order is BRELIN_LANGUAGE, then the file, then the locale. An override of "fr" is not
  // supported and gives way to the file, not to LANG. A region and an encoding after the language
  // are ignored, so es_MX.UTF-8 means Spanish.
  const struct {
    std::string_view file;
    // Among the locale variables, LC_ALL comes before LC_MESSAGES and that before LANG. An empty
    // value, C and POSIX are skipped, so LANG decides in those rows. In contrast, C.UTF-8 and
    // en_GB.UTF-8 end the search with English, although LANG names Spanish.
    Env environment;
    Language expected;
  } rows[] = {
      {"language=es", {{"BRELIN_LANGUAGE", "gl_ES"}}, Language::Galician},
      {"language=es", {{"BRELIN_LANGUAGE", "fr"}, {"LANG", "gl_ES.UTF-8"}}, Language::Spanish},
      {"language=es", {{"BRELIN_LANGUAGE", "gl\xFF"}}, Language::Spanish},
      {"", {{"LANG", "es_MX.UTF-8"}}, Language::Spanish},
      {"", {{"LANG", "fr_FR.UTF-8"}}, Language::English},
      {"", {{"LC_ALL", "C"}, {"LC_MESSAGES", "POSIX"}, {"LANG", "gl_ES.UTF-8"}}, Language::Galician},
      {"", {{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "gl_ES"}}, Language::Spanish},
      {"", {{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "es_ES"}}, Language::English},
      {"", {{"LC_ALL", "C.UTF-8"}, {"LANG", "es_ES"}}, Language::English},
      {"", {{"LANG", "es\xFF"}}, Language::English},
      {"", {}, Language::English},
      {"language=gl", {{"LANG", "es_ES"}}, Language::Galician},
  };
  for (const auto& row : rows) {
    write_file(row.file);
    const FixedEnvironment environment(row.environment);
    EXPECT_EQ(choose_language(settings_path(), environment, fs_).language, row.expected) << row.file;
  }

  // A line that is not UTF-8 text costs that line; an unreadable file counts as the defaults.
  write_file("[settings]\nlanguage=gl\nminimize_to_tray=true\n\xFF");
  // The call returns the whole settings section and not just the language, so minimize_to_tray
  // comes along. The file's gl wins over the locale's es.
  EXPECT_EQ(choose_language(settings_path(), FixedEnvironment(Env{{"LANG", "es"}}), fs_),
            (SettingsSection{.language = Language::Galician, .minimize_to_tray = true}));
  std::filesystem::remove(settings_path());
  // A folder under the file's name cannot be read as a file. This is not reported: the defaults
  // apply and the language comes from LANG.
  std::filesystem::create_directory(settings_path());
  const SettingsSection section =
      choose_language(settings_path(), FixedEnvironment(Env{{"LANG", "es"}}), fs_);
  EXPECT_EQ(section, (SettingsSection{.language = Language::Spanish}));
  // The language can be chosen without the credential store, which the call is not even given.
  EXPECT_EQ(credentials_.reads, 0);
}

}  // namespace
}  // namespace brelin
