/*
 * Turns the sync server's answer text into records and returns an error value at the first field
 * that fails. A deck object is read twice over the same text: its string fields are picked out by
 * a scan for their keys, then the whole object is parsed for counts, names and audio formats. A
 * list is first cut into object slices that borrow the caller's text, and each slice goes through
 * the single-deck reader. The fields then go to the record constructors, whose own refusals are
 * wrapped into the same error type.
 */
#include "sync/sync_response_readers.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

#include "common/outside_text.h"
#include "common/text.h"
#include "engine/deck_uuid.h"

namespace brelin {

namespace {

using nlohmann::json;

SyncError protocol(std::string message) { return SyncError::protocol(std::move(message)); }

std::optional<unsigned> hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// Reads the four characters of a \u escape starting at `offset`, advancing it.
Result<char32_t, SyncError> read_unicode_escape(std::string_view text, std::size_t& offset) {
  // All four characters are collected before any is judged, so a text that ends early is reported
  // as short even when a character already read is not a hex digit.
  std::array<DecodedChar, 4> digits{};
  for (auto& digit : digits) {
    if (offset >= text.size()) return Err{protocol("short JSON unicode escape")};
    digit = decode_utf8_at(text, offset);
    offset += digit.length;
  }
  // Each digit moves the earlier ones up by one hex place: for 00e9 the value runs 0, 0, 14, then
  // 14 * 16 + 9 = 233, which is U+00E9. Four digits cannot exceed 0xFFFF.
  char32_t code_point = 0;
  for (const auto& digit : digits) {
    const auto value = digit.valid ? hex_value(digit.code_point) : std::nullopt;
    if (!value) return Err{protocol("invalid JSON unicode escape")};
    code_point = code_point * 16 + *value;
  }
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return Err{protocol("invalid JSON unicode scalar")};
  return code_point;
}

// Reads a JSON string literal whose opening quote is at `offset` - 1.
Result<std::string, SyncError> read_json_string(std::string_view text, std::size_t offset) {
  std::string value;
  while (offset < text.size()) {
    const char c = text[offset++];
    if (c == '"') return value;
    // Bytes are copied unchanged. Multi-byte UTF-8 passes through intact, since none of its bytes
    // can equal a quote or a backslash.
    if (c != '\\') {
      value.push_back(c);
      continue;
    }
    if (offset >= text.size()) return Err{protocol("unterminated JSON escape")};
    const char escaped = text[offset++];
    switch (escaped) {
      case '"':
      case '/':
      case '\\':
        value.push_back(escaped);
        break;
      case 'b':
        value.push_back('\b');
        break;
      case 'f':
        value.push_back('\f');
        break;
      case 'n':
        value.push_back('\n');
        break;
      case 'r':
        value.push_back('\r');
        break;
      case 't':
        value.push_back('\t');
        break;
      case 'u': {
        auto code_point = read_unicode_escape(text, offset);
        if (!code_point) return Err{std::move(code_point.error())};
        append_utf8(value, *code_point);
        break;
      }
      default:
        return Err{protocol("invalid JSON escape")};
    }
  }
  return Err{protocol("unterminated JSON string")};
}

std::string missing(std::string_view key) { return "server response is missing " + std::string(key); }

constexpr std::string_view kDeckStatus = "remote deck status";

// "{subject} contains {kind} {key}", the refusal of one field of a JSON object.
std::string field_refusal(std::string_view subject, std::string_view kind, std::string_view key) {
  return std::string(subject) + " contains " + std::string(kind) + " " + std::string(key);
}

std::string deck_field_refusal(const char* kind, const char* key) {
  return field_refusal(kDeckStatus, kind, key);
}

// A non-negative integer within 64 bits, or none when absent or null; `subject` names the object in the
// refusal.
Result<std::optional<std::uint64_t>, SyncError> json_count_field(const json& object, const std::string& key,
                                                                 std::string_view subject) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::uint64_t>{};
  // The parser stores a non-negative whole number as unsigned, so 12 is taken here. -1, 1.5 and
  // 18446744073709551616, which is one above the 64-bit maximum and therefore held as a float,
  // fall to the next check and are refused as invalid integers.
  if (found->is_number_unsigned()) return std::optional<std::uint64_t>{found->get<std::uint64_t>()};
  if (found->is_number()) return Err{protocol(field_refusal(subject, "invalid unsigned integer", key))};
  return Err{protocol(field_refusal(subject, "non-numeric", key))};
}

Result<OptionalText, SyncError> optional_json_text(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return OptionalText{};
  if (!found->is_string()) return Err{protocol(deck_field_refusal("non-string", key))};
  return OptionalText{found->get<std::string>()};
}

// Absent, null and [] all give an empty list. One element that is not a string, null included,
// refuses the whole list, so every entry returned holds a value.
Result<std::vector<OptionalText>, SyncError> optional_json_text_list(const json& object, const char* key) {
  std::vector<OptionalText> texts;
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return texts;
  if (!found->is_array()) return Err{protocol(deck_field_refusal("non-array", key))};
  for (const auto& element : *found) {
    if (!element.is_string()) return Err{protocol(deck_field_refusal("non-string", key))};
    texts.emplace_back(element.get<std::string>());
  }
  return texts;
}

Result<std::string, SyncError> required_deck_uuid(std::string_view text) {
  auto uuid_text = required_json_string_field(text, "deck_uuid");
  if (!uuid_text) return Err{std::move(uuid_text.error())};
  auto uuid = parse_uuid(*uuid_text);
  if (!uuid)
    return Err{
        protocol("server response contains invalid deck UUID: " + uuid_parse_error_text(uuid.error()))};
  return std::move(*uuid);
}

// The record constructors fail with SyncBundleError, the readers with SyncError. This wraps the
// former in the latter so that a parser can return a constructor's result directly.
template <class T>
Result<T, SyncError> as_bundle_error(Result<T, SyncBundleError> result) {
  if (!result) return Err{SyncError::bundle_refusal(std::move(result.error()))};
  return std::move(*result);
}

// The text is split completely before any object is read, so broken nesting near the end is
// reported ahead of a bad field in the first object. An empty array gives an empty list.
template <class Record, class Reader>
Result<std::vector<Record>, SyncError> parse_list(std::string_view text, Reader read) {
  auto objects = split_json_array_objects(text);
  if (!objects) return Err{std::move(objects.error())};
  std::vector<Record> records;
  records.reserve(objects->size());
  for (const std::string_view object : *objects) {
    auto record = read(object);
    if (!record) return Err{std::move(record.error())};
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

Result<OptionalText, SyncError> json_string_field(std::string_view text, std::string_view key) {
  // The needle carries both quotes and the colon, so a search for revision does not stop at
  // "expected_revision":, where the character before the word is an underscore and not a quote.
  const std::string needle = "\"" + std::string(key) + "\":";
  const std::size_t found = text.find(needle);
  if (found == std::string_view::npos) return OptionalText{};
  const std::string_view rest = trim_leading_white_space(text.substr(found + needle.size()));
  if (rest.starts_with("null")) return OptionalText{};
  if (!rest.starts_with('"')) return Err{protocol("server response contains a non-string JSON field")};
  auto value = read_json_string(rest, 1);
  if (!value) return Err{std::move(value.error())};
  return OptionalText{std::move(*value)};
}

// An empty string counts as present; only an absent key or a null is refused as missing. The
// double dereference at the end goes through the result and then the optional.
Result<std::string, SyncError> required_json_string_field(std::string_view text, std::string_view key) {
  auto value = json_string_field(text, key);
  if (!value) return Err{std::move(value.error())};
  if (!*value) return Err{protocol(missing(key))};
  return std::move(**value);
}

Result<std::vector<std::string_view>, SyncError> split_json_array_objects(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // The length test comes first because front and back need a non-empty view, and the slice below
  // subtracts 2 from the size.
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
    return Err{protocol("server response is not a JSON array")};
  const std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
  std::vector<std::string_view> objects;
  // Only braces count towards the depth, and a slice is cut when it returns to 0. For
  // {"a":{"b":1}},{"c":2} the depth runs 1, 2, 1, 0 and the first slice covers indexes 0 to 12;
  // the second starts at 14 and ends at 20, so it is 20 - 14 + 1 = 7 bytes long.
  std::size_t depth = 0;
  std::size_t object_start = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t index = 0; index < inner.size(); ++index) {
    const char c = inner[index];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{') {
      if (depth == 0) object_start = index;
      ++depth;
    } else if (c == '}') {
      // Tested before the decrement because `depth` is unsigned and would wrap from 0 to its
      // maximum.
      if (depth == 0) return Err{protocol("invalid JSON object nesting")};
      if (--depth == 0) objects.push_back(inner.substr(object_start, index - object_start + 1));
    }
  }
  if (depth != 0 || in_string) return Err{protocol("unterminated JSON in server response")};
  return objects;
}

Result<DeckVisibility, SyncError> parse_remote_visibility(std::string text) {
  if (text == "public") return DeckVisibility::Public;
  if (text == "unlisted") return DeckVisibility::Unlisted;
  if (text == "private") return DeckVisibility::Private;
  return Err{protocol("server response has unknown visibility " + outside_text_for_message(text))};
}

Result<RemoteDeckDetails, SyncError> parse_remote_deck_details(std::string_view object_text) {
  json object;
  try {
    object = json::parse(object_text);
  } catch (const json::exception& error) {
    return Err{protocol(std::string("invalid remote deck status JSON: ") + error.what())};
  }
  // A lookup on an array or a scalar finds nothing, so without this check [] would pass as a
  // status with each field absent.
  if (!object.is_object()) return Err{protocol("remote deck status is not a JSON object")};
  auto title = optional_json_text(object, "title");
  if (!title) return Err{std::move(title.error())};
  auto deck_name = optional_json_text(object, "deck_name");
  if (!deck_name) return Err{std::move(deck_name.error())};
  auto card_count = json_count_field(object, "card_count", kDeckStatus);
  if (!card_count) return Err{std::move(card_count.error())};
  auto audio_file_count = json_count_field(object, "audio_file_count", kDeckStatus);
  if (!audio_file_count) return Err{std::move(audio_file_count.error())};
  auto managed_count = json_count_field(object, "managed_audio_file_count", kDeckStatus);
  if (!managed_count) return Err{std::move(managed_count.error())};
  auto formats = optional_json_text_list(object, "audio_formats");
  if (!formats) return Err{std::move(formats.error())};
  return as_bundle_error(new_remote_deck_details(std::move(*title), std::move(*deck_name), *card_count,
                                                 *audio_file_count, *managed_count, std::move(*formats)));
}

// Fields are checked in the order written, and the first failure is the one reported. The five
// string fields are required, unlike the detail fields, whose readers accept an absent key.
Result<RemoteDeck, SyncError> parse_remote_deck(std::string_view object_text) {
  auto deck_uuid = required_deck_uuid(object_text);
  if (!deck_uuid) return Err{std::move(deck_uuid.error())};
  auto revision = required_json_string_field(object_text, "revision");
  if (!revision) return Err{std::move(revision.error())};
  auto visibility_text = required_json_string_field(object_text, "visibility");
  if (!visibility_text) return Err{std::move(visibility_text.error())};
  auto visibility = parse_remote_visibility(std::move(*visibility_text));
  if (!visibility) return Err{std::move(visibility.error())};
  auto owner = required_json_string_field(object_text, "owner_identity");
  if (!owner) return Err{std::move(owner.error())};
  auto content_hash = required_json_string_field(object_text, "content_bundle_hash");
  if (!content_hash) return Err{std::move(content_hash.error())};
  // Parses the same text in full. Syntax errors that the key scan stepped over are therefore still
  // refused here, though only once the string fields have been read.
  auto details = parse_remote_deck_details(object_text);
  if (!details) return Err{std::move(details.error())};
  return as_bundle_error(new_remote_deck(std::move(*deck_uuid), std::move(*revision), *visibility,
                                         std::move(*owner), std::move(*content_hash), std::move(*details)));
}

Result<RemoteDeckWithHistory, SyncError> parse_own_remote_deck(std::string_view object_text) {
  auto deck = parse_remote_deck(object_text);
  if (!deck) return Err{std::move(deck.error())};
  // History hash and device name may be absent, so the optional reader is used: none is passed on
  // to the constructor, while a value of another type still refuses the deck.
  auto history_hash = json_string_field(object_text, "study_history_bundle_hash");
  if (!history_hash) return Err{std::move(history_hash.error())};
  auto device = json_string_field(object_text, "last_upload_device_name");
  if (!device) return Err{std::move(device.error())};
  return as_bundle_error(
      remote_deck_with_study_history(std::move(*deck), std::move(*history_hash), std::move(*device)));
}

Result<std::vector<RemoteDeck>, SyncError> parse_remote_deck_list(std::string_view text) {
  return parse_list<RemoteDeck>(text, parse_remote_deck);
}

Result<std::vector<RemoteDeckWithHistory>, SyncError> parse_own_remote_deck_list(std::string_view text) {
  return parse_list<RemoteDeckWithHistory>(text, parse_own_remote_deck);
}

Result<std::optional<std::uint64_t>, SyncError> quota_number_field(const json& object,
                                                                   const std::string& key) {
  return json_count_field(object, key, "quota response");
}

Result<SyncQuota, SyncError> parse_sync_quota(std::string_view text) {
  json object;
  try {
    object = json::parse(text);
  } catch (const json::exception& error) {
    return Err{protocol(std::string("invalid quota JSON: ") + error.what())};
  }
  if (!object.is_object()) return Err{protocol("quota response is not a JSON object")};
  SyncQuota quota;
  // Pairs each key with the member it fills, so one loop applies the same rules to all of them; a
  // new quota member needs an entry here to be read. The pointers refer to the local `quota`,
  // which stays in place until the loop is done.
  const std::pair<const char*, std::optional<std::uint64_t>*> fields[] = {
      {"max_decks_per_owner", &quota.max_decks_per_owner},
      {"max_storage_bytes_per_owner", &quota.max_storage_bytes_per_owner},
      {"max_storage_bytes_total", &quota.max_storage_bytes_total},
      {"owner_deck_count", &quota.owner_deck_count},
      {"owner_storage_bytes", &quota.owner_storage_bytes},
  };
  for (const auto& [key, slot] : fields) {
    auto value = quota_number_field(object, key);
    if (!value) return Err{std::move(value.error())};
    *slot = *value;
  }
  return quota;
}

Result<SyncUploadReceipt, SyncError> parse_sync_upload_receipt(std::string_view text) {
  auto revision = required_json_string_field(text, "revision");
  if (!revision) return Err{std::move(revision.error())};
  auto bundle_hash = required_json_string_field(text, "bundle_hash");
  if (!bundle_hash) return Err{std::move(bundle_hash.error())};
  return as_bundle_error(new_sync_upload_receipt(std::move(*revision), std::move(*bundle_hash)));
}

Result<RevisionConflict, SyncError> parse_revision_conflict_body(std::string_view text) {
  auto error = json_string_field(text, "error");
  // An unreadable or different error field is not reported here; the body then gets its chance as
  // plain text below.
  if (error && *error == "revision_conflict") {
    auto expected = json_string_field(text, "expected_revision");
    auto actual = json_string_field(text, "actual_revision");
    // This tests whether the reads succeeded, not whether a revision is there. With
    // expected_revision null and actual_revision "r2" the conflict is returned as none against r2.
    if (expected && actual) return RevisionConflict{std::move(*expected), std::move(*actual)};
  }
  constexpr std::string_view kPrefix = "remote revision conflict: expected ";
  constexpr std::string_view kFound = ", found ";
  // For "remote revision conflict: expected none, found r7" the rest is "none, found r7", which
  // splits at the first separator into none, read as no revision, and r7.
  if (text.starts_with(kPrefix)) {
    const std::string_view rest = text.substr(kPrefix.size());
    const std::size_t separator = rest.find(kFound);
    if (separator != std::string_view::npos) {
      return RevisionConflict{parse_conflict_revision_text(rest.substr(0, separator)),
                              parse_conflict_revision_text(rest.substr(separator + kFound.size()))};
    }
  }
  return Err{protocol(outside_text_for_message(text))};
}

OptionalText parse_conflict_revision_text(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty() || trimmed == "none") return std::nullopt;
  return std::string(trimmed);
}

Result<std::string, SyncError> required_response_header(const std::map<std::string, std::string>& headers,
                                                        const std::string& name) {
  // The lookup is case-sensitive, so `name` must be spelled as the map's keys are. A header
  // present with an empty value is returned, not refused.
  const auto found = headers.find(name);
  if (found == headers.end()) return Err{protocol("server response is missing " + name + " header")};
  return found->second;
}

Result<bool, SyncError> parse_bool_header(std::string_view name, std::string_view value) {
  if (value == "true") return true;
  if (value == "false") return false;
  return Err{protocol("server response has invalid " + std::string(name))};
}

}  // namespace brelin
