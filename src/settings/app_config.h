// The settings file brelin.ini: the in-memory record, its text form, loading and saving, and the
// operations that change one setting at a time.
//
// Nothing is kept open: every change loads the whole file, changes a copy and saves it with the loaded
// record as the comparison base, so an unchanged record is never written. The sync login token never lives
// in the file; it is kept in the user's credential store, one per settings file and sync server URL.
//
// Threads: every function may run on any thread. The GUI thread and the sync workers both change the file;
// each save replaces it whole and atomically, and every operation that loads, changes and saves holds one
// process-wide lock from its load to its save, so concurrent changes never undo each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secret_text.h"
#include "engine/scheduler.h"
#include "platform/file_system.h"
#include "platform/locale.h"
#include "platform/program_folder_lock.h"
#include "settings/backup_policies.h"
#include "settings/credential_store.h"
#include "settings/deck_sync_state.h"
#include "settings/language.h"
#include "settings/ready_card_filter.h"

namespace brelin {

// ---- The record --------------------------------------------------------------------------------

enum class SoundNotificationPolicy : std::uint8_t { Always = 0, WhenVisible = 1, WhenInTray = 2, Never = 3 };
enum class ReviewAudioPolicy : std::uint8_t { Automatic = 0, Manual = 1, Off = 2 };
enum class AudioGenerationFormat : std::uint8_t { Opus = 0, Wav = 1 };
enum class ExamPostAnswerAudioPolicy : std::uint8_t { Off = 0, Question = 1, Answer = 2, Both = 3 };
enum class QuizAudioPolicy : std::uint8_t { Off = 0, Prompt = 1, Choices = 2, Both = 3 };

// The server that synchronisation uses until the user names another.
inline constexpr std::string_view kDefaultSyncServerUrl = "https://sync.brelin.invalid/";

// The most recent decks remembered, most recent first.
inline constexpr std::size_t kMaxRecentDecks = 8;

// The preferences of the [settings] section.
struct SettingsSection {
  std::uint64_t minimum_cards_per_session = 0;
  std::optional<Language> language;  // none: not set, the locale decides
  DeckBackupPolicy deck_backup_policy = DeckBackupPolicy::Full;
  ReviewDbBackupPolicy review_db_backup_policy = ReviewDbBackupPolicy::OnSessionStart;
  AutomaticFullDeckBackupPolicy automatic_full_deck_backup_policy = AutomaticFullDeckBackupPolicy::Off;
  SoundNotificationPolicy sound_notification_policy = SoundNotificationPolicy::Never;
  ReviewAudioPolicy review_audio_policy = ReviewAudioPolicy::Off;
  bool review_audio_cues = false;
  AudioGenerationFormat audio_generation_format = AudioGenerationFormat::Opus;
  ExamPostAnswerAudioPolicy exam_post_answer_audio_policy = ExamPostAnswerAudioPolicy::Off;
  QuizAudioPolicy quiz_audio_policy = QuizAudioPolicy::Off;
  CalibrationRecallRule calibration_recall_rule = CalibrationRecallRule::Lenient;
  bool minimize_to_tray = false;

  friend bool operator==(const SettingsSection&, const SettingsSection&) = default;
};

// Everything brelin.ini holds. A plain value: copies are deep.
struct AppConfig {
  SettingsSection settings;

  // [state]
  std::optional<std::filesystem::path> last_open_deck;
  std::vector<std::filesystem::path> recent_decks;  // most recent first, at most kMaxRecentDecks
  ReadyCardFilter ready_card_filter = ReadyCardFilter::All;
  ReadyCardSort ready_card_sort = ReadyCardSort::DeckOrder;
  SortDirection ready_card_sort_direction = SortDirection::Ascending;

