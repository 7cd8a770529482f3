// Full-deck bundles: one ZIP archive with a deck file at its root, optionally its review database, and the
// deck's sidecar folder (the folder beside the deck named like its stem, holding the cards' audio).
//
// Writing: every bundle is written by write_deck_bundle (or its snapshot form) into a temporary file beside
// the destination, flushed and moved over the destination, so the destination holds either its old content or
// the complete new archive. Entries: the deck file, the review database, then the sidecar tree depth first in
// byte order of the names; fixed entry settings (see ZipWriter), so the bytes depend only on names and
// content. Files compressed already (Opus, Ogg and other compressed audio, pictures, archives; known by their
// extension) are stored as they are, every other file deflated.
//
// Reading and restore: bundles may come from other users, so open_deck_bundle checks every entry name before
// anything else happens and restore_deck_bundle extracts into a fresh staging folder, checks the deck and the
// review database there and writes a safety backup before it moves anything into place.
//
// No function keeps state between calls or takes a lock; any thread may call them, one call per bundle file
// and destination at a time. Failures are FileOpError values (kind and whole text). The FileSystem argument
// exists for tests; production callers leave it at its default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backups/deck_bundle_names.h"
#include "backups/zip_archive.h"
#include "common/progress.h"
#include "common/result.h"
#include "engine/deck_format.h"
#include "engine/review_store.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// ---- Writing ----

// The review database of a bundle: `source_path` gives the bytes, the file name of `entry_name_path` the
// entry name (the deck's real review database path, also when the bytes come from a snapshot). Deflated on
// several threads (backups/threaded_deflate.h) when `deflate_on_threads`: quicker for a large database, but
// other bytes than the single stream of every other bundle.
struct BundleReviewDatabase {
  std::filesystem::path source_path;
  std::filesystem::path entry_name_path;
  bool deflate_on_threads = false;
};

struct BundleWriteResult {
  std::filesystem::path bundle_path;
  std::uint64_t file_count = 0;  // file entries: the deck, the review database, each sidecar file
};

// Writes the bundle of `deck` to `destination`, replacing any file there.
// Errors: "deck file not found: <deck>" (NotFound; nothing is created), "the deck has too many files for one
// bundle: more than 250000 entries" (InvalidData), "could not create bundle destination
// directory", the errors of allocate_temporary_file_path, "could not create temporary deck bundle", "could
// not open bundle file", "could not read bundle file", "could not write file into deck bundle" (with the
// entry name; also for a file past 4,294,967,295 bytes), "could not read sidecar directory", "could not read
// sidecar directory entry", "could not add file to deck bundle <path>: <why a restore would refuse its name>"
// (InvalidData), the library's message alone (Other), "could not finish temporary deck bundle", "could not
// flush temporary deck bundle" and the system's error of the final replace. On failure the temporary file is
// removed and the destination keeps its old content.
// `progress` hears how far the archive's writing has got. Threads: any; `progress` is called on the caller's.
[[nodiscard]] Result<BundleWriteResult, FileOpError> write_deck_bundle(
    const std::filesystem::path& deck, const std::filesystem::path& destination,
    const std::optional<BundleReviewDatabase>& review_database, FileSystem& fs = system_file_system(),
    const ProgressSink& progress = {});

// Takes a snapshot of the open `store` beside the destination and bundles it as the review database named
// after `review_db`; the snapshot is removed before returning. The caller must not use `store` meanwhile.
// Errors: those of write_deck_bundle, and "could not snapshot review database from <review_db> to <snapshot>:
// <store error>" (Other).
[[nodiscard]] Result<BundleWriteResult, FileOpError> write_deck_bundle_with_review_snapshot(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& destination, FileSystem& fs = system_file_system(),
    const ProgressSink& progress = {});

// The same with the database copied page for page (copy_review_database) instead of compacted and deflated
// on several threads: for a backup that must be written quickly. Errors: as
// write_deck_bundle_with_review_snapshot.
[[nodiscard]] Result<BundleWriteResult, FileOpError> write_deck_bundle_with_review_copy(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& destination, FileSystem& fs, const ProgressSink& progress);

