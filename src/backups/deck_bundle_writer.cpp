/*
 * Writes a deck, optionally a review database and the folder of files beside the deck into one ZIP
 * bundle. Entries are first registered with the archive writer as sources that know how to open
 * and read their file; the bytes move when the writer is finished, so source files must stay in
 * place until then. The archive is built in a temporary file, synced, and then put in the
 * destination's place, so a failed write leaves no half-made bundle there. The variants that take
 * a review store first make a temporary copy of the database, bundle that copy under the live
 * database's name and delete it afterwards.
 */
#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "backups/deck_bundle.h"
#include "backups/threaded_deflate.h"
#include "common/text.h"
#include "engine/deck_paths.h"
#include "engine/review_store_error.h"
#include "engine/review_store_maintenance.h"
#include "platform/canonical_path.h"

namespace brelin {

namespace {

// The largest value of a 32-bit ZIP size field. FileEntryData::size accepts a file of exactly
// 4294967295 bytes and refuses one of 4294967296.
constexpr std::uint64_t kLargestEntryWithoutZip64 = 0xFFFFFFFFull;
constexpr std::string_view kDefaultDeckEntryName = "deck.brelin-deck";

FileOpError plain_error(IoErrorKind kind, std::string text) { return FileOpError{kind, std::move(text)}; }

// A sidecar or deck file whose bytes are pulled by the archive writer; the file is open only while its entry
// is being written, so a large sidecar tree never holds many descriptors.
class FileEntryData final : public ZipEntryData {
 public:
  // Only stores the paths, so making an entry touches no file. The file system is held by
  // reference and must outlive the writer that owns this object.
  FileEntryData(std::filesystem::path source, std::string entry_name, FileSystem& fs)
      : source_(std::move(source)), entry_name_(std::move(entry_name)), fs_(fs) {}

  // Asks for the size by path, so it works before open() and needs no handle. The error_code
  // overload keeps a missing file from throwing and turns it into an ordinary failure.
  Result<std::uint64_t, FileOpError> size() override {
    std::error_code error;
    auto size = std::filesystem::file_size(source_, error);
    if (error)
      return Err{
          io_error_with_context("could not open bundle file", source_, io_error_from_errno(error.value()))};
    if (size > kLargestEntryWithoutZip64) {
      return Err{io_error_with_context("could not write file into deck bundle", entry_name_,
                                       IoError{IoErrorKind::Other, "entry is larger than 4294967295 bytes"})};
    }
    return static_cast<std::uint64_t>(size);
  }

  Result<void, FileOpError> open() override {
    auto opened = fs_.open_for_reading(source_);
    if (!opened) return Err{io_error_with_context("could not open bundle file", source_, opened.error())};
    file_ = std::move(opened).value();
    return Ok{};
  }

  // Hands back whatever count a single successful read gives, without trying to fill the buffer.
  // An interrupted read is repeated, because a signal arriving in the middle of a large file is no
  // reason to lose the whole bundle.
  Result<std::size_t, FileOpError> read(std::span<char> buffer) override {
    while (true) {
      auto got = fs_.read_some(file_, buffer);
      if (got) return *got;
      if (got.error().kind == IoErrorKind::Interrupted) continue;
      return Err{io_error_with_context("could not read bundle file", source_, got.error())};
    }
  }

  // Assigning an empty handle lets go of the file while the object keeps its paths.
  void close() override { file_ = FileHandle(); }

