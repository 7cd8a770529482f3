/*
 * Connects libzip's callback sources to the project's own file and entry types. On the writing
 * side, adding an entry registers a source and its settings; the data is pulled when finish()
 * calls zip_close, which drives entry_callback for input and output_callback for the bytes going
 * out. Both callbacks share one State on the heap, which keeps the first failure so that finish()
 * can tell a failing entry from a failing output file. On the reading side, names parsed from the
 * raw directory are compared with the library's before a reader is handed out, and entry data then
 * comes in chunks under two limits.
 */
#include "backups/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <utility>

#include "backups/zip_central_directory.h"

namespace brelin {

namespace {

constexpr zip_uint16_t kDosTime = 0x0000;  // 00:00:00
// The year counts from 1980 in bits 9 and up, the month sits in bits 5 to 8 and the day in bits 0
// to 4: (0 << 9) | (1 << 5) | 1 = 0x21.
constexpr zip_uint16_t kDosDate = 0x0021;  // 1980-01-01
// The file type bits belong to the mode as well: 0100000 marks a regular file and 040000 a
// directory.
constexpr zip_uint32_t kFileMode = 0100644;
constexpr zip_uint32_t kDirectoryMode = 040755;

// The text belongs to the error object, so it is copied into the result before ScopedZipError's
// destructor frees it.
std::string library_error_text(zip_error_t* error) { return zip_error_strerror(error); }

// Owns a zip_error_t for the span of one libzip call.
struct ScopedZipError {
  ScopedZipError() { zip_error_init(&error); }
  ~ScopedZipError() { zip_error_fini(&error); }
  // A copy would share the inner text, and both destructors would then free it.
  ScopedZipError(const ScopedZipError&) = delete;
  ScopedZipError& operator=(const ScopedZipError&) = delete;
  zip_error_t error;
};

}  // namespace

// What the output callback and the entry callbacks share: the file written to and the first failure.
struct ZipWriter::State {
  // Null once zip_close has succeeded, because that call frees the handle; the destructor discards
  // what is still set.
  zip_t* archive = nullptr;
  // Borrowed from the caller, like `fs`; both must outlive the writer.
  FileHandle* file = nullptr;
  FileSystem* fs = nullptr;
  // What libzip is given when it asks the output source for its error, apart from the richer
  // failures below.
  zip_error_t error{};
  // At most one of data_error and output_error is set: fail_entry and fail_output each look at
  // both before recording.
  std::optional<FileOpError> data_error;
  std::optional<IoError> output_error;
  std::optional<std::string> output_entry;
  // Set from a successful open of an entry's data until its close, so a write that fails outside
  // that span names no entry.
  std::optional<std::string> entry_being_read;
  std::uint64_t written_since_writeback = 0;
};

namespace {

// The libzip source of one file entry: forwards to the ZipEntryData and keeps its first failure.
struct EntrySource {
  // Borrowed; the EntrySource itself belongs to its libzip source and is deleted on
  // ZIP_SOURCE_FREE.
  ZipWriter::State* state;
  std::string name;
  std::unique_ptr<ZipEntryData> data;
  DeflatedZipEntryData* deflated = nullptr;  // `data` when it comes deflated
  // Guards inflated_crc32(), which may be asked only after read() has given 0.
  bool read_to_end = false;
  zip_error_t error{};
};

// The library writes the data of a source that says it is deflated as it comes, and asks for its CRC-32
// after the last read.
void stat_deflated(const EntrySource& source, zip_stat_t& stat) {
  stat.comp_method = ZIP_CM_DEFLATE;
  stat.valid |= ZIP_STAT_COMP_METHOD;
  // A stat before the end leaves the CRC out of `valid`, so libzip does not take an unfinished
  // value for the real one.
  if (!source.read_to_end) return;
  stat.crc = source.deflated->inflated_crc32();
  stat.valid |= ZIP_STAT_CRC;
}

// The flag the library's own deflating sets at level 1 ("fast"), which it takes from the source otherwise.
zip_int64_t deflated_attributes(EntrySource& source, void* data, zip_uint64_t length) {
  constexpr zip_uint16_t kFastDeflateFlag = 2 << 1;
  // The two level bits are bits 1 and 2, so the mask is 3 << 1 = 6 and the fast setting 2 << 1 =
  // 4. The mask limits the change to these bits and leaves the other flags to libzip.
  constexpr zip_uint16_t kDeflateLevelFlags = 3 << 1;
  if (length < sizeof(zip_file_attributes_t)) {
    zip_error_set(&source.error, ZIP_ER_INVAL, 0);
    return -1;
  }
  auto* attributes = static_cast<zip_file_attributes_t*>(data);
  attributes->general_purpose_bit_flags = kFastDeflateFlag;
  attributes->general_purpose_bit_mask = kDeflateLevelFlags;
  attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
  return 0;
}

// Returning -1 makes libzip ask for the error through ZIP_SOURCE_ERROR, which can carry only its
// own codes; the full failure therefore travels through State.
zip_int64_t fail_entry(EntrySource& source, FileOpError failure) {
  // A later failure is often a consequence of the first, so it does not replace it.
  if (!source.state->data_error && !source.state->output_error) source.state->data_error = std::move(failure);
  zip_error_set(&source.error, ZIP_ER_READ, 0);
  return -1;
}

// Serves libzip's commands for one entry. STAT may come before OPEN and again after the last READ;
// FREE is the last command, and `source` is gone after it.
zip_int64_t entry_callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<EntrySource*>(user);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      // The attributes command is announced only for data that comes deflated; for other data
      // libzip deflates or stores it and sets the flag bits itself.
      return source.deflated == nullptr
                 ? ZIP_SOURCE_SUPPORTS_READABLE
                 : ZIP_SOURCE_SUPPORTS_READABLE |
                       ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
      return deflated_attributes(source, data, length);
    case ZIP_SOURCE_STAT: {
      auto size = source.data->size();
      if (!size) return fail_entry(source, std::move(size).error());
      auto* stat = static_cast<zip_stat_t*>(data);
      // Clears every field and `valid`, so libzip relies only on what is marked below.
      zip_stat_init(stat);
      stat->size = *size;
      stat->valid |= ZIP_STAT_SIZE;
      if (source.deflated != nullptr) stat_deflated(source, *stat);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN: {
      auto opened = source.data->open();
      if (!opened) return fail_entry(source, std::move(opened).error());
      // Recorded only after open() succeeded, so a failed open leaves no name behind.
      source.state->entry_being_read = source.name;
      // A source can be opened again, and the CRC must then wait for the new end.
      source.read_to_end = false;
      return 0;
    }
    case ZIP_SOURCE_READ: {
      auto got = source.data->read(std::span<char>(static_cast<char*>(data), length));
      if (!got) return fail_entry(source, std::move(got).error());
      if (*got == 0) source.read_to_end = true;
      return static_cast<zip_int64_t>(*got);
    }
    case ZIP_SOURCE_CLOSE:
      source.data->close();
      source.state->entry_being_read.reset();
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source.error);
      // Matches the `new` in add_file_source and destroys the ZipEntryData with it.
      delete &source;
      return 0;
    default:
      zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_int64_t fail_output(ZipWriter::State& state, IoError failure) {
  if (!state.data_error && !state.output_error) {
    state.output_error = std::move(failure);
    // Copied now, because the entry's close resets entry_being_read before finish() builds its
    // report.
    state.output_entry = state.entry_being_read;
  }
  zip_error_set(&state.error, ZIP_ER_WRITE, 0);
  return -1;
}

// Every few mebibytes the system is asked to start writing the archive out, so that the caller's sync at the
// end finds most of it on the device already. Only a hint: a refusal changes nothing.
void start_writeback_now_and_then(ZipWriter::State& state, zip_uint64_t written) {
  // With writes of 3 MiB, the third brings the count to 9 MiB and triggers the hint; the count
  // then restarts at 0, not at 1.
  constexpr std::uint64_t kWritebackStep = 8 * 1024 * 1024;
  state.written_since_writeback += written;
  if (state.written_since_writeback < kWritebackStep) return;
  state.written_since_writeback = 0;
  (void)::sync_file_range(state.file->fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

// libzip goes back to an entry's local header once its CRC and compressed size are known, which is
// why the output has to be seekable.
zip_int64_t seek_output(ZipWriter::State& state, void* data, zip_uint64_t length) {
  // Checks that `length` fits the argument struct and sets state.error itself when it does not.
  auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &state.error);
  if (args == nullptr) return -1;
  if (::lseek(state.file->fd(), args->offset, args->whence) < 0)
    return fail_output(state, io_error_from_errno(errno));
  return 0;
}

// The archive's own source: an empty archive to start from, and the caller's file to write into.
zip_int64_t output_callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  // The State lives on the heap, so this pointer stays valid when the ZipWriter is moved.
  auto& state = *static_cast<ZipWriter::State*>(user);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = 0;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    // The caller owns the file, so commit, rollback and remove leave it alone, and a failed
    // archive can leave partial bytes in it. FREE has nothing to release because the ZipWriter
    // owns the State. READ returns 0, the end of an empty archive.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_COMMIT_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SEEK: {
      // Seeks on the reading side are checked against an empty source, so only position 0 is
      // accepted.
      auto offset = zip_source_seek_compute_offset(0, 0, data, length, &state.error);
      return offset < 0 ? -1 : 0;
    }
    case ZIP_SOURCE_BEGIN_WRITE:
      // Truncating does not move the file offset, so the seek to 0 is needed too; without it the
      // first write could leave a gap of zeros.
      if (::ftruncate(state.file->fd(), 0) != 0 || ::lseek(state.file->fd(), 0, SEEK_SET) != 0) {
        return fail_output(state, io_error_from_errno(errno));
      }
      return 0;
    case ZIP_SOURCE_WRITE: {
      auto written =
          write_all(*state.fs, *state.file, std::string_view(static_cast<const char*>(data), length));
      if (!written) return fail_output(state, std::move(written).error());
      start_writeback_now_and_then(state, length);
      // libzip takes a smaller count for a short write, so success reports the full length.
      return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE:
      return seek_output(state, data, length);
    case ZIP_SOURCE_TELL_WRITE: {
      auto position = ::lseek(state.file->fd(), 0, SEEK_CUR);
      if (position < 0) return fail_output(state, io_error_from_errno(errno));
      return position;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&state.error, data, length);
    default:
      zip_error_set(&state.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

Result<ZipWriter, std::string> ZipWriter::create(FileHandle& file, FileSystem& fs) {
  // Allocated before the source is made, because the source keeps the raw pointer for as long as
  // the archive lives.
  auto state = std::make_unique<State>();
  state->file = &file;
  state->fs = &fs;
  zip_error_init(&state->error);
  ScopedZipError error;
  zip_source_t* source = zip_source_function_create(output_callback, state.get(), &error.error);
  if (source == nullptr) return Err{library_error_text(&error.error)};
  state->archive = zip_open_from_source(source, ZIP_TRUNCATE, &error.error);
  if (state->archive == nullptr) {
    // zip_open_from_source takes the source over only when it succeeds.
    zip_source_free(source);
    return Err{library_error_text(&error.error)};
  }
  return ZipWriter(std::move(state));
}

ZipWriter::ZipWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;

ZipWriter::~ZipWriter() {
  // Null after the writer has been moved from.
  if (!state_) return;
  // Has to come before the State goes: discarding frees the sources, and their callbacks still use
  // it. The entries not yet written are deleted here through ZIP_SOURCE_FREE.
  if (state_->archive != nullptr) zip_discard(state_->archive);
  zip_error_fini(&state_->error);
}

Result<void, std::string> ZipWriter::apply_entry_settings(std::int64_t index, bool directory,
                                                          ZipEntryMethod method) {
  auto at = static_cast<zip_uint64_t>(index);
  zip_t* archive = state_->archive;
  // A directory has no data to deflate, so it is stored whatever `method` says.
  const bool deflate = !directory && method == ZipEntryMethod::Deflate;
  // The chain stops at the first failing call, so zip_strerror below describes that one. The Unix
  // mode goes into the upper 16 bits of the external attributes: 0100644 is 0x81A4 and becomes
  // 0x81A40000.
  bool applied =
      zip_set_file_compression(archive, at, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflate ? 1 : 0) == 0 &&
      zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) == 0 &&
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                       (directory ? kDirectoryMode : kFileMode) << 16) == 0;
  if (!applied) return Err{std::string(zip_strerror(archive))};
  return Ok{};
}

Result<void, std::string> ZipWriter::add_file(std::string_view name, std::unique_ptr<ZipEntryData> data,
                                              ZipEntryMethod method) {
  return add_file_source(name, std::move(data), nullptr, method);
}

Result<void, std::string> ZipWriter::add_deflated_file(std::string_view name,
                                                       std::unique_ptr<DeflatedZipEntryData> data) {
  // Taken before the move below empties `data`; both pointers then refer to one object, owned by
  // the EntrySource.
  DeflatedZipEntryData* deflated = data.get();
  // The method has to match the one stat_deflated reports, since libzip then copies the stream as
  // it is and does not compress it again.
  return add_file_source(name, std::move(data), deflated, ZipEntryMethod::Deflate);
}

Result<void, std::string> ZipWriter::add_file_source(std::string_view name, std::unique_ptr<ZipEntryData> data,
                                                     DeflatedZipEntryData* deflated, ZipEntryMethod method) {
  // Held by a raw pointer because ownership passes to the libzip source, whose FREE command
  // deletes it.
  auto* entry = new EntrySource{state_.get(), std::string(name), std::move(data), deflated, false, {}};
  zip_error_init(&entry->error);
  ScopedZipError error;
  zip_source_t* source = zip_source_function_create(entry_callback, entry, &error.error);
  if (source == nullptr) {
    // No source exists yet, so no FREE command will come and the entry is released by hand.
    zip_error_fini(&entry->error);
    delete entry;
    return Err{library_error_text(&error.error)};
  }
  auto index = zip_file_add(state_->archive, entry->name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);  // frees the entry through ZIP_SOURCE_FREE
    return Err{std::string(zip_strerror(state_->archive))};
  }
  return apply_entry_settings(index, false, method);
}

Result<void, std::string> ZipWriter::add_directory(std::string_view name) {
  // The temporary string gives the view a closing NUL and lives until the call returns.
  auto index = zip_dir_add(state_->archive, std::string(name).c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) return Err{std::string(zip_strerror(state_->archive))};
  return apply_entry_settings(index, true, ZipEntryMethod::Store);
}

std::uint64_t ZipWriter::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(state_->archive, 0);
  // After a successful finish() the handle is null, for which libzip returns -1; the count is then
  // 0.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

namespace {

void forward_progress(zip_t*, double fraction, void* sink) {
  // Keeps the cast below defined, since a negative double has no unsigned value. A fraction of
  // 0.25 reports a quarter of kProgressComplete, rounded down.
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  report_progress(*static_cast<const ProgressSink*>(sink),
                  static_cast<std::uint32_t>(clamped * kProgressComplete));
}

}  // namespace

Result<void, ZipWriteFailure> ZipWriter::finish(const ProgressSink& progress) {
  // The smallest advance between two reports, so a sink hears about a thousand at most.
  constexpr double kProgressStep = 0.001;
  if (progress) {
    (void)zip_register_progress_callback_with_state(state_->archive, kProgressStep, forward_progress, nullptr,
                                                    const_cast<ProgressSink*>(&progress));
  }
  if (zip_close(state_->archive) == 0) {
    // zip_close has freed the handle; leaving it set would make the destructor free it again. On
    // failure the handle stays valid and the destructor discards it.
    state_->archive = nullptr;
    return Ok{};
  }
  // The archive outlives this call; the sink may not.
  (void)zip_register_progress_callback_with_state(state_->archive, 0, nullptr, nullptr, nullptr);
  // The failures are copied and stay in State, so another failing finish() reports the first one
  // again.
  ZipWriteFailure failure{state_->data_error, state_->output_error, state_->output_entry,
                          zip_strerror(state_->archive)};
  return Err{std::move(failure)};
}

// ---- Reading ----

namespace {

// The stored names must be the library's names but for the NUL bytes it turns into spaces.
bool names_agree(zip_t* archive, const std::vector<std::string>& stored_names) {
  const auto count = zip_get_num_entries(archive, 0);
  // Equal counts make each index below valid in both lists, and let entry_count() use the stored
  // names alone.
  if (count < 0 || static_cast<std::uint64_t>(count) != stored_names.size()) return false;
  for (std::uint64_t index = 0; index < stored_names.size(); ++index) {
    std::string expected = stored_names[index];
    std::replace(expected.begin(), expected.end(), '\0', ' ');
    // Raw asks for the bytes without conversion; a converted name could differ from the stored
    // one.
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (name == nullptr || expected != name) return false;
  }
  return true;
}

// The entry's uncompressed and compressed sizes as the archive declares them.
Result<zip_stat_t, std::string> entry_sizes(zip_t* archive, std::uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  constexpr auto kSizes = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
  // Both bits must be set, because the reader's limits are worked out from these two sizes.
  if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & kSizes) != kSizes) {
    return Err{std::string(zip_strerror(archive))};
  }
  return stat;
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
             ? std::numeric_limits<std::uint64_t>::max()
             : a * b;
}

}  // namespace

