// Loading and saving the settings file, the operations that change one setting, the start-up migration of
// the legacy files and the choice of the interface language.
#include <chrono>
#include <mutex>
#include <utility>

#include "common/single_line_text.h"
#include "common/text.h"
#include "platform/file_ops.h"
#include "platform/program_folder_lock.h"
#include "settings/app_config.h"
#include "settings/messages.h"

namespace brelin {
namespace {

constexpr std::string_view kNotUtf8Text = "the file is not valid UTF-8 text";

SettingsError read_error(const std::filesystem::path& path, std::string source, Language language) {
  return SettingsError{SettingsError::Kind::CouldNotRead, path, std::move(source), language};
}

SettingsError write_error(const std::filesystem::path& path, std::string source, Language language) {
  return SettingsError{SettingsError::Kind::CouldNotWrite, path, std::move(source), language};
}

// A refused token: without a keyring the cause is that, not the settings file.
SettingsError token_store_error(const std::filesystem::path& path, const CredentialStoreError& error,
                                Language language) {
  if (error.kind == CredentialStoreError::Kind::NoKeyring) {
    return SettingsError{SettingsError::Kind::NoKeyring, path, error.description, language};
  }
  return write_error(path, credential_store_error_text(error), language);
}

// The whole text of a file; none when nothing is there.
Result<std::optional<std::string>, SettingsError> read_text_file(FileSystem& fs,
                                                                 const std::filesystem::path& path,
                                                                 Language language) {
  auto bytes = fs.read_whole_file(path, kMaxSettingsFileBytes);
  if (!bytes) {
    if (bytes.error().kind == IoErrorKind::NotFound) return std::optional<std::string>();
    return Err{read_error(path, std::move(bytes.error().text), language)};
  }
  if (!is_valid_utf8(*bytes)) return Err{read_error(path, std::string(kNotUtf8Text), language)};
  return std::optional<std::string>(std::move(*bytes));
}

// The settings file's text without the lines that are not valid UTF-8, and how many those were.
struct SettingsText {
  std::string text;
  std::size_t unreadable_lines = 0;
};

// Whether a line that is not UTF-8 text was a section header. A damaged one may have lost its "]" or its
// "[", so a leading "[", or a trailing "]" on a line without "=", is enough: taking a section's lines out for
// nothing costs less than reading them into the section before, where they would mean something else.
bool is_damaged_section_header(std::string_view line) {
  constexpr std::string_view kBlank = " \t\r\f\v";
  const std::size_t first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return false;
  return line[first] == '[' ||
         (line.find('=') == std::string_view::npos && line[line.find_last_not_of(kBlank)] == ']');
}

// The lines of `bytes` that are UTF-8 text, less every section whose header is not. Counted as left out:
// each line that is not UTF-8 text, and each key line of such a section.
SettingsText without_unreadable_lines(std::string_view bytes) {
  SettingsText read;
  bool in_unreadable_section = false;
  for (const std::string_view line : split_lf_lines(bytes)) {
    if (!is_valid_utf8(line)) {
      ++read.unreadable_lines;
      in_unreadable_section = in_unreadable_section || is_damaged_section_header(line);
      continue;
    }
    const SettingsLine::Kind kind = read_settings_line(line).kind;
    if (kind == SettingsLine::Kind::Section) in_unreadable_section = false;
    if (in_unreadable_section) {
      if (kind == SettingsLine::Kind::Entry) ++read.unreadable_lines;
      continue;
    }
    read.text.append(line).push_back('\n');
  }
  return read;
}

// A line that is not UTF-8 text (a hand edit, a damaged disk block) costs that line alone, or its section
// when it is the section's header, never the whole file. None when nothing is there.
Result<std::optional<SettingsText>, SettingsError> read_settings_text(FileSystem& fs,
                                                                      const std::filesystem::path& path,
                                                                      Language language) {
  auto bytes = fs.read_whole_file(path, kMaxSettingsFileBytes);
  if (!bytes) {
    if (bytes.error().kind == IoErrorKind::NotFound) return std::optional<SettingsText>();
    return Err{read_error(path, std::move(bytes.error().text), language)};
  }
  if (is_valid_utf8(*bytes)) return std::optional(SettingsText{std::move(*bytes)});
  return std::optional(without_unreadable_lines(*bytes));
}

// The record of the file without asking the credential store.
Result<AppConfig, SettingsError> load_settings_file(FileSystem& fs, const std::filesystem::path& path) {
  auto text = read_settings_text(fs, path, Language::English);
  if (!text) return fail(std::move(text).error());
  if (!*text) return default_app_config();
  return parse_settings_ini((*text)->text);
}

// The key of the first line of `text` that is not UTF-8 text, when there is one.
std::optional<std::string> first_key_not_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::nullopt;
  for (const std::string_view line : split_lf_lines(text)) {
    if (!is_valid_utf8(line)) return std::string(line.substr(0, line.find('=')));
  }
  return std::nullopt;
}

// Whether a line in `section` has `key`, by the reader's line rules (whatever its value).
bool settings_text_has_key(std::string_view text, std::string_view section, std::string_view key) {
  std::string_view current;
  for (const std::string_view raw_line : split_lf_lines(text)) {
    const SettingsLine line = read_settings_line(raw_line);
    if (line.kind == SettingsLine::Kind::Section) {
      current = line.name;
    } else if (line.kind == SettingsLine::Kind::Entry && current == section && line.name == key) {
      return true;
    }
  }
  return false;
}

// The login a record keeps in the credential store: the key it is stored under (the server URL that the
// file names) and the token; none when the record has no usable token or synchronisation is off.
struct StoredLogin {
  CredentialKey key;
  const SecretText* token;
  bool from_file;
};

// The key under which the file that a record gives keeps its token; none while synchronisation is off.
std::optional<CredentialKey> named_token_key(const std::filesystem::path& path, const AppConfig& config) {
  if (config.sync_disabled) return std::nullopt;
  return sync_token_key(
      path, normalize_sync_server_url(config.sync_server_url).value_or(std::string(kDefaultSyncServerUrl)));
}

std::optional<StoredLogin> stored_login(const std::filesystem::path& path, const AppConfig& config) {
  if (!config.sync_bearer_token || !is_usable_sync_token(config.sync_bearer_token->reveal())) {
    return std::nullopt;
  }
  std::optional<CredentialKey> key = named_token_key(path, config);
  if (!key) return std::nullopt;
  return StoredLogin{std::move(*key), &*config.sync_bearer_token, config.sync_bearer_token_from_file};
}

// Writes the file for `after` and brings the credential store in line with it. A new token is stored
// first, so a refusal changes nothing; if the file then cannot be written, the store gets back what it
// held. A token that `after` no longer has is removed once the file no longer refers to it; that removal
// cannot fail the save, since the change itself is already on disk.
Result<void, SettingsError> write_settings_file(const SettingsStorage& storage, const AppConfig& before,
                                                const AppConfig& after, Language language) {
  // The file must read back as written: a value that is not UTF-8 text is refused before anything changes.
  const std::string text = write_settings_ini(after);
  if (auto key = first_key_not_utf8(text)) {
    return Err{SettingsError{SettingsError::Kind::ValueNotUtf8, storage.path, std::move(*key), language}};
  }
  const std::optional<StoredLogin> old_login = stored_login(storage.path, before);
  const std::optional<StoredLogin> new_login = stored_login(storage.path, after);
  const bool same_key = old_login && new_login && old_login->key == new_login->key;
  const bool token_already_stored =
      same_key && !old_login->from_file && *old_login->token == *new_login->token;

  std::optional<std::optional<SecretText>> replaced_token;
  if (new_login && !token_already_stored) {
    auto previous = storage.credentials.read_token(new_login->key);
    auto stored = storage.credentials.store_token(new_login->key, *new_login->token);
    if (!stored) return Err{token_store_error(storage.path, stored.error(), language)};
    if (previous) replaced_token = std::move(*previous);
  }

  auto written = write_file_atomically(storage.path, text, storage.fs);
  if (!written) {
    if (replaced_token) {
      if (*replaced_token) {
        (void)storage.credentials.store_token(new_login->key, **replaced_token);
      } else {
        (void)storage.credentials.remove_token(new_login->key);
      }
    }
    return Err{write_error(storage.path, file_op_error_text(written.error()), language)};
  }

  if (old_login && !same_key) (void)storage.credentials.remove_token(old_login->key);
  if (!new_login) {
    // A server that the file newly names has no login in this record. A token that an earlier login left
    // there (before the file was switched off or pointed elsewhere by hand) must not come back at the
    // next load.
    const std::optional<CredentialKey> new_key = named_token_key(storage.path, after);
    if (new_key && new_key != named_token_key(storage.path, before)) {
      (void)storage.credentials.remove_token(*new_key);
    }
  }
  return Ok{};
}

// Every read-modify-write of a settings file holds this lock from its load to its save. Each save replaces
// the whole file, so without it a sync worker's change and the GUI thread's, or two program instances on one
// program folder, could overwrite each other. Inside the process one mutex serves every file (the program
// has one settings file); across processes an advisory lock on "<settings file>.lock", a file that is never
// replaced, so that every process locks the same one, opened as the program folder's lock is. When that lock
// cannot be had within a few seconds (another process holds it, or hangs holding it; a link or a folder of
// that name; a read-only folder) only the mutex is held and the lock says why.
class SettingsFileLock {
 public:
  explicit SettingsFileLock(const std::filesystem::path& settings_path) : in_process_(mutex()) {
    auto locked = lock_file_within(settings_path.native() + ".lock", kSettingsLockPatience);
    if (locked) {
      file_ = std::move(*locked);
    } else {
      why_not_held_ = std::move(locked).error();
    }
  }
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

