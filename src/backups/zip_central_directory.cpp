/*
 * Reads entry names straight from a ZIP file's central directory, byte for byte. The end record is
 * searched for from the back of the file and gives the directory's offset and size, through the
 * ZIP64 records when their locator is there. The directory is then loaded whole and walked header
 * by header. Offsets and lengths come from the file, so each is checked against the bytes at hand
 * before it is used.
 */
#include "backups/zip_central_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/io_error.h"

namespace brelin {

namespace {

constexpr std::string_view kEndSignature = "PK\x05\x06";
constexpr std::string_view kZip64EndSignature = "PK\x06\x06";
constexpr std::string_view kZip64LocatorSignature = "PK\x06\x07";
constexpr std::string_view kCentralSignature = "PK\x01\x02";
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kZip64EndSize = 56;
constexpr std::uint64_t kCentralHeaderSize = 46;
// The comment length is a two-byte field, which bounds how far back the end record can start.
constexpr std::uint64_t kMaxCommentSize = 0xffff;

// Little-endian field of `width` bytes at `at`; the caller has checked that it lies inside `bytes`.
std::uint64_t field(std::string_view bytes, std::uint64_t at, int width) {
  std::uint64_t value = 0;
  // Goes from the last byte to the first: 34 12 (hex) gives 0x12, then 0x1234. The unsigned cast
  // keeps bytes of 0x80 and above from being sign-extended over the rest.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// pread leaves the descriptor's own offset alone and may return fewer bytes than asked, hence the
// loop.
Result<std::string, std::string> read_at(int fd, std::uint64_t offset, std::uint64_t length) {
  std::string bytes(length, '\0');
  std::uint64_t done = 0;
  while (done < length) {
    const auto got = ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Err{os_error_text(errno)};
    if (got == 0) return Err{std::string("unexpected end of archive")};
    done += static_cast<std::uint64_t>(got);
  }
  return bytes;
}

struct CentralDirectory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

Result<CentralDirectory, std::string> zip64_central_directory(int fd, std::uint64_t locator_offset,
                                                              std::uint64_t file_size) {
  auto locator = read_at(fd, locator_offset, kZip64LocatorSize);
  if (!locator) return fail(std::move(locator).error());
  const auto record_offset = field(*locator, 8, 8);
  // The first test keeps the subtraction in the second from wrapping, and no sum of untrusted
  // values is formed that could overflow.
  if (record_offset > file_size || file_size - record_offset < kZip64EndSize)
    return Err{std::string("ZIP64 end record outside the archive")};
  auto record = read_at(fd, record_offset, kZip64EndSize);
  if (!record) return fail(std::move(record).error());
  if (!record->starts_with(kZip64EndSignature)) return Err{std::string("ZIP64 end record not found")};
  return CentralDirectory{field(*record, 48, 8), field(*record, 40, 8)};
}

// Where the central directory lies, from the end record whose comment ends the file.
Result<CentralDirectory, std::string> find_central_directory(int fd, std::uint64_t file_size) {
  // At most 22 + 65,535 + 20 = 65,577 bytes: the end record, the longest comment and a locator in
  // front.
  const std::uint64_t tail_size = std::min(file_size, kEndSize + kMaxCommentSize + kZip64LocatorSize);
  auto tail = read_at(fd, file_size - tail_size, tail_size);
  if (!tail) return fail(std::move(tail).error());
  // `at` starts one too high because the condition lowers it before the body runs: a tail of 22
  // bytes starts at 1 and tests offset 0. A shorter tail skips the loop.
  for (std::uint64_t at = tail_size >= kEndSize ? tail_size - kEndSize + 1 : 0; at-- > 0;) {
    if (std::string_view(*tail).substr(at, 4) != kEndSignature) continue;
    // The signature can also occur inside a comment, so the record must reach the file's end
    // exactly: in a 32-byte tail, offset 0 needs a comment length of 10.
    if (at + kEndSize + field(*tail, at + 20, 2) != tail_size) continue;
    const std::uint64_t end_offset = file_size - tail_size + at;
    if (at >= kZip64LocatorSize &&
        std::string_view(*tail).substr(at - kZip64LocatorSize, 4) == kZip64LocatorSignature) {
      return zip64_central_directory(fd, end_offset - kZip64LocatorSize, file_size);
    }
    return CentralDirectory{field(*tail, at + 16, 4), field(*tail, at + 12, 4)};
  }
  return Err{std::string("end of central directory not found")};
}

}  // namespace

Result<std::vector<std::string>, std::string> read_stored_entry_names(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Err{os_error_text(errno)};
  const auto file_size = static_cast<std::uint64_t>(info.st_size);
  auto directory = find_central_directory(fd, file_size);
  if (!directory) return fail(std::move(directory).error());
  if (directory->offset > file_size || file_size - directory->offset < directory->size)
    return Err{std::string("central directory outside the archive")};
  auto bytes = read_at(fd, directory->offset, directory->size);
  if (!bytes) return fail(std::move(bytes).error());
  std::vector<std::string> names;
  for (std::uint64_t at = 0; at < bytes->size();) {
    // The fixed header must be present in full before its length fields are read.
    if (bytes->size() - at < kCentralHeaderSize ||
        std::string_view(*bytes).substr(at, 4) != kCentralSignature)
      return Err{std::string("damaged central directory entry")};
    const auto name_length = field(*bytes, at + 28, 2);
    // Name, extra field and comment follow the fixed part: a 5-byte name with neither of the
    // others makes 46 + 5 = 51 bytes.
    const auto record_length =
        kCentralHeaderSize + name_length + field(*bytes, at + 30, 2) + field(*bytes, at + 32, 2);
    if (bytes->size() - at < record_length) return Err{std::string("damaged central directory entry")};
    // Cut by length, so NUL bytes inside a name are kept.
    names.push_back(bytes->substr(at + kCentralHeaderSize, name_length));
    at += record_length;
  }
  return names;
}

}  // namespace brelin