// A compressed size of 2,000 bytes allows 2,000,000 bytes of data; a compressed size of 0 allows
// none.
ZipEntryReader::ZipEntryReader(zip_file* file, std::uint64_t declared_size, std::uint64_t compressed_size)
    : file_(file),
      declared_size_(declared_size),
      inflation_limit_(saturating_product(compressed_size, kMaxInflationRatio)) {}

ZipEntryReader::ZipEntryReader(ZipEntryReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      declared_size_(other.declared_size_),
      inflation_limit_(other.inflation_limit_),
      delivered_(other.delivered_) {}

ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&& other) noexcept {
  if (this != &other) {
    if (file_ != nullptr) zip_fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    declared_size_ = other.declared_size_;
    inflation_limit_ = other.inflation_limit_;
    delivered_ = other.delivered_;
  }
  return *this;
}

ZipEntryReader::~ZipEntryReader() {
  if (file_ != nullptr) zip_fclose(file_);
}

// Checks each chunk after it has been put into `buffer`, so the caller must not use the buffer's
// contents when this fails. The buffer must not be empty before the end: its 0 bytes would be
// taken for the end of the data.
Result<std::size_t, std::string> ZipEntryReader::read(std::span<char> buffer) {
  auto got = zip_fread(file_, buffer.data(), buffer.size());
  if (got < 0) return Err{std::string(zip_file_strerror(file_))};
  auto count = static_cast<std::uint64_t>(got);
  if (count == 0 && delivered_ != declared_size_)
    return Err{std::string("entry data is smaller than its declared size")};
  // delivered_ never passes declared_size_, because it grows only after this check, so the
  // subtraction cannot wrap. With 10 declared and 8 delivered, a chunk of 3 exceeds the 2 left and
  // fails.
  if (count > declared_size_ - delivered_)
    return Err{std::string("entry data is larger than its declared size")};
  if (count > inflation_limit_ - std::min(delivered_, inflation_limit_))
    return Err{"entry data inflates past " + std::to_string(kMaxInflationRatio) +
               " times its compressed size"};
  delivered_ += count;
  return static_cast<std::size_t>(count);
}