  const std::optional<ProgramFolderLockError>& why_not_held() const { return why_not_held_; }

 private:
  static constexpr std::chrono::milliseconds kSettingsLockPatience{3000};

  static std::mutex& mutex() {
    static std::mutex settings_file_mutex;
    return settings_file_mutex;
  }

  std::unique_lock<std::mutex> in_process_;
  FileHandle file_;  // closing it releases the lock
  std::optional<ProgramFolderLockError> why_not_held_;
};

// The frame of every single-change operation: load, change a copy, save against the loaded record.
template <class Change>
Result<void, SettingsError> change_settings(const SettingsStorage& storage, Language language,
                                            Change&& change) {
  const SettingsFileLock lock(storage.path);
  auto before = load_settings(storage);
  if (!before) return fail(std::move(before).error());
  AppConfig after = clone_app_config(*before);
  std::forward<Change>(change)(after);
  return save_settings(storage, *before, after, language);
}

// Whether something is at the path; a path that cannot be looked at counts as there, so that reading it
// reports the problem.
bool legacy_file_exists(FileSystem& fs, const std::filesystem::path& path) {
  auto exists = path_exists(fs, path);
  return !exists || *exists;
}

// The [settings] values of a legacy settings file: key lines anywhere, "#" comments, defaults for every
// key it lacks.
SettingsSection parse_legacy_settings(std::string_view text) {
  SettingsSection section;
  for (const std::string_view raw_line : split_lf_lines(text)) {
    const std::string_view line = trim_white_space(raw_line);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    apply_settings_value(section, trim_white_space(line.substr(0, equals)),
                         trim_white_space(line.substr(equals + 1)));
  }
  return section;
}

// The deck a legacy last-deck file names: its whole content trimmed, when it can be read, is not empty
// and fits on one line.
std::optional<std::filesystem::path> read_legacy_last_deck(FileSystem& fs,
                                                           const std::filesystem::path& path) {
  auto text = read_text_file(fs, path, Language::English);
  if (!text || !*text) return std::nullopt;
  std::optional<std::string> deck = trimmed_single_line_setting(**text);
  if (!deck) return std::nullopt;
  return std::filesystem::path(std::move(*deck));
}

Result<void, SettingsError> remove_legacy_file(FileSystem& fs, const std::filesystem::path& path) {
  auto removed = fs.remove_file(path);
  if (!removed && removed.error().kind != IoErrorKind::NotFound) {
    return Err{write_error(path, std::move(removed.error().text), Language::English)};
  }
  return Ok{};
}

// A settings file that still holds a token line gets it moved into the credential store and is written
// again without it. An unreadable file is left to the later readers to report.
Result<void, SettingsError> move_token_out_of_settings_file(const SettingsStorage& storage) {
  auto text = read_settings_text(storage.fs, storage.path, Language::English);
  if (!text || !*text || !settings_text_has_key((*text)->text, "sync", "sync_bearer_token")) return Ok{};
  const AppConfig before = parse_settings_ini((*text)->text);
  return write_settings_file(storage, before, clone_app_config(before), Language::English);
}

}  // namespace

