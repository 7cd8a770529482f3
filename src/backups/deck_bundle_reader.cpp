/*
 * Turns a bundle into a BundleRestorePlan without writing anything. open_deck_bundle opens the
 * archive within its size limits, checks every entry name while looking for the root deck, and
 * only then classifies the entries, since the names they must match come from the deck, which may
 * stand anywhere in the archive. retarget_bundle_entries later adapts a plan to another deck path
 * from the plan alone, without opening the archive again. Both list the files already in the way
 * through existing_restore_targets.
 */
#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "backups/deck_bundle.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "engine/deck_format.h"
#include "engine/deck_paths.h"

namespace brelin {

namespace {

constexpr std::size_t kReadChunk = 65536;

// InvalidData marks bundle contents or target names refused by the checks here; Other, below,
// carries ZipReader's own error texts and the entry size limit.
FileOpError invalid_data(std::string text) { return FileOpError{IoErrorKind::InvalidData, std::move(text)}; }
FileOpError library_error(std::string text) { return FileOpError{IoErrorKind::Other, std::move(text)}; }

// The deck entry found by the first pass.
struct DeckEntry {
  // Position in the archive, kept so that the deck can be opened again without a search by name.
  std::uint64_t index = 0;
  std::filesystem::path path;
};

// Entries stand in archive order. An empty deck is no error at this stage; open_deck_bundle
// refuses it.
struct FirstPass {
  std::vector<BundleEntry> entries;
  std::optional<DeckEntry> deck;
};

Result<FirstPass, FileOpError> check_entry_names(ZipReader& archive) {
  FirstPass pass;
  // Holds split components, not raw names, so that spellings leading to one path collide: "a/b"
  // and "a//b", or "a" and "a/".
  std::set<std::vector<std::string>> seen;
  for (std::uint64_t index = 0; index < archive.entry_count(); ++index) {
    // The opened entry is dropped at once; opening it makes an entry the archive library rejects
    // fail the bundle now, not in the middle of an extraction.
    if (auto opened = archive.open_entry(index); !opened)
      return Err{library_error(std::move(opened).error())};
    const std::string name = archive.entry_name(index);
    if (auto problem = bundle_entry_name_problem(name)) return Err{invalid_data(*problem)};
    auto components = entry_name_components(name);
    auto path = path_of_components(components);
    if (!seen.insert(components).second)
      return Err{invalid_data("duplicate archive entry: " + outside_text_for_message(path.native()))};
    // Must come from the raw name, since the path built from the components has lost the trailing
    // slash.
    const bool is_directory = name.back() == '/';
    if (is_root_deck_entry(path)) {
      if (is_directory) return Err{invalid_data("the deck entry is a directory")};
      if (pass.deck) return Err{invalid_data("the bundle contains more than one root deck file")};
      pass.deck = DeckEntry{index, path};
    }
    // Source and target start out equal. Retargeting changes the target alone, because the source
    // is what finds the entry in the archive again.
    pass.entries.push_back(BundleEntry{path, path, is_directory});
  }
  return pass;
}

Result<std::string, FileOpError> read_deck_text(ZipReader& archive, std::uint64_t index) {
  auto bytes = read_bundle_entry(archive, index);
  if (!bytes) return fail(std::move(bytes).error());
  if (!is_valid_utf8(*bytes))
    return Err{invalid_data("could not read the deck file: stream did not contain valid UTF-8")};
  return std::move(bytes).value();
}

// What the entry is to the deck, or why it does not belong in the bundle.
enum class EntryRole { Deck, ReviewDatabase, SidecarFolder, SidecarFile };

// Compares paths exactly, with case. For "Spanish.brelin-deck", the file "Spanish/a.opus" is a
// SidecarFile, the directory "Spanish/" a SidecarFolder, and "notes.txt" is refused. Files below
// the sidecar folder are accepted whatever their extension.
Result<EntryRole, FileOpError> classify_entry(const BundleEntry& entry, const DerivedNames& names) {
  const auto& path = entry.source_path;
  if (path == std::filesystem::path(names.deck_file_name)) {
    if (entry.is_directory) return Err{invalid_data("the deck entry is a directory")};
    return EntryRole::Deck;
  }
  if (path == std::filesystem::path(names.review_db_name)) {
    if (entry.is_directory) return Err{invalid_data("the review database entry is a directory")};
    return EntryRole::ReviewDatabase;
  }
  if (first_component_is(path, names.stem)) {
    if (entry.is_directory) return EntryRole::SidecarFolder;
    // A file named like the stem itself would take the place of the folder that the audio files
    // need.
    if (std::distance(path.begin(), path.end()) == 1) {
      return Err{
          invalid_data("sidecar root must be a directory: " + outside_text_for_message(path.native()))};
    }
    return EntryRole::SidecarFile;
  }
  return Err{invalid_data("unexpected archive entry: " + outside_text_for_message(path.native()))};
}

bool target_exists(FileSystem& fs, const std::filesystem::path& target) {
  auto exists = path_exists(fs, target);
  return !exists || *exists;  // a target that cannot be checked is treated as present, so it is never
                              // overwritten unbacked
}

// std::unique drops only neighbouring duplicates, hence the sort first. The order also matters to
// the restore, which looks up the deck in existing_targets by binary search.
void sort_unique(std::vector<std::filesystem::path>& paths) {
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

// Bounds what a restore may write, before any entry is read.
Result<void, FileOpError> check_bundle_size_limits(const ZipReader& archive) {
  if (archive.entry_count() > kMaxBundleEntries) {
    return Err{invalid_data("the bundle has more than " + std::to_string(kMaxBundleEntries) + " entries")};
  }
  std::uint64_t total = 0;
  for (std::uint64_t index = 0; index < archive.entry_count(); ++index) {
    auto size = archive.declared_size(index);
    if (!size) return Err{library_error(std::move(size).error())};
    // Compares with the room left instead of adding first, so a huge declared size cannot wrap the
    // sum. With 6 GiB counted, 2 GiB are left and a 3 GiB entry is refused, while one of exactly 2
    // GiB passes. As total never exceeds the limit, the subtraction cannot wrap either.
    if (*size > kMaxBundleDeclaredBytes - total)
      return Err{invalid_data("the bundle's entries declare more than 8 GiB in total")};
    total += *size;
  }
  return Ok{};
}

}  // namespace

Result<std::string, FileOpError> read_bundle_entry(ZipReader& archive, std::uint64_t index,
                                                   std::uint64_t limit) {
  auto entry = archive.open_entry(index);
  if (!entry) return Err{library_error(std::move(entry).error())};
  // Refuses by declared size before any data is read; an entry of exactly the limit passes.
  if (entry->declared_size() > limit) {
    return Err{library_error("entry is larger than " + std::to_string(limit) + " bytes")};
  }
  // Grows with what actually inflates: the declared size is the sender's claim.
  std::string bytes;
  std::array<char, kReadChunk> buffer;
  while (true) {
    auto got = entry->read(buffer);
    if (!got) return Err{library_error(std::move(got).error())};
    // A read of zero bytes is the end of the entry, so an empty entry returns an empty text.
    if (*got == 0) return bytes;
    // Only the first *got bytes of the buffer are valid. An entry of 150000 bytes takes at least
    // three reads, the last of them shorter than the buffer.
    bytes.append(buffer.data(), *got);
  }
}

std::vector<std::filesystem::path> existing_restore_targets(const std::vector<BundleEntry>& entries,
                                                            const std::filesystem::path& folder,
                                                            FileSystem& fs) {
  std::vector<std::filesystem::path> existing;
  for (const auto& entry : entries) {
    // A folder that already exists is not overwritten, so only files count as being in the way.
    if (entry.is_directory) continue;
    auto target = folder / entry.target_path;
    if (target_exists(fs, target)) existing.push_back(std::move(target));
  }
  sort_unique(existing);
  return existing;
}

Result<BundleRestorePlan, FileOpError> open_deck_bundle(const std::filesystem::path& bundle,
                                                        const std::filesystem::path& target_folder,
                                                        FileSystem& fs) {
  auto archive = open_bundle_archive(bundle, fs);
  if (!archive) return fail(std::move(archive).error());
  auto pass = check_entry_names(*archive);
  if (!pass) return fail(std::move(pass).error());
  if (!pass->deck) return Err{invalid_data("the bundle does not contain a root .brelin-deck file")};

  // The root deck path has a single component, so its native text is the file name.
  auto names = derive_bundle_names(pass->deck->path.native());
  if (!names) return Err{invalid_data("the deck file has no usable stem")};
  auto text = read_deck_text(*archive, pass->deck->index);
  if (!text) return fail(std::move(text).error());
  // Parsing supplies the card count and UUID, and also refuses a bundle with an unreadable deck
  // before a restore starts.
  auto deck = parse_deck(*text);
  if (!deck) return Err{invalid_data("could not read the deck file: " + deck_parse_error_text(deck.error()))};

  BundleRestorePlan plan;
  for (const auto& entry : pass->entries) {
    auto role = classify_entry(entry, *names);
    if (!role) return fail(std::move(role).error());
    // Directories are classified, so that a stray one is refused, but not counted. A deck, its
    // review database, "Spanish/" and "Spanish/a.opus" give file_count 3 and audio_file_count 1.
    if (entry.is_directory) continue;
    ++plan.file_count;
    if (is_bundle_sidecar_audio_entry(entry.source_path, names->stem)) ++plan.audio_file_count;
    if (*role == EntryRole::ReviewDatabase) plan.includes_review_database = true;
  }
  // Has to run before the entries are moved into the plan below.
  plan.existing_targets = existing_restore_targets(pass->entries, target_folder, fs);
  plan.deck_file_name = names->deck_file_name;
  plan.target_deck_path = target_folder / plan.deck_file_name;
  plan.card_count = deck->datums.size();
  plan.deck_uuid = get_deck_uuid(*deck);
  plan.entries = std::move(pass->entries);
  return plan;
}

// Works on a copy and leaves the given plan as it was, also on failure. The folder and the file
// name may both differ from the plan's.
Result<BundleRestorePlan, FileOpError> retarget_bundle_entries(const BundleRestorePlan& plan,
                                                               const std::filesystem::path& target_deck_path,
                                                               FileSystem& fs) {
  auto target_folder = folder_or_current(target_deck_path);
  auto file_name = path_file_name(target_deck_path);
  if (!file_name || file_name->empty() || !is_valid_utf8(file_name->native())) {
    return Err{invalid_data("restore target deck path has no usable file name")};
  }
  const std::string target_name = file_name->native();
  if (!is_root_deck_entry(target_name)) {
    return Err{invalid_data("restore target must be a root .brelin-deck file: " + target_name)};
  }
  BundleRestorePlan retargeted = plan;
  retargeted.target_deck_path = target_folder / target_name;
  // With the file name unchanged, the relative targets still hold; only the folder may be new, so
  // just the list of existing files is made again.
  if (target_name == plan.deck_file_name) {
    retargeted.existing_targets = existing_restore_targets(plan.entries, target_folder, fs);
    return retargeted;
  }
  // Derived from the plan's current deck name and matched against target paths, not source paths,
  // so a plan that was already retargeted can be retargeted again.
  auto source = derive_bundle_names(plan.deck_file_name);
  if (!source) return Err{invalid_data("source deck file has no usable stem")};
  auto target = derive_bundle_names(target_name);
  if (!target) return Err{invalid_data("restore target deck file has no usable stem")};

  for (auto& entry : retargeted.entries) {
    const auto& from = entry.target_path;
    if (from == std::filesystem::path(source->deck_file_name)) {
      entry.target_path = target->deck_file_name;
    } else if (from == std::filesystem::path(source->review_db_name)) {
      entry.target_path = target->review_db_name;
    } else if (first_component_is(from, source->stem)) {
      // Swaps the first component and keeps the rest: from "Spanish" to "Italian",
      // "Spanish/unit1/a.opus" becomes "Italian/unit1/a.opus". Built in a separate path because
      // `from` refers to the target_path being replaced.
      std::filesystem::path renamed = target->stem;
      for (auto part = std::next(from.begin()); part != from.end(); ++part) renamed /= *part;
      entry.target_path = renamed;
    } else {
      return Err{invalid_data("could not retarget unexpected bundle entry: " +
                              outside_text_for_message(from.native()))};
    }
  }
  retargeted.deck_file_name = target_name;
  // Listed only after the renaming, since the files in the way are those under the new names.
  retargeted.existing_targets = existing_restore_targets(retargeted.entries, target_folder, fs);
  return retargeted;
}

// Both the planning and the later extraction open the bundle through here, so the size limits are
// checked again on the file as it is at the restore.
Result<ZipReader, FileOpError> open_bundle_archive(const std::filesystem::path& bundle, FileSystem& fs) {
  auto file = fs.open_for_reading(bundle);
  if (!file) return Err{io_error_with_context("could not open deck bundle", bundle, file.error())};
  auto archive = ZipReader::open(std::move(file).value());
  if (!archive) {
    return Err{io_error_with_context("could not read deck bundle", bundle,
                                     IoError{IoErrorKind::Other, std::move(archive).error()})};
  }
  if (auto checked = check_bundle_size_limits(*archive); !checked) return fail(std::move(checked).error());
  return std::move(archive).value();
}

}  // namespace brelin