Result<ZipReader, std::string> ZipReader::open(FileHandle file) {
  // Read before the stream takes the descriptor over. A failure is kept for later, so that a file
  // that is no archive is reported in the library's words.
  auto stored_names = read_stored_entry_names(file.fd());
  FILE* stream = ::fdopen(file.fd(), "rb");
  if (stream == nullptr) return Err{os_error_text(errno)};
  file.release();  // the stream owns the descriptor now
  ScopedZipError error;
  // Start 0 and length -1 cover the whole file.
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error.error);
  if (source == nullptr) {
    // The source was not made, so the stream is still ours, and closing it closes the descriptor.
    std::fclose(stream);
    return Err{library_error_text(&error.error)};
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error.error);
  if (archive == nullptr) {
    zip_source_free(source);  // closes the stream
    return Err{library_error_text(&error.error)};
  }
  // Built before the last checks so that its destructor discards the archive when one of them
  // fails.
  ZipReader reader(archive, {});
  if (!stored_names) return Err{"could not read the central directory: " + std::move(stored_names).error()};
  if (!names_agree(archive, *stored_names))
    return Err{std::string("the central directory does not match the archive's entries")};
  reader.stored_names_ = std::move(*stored_names);
  return reader;
}

ZipReader::ZipReader(zip* archive, std::vector<std::string> stored_names)
    : archive_(archive), stored_names_(std::move(stored_names)) {}