CredentialKey sync_token_key(const std::filesystem::path& settings_path, std::string_view sync_server_url) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(settings_path, error);
  if (error) absolute = settings_path;
  return CredentialKey{path_display_text(absolute.lexically_normal()), std::string(sync_server_url)};
}

std::string settings_error_text(const SettingsError& error) {
  switch (error.kind) {
    case SettingsError::Kind::CouldNotRead:
      return message_could_not_read_file(error.language, error.path, error.source);
    case SettingsError::Kind::CouldNotWrite:
      return message_could_not_write_file(error.language, error.path, error.source);
    case SettingsError::Kind::NoKeyring:
      return message_no_keyring_for_sync_login(error.language);
    case SettingsError::Kind::ValueNotUtf8:
      return message_settings_value_not_utf8(error.language, error.path, error.source);
    case SettingsError::Kind::ValueHasControlCharacters:
      return message_settings_value_has_control_characters(error.language, error.path, error.source);
    case SettingsError::Kind::SyncServerUrlMissing:
      break;
  }
  return "sync server URL must be configured before saving auth";
}

// ---- Loading and saving ------------------------------------------------------------------------

Result<AppConfig, SettingsError> load_settings(const SettingsStorage& storage) {
  auto config = load_settings_file(storage.fs, storage.path);
  if (!config) return config;
  take_sync_token_from_store(storage, *config);
  return config;
}