 private:
  std::filesystem::path source_;
  std::string entry_name_;
  FileSystem& fs_;
  FileHandle file_;
};

// Compressed audio, pictures and archives do not deflate: deflating them again would only cost time.
constexpr std::array<std::string_view, 14> kCompressedExtensions = {
    ".opus", ".ogg", ".oga", ".mp3", ".m4a", ".aac", ".flac", ".jpg", ".jpeg", ".png", ".gif", ".webp",
    ".zip",  ".gz"};

// Decides by the extension alone, in lower case: "spanish/Hello.MP3" gives ".mp3", which is in the
// table, and is stored as it is, while "spanish/notes.txt" is deflated. A name without an
// extension is deflated too.
ZipEntryMethod bundle_entry_method(std::string_view entry_name) {
  const auto extension = ascii_lower_extension(std::filesystem::path(entry_name));
  return std::ranges::find(kCompressedExtensions, extension) != kCompressedExtensions.end()
             ? ZipEntryMethod::Store
             : ZipEntryMethod::Deflate;
}

// The entry name of a deck file: its file name, or "deck.brelin-deck" when it has none usable.
std::string deck_entry_name(const std::filesystem::path& deck) {
  return path_file_name_text_or(deck, kDefaultDeckEntryName);
}

// Callers pass the live database's path here, not that of the temporary copy, so the bundle never
// carries a temporary name.
std::string review_entry_name(const std::filesystem::path& entry_name_path) {
  return path_file_name_text_or(entry_name_path, "deck.reviews.sqlite3");
}

// A name the writer stores must be one a restore accepts; otherwise the bundle could never be restored.
Result<void, FileOpError> check_storable_name(const std::filesystem::path& item,
                                              std::string_view entry_name) {
  // A value here is the text of the problem; an empty optional means the name is accepted. The
  // error names the item on disk, since that is what the user can rename.
  if (auto problem = bundle_entry_name_problem(entry_name)) {
    return Err{io_error_with_context("could not add file to deck bundle", item,
                                     IoError{IoErrorKind::InvalidData, *problem})};
  }
  return Ok{};
}

Result<void, FileOpError> create_destination_folder(const std::filesystem::path& destination,
                                                    FileSystem& fs) {
  auto folder = destination.parent_path();
  // A bare file name such as "spanish.zip" has no parent path; it lands in the current folder,
  // which needs no creating.
  if (folder.empty()) return Ok{};
  if (auto created = fs.create_folders(folder); !created) {
    return Err{
        io_error_with_context("could not create bundle destination directory", folder, created.error())};
  }
  return Ok{};
}

// The archive writer reports these failures as text only, so there is no finer kind to pass on
// than Other.
FileOpError library_failure(std::string message) {
  return plain_error(IoErrorKind::Other, std::move(message));
}

// Adds the review database's entry, deflated on as many threads as the machine runs at once (up to eight)
// when asked to.
Result<void, FileOpError> add_review_database(const BundleReviewDatabase& review, std::string_view name,
                                              ZipWriter& writer, FileSystem& fs) {
  // Without threads the database goes the same way as the other files, with the method chosen from
  // its name.
  if (!review.deflate_on_threads) return add_file_to_bundle(review.source_path, name, writer, fs);
  constexpr unsigned kMostThreads = 8;
  // hardware_concurrency may return 0 when the count is unknown, and the clamp makes that 1. A
  // machine reporting 4 uses 4 threads, one reporting 32 uses 8.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  auto data = std::make_unique<FileEntryData>(review.source_path, std::string(name), fs);
  auto added =
      writer.add_deflated_file(name, std::make_unique<ThreadedDeflate>(std::move(data), threads));
  if (!added) return Err{library_failure(std::move(added).error())};
  return Ok{};
}

// Picks the most precise cause first. A data error comes from a source file and already carries
// its context, so it is returned untouched. An output error is tied to the entry being written if
// there was one, otherwise to the temporary bundle. The library's own message is the last resort.
FileOpError finish_failure(const ZipWriteFailure& failure, const std::filesystem::path& temporary) {
  if (failure.data_error) return *failure.data_error;
  if (failure.output_error) {
    if (failure.output_entry) {
      return io_error_with_context("could not write file into deck bundle", *failure.output_entry,
                                   *failure.output_error);
    }
    return io_error_with_context("could not finish temporary deck bundle", temporary, *failure.output_error);
  }
  return io_error_with_context("could not finish temporary deck bundle", temporary,
                               IoError{IoErrorKind::Other, failure.library_message});
}

// Item names of a folder in byte order.
Result<std::vector<std::filesystem::path>, FileOpError> sorted_listing(const std::filesystem::path& folder,
                                                                       FileSystem& fs) {
  auto listed = fs.list_folder(folder);
  if (!listed) return Err{io_error_with_context("could not read sidecar directory", folder, listed.error())};
  auto names = std::move(listed).value();
  // A folder listing comes in no promised order; sorting makes the entry order depend on the names
  // alone. Capitals come before small letters, so "B.mp3" precedes "a.mp3".
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
  return names;
}

// The skip paths with their canonical forms resolved once, so each sidecar item costs one resolution.
class SkipMatcher {
 public:
  // Each path is kept as written, and its canonical form is added when it can be resolved. A path
  // that cannot be resolved is still matched by its spelling.
  explicit SkipMatcher(const BundleSkipPaths& skip) {
    add(skip.destination);
    add(skip.temporary_bundle);
    add(skip.default_review_db);
    // A database is bundled only as a snapshot; its log and journal are never files of the deck.
    for (const auto& side : sqlite_side_files(skip.default_review_db)) add(side);
    // The temporary database copy may lie inside the folder being walked, and it already has an
    // entry of its own.
    if (skip.review_source) add(*skip.review_source);
  }