// Adds a file entry whose data is streamed from `source` when the archive is finished; the data's failures
// then come back from ZipWriter::finish as "could not open bundle file", "could not read bundle file" or
// "could not write file into deck bundle". Errors here: the library's message alone (Other).
[[nodiscard]] Result<void, FileOpError> add_file_to_bundle(const std::filesystem::path& source,
                                                           std::string_view entry_name, ZipWriter& writer,
                                                           FileSystem& fs = system_file_system());

// Paths that the sidecar walk never stores.
struct BundleSkipPaths {
  std::filesystem::path destination;
  std::filesystem::path temporary_bundle;
  std::filesystem::path default_review_db;
  std::optional<std::filesystem::path> review_source;
};

// Adds the content of `folder` recursively, named relative to `base` with "/" separators; symbolic links are
// neither followed nor stored. Counts each file added in `file_count`.
[[nodiscard]] Result<void, FileOpError> add_sidecar_directory_to_bundle(
    const std::filesystem::path& folder, const std::filesystem::path& base, const BundleSkipPaths& skip,
    ZipWriter& writer, std::uint64_t& file_count, FileSystem& fs = system_file_system());

// True when the paths' components are equal, or when both resolve to canonical paths that are. Never fails.
bool paths_refer_to_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// ---- Reading and restore ----

struct BundleEntry {
  std::filesystem::path source_path;  // the entry's path inside the archive; never changed
  std::filesystem::path target_path;  // where it goes, relative to the target folder
  bool is_directory = false;
};

struct BundleRestorePlan {
  std::string deck_file_name;
  std::filesystem::path target_deck_path;
  std::vector<std::filesystem::path> existing_targets;  // sorted, unique
  std::vector<BundleEntry> entries;                     // archive order, directories included
  std::uint64_t card_count = 0;
  std::uint64_t audio_file_count = 0;
  std::uint64_t file_count = 0;
  bool includes_review_database = false;
  std::optional<std::string> deck_uuid;  // the bundled deck's canonical deck UUID, none without a valid one
};

struct RestoreOutcome {
  BundleRestorePlan plan;
  std::optional<std::filesystem::path> safety_backup_path;
};

// Largest deck entry read into memory: the largest deck file.
inline constexpr std::uint64_t kMaxDeckEntryBytes = kMaxDeckFileBytes;
// Most entries of a bundle, written or read: four audio files a card of a 50,000-card deck (both sides, both
// formats) with room to spare; and most uncompressed bytes declared by all entries together of a bundle
// that is read.
inline constexpr std::uint64_t kMaxBundleEntries = 250000;
inline constexpr std::uint64_t kMaxBundleDeclaredBytes = 8ull * 1024 * 1024 * 1024;

// What the writer checks before it finishes a bundle of `entry_count` entries, so that it never writes one
// that a restore refuses. Errors: "the deck has too many files for one bundle: more than 250000 entries"
// (InvalidData).
[[nodiscard]] Result<void, FileOpError> check_bundle_entry_count(std::uint64_t entry_count);

// The whole data of one entry, CRC-checked. Errors: the library's message alone (Other); an entry declaring
// more than `limit` bytes is refused unread.
[[nodiscard]] Result<std::string, FileOpError> read_bundle_entry(ZipReader& archive, std::uint64_t index,
                                                                 std::uint64_t limit = kMaxDeckEntryBytes);

// The folder joined with each non-directory entry's target path where something exists (links followed),
// sorted and without duplicates.
std::vector<std::filesystem::path> existing_restore_targets(const std::vector<BundleEntry>& entries,
                                                            const std::filesystem::path& folder,
                                                            FileSystem& fs = system_file_system());

// Reads and checks the bundle and makes its plan for `target_folder`; changes nothing on disk.
// Errors: "could not open deck bundle", "could not read deck bundle" (Other), the library's message alone
// (Other) for an entry it cannot open or read, and (InvalidData) the bundle-limit texts of
// open_bundle_archive, the entry-name texts of bundle_entry_name_problem, "duplicate archive entry: <path>",
// "the deck entry is a directory", "the bundle contains more than one root deck file", "the bundle does not
// contain a root .brelin-deck file", "the deck file has no usable stem", "could not read the deck file:
// <parse error>", "the review database entry is a directory", "sidecar root must be a directory: <path>",
// "unexpected archive entry: <path>".
[[nodiscard]] Result<BundleRestorePlan, FileOpError> open_deck_bundle(
    const std::filesystem::path& bundle, const std::filesystem::path& target_folder,
    FileSystem& fs = system_file_system());