  // [sync]
  std::optional<std::string> sync_server_url{std::string(kDefaultSyncServerUrl)};
  bool sync_disabled = false;
  std::optional<std::string> device_name;
  std::optional<std::string> sync_owner_identity;
  std::optional<SecretText> sync_bearer_token;
  // True when the token came from a line of the file rather than from the credential store; the next
  // write of the file moves it into the store. Not part of the record's comparison.
  bool sync_bearer_token_from_file = false;
  std::vector<DeckSyncState> deck_sync_states;  // one per [sync.deck] section, in file order
};

AppConfig default_app_config();
AppConfig clone_app_config(const AppConfig& config);

// True when every field that save_settings compares is equal: paths compare component by component, the
// token's origin is ignored.
bool app_configs_equal(const AppConfig& left, const AppConfig& right);

// ---- Where the settings live ---------------------------------------------------------------------

// The settings file and the services that loading and saving it use. The referenced objects must outlive
// this value; the credential store is shared by every thread that loads or saves settings.
struct SettingsStorage {
  SettingsStorage(std::filesystem::path settings_path, CredentialStore& credential_store,
                  FileSystem& file_system = system_file_system())
      : path(std::move(settings_path)), credentials(credential_store), fs(file_system) {}

  std::filesystem::path path;
  CredentialStore& credentials;
  FileSystem& fs;
};

// The key of the token that `settings_path` keeps for `sync_server_url` in the credential store.
CredentialKey sync_token_key(const std::filesystem::path& settings_path, std::string_view sync_server_url);

// ---- Errors ------------------------------------------------------------------------------------

struct SettingsError {
  enum class Kind {
    CouldNotRead,          // "Could not read {path}: {source}"
    CouldNotWrite,         // "Could not write {path}: {source}\n\nThe requested change was not saved. ..."
    SyncServerUrlMissing,  // "sync server URL must be configured before saving auth" (never translated)
    NoKeyring,             // "No keyring is available to keep the sync login. ..."
    ValueNotUtf8,          // "The settings were not saved in {path}: the value of {key} is not ..."
    ValueHasControlCharacters,  // "... the value of {key} holds control characters, ..."
  };
  Kind kind;
  std::filesystem::path path;  // the file that could not be read or written
  std::string source;  // the cause's own text (an I/O error or the credential store's); the key of a Value*
  Language language = Language::English;  // the language of the text
};

// The finished text shown to the user.
std::string settings_error_text(const SettingsError& error);

// ---- The file's text ---------------------------------------------------------------------------

// Reads the text of a settings file. Never fails: malformed lines, unknown keys and sections, misplaced
// keys and unusable values are skipped one by one, everything else still applies. A token found in the
// text is kept with sync_bearer_token_from_file set.
AppConfig parse_settings_ini(std::string_view text);

// The file's text for a record: fixed order, LF line ends, no token, and no value that holds CR or LF
// (such a recent deck, last open deck or sync.deck section is left out). Never fails.
std::string write_settings_ini(const AppConfig& config);

// ---- Value rules shared with other readers --------------------------------------------------------

// One line of the file by the reader's rules: a section header with its trimmed name, a key with its
// trimmed value (split at the first '='), or nothing (blank, a '#' or ';' comment, no '='). The views
// point into `raw_line`.
struct SettingsLine {
  enum class Kind : std::uint8_t { Ignored, Section, Entry };
  Kind kind = Kind::Ignored;
  std::string_view name;   // the section's name or the entry's key
  std::string_view value;  // the entry's value
};
SettingsLine read_settings_line(std::string_view raw_line);

// True for "1", "on", "yes" and "true" in any ASCII case after trimming; false for everything else.
bool parse_settings_bool(std::string_view text);
// True for an empty text, "off", "none" or "disabled" (ASCII case-insensitive) after trimming, and for a
// text beginning with "local-directory:".
bool is_sync_server_disabled_value(std::string_view text);
// None for none, for a disabling value and for a text holding CR or LF; otherwise the trimmed text.
std::optional<std::string> normalize_sync_server_url(const std::optional<std::string>& text);
// The trimmed text, or none when that is empty or holds CR or LF.
std::optional<std::string> trimmed_single_line_setting(std::string_view text);
// The values collected in one [sync.deck] section, as read (only deck_uuid already checked and lower-cased).
struct SyncDeckSectionValues {
  std::optional<std::string> deck_uuid;
  std::optional<std::string> sync_server_url;
  std::optional<std::string> owner_identity;
  std::optional<std::string> last_seen_remote_revision;
  std::optional<std::string> last_uploaded_local_bundle_hash;
  std::optional<std::string> last_downloaded_remote_bundle_hash;
};
// The record a [sync.deck] section keeps: none without a UUID or a server URL, for a server URL beginning
// with "local-directory:", and when new_deck_sync_state refuses the texts (an empty URL, a field holding a
// line break); otherwise the trimmed texts with empty optional ones absent.
std::optional<DeckSyncState> finish_sync_deck_section(SyncDeckSectionValues values);
// Reads one [settings] key (the older sound_notifications included) with the file's value rules; an
// unusable value leaves the field as it was. False for a key that [settings] does not have.
bool apply_settings_value(SettingsSection& section, std::string_view key, std::string_view value);
// True for a token that can be kept: not empty and without ASCII white space.
bool is_usable_sync_token(std::string_view token);
// True for a path holding CR or LF, which a line of the file cannot keep.
bool path_holds_line_break(const std::filesystem::path& path);

// ---- Loading and saving ------------------------------------------------------------------------

// The record of the file, or the defaults when it does not exist. When the record has a sync server URL
// and no token, the token comes from the credential store (a store that cannot be asked gives none). Lines
// that are not valid UTF-8 text are left out, and with a section header the whole section.
// Errors: CouldNotRead (English) for a file that exists but cannot be read.
[[nodiscard]] Result<AppConfig, SettingsError> load_settings(const SettingsStorage& storage);

// The step of load_settings that asks the credential store: the token of `config`'s server put in when the
// record names a server and holds no token (none when the store cannot be asked or holds no usable one).
void take_sync_token_from_store(const SettingsStorage& storage, AppConfig& config);

// Writes `after` unless it equals `before` (as app_configs_equal); an unchanged record with the default
// server is still written when the file is missing or has no sync_server_url line in [sync]. A new token
// is put into the credential store before the file is written and a dropped one removed after it, so a
// failure leaves both as they were. A save whose token did not change never touches the store, except that
// a token left under a server the file newly names without a login is removed after the write. It takes no
// lock: a caller that loads, changes and saves uses one of the operations below, which hold the settings
// lock from load to save.
// Errors (in `language`): CouldNotWrite with the file error or the store's refusal of a new token;
// ValueNotUtf8 with the key of a value the file could not read back (nothing changes then); CouldNotRead
// when the unchanged-record check cannot read the file.
[[nodiscard]] Result<void, SettingsError> save_settings(const SettingsStorage& storage,
                                                        const AppConfig& before, const AppConfig& after,
                                                        Language language);

// ---- Operations that change one thing ------------------------------------------------------------
// Each loads the file (its CouldNotRead error is returned unchanged, in English), changes a copy and
// saves it with save_settings in `language`, holding the settings lock throughout.

// Moves `path` to the front of `recent_decks` (dropping an equal entry) and keeps the first eight.
void add_recent_deck(std::vector<std::filesystem::path>& recent_decks, const std::filesystem::path& path);

// The recent decks without any equal to `current_deck` (all of them when there is none), in order.
std::vector<std::filesystem::path> filter_recent_deck_paths(
    std::span<const std::filesystem::path> recent_decks,
    const std::optional<std::filesystem::path>& current_deck);

// Makes the deck the last open deck and the first recent deck of `config`; a path holding CR or LF, which
// the file cannot keep, changes nothing.
void record_opened_deck(AppConfig& config, const std::filesystem::path& deck_path);

// record_opened_deck in the file. A path holding CR or LF is not remembered (success, nothing changed).
[[nodiscard]] Result<void, SettingsError> remember_opened_deck(const SettingsStorage& storage,
                                                               const std::filesystem::path& deck_path,
                                                               Language language);

// remember_opened_deck when `opened` replaced the open deck `left`: `left` becomes the second recent deck,
// so the deck the user just left (the one opened at start-up included) stays one menu item away. A `left`
// holding CR or LF is not remembered; `opened` as remember_opened_deck says.
[[nodiscard]] Result<void, SettingsError> remember_deck_switch(const SettingsStorage& storage,
                                                               const std::filesystem::path& opened,
                                                               const std::filesystem::path& left,
                                                               Language language);

// Drops the owner identity and the token of the stored sync login.
[[nodiscard]] Result<void, SettingsError> clear_stored_sync_login(const SettingsStorage& storage,
                                                                  Language language);

[[nodiscard]] Result<void, SettingsError> save_ready_list_view_state(const SettingsStorage& storage,
                                                                     ReadyCardFilter filter,
                                                                     ReadyCardSort sort,
                                                                     SortDirection direction,
                                                                     Language language);

// Turns synchronisation on with the given server and stores the login (the token in the credential
// store). Errors: SyncServerUrlMissing when the URL text is empty, a disabling word or holds a line break;
// ValueHasControlCharacters (key sync_owner_identity) when the owner identity holds a control character;
// nothing is written then.
[[nodiscard]] Result<void, SettingsError> save_sync_login(const SettingsStorage& storage,
                                                          std::string_view sync_server_url,
                                                          std::string owner_identity, SecretText bearer_token,
                                                          Language language);

// What the Options dialog hands back.
struct OptionsDialogResult {
  SettingsSection settings;
  std::string sync_server_url;  // as typed
  bool sync_disabled = false;   // synchronisation switched off
  std::string device_name;      // as typed
};

// Replaces the preferences, the device name and the sync server; a changed server, or switching
// synchronisation off or on, drops the stored login.
[[nodiscard]] Result<void, SettingsError> save_options_settings(const SettingsStorage& storage,
                                                                const OptionsDialogResult& options,
                                                                Language language);

// Replaces the record of the same deck UUID, server URL and owner identity in place, or appends it.
[[nodiscard]] Result<void, SettingsError> store_sync_deck_state(const SettingsStorage& storage,
                                                                const DeckSyncState& state,
                                                                Language language);

// Removes every record of the deck UUID (compared byte for byte), whatever its server or owner.
[[nodiscard]] Result<void, SettingsError> forget_sync_deck_state(const SettingsStorage& storage,
                                                                 std::string_view deck_uuid,
                                                                 Language language);

// ---- Start-up ----------------------------------------------------------------------------------

// The two older settings files beside the executable.
inline constexpr std::string_view kLegacySettingsFileName = "brelin-settings.txt";
inline constexpr std::string_view kLegacyLastDeckFileName = "brelin-last-open-deck.txt";
inline constexpr std::string_view kSettingsFileName = "brelin.ini";
// Largest settings file read (also of the legacy files).
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{16} << 20;

// Folds the legacy files into the settings file and removes them; also moves a token that the settings
// file still holds into the credential store and rewrites the file without it. With neither legacy file
// and no token line (or a settings file that cannot be read, left for the later readers to report),
// nothing is read from the credential store and nothing is written.
// Errors (English): CouldNotRead of the settings or the legacy settings file; CouldNotWrite of the
// settings file (also when the store refuses the token; the file is then unchanged) or of a legacy file
// that could not be removed (the other legacy file stays when the first one cannot be removed).
[[nodiscard]] Result<void, SettingsError> migrate_legacy_settings(
    const SettingsStorage& storage, const std::filesystem::path& legacy_settings_path,
    const std::filesystem::path& legacy_last_deck_path);

// What start-up reads of the settings file: the outcome of migrate_legacy_settings, then the file's record
// without asking the credential store (none when the file cannot be read) and how many of its lines were
// left out (not UTF-8 text, or in a section whose header is not), counted before the migration writes the
// file anew without them. With no legacy file and no token line, the file is read once for all.
struct StartupSettingsRead {
  Result<void, SettingsError> migrated = Ok{};
  std::optional<AppConfig> config;
  std::size_t unreadable_lines = 0;
  // Why the file could not be read, when the start goes on without it (no legacy file to fold in).
  std::optional<SettingsError> not_read{};
  // Why the settings lock was not held while the file was read (a bounded wait, then on without it).
  std::optional<ProgramFolderLockError> not_locked{};
};
StartupSettingsRead read_settings_at_startup(const SettingsStorage& storage,
                                             const std::filesystem::path& legacy_settings_path,
                                             const std::filesystem::path& legacy_last_deck_path);

// The preferences of the settings file (the defaults when it cannot be read) with `language` set to the
// language of the interface: BRELIN_LANGUAGE when it names one, else the file's setting, else the user's
// locale (LC_ALL, LC_MESSAGES, LANG), else English. Never fails and never reads the credential store.
SettingsSection choose_language(const std::filesystem::path& settings_path, const Environment& environment,
                                FileSystem& fs = system_file_system());
// The same from preferences already read (the defaults for a file that could not be read).
SettingsSection choose_language(SettingsSection section, const Environment& environment);

}  // namespace brelin
