/*
 * Decides which local file a downloaded deck belongs to by comparing the UUID stored inside deck
 * files, not their names. The lookup goes from cheap to costly: the UUID already known for the
 * current deck, then the candidate files, then a scan of the decks folder that parses deck files
 * until one matches. Choosing a new path is a separate step that tries a fixed series of names
 * against the bundle's restore plan. Both take the file system as a parameter and share no state,
 * so an answer holds for the moment it was given.
 */
#include "sync/sync_local_decks.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "engine/deck_format.h"

namespace brelin {

namespace {

// Bounds the search for a free name. With the natural target, the unnumbered name and numbers 2 to
// 1000, there are 1,001 candidates.
constexpr int kLastSyncedNameNumber = 1000;

bool is_deck_file_name(const std::filesystem::path& name) {
  // `auto` makes a copy here, which is needed because native() refers into the temporary path that
  // extension() returns. The UTF-8 check comes first, so a name with an undecodable extension is
  // passed over before it is lowered.
  const auto extension = name.extension().native();
  return is_valid_utf8(extension) && ascii_lower_extension(name) == ".brelin-deck";
}

// The first deck file of the decks folder, in name order, that carries the UUID.
Result<std::optional<std::filesystem::path>, FileOpError> find_in_decks_folder(
    std::string_view deck_uuid, const std::filesystem::path& decks_folder, FileSystem& fs) {
  auto names = fs.list_folder(decks_folder);
  if (!names) {
    // A decks folder that does not exist yet simply holds no match; other listing failures are
    // reported.
    if (names.error().kind == IoErrorKind::NotFound) return std::optional<std::filesystem::path>();
    return Err{io_error_with_context("could not inspect local decks directory for sync download target",
                                     decks_folder, names.error())};
  }
  // Sorting makes the choice repeatable when two files carry the same UUID, whatever order the
  // file system lists them in.
  std::sort(names->begin(), names->end());
  for (const auto& name : *names) {
    const auto path = decks_folder / name;
    auto kind = fs.file_kind(path, FollowLinks::No);
    if (!kind) {
      return Err{
          io_error_with_context("could not inspect local decks directory entry for sync download target",
                                decks_folder, kind.error())};
    }
    // Filters by kind and name first, so other entries are never opened or parsed.
    if (*kind != FileKind::Regular || !is_deck_file_name(name)) continue;
    auto uuid = read_local_deck_uuid(path, fs);
    // Unlike an unreadable candidate, an unreadable deck here ends the search: it might be the
    // match, and answering "none" would hide that.
    if (!uuid) return fail(std::move(uuid).error());
    if (*uuid == deck_uuid) return std::optional(path);
  }
  return std::optional<std::filesystem::path>();
}

// The natural target, "synced-{uuid}.brelin-deck", then "synced-{uuid}-{n}.brelin-deck" for n from 2.
std::vector<std::filesystem::path> synced_deck_candidates(const std::filesystem::path& decks_folder,
                                                          std::string_view deck_uuid,
                                                          const std::filesystem::path& natural_target) {
  const std::string stem = "synced-" + std::string(deck_uuid);
  std::vector<std::filesystem::path> candidates{natural_target, decks_folder / (stem + ".brelin-deck")};
  for (int number = 2; number <= kLastSyncedNameNumber; ++number) {
    candidates.push_back(decks_folder / (stem + "-" + std::to_string(number) + ".brelin-deck"));
  }
  return candidates;
}

}  // namespace

Result<std::optional<std::string>, FileOpError> read_local_deck_uuid(const std::filesystem::path& path,
                                                                     FileSystem& fs) {
  // Checked apart from the read so that a missing file gives an empty result instead of an error.
  // A file that vanishes between the two steps still gives a read error.
  auto exists = path_exists(fs, path);
  if (!exists) return Err{io_error_with_context("could not inspect local deck file", path, exists.error())};
  if (!*exists) return std::optional<std::string>();
  auto text = read_whole_utf8_file(fs, path, kMaxDeckFileBytes);
  if (!text) return Err{io_error_with_context("could not read local deck file", path, text.error())};
  auto deck = parse_deck(*text);
  if (!deck) {
    return Err{io_error_with_context("could not parse local deck file", path,
                                     IoError{IoErrorKind::InvalidData, deck_parse_error_text(deck.error())})};
  }
  return get_deck_uuid(*deck);
}

Result<std::optional<std::filesystem::path>, FileOpError> find_local_deck_by_uuid(
    std::string_view deck_uuid, const std::filesystem::path& current_deck_path,
    const std::optional<std::string>& current_deck_uuid, std::span<const std::filesystem::path> candidates,
    const std::filesystem::path& decks_folder, FileSystem& fs) {
  // An empty optional never equals a string, so an unknown current UUID falls through to the
  // search. A match returns without touching the disk.
  if (current_deck_uuid == deck_uuid) return std::optional(current_deck_path);
  for (const auto& candidate : candidates) {
    auto kind = fs.file_kind(candidate, FollowLinks::Yes);
    if (!kind || *kind != FileKind::Regular) continue;
    // A recent deck that cannot be read is not the one sought; the decks folder is searched next.
    auto uuid = read_local_deck_uuid(candidate, fs);
    // Two layers are tested: the read must succeed, and the UUID inside must be present and equal.
    // A deck without a UUID compares unequal and is skipped.
    if (uuid && *uuid == deck_uuid) return std::optional(candidate);
  }
  return find_in_decks_folder(deck_uuid, decks_folder, fs);
}

Result<std::filesystem::path, FileOpError> choose_synced_deck_path(const std::filesystem::path& decks_folder,
                                                                   std::string_view deck_uuid,
                                                                   const BundleRestorePlan& bundle,
                                                                   FileSystem& fs) {
  auto created = fs.create_folders(decks_folder);
  if (!created)
    return Err{io_error_with_context("could not create decks directory", decks_folder, created.error())};
  for (const auto& candidate : synced_deck_candidates(decks_folder, deck_uuid, bundle.target_deck_path)) {
    // The whole plan is recomputed for each name and accepted only with no existing targets, so a
    // free deck name alone is not enough. An error from the recomputation ends the search instead
    // of moving on to the next name.
    auto plan = retarget_bundle_entries(bundle, candidate, fs);
    if (!plan) return fail(std::move(plan).error());
    if (plan->existing_targets.empty()) return candidate;
  }
  return Err{
      FileOpError{IoErrorKind::AlreadyExists,
                  "could not find a non-overwriting local path for synced deck " + std::string(deck_uuid)}};
}

}  // namespace brelin
