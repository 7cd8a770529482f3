// The settings record, its text form and the value rules.
#include "settings/app_config.h"

#include <array>
#include <limits>

#include "common/ascii_text.h"
#include "common/numbers.h"
#include "common/single_line_text.h"
#include "common/text.h"
#include "common/word_table.h"
#include "engine/deck_uuid.h"
#include "platform/file_ops.h"

namespace brelin {
namespace {

// ---- Stored words --------------------------------------------------------------------------------

constexpr std::array<std::string_view, 4> kSoundNotificationWords{"always", "when-visible", "when-in-tray",
                                                                  "never"};
// The tables name no enumerators, so a word's place must match its enumerator's value in the
// header: "manual" is at index 1 because ReviewAudioPolicy::Manual is 1. Reordering either side
// alone would change what existing files mean.
constexpr std::array<std::string_view, 3> kReviewAudioWords{"automatic", "manual", "off"};
constexpr std::array<std::string_view, 2> kAudioFormatWords{"opus", "wav"};
constexpr std::array<std::string_view, 4> kExamAudioWords{"off", "question", "answer", "both"};
constexpr std::array<std::string_view, 4> kQuizAudioWords{"off", "prompt", "choices", "both"};
constexpr std::array<std::string_view, 2> kCalibrationWords{"lenient", "strict"};

std::string_view bool_word(bool value) { return value ? "true" : "false"; }

// ---- The [settings] keys -------------------------------------------------------------------------

// One key of [settings]: how a value is read into the section (an unusable value leaves the field as it
// was) and how the field is written (none for a key that is only read).
struct SettingsKey {
  std::string_view key;
  // Plain function pointers, so the lambdas in the table below cannot capture anything; whatever a
  // key needs has to be a template argument or a constant.
  void (*read)(SettingsSection& section, std::string_view value);
  std::optional<std::string> (*write)(const SettingsSection& section);
};

// Makes the entry for a field stored as one word of a table. The field and the table are template
// arguments because the lambdas, which become function pointers, could not capture them.
template <auto Member, const auto& Words>
constexpr SettingsKey word_key(std::string_view key) {
  return SettingsKey{
      key,
      [](SettingsSection& section, std::string_view value) {
        using Enum = std::remove_cvref_t<decltype(section.*Member)>;
        if (auto parsed = parse_word<Enum>(Words, value)) section.*Member = *parsed;
      },
      [](const SettingsSection& section) -> std::optional<std::string> {
        return std::string(word_of(Words, section.*Member));
      },
  };
}

// Makes the entry for a true/false field. Unlike a word key, it assigns on every line: a text that
// parse_settings_bool does not know, such as "maybe", turns a true field to false instead of
// leaving it.
template <auto Member>
constexpr SettingsKey bool_key(std::string_view key) {
  return SettingsKey{
      key,
      [](SettingsSection& section, std::string_view value) { section.*Member = parse_settings_bool(value); },
      [](const SettingsSection& section) -> std::optional<std::string> {
        return std::string(bool_word(section.*Member));
      },
  };
}

// Reader and writer both follow this list; the writer in its order.
const std::array<SettingsKey, 14> kSettingsKeys{
    SettingsKey{"language",
                [](SettingsSection& section, std::string_view value) {
                  if (auto language = parse_language_code(value)) section.language = *language;
                },
                [](const SettingsSection& section) -> std::optional<std::string> {
                  // An unset language writes no line, so that reading the file back still gives
                  // "not set" and the locale goes on deciding.
                  if (!section.language) return std::nullopt;
                  return std::string(language_code(*section.language));
                }},
    SettingsKey{"minimum_cards_per_session",
                [](SettingsSection& section, std::string_view value) {
                  // A number may carry a plus sign; a text that does not parse keeps the earlier
                  // value.
                  if (auto number = parse_decimal_u64(value, PlusSign::Accepted))
                    section.minimum_cards_per_session = *number;
                },
                [](const SettingsSection& section) -> std::optional<std::string> {
                  return std::to_string(section.minimum_cards_per_session);
                }},
    word_key<&SettingsSection::deck_backup_policy, backup_policy_detail::kDeckBackupWords>(
        "deck_backup_policy"),
    word_key<&SettingsSection::review_db_backup_policy, backup_policy_detail::kReviewDbBackupWords>(
        "review_db_backup_policy"),
    word_key<&SettingsSection::automatic_full_deck_backup_policy,
             backup_policy_detail::kAutomaticFullDeckBackupWords>("automatic_full_deck_backup_policy"),
    word_key<&SettingsSection::sound_notification_policy, kSoundNotificationWords>(
        "sound_notification_policy"),
    // The older boolean form of the sound notification setting.
    SettingsKey{"sound_notifications",
                [](SettingsSection& section, std::string_view value) {
                  // Sets the same field as sound_notification_policy, so when a file holds both
                  // keys the later line wins. Its writer gives none, so the next write of the file
                  // keeps the choice under the newer key alone.
                  section.sound_notification_policy = parse_settings_bool(value)
                                                          ? SoundNotificationPolicy::Always
                                                          : SoundNotificationPolicy::Never;
                },
                [](const SettingsSection&) -> std::optional<std::string> { return std::nullopt; }},
    word_key<&SettingsSection::review_audio_policy, kReviewAudioWords>("review_audio_policy"),
    bool_key<&SettingsSection::review_audio_cues>("review_audio_cues"),
    SettingsKey{"audio_generation_format",
                [](SettingsSection& section, std::string_view value) {
                  // "wave" is a second spelling accepted on reading; the writer takes its word
                  // from the table, so the file then says "wav".
                  if (value == "wave") {
                    section.audio_generation_format = AudioGenerationFormat::Wav;
                  } else if (auto format = parse_word<AudioGenerationFormat>(kAudioFormatWords, value)) {
                    section.audio_generation_format = *format;
                  }
                },
                [](const SettingsSection& section) -> std::optional<std::string> {
                  return std::string(word_of(kAudioFormatWords, section.audio_generation_format));
                }},
    word_key<&SettingsSection::exam_post_answer_audio_policy, kExamAudioWords>(
        "exam_post_answer_audio_policy"),
    word_key<&SettingsSection::quiz_audio_policy, kQuizAudioWords>("quiz_audio_policy"),
    word_key<&SettingsSection::calibration_recall_rule, kCalibrationWords>("calibration_recall_rule"),
    bool_key<&SettingsSection::minimize_to_tray>("minimize_to_tray"),
};

// ---- Line rules ---------------------------------------------------------------------------------

constexpr std::string_view kLocalDirectoryPrefix = "local-directory:";

// Reads one text line after line, keeping what the section rules need between lines.
class SettingsParser {
 public:
  void line(std::string_view raw_line) {
    const SettingsLine line = read_settings_line(raw_line);
    if (line.kind == SettingsLine::Kind::Section) {
      begin_section(line.name);
    } else if (line.kind == SettingsLine::Kind::Entry) {
      apply(line.name, line.value);
    }
  }