  // The plain comparison comes first because it costs no file system call. The canonical one
  // catches the same file reached by another spelling or through a linked folder. An item that
  // cannot be resolved counts as not matching, so the walk goes on to handle it.
  bool matches(const std::filesystem::path& item) const {
    for (const auto& path : paths_) {
      if (item == path) return true;
    }
    if (canonical_.empty()) return false;
    auto resolved = resolve_canonical_path(item);
    if (!resolved) return false;
    return std::find(canonical_.begin(), canonical_.end(), *resolved) != canonical_.end();
  }

 private:
  void add(const std::filesystem::path& path) {
    paths_.push_back(path);
    if (auto resolved = resolve_canonical_path(path)) canonical_.push_back(std::move(*resolved));
  }

  std::vector<std::filesystem::path> paths_;
  std::vector<std::filesystem::path> canonical_;
};

Result<void, FileOpError> add_sidecar_items(const std::filesystem::path& folder,
                                            const std::filesystem::path& base, const SkipMatcher& skip,
                                            ZipWriter& writer, std::uint64_t& file_count, FileSystem& fs);

// The archive part of a bundle write: every entry added and the archive finished in `file`.
Result<std::uint64_t, FileOpError> write_bundle_entries(FileHandle& file, const std::filesystem::path& deck,
                                                        const std::optional<BundleReviewDatabase>& review,
                                                        const BundleSkipPaths& skip, FileSystem& fs,
                                                        const ProgressSink& progress) {
  auto writer = ZipWriter::create(file, fs);
  if (!writer) return Err{library_failure(std::move(writer).error())};

  auto deck_name = deck_entry_name(deck);
  if (auto checked = check_storable_name(deck, deck_name); !checked) return fail(std::move(checked).error());
  if (auto added = add_file_to_bundle(deck, deck_name, *writer, fs); !added)
    return fail(std::move(added).error());
  // Starts at 1 for the deck itself. This counts files only: folders get archive entries but do
  // not raise it, so it can be lower than the writer's entry count.
  std::uint64_t file_count = 1;

  if (review) {
    auto name = review_entry_name(review->entry_name_path);
    if (auto checked = check_storable_name(review->entry_name_path, name); !checked)
      return fail(std::move(checked).error());
    if (auto added = add_review_database(*review, name, *writer, fs); !added)
      return fail(std::move(added).error());
    ++file_count;
  }

  auto base = folder_or_current(deck);
  // For "decks/spanish.brelin-deck" the base is "decks" and the sidecar folder "decks/spanish".
  // Naming entries relative to the base keeps the "spanish/" prefix in the archive.
  auto sidecar = base / path_file_stem_text(deck).value_or("deck");
  // The sidecar folder itself may be a link, unlike the items inside it. When there is no such
  // folder, the bundle simply holds no sidecar files.
  auto kind = fs.file_kind(sidecar, FollowLinks::Yes);
  if (kind && *kind == FileKind::Folder) {
    auto added = add_sidecar_directory_to_bundle(sidecar, base, skip, *writer, file_count, fs);
    if (!added) return fail(std::move(added).error());
  }

  // A bundle past the reader's limit could never be restored; nothing has been written yet.
  if (auto checked = check_bundle_entry_count(writer->entry_count()); !checked)
    return fail(std::move(checked).error());
  // The bytes of the registered entries are pulled and written here, so a source file that cannot
  // be read shows up as a failure of this call.
  auto finished = writer->finish(progress);
  if (!finished) return Err{finish_failure(finished.error(), skip.temporary_bundle)};
  return file_count;
}

// Walks the folder depth first, with a folder's entry ahead of its contents, so empty folders are
// kept as well. It stops at the first error, and file_count then still includes the files added
// before it.
Result<void, FileOpError> add_sidecar_items(const std::filesystem::path& folder,
                                            const std::filesystem::path& base, const SkipMatcher& skip,
                                            ZipWriter& writer, std::uint64_t& file_count, FileSystem& fs) {
  auto names = sorted_listing(folder, fs);
  if (!names) return fail(std::move(names).error());
  for (const auto& name : *names) {
    auto item = folder / name;
    // Tested before the item's kind is asked for, so a skipped folder takes everything below it
    // out of the bundle.
    if (skip.matches(item)) continue;
    // Works on the text of the paths only: "decks/spanish/a.mp3" against "decks" gives
    // "spanish/a.mp3". An empty result or one starting with ".." means the item is not below the
    // base and has no usable entry name.
    auto relative = item.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") {
      return Err{plain_error(IoErrorKind::Other, "could not name sidecar item " + path_display_text(item))};
    }
    auto kind = fs.file_kind(item, FollowLinks::No);
    if (!kind)
      return Err{io_error_with_context("could not read sidecar directory entry", folder, kind.error())};
    // Links are never followed; devices, sockets and pipes are not files a deck can hold (a pipe would
    // block).
    if (*kind != FileKind::Folder && *kind != FileKind::Regular) continue;
    // The generic form separates with forward slashes on every platform, as ZIP entry names
    // require.
    const std::string entry_name = relative.generic_string();
    if (auto checked = check_storable_name(item, entry_name); !checked)
      return fail(std::move(checked).error());
    if (*kind == FileKind::Folder) {
      // The trailing slash is what marks a ZIP entry as a folder. The name is checked without it.
      if (auto added = writer.add_directory(entry_name + "/"); !added) {
        return Err{library_failure(std::move(added).error())};
      }
      // The base stays the deck's folder at every depth, so nested entries keep their full
      // relative path, and the one counter is shared by all levels.
      auto walked = add_sidecar_items(item, base, skip, writer, file_count, fs);
      if (!walked) return walked;
      continue;
    }
    if (auto added = add_file_to_bundle(item, entry_name, writer, fs); !added) return added;
    ++file_count;
  }
  return Ok{};
}

}  // namespace

