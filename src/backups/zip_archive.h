// A small RAII layer over libzip for the deck bundles: a writer that streams entries into a file the caller
// owns, and a reader for archives that may come from anyone.
//
// Both types own their libzip handles and release them when they go away; they are move-only and used by one
// thread at a time. Nothing here extracts to disk: the reader hands out entry data in chunks and the caller
// decides where the bytes go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

struct zip;
struct zip_file;

namespace brelin {

// The data of one file entry, pulled by the writer while it writes the archive (at finish()). open() comes
// before the first read() and close() after the last; size() may be asked before open().
class ZipEntryData {
 public:
  virtual ~ZipEntryData() = default;
  [[nodiscard]] virtual Result<std::uint64_t, FileOpError> size() = 0;
  [[nodiscard]] virtual Result<void, FileOpError> open() = 0;
  // Up to buffer.size() bytes; 0 at the end.
  [[nodiscard]] virtual Result<std::size_t, FileOpError> read(std::span<char> buffer) = 0;
  virtual void close() = 0;
};

// Entry data that comes deflated already: read() gives a raw DEFLATE stream (no zlib header or trailer) and
// size() the size of the data it inflates to. inflated_crc32() is the CRC-32 of that data, asked only once
// read() has given 0.
class DeflatedZipEntryData : public ZipEntryData {
 public:
  virtual std::uint32_t inflated_crc32() const = 0;
};

// Why an archive could not be written. At most one of `data_error` (an entry's data failed, worded by the
// ZipEntryData) and `output_error` (writing the archive file failed; `output_entry` names the entry whose
// data was being written then, if any) is set; `library_message` is always the library's own text.
struct ZipWriteFailure {
  std::optional<FileOpError> data_error;
  std::optional<IoError> output_error;
  std::optional<std::string> output_entry;
  std::string library_message;
};

// How a file entry's data is kept: deflated at level 1, or stored as it is (data that is compressed already
// would only cost the time of deflating it again).
enum class ZipEntryMethod { Deflate, Store };

// Writes a ZIP archive through an open, empty, seekable file. Entries get fixed settings: file entries are
// deflated at level 1 (here, or by the caller: add_deflated_file) or stored, as the caller asks, Unix mode
// 0100644; directory entries are stored, Unix mode 040755; every entry has the MS-DOS time 1980-01-01
// 00:00:00, no extra field, no ZIP64 record, and the UTF-8 name flag only when the name is not pure ASCII.
// The entry data is read at finish(), in the order the entries were added; the system is asked to start
// writing the file out as it grows.
class ZipWriter {
 public:
  // `file` and `fs` must outlive the writer. Fails with the library's message.
  [[nodiscard]] static Result<ZipWriter, std::string> create(FileHandle& file, FileSystem& fs);

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();  // discards an unfinished archive

  // Adds an entry named `name` (UTF-8, "/" separators). Fails with the library's message.
  [[nodiscard]] Result<void, std::string> add_file(std::string_view name, std::unique_ptr<ZipEntryData> data,
                                                   ZipEntryMethod method = ZipEntryMethod::Deflate);
  // Adds a deflated file entry whose data comes deflated: it is written as it comes, with the fields the
  // library gives an entry it deflates at level 1. Fails with the library's message.
  [[nodiscard]] Result<void, std::string> add_deflated_file(std::string_view name,
                                                            std::unique_ptr<DeflatedZipEntryData> data);
  // `name` ends with "/".
  [[nodiscard]] Result<void, std::string> add_directory(std::string_view name);
  // The entries added so far, files and folders.
  std::uint64_t entry_count() const;

  // Writes every entry and the central directory through the file; it is not synced here. `progress` hears
  // how far the writing has got.
  [[nodiscard]] Result<void, ZipWriteFailure> finish(const ProgressSink& progress = {});

  struct State;

 private:
  explicit ZipWriter(std::unique_ptr<State> state);
  Result<void, std::string> apply_entry_settings(std::int64_t index, bool directory, ZipEntryMethod method);
  Result<void, std::string> add_file_source(std::string_view name, std::unique_ptr<ZipEntryData> data,
                                            DeflatedZipEntryData* deflated, ZipEntryMethod method);
  std::unique_ptr<State> state_;
};

// The most an entry may inflate: DEFLATE reaches about 1,030 times only on made-up data, and the writer's
// level 1 stays near 230 even on silence.
inline constexpr std::uint64_t kMaxInflationRatio = 1000;

// Reads one entry of an open archive. The decompressed data may never exceed the size the archive declares
// for the entry, nor kMaxInflationRatio times its compressed size; the CRC-32 and the size are checked when
// the end is reached.
class ZipEntryReader {
 public:
  ZipEntryReader(ZipEntryReader&&) noexcept;
  ZipEntryReader& operator=(ZipEntryReader&&) noexcept;
  ~ZipEntryReader();

  std::uint64_t declared_size() const { return declared_size_; }
  // Up to buffer.size() bytes, 0 at the end. Fails with the library's message, when the data outgrows the
  // declared size or the inflation limit, or when it ends short of the declared size.
  [[nodiscard]] Result<std::size_t, std::string> read(std::span<char> buffer);

 private:
  friend class ZipReader;
  ZipEntryReader(zip_file* file, std::uint64_t declared_size, std::uint64_t compressed_size);
  zip_file* file_;
  std::uint64_t declared_size_;
  std::uint64_t inflation_limit_;
  std::uint64_t delivered_ = 0;
};

// A read-only archive with a consistency check of its directory at open.
class ZipReader {
 public:
  // Takes the open file over. Fails with the library's message (not a ZIP archive, truncated, ...), or
  // when the names of the central directory, read as stored, are not the ones the library reports.
  [[nodiscard]] static Result<ZipReader, std::string> open(FileHandle file);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  std::uint64_t entry_count() const;
  // The name's stored bytes, whatever their encoding, NUL bytes included.
  std::string entry_name(std::uint64_t index) const;
  // The index of the entry whose stored name is `name` byte for byte.
  [[nodiscard]] Result<std::uint64_t, std::string> locate(const std::string& name) const;
  // The uncompressed size the archive declares for the entry. Fails with the library's message.
  [[nodiscard]] Result<std::uint64_t, std::string> declared_size(std::uint64_t index) const;
  [[nodiscard]] Result<ZipEntryReader, std::string> open_entry(std::uint64_t index);

 private:
  ZipReader(zip* archive, std::vector<std::string> stored_names);
  zip* archive_;
  std::vector<std::string> stored_names_;
};

}  // namespace brelin