  // Settles what cannot be decided line by line, because the keys may come in any order. It moves
  // the record out, so it is called on an rvalue and the parser is not used afterwards.
  AppConfig finish() && {
    // A deck section is closed by the next header, and the last one in the file has none after it.
    // Without this call its record would be lost.
    if (section_ == "sync.deck") finish_deck_section();
    // Applied last because each ready_card_sort line resets the direction to that sort's default.
    // The stated direction therefore wins whether its line stands before or after the sort.
    if (explicit_direction_) config_.ready_card_sort_direction = *explicit_direction_;
    // A file that names a last open deck but no recent ones still gets a recent list, with that
    // deck as its one entry.
    if (config_.recent_decks.empty() && config_.last_open_deck) {
      config_.recent_decks.push_back(*config_.last_open_deck);
    }
    // An owner and a token belong to a server, so they go when sync_server_url turned out to be a
    // disabling value. A file without that key keeps them, since the record starts with the
    // default server.
    if (!config_.sync_server_url) {
      config_.sync_owner_identity.reset();
      config_.sync_bearer_token.reset();
      config_.sync_bearer_token_from_file = false;
    }
    // config_ is a member, not a local variable, so without the move the whole record would be
    // copied.
    return std::move(config_);
  }

 private:
  void begin_section(std::string_view name) {
    // Must run before section_ changes. A second [sync.deck] header directly after a first one
    // closes it too, which is how each such section becomes a record of its own.
    if (section_ == "sync.deck") finish_deck_section();
    section_ = std::string(name);
  }

  void finish_deck_section() {
    if (auto state = finish_sync_deck_section(std::move(pending_deck_))) {
      config_.deck_sync_states.push_back(std::move(*state));
    }
    // Moving from an optional leaves it engaged. Without the reset, a following section that lacks
    // a key would seem to have it, with whatever the moved-from string holds.
    pending_deck_ = SyncDeckSectionValues{};
  }