void take_sync_token_from_store(const SettingsStorage& storage, AppConfig& config) {
  if (!config.sync_server_url || config.sync_bearer_token) return;
  auto token = storage.credentials.read_token(sync_token_key(storage.path, *config.sync_server_url));
  if (token && *token && is_usable_sync_token((*token)->reveal()))
    config.sync_bearer_token = std::move(**token);
}

Result<void, SettingsError> save_settings(const SettingsStorage& storage, const AppConfig& before,
                                          const AppConfig& after, Language language) {
  if (app_configs_equal(before, after)) {
    if (after.sync_disabled || after.sync_server_url != kDefaultSyncServerUrl) return Ok{};
    // The default server is also what a file without a server line means; write it out once.
    auto text = read_settings_text(storage.fs, storage.path, language);
    if (!text) return fail(std::move(text).error());
    if (*text && settings_text_has_key((*text)->text, "sync", "sync_server_url")) return Ok{};
  }
  return write_settings_file(storage, before, after, language);
}

// ---- Operations ----------------------------------------------------------------------------------

void add_recent_deck(std::vector<std::filesystem::path>& recent_decks, const std::filesystem::path& path) {
  std::erase(recent_decks, path);
  recent_decks.insert(recent_decks.begin(), path);
  if (recent_decks.size() > kMaxRecentDecks) recent_decks.resize(kMaxRecentDecks);
}

std::vector<std::filesystem::path> filter_recent_deck_paths(
    std::span<const std::filesystem::path> recent_decks,
    const std::optional<std::filesystem::path>& current_deck) {
  std::vector<std::filesystem::path> shown;
  for (const auto& deck : recent_decks) {
    if (!current_deck || deck != *current_deck) shown.push_back(deck);
  }
  return shown;
}

void record_opened_deck(AppConfig& config, const std::filesystem::path& deck_path) {
  // Such a path would break the file into extra lines; it is not remembered at all.
  if (path_holds_line_break(deck_path)) return;
  config.last_open_deck = deck_path;
  add_recent_deck(config.recent_decks, deck_path);
}

