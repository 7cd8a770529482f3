/*
 * Finds the card audio files in a deck's folder that playback would not use, and deletes them. The
 * scan parses the file names, compares them with the deck's cards and marks files whose card is
 * gone or whose side has a preferred format; it changes nothing on disk. The removal works from
 * that scan without looking at the deck again, so it acts on the state at scan time. It deletes
 * the files first and then takes the lines of those really deleted out of the manifest.
 */
#include "audio/inoperative_audio.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "audio/card_audio_files.h"
#include "audio/voice_protocol.h"
#include "common/ascii_text.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace brelin {
namespace {

using Kind = InoperativeAudioError::Kind;

// A name that follows the card audio naming.
struct CardAudioName {
  std::uint64_t card_id = 0;
  CardSide side{};
  // The lower number is the format the player tries first; the scan's comparisons depend on this
  // order.
  int format = 0;      // 0 opus, 1 wav
  bool exact = false;  // the lower-case form the player looks up
};

// Empty parts are kept, so "7..opus" gives "7", "" and "opus". The parts are views into `name` and
// must not outlive it.
std::vector<std::string_view> split_at_dots(std::string_view name) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

std::optional<CardAudioName> parse_card_audio_name(std::string_view name) {
  const std::vector<std::string_view> parts = split_at_dots(name);
  // Names with more or fewer parts, such as "7.prompt.opus.tmp", are not card audio and are
  // therefore never offered for deletion.
  if (parts.size() != 3) return std::nullopt;
  auto id = parse_decimal_u64(parts[0], PlusSign::Accepted);
  if (!id || *id == 0) return std::nullopt;
  CardAudioName parsed{*id};
  if (parts[1] == "prompt") {
    parsed.side = CardSide::Prompt;
  } else if (parts[1] == "response") {
    parsed.side = CardSide::Response;
  } else {
    return std::nullopt;
  }
  // Only the format may be in any case; the side word above has to match as written.
  const std::string format = ascii_lowercase(parts[2]);
  if (format != "opus" && format != "wav") return std::nullopt;
  parsed.format = format == "opus" ? 0 : 1;
  // The player asks for "{id}.{side}.{format}" with the id in plain decimal.
  parsed.exact = parts[2] == format && parts[0] == std::to_string(*id);
  return parsed;
}

InoperativeAudioError list_error(IoError cause) { return {Kind::ListFolder, {}, std::move(cause)}; }

struct FoundFile {
  std::string name;
  CardAudioName audio;
};

Result<std::vector<FoundFile>, InoperativeAudioError> list_card_audio_files(
    const std::filesystem::path& folder, FileSystem& fs) {
  std::vector<FoundFile> found;
  auto names = fs.list_folder(folder);
  if (!names) {
    // A missing folder means a deck without audio, not a failure.
    if (names.error().kind == IoErrorKind::NotFound) return found;
    return Err{list_error(std::move(names).error())};
  }
  for (const std::filesystem::path& entry : *names) {
    // Links are not followed, so a link is judged as a link and not by its target, unlike in the
    // player's lookup.
    auto kind = fs.file_kind(folder / entry, FollowLinks::No);
    // One entry whose kind cannot be read fails the whole scan, so no result is built on a partial
    // list.
    if (!kind) return Err{list_error(std::move(kind).error())};
    const std::string& name = entry.native();
    if (*kind != FileKind::Regular || !is_valid_utf8(name)) continue;
    if (auto audio = parse_card_audio_name(name)) found.push_back({name, *audio});
  }
  return found;
}

Result<std::string, InoperativeAudioError> read_manifest(const std::filesystem::path& path, FileSystem& fs) {
  auto text = read_whole_utf8_file(fs, path, kMaxAudioManifestBytes);
  if (!text) {
    // A missing manifest reads as empty text; no line then matches, and no manifest is created.
    if (text.error().kind == IoErrorKind::NotFound) return std::string();
    return Err{InoperativeAudioError{Kind::ReadManifest, path, std::move(text).error()}};
  }
  return std::move(text).value();
}

// Drops the manifest lines of the deleted files; gives the number dropped.
Result<std::uint64_t, InoperativeAudioError> drop_manifest_entries(
    const std::filesystem::path& folder, const std::set<std::string, std::less<>>& deleted, FileSystem& fs) {
  // With nothing deleted the manifest is not even read, so its errors cannot arise.
  if (deleted.empty()) return std::uint64_t{0};
  const std::filesystem::path path = folder / kAudioManifestName;
  auto text = read_manifest(path, fs);
  if (!text) return fail(std::move(text).error());
  std::string kept;
  std::uint64_t dropped = 0;
  for (std::string_view line : split_lf_lines(*text)) {
    // The first tab-separated field of a line is compared with the deleted names exactly, case
    // included.
    if (deleted.contains(split_tab_fields(line).front())) {
      ++dropped;
      continue;
    }
    kept.append(line);
    kept.push_back('\n');
  }
  // Leaves the manifest untouched when no line matched.
  if (dropped == 0) return dropped;
  if (auto written = write_file_atomically(path, kept, fs); !written) {
    return Err{
        InoperativeAudioError{Kind::WriteManifest, path, {written.error().kind, written.error().text}}};
  }
  return dropped;
}

}  // namespace