  void apply(std::string_view key, std::string_view value) {
    // Lines before the first header have an empty section name and are tried as settings first,
    // then as state. Sync keys standing there are ignored. In a section with any other name, every
    // key is ignored.
    if (section_.empty() || section_ == "settings") {
      if (apply_settings_value(config_.settings, key, value)) return;
    }
    if (section_.empty() || section_ == "state") {
      apply_state_key(key, value);
    } else if (section_ == "sync") {
      apply_sync_key(key, value);
    } else if (section_ == "sync.deck") {
      apply_deck_key(key, value);
    }
  }

  void apply_state_key(std::string_view key, std::string_view value) {
    if (key == "last_open_deck") {
      if (!value.empty()) config_.last_open_deck = std::filesystem::path(std::string(value));
    } else if (key == "recent_deck") {
      // The list is stored most recent first, so once eight decks are held the later lines, the
      // older decks, are the ones dropped.
      if (value.empty() || config_.recent_decks.size() >= kMaxRecentDecks) return;
      std::filesystem::path path{std::string(value)};
      for (const auto& listed : config_.recent_decks) {
        // A repeated deck keeps its first, most recent place.
        if (listed == path) return;
      }
      config_.recent_decks.push_back(std::move(path));
    } else if (key == "ready_card_filter") {
      if (auto filter = parse_ready_filter_key(value)) config_.ready_card_filter = *filter;
    } else if (key == "ready_card_sort") {
      if (auto sort = parse_ready_sort_key(value)) {
        config_.ready_card_sort = *sort;
        // Gives the sort its usual direction for a file that states none; finish() puts a stated
        // one over it.
        config_.ready_card_sort_direction = default_sort_direction(*sort);
      }
    } else if (key == "ready_card_sort_direction") {
      if (auto direction = parse_sort_direction_key(value)) explicit_direction_ = *direction;
    }
  }

  void apply_sync_key(std::string_view key, std::string_view value) {
    if (key == "sync_server_url") {
      // The disabled flag is set first because it decides the URL: "none" gives disabled and no
      // URL, and so does an empty value. A later line with a server undoes both.
      config_.sync_disabled = is_sync_server_disabled_value(value);
      config_.sync_server_url =
          config_.sync_disabled ? std::nullopt : normalize_sync_server_url(std::string(value));
    } else if (key == "device_name") {
      config_.device_name = trimmed_single_line_text(std::string(value));
    } else if (key == "sync_owner_identity") {
      config_.sync_owner_identity = trimmed_single_line_setting(value);
    } else if (key == "sync_bearer_token") {
      // Cleared before the check, so that an unusable token line also drops the token of an
      // earlier line, and the origin flag below always agrees with what is held.
      config_.sync_bearer_token.reset();
      if (is_usable_sync_token(value)) config_.sync_bearer_token.emplace(std::string(value));
      config_.sync_bearer_token_from_file = config_.sync_bearer_token.has_value();
    }
  }

  void apply_deck_key(std::string_view key, std::string_view value) {
    // Only the UUID is checked here. The other values are kept as read, an empty one included, and
    // are judged together by finish_sync_deck_section when the section ends.
    if (key == "deck_uuid") {
      if (auto uuid = parse_uuid(value)) pending_deck_.deck_uuid = std::move(*uuid);
    } else if (key == "sync_server_url") {
      pending_deck_.sync_server_url = std::string(value);
    } else if (key == "owner_identity") {
      pending_deck_.owner_identity = std::string(value);
    } else if (key == "last_seen_remote_revision") {
      pending_deck_.last_seen_remote_revision = std::string(value);
    } else if (key == "last_uploaded_local_bundle_hash") {
      pending_deck_.last_uploaded_local_bundle_hash = std::string(value);
    } else if (key == "last_downloaded_remote_bundle_hash") {
      pending_deck_.last_downloaded_remote_bundle_hash = std::string(value);
    }
  }