Result<void, SettingsError> remember_opened_deck(const SettingsStorage& storage,
                                                 const std::filesystem::path& deck_path, Language language) {
  if (path_holds_line_break(deck_path)) return Ok{};
  return change_settings(storage, language,
                         [&deck_path](AppConfig& config) { record_opened_deck(config, deck_path); });
}

Result<void, SettingsError> remember_deck_switch(const SettingsStorage& storage,
                                                 const std::filesystem::path& opened,
                                                 const std::filesystem::path& left, Language language) {
  const bool keep_opened = !path_holds_line_break(opened);
  const bool keep_left = !left.empty() && !path_holds_line_break(left);
  if (!keep_opened && !keep_left) return Ok{};
  return change_settings(storage, language, [&](AppConfig& config) {
    if (keep_left) add_recent_deck(config.recent_decks, left);
    record_opened_deck(config, opened);
  });
}

Result<void, SettingsError> clear_stored_sync_login(const SettingsStorage& storage, Language language) {
  return change_settings(storage, language, [](AppConfig& config) {
    config.sync_owner_identity.reset();
    config.sync_bearer_token.reset();
  });
}

Result<void, SettingsError> save_ready_list_view_state(const SettingsStorage& storage, ReadyCardFilter filter,
                                                       ReadyCardSort sort, SortDirection direction,
                                                       Language language) {
  return change_settings(storage, language, [&](AppConfig& config) {
    config.ready_card_filter = filter;
    config.ready_card_sort = sort;
    config.ready_card_sort_direction = direction;
  });
}

Result<void, SettingsError> save_sync_login(const SettingsStorage& storage, std::string_view sync_server_url,
                                            std::string owner_identity, SecretText bearer_token,
                                            Language language) {
  const SettingsFileLock lock(storage.path);
  auto before = load_settings(storage);
  if (!before) return fail(std::move(before).error());
  std::optional<std::string> url = normalize_sync_server_url(std::string(sync_server_url));
  if (!url)
    return Err{SettingsError{SettingsError::Kind::SyncServerUrlMissing, storage.path, {}, Language::English}};
  // Server text, refused here as the login refuses it: a NUL or an escape sequence has no place in the file.
  if (has_control_character(trim_white_space(owner_identity))) {
    return Err{SettingsError{SettingsError::Kind::ValueHasControlCharacters, storage.path,
                             "sync_owner_identity", language}};
  }
  AppConfig after = clone_app_config(*before);
  after.sync_disabled = false;
  after.sync_server_url = std::move(url);
  after.sync_owner_identity = std::move(owner_identity);
  after.sync_bearer_token = std::move(bearer_token);
  after.sync_bearer_token_from_file = false;
  return save_settings(storage, *before, after, language);
}

Result<void, SettingsError> save_options_settings(const SettingsStorage& storage,
                                                  const OptionsDialogResult& options, Language language) {
  return change_settings(storage, language, [&](AppConfig& config) {
    config.settings = options.settings;
    config.device_name = trimmed_single_line_text(options.device_name);
    std::optional<std::string> url;
    if (!options.sync_disabled) {
      url = normalize_sync_server_url(options.sync_server_url).value_or(std::string(kDefaultSyncServerUrl));
    }
    if (url != config.sync_server_url || options.sync_disabled != config.sync_disabled) {
      config.sync_owner_identity.reset();
      config.sync_bearer_token.reset();
    }
    config.sync_server_url = std::move(url);
    config.sync_disabled = options.sync_disabled;
  });
}

Result<void, SettingsError> store_sync_deck_state(const SettingsStorage& storage, const DeckSyncState& state,
                                                  Language language) {
  return change_settings(storage, language, [&](AppConfig& config) {
    for (DeckSyncState& existing : config.deck_sync_states) {
      if (existing.deck_uuid == state.deck_uuid && existing.sync_server_url == state.sync_server_url &&
          existing.owner_identity == state.owner_identity) {
        existing = state;
        return;
      }
    }
    config.deck_sync_states.push_back(state);
  });
}