// The plan restoring the deck as `target_deck_path` (deck, review database and sidecar renamed after its
// stem). Errors (InvalidData): "restore target deck path has no usable file name", "restore target must be a
// root .brelin-deck file: <name>", "source deck file has no usable stem", "restore target deck file has no
// usable stem", "could not retarget unexpected bundle entry: <path>".
[[nodiscard]] Result<BundleRestorePlan, FileOpError> retarget_bundle_entries(
    const BundleRestorePlan& plan, const std::filesystem::path& target_deck_path,
    FileSystem& fs = system_file_system());

// True when the audio folder of `deck` (named for its stem, beside it) is a symbolic link: a restore would
// write through it to wherever it leads. Never fails: a folder that cannot be looked at is no link.
bool deck_audio_folder_is_link(const std::filesystem::path& deck, FileSystem& fs = system_file_system());

// Why a restore of the plan, with its safety backup in `backup_folder`, would leave a journal the next
// opening could not follow safely: the deck's audio folder is a link (deck_audio_folder_is_link), or the
// journal would be too large to read back (backups/restore_journal.h). None when neither holds. Never fails.
enum class UnsafeRestore { AudioFolderIsLink, JournalTooLarge };
std::optional<UnsafeRestore> unsafe_restore_reason(const BundleRestorePlan& plan,
                                                   const std::filesystem::path& backup_folder,
                                                   FileSystem& fs = system_file_system());

// Carries the plan out in the folder of plan.target_deck_path: first finishes an earlier restore of that deck
// left by a crash (finish_interrupted_restore, with `backup_folder`; the plan's existing targets are then
// looked at again), then extracts every entry into a fresh staging folder there (each file created new,
// never through a link), checks the staged deck and review database, writes the safety backup
// of an existing target deck into `backup_folder` (named for `now`), then moves the entries into place under
// a journal (backups/restore_journal.h: a kill during the moves is finished at the next opening) and removes
// the staging folder. No connection of the caller may hold the target's review database. Every target is
// checked before the safety backup; until that backup is written, a failure leaves the target folder as it
// was, and a refused restore leaves no log of the check of the database it would have replaced. Errors: the
// texts of each step ("could not create decks directory", the errors of open_bundle_archive, "could not
// create temporary restore directory", "could not create restore staging directory", "could not create
// restore staging file", "could not write restore staging file", "could not read restored deck file", "could
// not read the restored deck file: ...", "could not open restored review database", "could not check restore
// target", "the deck's audio folder is a link: <path>" and "the restore journal would be too large: the
// bundle has too many entries or too long names" (InvalidData, both before anything changes), "restore
// target is a folder, not a file: <path>", "restore target is a file, not a folder: <path>" and "restore
// target folder is a link: <path>" (AlreadyExists), "could not open review database for bundle backup",
// "restore would overwrite existing files, but no target deck file exists to back up" (AlreadyExists), "could
// not create restored deck directory", "could not remove existing restored sidecar file", "could not install
// restored sidecar file", the backup writers' errors, "could not open restore staging directory", "could not
// flush restore staging directory", write_file_atomically's for the journal, finish_interrupted_restore's),
// with "; additionally, Brelin could not remove the temporary restore directory ..." appended when the
// staging folder cannot be removed after a failure. `progress` hears how far the extraction, the safety
// backup and the moves have got, on the caller's thread.
[[nodiscard]] Result<RestoreOutcome, FileOpError> restore_deck_bundle(
    const std::filesystem::path& bundle, const std::filesystem::path& target_folder,
    const std::filesystem::path& backup_folder, std::int64_t now, const BundleRestorePlan& plan,
    FileSystem& fs = system_file_system(), const ProgressSink& progress = {});

// ---- Shared by the reader and the restore ----

// Opens the bundle file and reads it as an archive within the bundle limits. Errors: "could not open deck
// bundle", "could not read deck bundle" (Other, with the library's message), "the bundle has more than
// 250000 entries", "the bundle's entries declare more than 8 GiB in total" (InvalidData).
[[nodiscard]] Result<ZipReader, FileOpError> open_bundle_archive(const std::filesystem::path& bundle,
                                                                 FileSystem& fs = system_file_system());

}  // namespace brelin