// The limit is inclusive: exactly kMaxBundleEntries entries pass. Folder entries count too,
// because the caller passes the writer's number and not the file count.
Result<void, FileOpError> check_bundle_entry_count(std::uint64_t entry_count) {
  if (entry_count <= kMaxBundleEntries) return Ok{};
  return Err{plain_error(IoErrorKind::InvalidData, "the deck has too many files for one bundle: more than " +
                                                       std::to_string(kMaxBundleEntries) + " entries")};
}

// The writer takes ownership of the entry's data source. The name is not checked here; the callers
// in this file run check_storable_name first.
Result<void, FileOpError> add_file_to_bundle(const std::filesystem::path& source, std::string_view entry_name,
                                             ZipWriter& writer, FileSystem& fs) {
  auto added =
      writer.add_file(entry_name, std::make_unique<FileEntryData>(source, std::string(entry_name), fs),
                      bundle_entry_method(entry_name));
  if (!added) return Err{library_failure(std::move(added).error())};
  return Ok{};
}

// Builds the skip matcher once for the whole walk, so the skip paths are not resolved again for
// each folder. The count is added to, not reset.
Result<void, FileOpError> add_sidecar_directory_to_bundle(const std::filesystem::path& folder,
                                                          const std::filesystem::path& base,
                                                          const BundleSkipPaths& skip, ZipWriter& writer,
                                                          std::uint64_t& file_count, FileSystem& fs) {
  return add_sidecar_items(folder, base, SkipMatcher(skip), writer, file_count, fs);
}