Result<void, SettingsError> forget_sync_deck_state(const SettingsStorage& storage, std::string_view deck_uuid,
                                                   Language language) {
  return change_settings(storage, language, [&](AppConfig& config) {
    std::erase_if(config.deck_sync_states,
                  [&](const DeckSyncState& state) { return state.deck_uuid == deck_uuid; });
  });
}

// ---- Start-up ----------------------------------------------------------------------------------

Result<void, SettingsError> migrate_legacy_settings(const SettingsStorage& storage,
                                                    const std::filesystem::path& legacy_settings_path,
                                                    const std::filesystem::path& legacy_last_deck_path) {
  const SettingsFileLock lock(storage.path);
  const bool has_legacy_settings = legacy_file_exists(storage.fs, legacy_settings_path);
  const bool has_legacy_last_deck = legacy_file_exists(storage.fs, legacy_last_deck_path);
  if (!has_legacy_settings && !has_legacy_last_deck) return move_token_out_of_settings_file(storage);

  auto before = load_settings(storage);
  if (!before) return fail(std::move(before).error());
  AppConfig after = clone_app_config(*before);

  if (has_legacy_settings) {
    auto text = read_text_file(storage.fs, legacy_settings_path, Language::English);
    if (!text) return fail(std::move(text).error());
    // It was there a moment ago; a file that vanished meanwhile reads as empty.
    after.settings = parse_legacy_settings(text->value_or(std::string()));
  }
  if (has_legacy_last_deck) {
    after.last_open_deck = read_legacy_last_deck(storage.fs, legacy_last_deck_path);
    if (after.last_open_deck) add_recent_deck(after.recent_decks, *after.last_open_deck);
  }

  auto written = write_settings_file(storage, *before, after, Language::English);
  if (!written) return written;
  if (has_legacy_settings) {
    auto removed = remove_legacy_file(storage.fs, legacy_settings_path);
    if (!removed) return removed;
  }
  if (has_legacy_last_deck) return remove_legacy_file(storage.fs, legacy_last_deck_path);
  return Ok{};
}

StartupSettingsRead read_settings_at_startup(const SettingsStorage& storage,
                                             const std::filesystem::path& legacy_settings_path,
                                             const std::filesystem::path& legacy_last_deck_path) {
  // The lines left out are counted here, before a migration writes the file anew without them.
  StartupSettingsRead read;
  {
    const SettingsFileLock lock(storage.path);
    read.not_locked = lock.why_not_held();
    auto text = read_settings_text(storage.fs, storage.path, Language::English);
    if (text && *text) read.unreadable_lines = (*text)->unreadable_lines;
    if (!legacy_file_exists(storage.fs, legacy_settings_path) &&
        !legacy_file_exists(storage.fs, legacy_last_deck_path)) {
      if (!text) {
        read.not_read = std::move(text).error();
        return read;
      }
      if (!*text) {
        read.config = default_app_config();
        return read;
      }
      if (!settings_text_has_key((*text)->text, "sync", "sync_bearer_token")) {
        read.config = parse_settings_ini((*text)->text);
        return read;
      }
    }
  }
  // A legacy file to fold in or a token to move out: the file is read again as the migration left it.
  read.migrated = migrate_legacy_settings(storage, legacy_settings_path, legacy_last_deck_path);
  if (auto config = load_settings_file(storage.fs, storage.path)) read.config = std::move(*config);
  return read;
}

SettingsSection choose_language(const std::filesystem::path& settings_path, const Environment& environment,
                                FileSystem& fs) {
  auto config = load_settings_file(fs, settings_path);
  return choose_language(config ? config->settings : SettingsSection{}, environment);
}

SettingsSection choose_language(SettingsSection section, const Environment& environment) {
  Language locale_language = Language::English;
  if (auto locale = user_locale_name(environment); locale && is_valid_utf8(*locale)) {
    locale_language = parse_language_code(*locale).value_or(Language::English);
  }
  Language chosen = section.language.value_or(locale_language);
  if (auto forced = environment.variable("BRELIN_LANGUAGE"); forced && is_valid_utf8(*forced)) {
    chosen = parse_language_code(*forced).value_or(chosen);
  }
  section.language = chosen;
  return section;
}

}  // namespace brelin