  // Starting from the defaults means that a key which is missing or unusable leaves its default in
  // place.
  AppConfig config_ = default_app_config();
  std::string section_;
  SyncDeckSectionValues pending_deck_;
  // Kept apart from config_ until finish(), since a later ready_card_sort line would overwrite it
  // there.
  std::optional<SortDirection> explicit_direction_;
};

// ---- Writing ------------------------------------------------------------------------------------

void write_line(std::string& out, std::string_view key, std::string_view value) {
  // Nothing is escaped: a line break in `value` would start a new line that the reader takes as a
  // key or header of its own. Callers check values that could hold one beforehand.
  out.append(key);
  out.push_back('=');
  out.append(value);
  out.push_back('\n');
}

// Looks at every text of the record before any of it is written, so a line break in one field
// leaves out the whole section instead of producing part of one.
bool deck_state_fits_on_lines(const DeckSyncState& state) {
  const std::optional<std::string>* optional_fields[] = {
      &state.owner_identity, &state.last_seen_remote_revision, &state.last_uploaded_local_bundle_hash,
      &state.last_downloaded_remote_bundle_hash};
  if (has_line_break(state.deck_uuid) || has_line_break(state.sync_server_url)) return false;
  for (const auto* field : optional_fields) {
    if (*field && has_line_break(**field)) return false;
  }
  return true;
}

void write_deck_section(std::string& out, const DeckSyncState& state) {
  out.append("\n[sync.deck]\n");
  write_line(out, "deck_uuid", state.deck_uuid);
  write_line(out, "sync_server_url", state.sync_server_url);
  const std::pair<std::string_view, const std::optional<std::string>*> optional_fields[] = {
      {"owner_identity", &state.owner_identity},
      {"last_seen_remote_revision", &state.last_seen_remote_revision},
      {"last_uploaded_local_bundle_hash", &state.last_uploaded_local_bundle_hash},
      {"last_downloaded_remote_bundle_hash", &state.last_downloaded_remote_bundle_hash},
  };
  for (const auto& [key, value] : optional_fields) {
    // An absent field gets no line, so it is read back as absent rather than as an empty text.
    if (*value) write_line(out, key, **value);
  }
}

}  // namespace

// ---- The record --------------------------------------------------------------------------------

AppConfig default_app_config() { return AppConfig{}; }

AppConfig clone_app_config(const AppConfig& config) { return config; }

// save_settings writes nothing when this returns true, so a new AppConfig field that is to be
// saved must be added here; otherwise a change to it alone would be lost. New fields of
// SettingsSection are covered by its defaulted comparison.
bool app_configs_equal(const AppConfig& left, const AppConfig& right) {
  return left.settings == right.settings && left.sync_disabled == right.sync_disabled &&
         left.last_open_deck == right.last_open_deck && left.recent_decks == right.recent_decks &&
         left.ready_card_filter == right.ready_card_filter && left.ready_card_sort == right.ready_card_sort &&
         left.ready_card_sort_direction == right.ready_card_sort_direction &&
         left.sync_server_url == right.sync_server_url && left.device_name == right.device_name &&
         left.sync_owner_identity == right.sync_owner_identity &&
         left.sync_bearer_token == right.sync_bearer_token &&
         sync_deck_states_equal(left.deck_sync_states, right.deck_sync_states);
}

// ---- Value rules ----------------------------------------------------------------------------------

bool parse_settings_bool(std::string_view text) {
  const std::string lower = ascii_lowercase(trim_white_space(text));
  return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

bool is_sync_server_disabled_value(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // The prefix is compared in its exact case, before the lower-casing that lets the words below
  // match in any ASCII case.
  if (trimmed.starts_with(kLocalDirectoryPrefix)) return true;
  const std::string lower = ascii_lowercase(trimmed);
  return lower.empty() || lower == "off" || lower == "none" || lower == "disabled";
}

std::optional<std::string> normalize_sync_server_url(const std::optional<std::string>& text) {
  if (!text || is_sync_server_disabled_value(*text) || has_line_break(*text)) return std::nullopt;
  return std::string(trim_white_space(*text));
}

std::optional<std::string> trimmed_single_line_setting(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty() || has_line_break(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<DeckSyncState> finish_sync_deck_section(SyncDeckSectionValues values) {
  if (!values.deck_uuid || !values.sync_server_url) return std::nullopt;
  if (trim_white_space(*values.sync_server_url).starts_with(kLocalDirectoryPrefix)) return std::nullopt;
  // `values` is this function's own copy, so its strings can be moved on. The UUID is
  // dereferenced, which the check at the top makes valid; the others go over as optionals, absent
  // ones included.
  auto state = new_deck_sync_state(
      std::move(*values.deck_uuid), std::move(values.sync_server_url), std::move(values.owner_identity),
      std::move(values.last_seen_remote_revision), std::move(values.last_uploaded_local_bundle_hash),
      std::move(values.last_downloaded_remote_bundle_hash));
  if (!state) return std::nullopt;
  return std::move(*state);
}

bool path_holds_line_break(const std::filesystem::path& path) { return has_line_break(path.native()); }

bool is_usable_sync_token(std::string_view token) {
  if (token.empty()) return false;
  for (const char c : token) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') return false;
  }
  return true;
}

SettingsLine read_settings_line(std::string_view raw_line) {
  const std::string_view text = trim_white_space(raw_line);
  // Tested after trimming, so an indented comment is ignored as well. A '#' or ';' further along a
  // line is part of the value.
  if (text.empty() || text.front() == '#' || text.front() == ';') return {};
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    // Tested before looking for '=', so "[a=b]" is a section named "a=b", while "[a]=b" does not
    // end in ']' and is an entry. "[sync" is neither and leaves the current section in force.
    return {SettingsLine::Kind::Section, trim_white_space(text.substr(1, text.size() - 2)), {}};
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {SettingsLine::Kind::Entry, trim_white_space(text.substr(0, equals)),
          trim_white_space(text.substr(equals + 1))};
}

bool apply_settings_value(SettingsSection& section, std::string_view key, std::string_view value) {
  for (const SettingsKey& entry : kSettingsKeys) {
    if (entry.key == key) {
      entry.read(section, value);
      // True means that the key is known, even if its value was unusable; the parser then does not
      // try the line as a state key.
      return true;
    }
  }
  return false;
}

// ---- The file's text ---------------------------------------------------------------------------

AppConfig parse_settings_ini(std::string_view text) {
  SettingsParser parser;
  for (const std::string_view line : split_lf_lines(text)) parser.line(line);
  return std::move(parser).finish();
}

std::string write_settings_ini(const AppConfig& config) {
  std::string out = "[settings]\n";
  for (const SettingsKey& entry : kSettingsKeys) {
    // The [settings] part follows the table, so a new key needs an entry there and no change here.
    if (auto value = entry.write(config.settings)) write_line(out, entry.key, *value);
  }

  out.append("\n[state]\n");
  if (config.last_open_deck && !path_holds_line_break(*config.last_open_deck)) {
    write_line(out, "last_open_deck", path_display_text(*config.last_open_deck));
  }
  // Counts the lines written, not the decks looked at, so a skipped path takes no place: of ten
  // decks with a line break in the second, the first and the third to ninth are written.
  std::size_t recent_written = 0;
  for (const auto& deck : config.recent_decks) {
    if (recent_written == kMaxRecentDecks) break;
    if (path_holds_line_break(deck)) continue;
    write_line(out, "recent_deck", path_display_text(deck));
    ++recent_written;
  }
  write_line(out, "ready_card_filter", ready_filter_key(config.ready_card_filter));
  write_line(out, "ready_card_sort", ready_sort_key(config.ready_card_sort));
  write_line(out, "ready_card_sort_direction", sort_direction_key(config.ready_card_sort_direction));

  out.append("\n[sync]\n");
  if (config.sync_disabled) {
    // Reading "none" back sets sync_disabled again. A URL the record may still hold is not
    // written.
    write_line(out, "sync_server_url", "none");
  } else {
    // With synchronisation on, there is always a server line: a missing or unusable URL is written
    // as the default server, which is also what the reader assumes without a line.
    write_line(
        out, "sync_server_url",
        normalize_sync_server_url(config.sync_server_url).value_or(std::string(kDefaultSyncServerUrl)));
  }
  if (auto device = trimmed_single_line_text(config.device_name)) write_line(out, "device_name", *device);
  // Left out while synchronisation is off, as the reader would drop an owner without a server
  // anyway.
  if (!config.sync_disabled && config.sync_owner_identity) {
    if (auto owner = trimmed_single_line_setting(*config.sync_owner_identity)) {
      write_line(out, "sync_owner_identity", *owner);
    }
  }
  // Written last, because each record opens a section of its own and a [sync] key after it would
  // be read as part of that deck's section.
  for (const DeckSyncState& state : config.deck_sync_states) {
    if (deck_state_fits_on_lines(state)) write_deck_section(out, state);
  }
  return out;
}

}  // namespace brelin