Result<BundleWriteResult, FileOpError> write_deck_bundle(
    const std::filesystem::path& deck, const std::filesystem::path& destination,
    const std::optional<BundleReviewDatabase>& review_database, FileSystem& fs,
    const ProgressSink& progress) {
  // Checked before anything is created, so a missing deck leaves neither a folder nor a temporary
  // file behind. A link to a regular file is accepted.
  auto deck_kind = fs.file_kind(deck, FollowLinks::Yes);
  if (!deck_kind || *deck_kind != FileKind::Regular) {
    return Err{plain_error(IoErrorKind::NotFound, "deck file not found: " + path_display_text(deck))};
  }
  if (auto created = create_destination_folder(destination, fs); !created)
    return fail(std::move(created).error());
  auto temporary = allocate_temporary_file_path(destination, fs);
  if (!temporary) return fail(std::move(temporary).error());

  auto created = fs.create_new_file(*temporary);
  if (!created) {
    return Err{io_error_with_context("could not create temporary deck bundle", *temporary, created.error())};
  }
  // The destination and the temporary bundle may both lie in the sidecar folder; without skipping
  // them the archive would take in itself or the previous bundle.
  BundleSkipPaths skip{destination, *temporary, review_db_path_for_deck(deck),
                       review_database ? std::optional(review_database->source_path) : std::nullopt};

  // The handle lives inside this lambda, so it is closed on every path before the file is renamed
  // or removed. Windows would commonly refuse either on an open file.
  auto written = [&]() -> Result<std::uint64_t, FileOpError> {
    FileHandle file = std::move(created).value();
    auto count = write_bundle_entries(file, deck, review_database, skip, fs, progress);
    if (!count) return count;
    // Synced before the rename, so that a crash cannot leave the destination's name on a bundle
    // whose contents never reached the disk.
    if (auto synced = fs.sync(file); !synced) {
      return Err{io_error_with_context("could not flush temporary deck bundle", *temporary, synced.error())};
    }
    return count;
  }();
  if (written) {
    // After a successful replacement the temporary name is gone, so this returns without the
    // removal below.
    if (auto replaced = replace_file_atomically(*temporary, destination, fs); replaced) {
      return BundleWriteResult{destination, *written};
    } else {
      // Stored in the same result so that a failed replacement shares the cleanup and return of a
      // failed write.
      written = Err{replaced.error()};
    }
  }
  (void)fs.remove_file(*temporary);
  return fail(std::move(written).error());
}

namespace {

using ReviewSnapshotTaker = Result<void, ReviewStoreError> (*)(ReviewStore&, const std::filesystem::path&);

// Shared body of the two public variants, which differ in how the database is taken and whether it
// is deflated on threads. The destination folder has to exist first, because the temporary copy's
// path is allocated from the destination.
Result<BundleWriteResult, FileOpError> write_deck_bundle_with_taken_review(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& destination, FileSystem& fs, const ProgressSink& progress,
    ReviewSnapshotTaker take, bool deflate_on_threads) {
  if (auto created = create_destination_folder(destination, fs); !created)
    return fail(std::move(created).error());
  auto snapshot = allocate_temporary_file_path(destination, fs);
  if (!snapshot) return fail(std::move(snapshot).error());
  // A take that fails halfway may have left a partial file, so the path is removed before the
  // error is returned.
  if (auto taken = take(store, *snapshot); !taken) {
    (void)fs.remove_file(*snapshot);
    return Err{
        io_error_with_rename_context("could not snapshot review database", review_db, *snapshot,
                                     IoError{IoErrorKind::Other, review_store_error_text(taken.error())})};
  }
  // The bytes come from the temporary copy and the entry's name from the live database. The
  // archive is complete when this call returns, so the copy can be deleted right after it, whether
  // the write succeeded or not.
  auto written =
      write_deck_bundle(deck, destination, BundleReviewDatabase{*snapshot, review_db, deflate_on_threads}, fs,
                        progress);
  (void)fs.remove_file(*snapshot);
  return written;
}

}  // namespace

// Takes the database with snapshot_review_database and leaves its compression to the archive
// writer.
Result<BundleWriteResult, FileOpError> write_deck_bundle_with_review_snapshot(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& destination, FileSystem& fs, const ProgressSink& progress) {
  return write_deck_bundle_with_taken_review(deck, review_db, store, destination, fs, progress,
                                             snapshot_review_database, false);
}

// Takes the database with copy_review_database and deflates it on several threads; otherwise it
// runs the same steps as the snapshot variant.
Result<BundleWriteResult, FileOpError> write_deck_bundle_with_review_copy(
    const std::filesystem::path& deck, const std::filesystem::path& review_db, ReviewStore& store,
    const std::filesystem::path& destination, FileSystem& fs, const ProgressSink& progress) {
  return write_deck_bundle_with_taken_review(deck, review_db, store, destination, fs, progress,
                                             copy_review_database, true);
}

// Equal spellings are the same without touching the disk, even for a path that does not exist.
// Otherwise both must resolve, so false can also mean that one of them could not be resolved.
bool paths_refer_to_same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a == b) return true;
  auto canonical_a = resolve_canonical_path(a);
  if (!canonical_a) return false;
  auto canonical_b = resolve_canonical_path(b);
  return canonical_b && *canonical_a == *canonical_b;
}

}  // namespace brelin