// Only a failed deletion names its path; the folder and manifest failures give the cause's text
// alone. NoStem has a text of its own because the scan fills in no cause text for it.
std::string inoperative_audio_error_text(const InoperativeAudioError& error) {
  switch (error.kind) {
    case Kind::NoStem:
      return "deck path has no stem";
    case Kind::DeleteFile:
      return "could not delete " + path_display_text(error.path) + ": " + error.cause.text;
    case Kind::ListFolder:
    case Kind::ReadManifest:
    case Kind::WriteManifest:
      return error.cause.text;
  }
  return error.cause.text;
}

Result<InoperativeAudioScan, InoperativeAudioError> scan_deck_audio_folder(
    const std::filesystem::path& deck_path, std::span<const Datum> cards, FileSystem& fs) {
  const std::optional<std::filesystem::path> folder = deck_audio_folder(deck_path);
  if (!folder) return Err{InoperativeAudioError{Kind::NoStem, deck_path, {IoErrorKind::InvalidInput, {}}}};
  std::unordered_set<std::uint64_t> card_ids;
  for (const Datum& card : cards) {
    // Cards without an id add nothing to the set, since audio files are tied to cards by id.
    if (card.id) card_ids.insert(*card.id);
  }
  auto found = list_card_audio_files(*folder, fs);
  if (!found) return fail(std::move(found).error());

  // The best format the player can find for each card side.
  std::map<std::pair<std::uint64_t, CardSide>, int> playable;
  // Needs a full pass before any file is judged, because a preferred format may come later in the
  // listing. Inexact names are left out: "7.prompt.OPUS" must not shadow the "7.prompt.wav" that
  // really plays.
  for (const FoundFile& file : *found) {
    if (!file.audio.exact) continue;
    auto [slot, inserted] = playable.try_emplace({file.audio.card_id, file.audio.side}, file.audio.format);
    // If the WAV file (1) is met first and the Opus file (0) second, the entry drops to 0; in the
    // other order it stays 0.
    if (!inserted) slot->second = std::min(slot->second, file.audio.format);
  }
  InoperativeAudioScan scan{*folder, {}};
  for (const FoundFile& file : *found) {
    std::optional<InoperativeReason> reason;
    // Tested first, so a file of a removed card has this reason even when a better format exists
    // beside it.
    if (!card_ids.contains(file.audio.card_id)) {
      reason = InoperativeReason::RemovedCard;
    } else if (auto best = playable.find({file.audio.card_id, file.audio.side});
               best != playable.end() && best->second < file.audio.format) {
      reason = InoperativeReason::ShadowedFormat;
    }
    if (reason) scan.files.push_back({*folder / file.name, file.name, *reason});
  }
  // Makes the result, and with it the order of deletion, independent of the order in which the
  // folder was listed.
  std::sort(
      scan.files.begin(), scan.files.end(),
      [](const InoperativeAudioFile& a, const InoperativeAudioFile& b) { return a.file_name < b.file_name; });
  return scan;
}

Result<InoperativeAudioRemoval, InoperativeAudioError> remove_inoperative_audio_files(
    const InoperativeAudioScan& scan, FileSystem& fs) {
  InoperativeAudioRemoval removal;
  // Counts what the scan planned. The counts are returned only if every deletion succeeded, so
  // they then match what was removed.
  for (const InoperativeAudioFile& file : scan.files) {
    (file.reason == InoperativeReason::RemovedCard ? removal.removed_card_files
                                                   : removal.shadowed_format_files)++;
  }
  std::set<std::string, std::less<>> deleted;
  std::optional<InoperativeAudioError> deletion_error;
  for (const InoperativeAudioFile& file : scan.files) {
    if (auto removed = fs.remove_file(file.path); !removed) {
      deletion_error = InoperativeAudioError{Kind::DeleteFile, file.path, std::move(removed).error()};
      // Stops at the first failure; files deleted before it stay deleted, and later ones are not
      // tried.
      break;
    }
    deleted.insert(file.file_name);
  }
  removal.removed_files = deleted.size();
  // Runs even after a failed deletion, so that files already gone lose their manifest lines. If
  // both steps fail, the deletion error is the one returned.
  auto dropped = drop_manifest_entries(scan.audio_folder, deleted, fs);
  if (deletion_error) return Err{std::move(*deletion_error)};
  if (!dropped) return fail(std::move(dropped).error());
  removal.manifest_entries_removed = *dropped;
  return removal;
}

}  // namespace brelin