ZipReader::ZipReader(ZipReader&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)), stored_names_(std::move(other.stored_names_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
  if (this != &other) {
    if (archive_ != nullptr) zip_discard(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
    stored_names_ = std::move(other.stored_names_);
  }
  return *this;
}

ZipReader::~ZipReader() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::uint64_t ZipReader::entry_count() const { return stored_names_.size(); }

std::string ZipReader::entry_name(std::uint64_t index) const {
  // An index past the end gives an empty string, which an entry with an empty stored name gives as
  // well.
  return index < stored_names_.size() ? stored_names_[index] : std::string();
}

Result<std::uint64_t, std::string> ZipReader::locate(const std::string& name) const {
  // The lookup stops at the first NUL in `name`, so "a\0b" is looked up as "a"; the comparison
  // below then rejects the shorter entry.
  auto index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return Err{std::string(zip_strerror(archive_))};
  // The library compares names with their NUL bytes read as spaces.
  if (entry_name(static_cast<std::uint64_t>(index)) != name) return Err{std::string("No such file")};
  return static_cast<std::uint64_t>(index);
}

Result<std::uint64_t, std::string> ZipReader::declared_size(std::uint64_t index) const {
  auto stat = entry_sizes(archive_, index);
  if (!stat) return fail(std::move(stat).error());
  return stat->size;
}

Result<ZipEntryReader, std::string> ZipReader::open_entry(std::uint64_t index) {
  auto stat = entry_sizes(archive_, index);
  if (!stat) return fail(std::move(stat).error());
  // The handle reads through this archive, so the ZipReader has to stay open while the entry is
  // being read.
  zip_file_t* file = zip_fopen_index(archive_, index, 0);
  if (file == nullptr) return Err{std::string(zip_strerror(archive_))};
  return ZipEntryReader(file, stat->size, stat->comp_size);
}

}  // namespace brelin
