/*
 * Copies a byte stream into the report line by line while showing ordinary lines to a callback.
 * copy_lines_to_report feeds blocks to a LineCopier, which gathers the current line in held_ until
 * an LF completes it or it grows past kMaxHeldLine, when all but a short tail is written early.
 * Bytes pass a UTF-8 check before each write, and the first failure ends the copy, with what was
 * written before left in place.
 */
#include "audio/voice_output_lines.h"

#include <array>
#include <string>

#include "common/text.h"

namespace brelin {
namespace {

AudioGenerationError stream_error(IoError cause) {
  AudioGenerationError error;
  error.kind = AudioGenerationError::Kind::Stream;
  error.cause = std::move(cause);
  return error;
}

AudioGenerationError invalid_utf8_error() {
  AudioGenerationError error;
  error.kind = AudioGenerationError::Kind::InvalidUtf8;
  error.cause = IoError{IoErrorKind::InvalidData, "stream did not contain valid UTF-8"};
  return error;
}

// The length of the leading part of an overlong line that can be written now: everything but an
// unfinished UTF-8 character and a CR that an LF may follow.
std::size_t writable_prefix(std::string_view held) {
  // Step back over at most four continuation bytes (10xxxxxx), so that start - 1 is the byte that
  // should lead the last character.
  std::size_t start = held.size();
  while (start > 0 && held.size() - start < 4 &&
         (static_cast<unsigned char>(held[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  std::size_t cut = held.size();
  if (start > 0) {
    const auto lead = static_cast<unsigned char>(held[start - 1]);
    // The lead byte tells how long its character is. When held ends in E2 82, the lead asks for 3
    // bytes and 2 are there, so the cut falls before E2; a split character would fail the UTF-8
    // check of this piece.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (held.size() - (start - 1) < length) cut = start - 1;
  }
  if (cut > 0 && held[cut - 1] == '\r') --cut;
  return cut;
}

class LineCopier {
 public:
  LineCopier(FileHandle& report, FileSystem& fs, const std::function<void(std::string_view)>& on_line)
      : report_(report), fs_(fs), on_line_(on_line) {}

  Result<void, AudioGenerationError> take(std::string_view chunk) {
    while (!chunk.empty()) {
      const std::size_t newline = chunk.find('\n');
      if (newline == std::string_view::npos) {
        held_ += chunk;
        if (held_.size() > kMaxHeldLine) return write_piece();
        return Ok{};
      }
      held_ += chunk.substr(0, newline);
      chunk.remove_prefix(newline + 1);
      if (!held_.empty() && held_.back() == '\r') held_.pop_back();
      if (auto done = finish_line(); !done) return done;
    }
    return Ok{};
  }

  Result<void, AudioGenerationError> end() {
    // A piece may have taken all held bytes, so overlong_ alone still means a line that lacks its
    // LF.
    if (held_.empty() && !overlong_) return Ok{};
    return finish_line();
  }

 private:
  Result<void, AudioGenerationError> write_piece() {
    const std::size_t cut = writable_prefix(held_);
    if (auto written = write_checked(std::string_view(held_).substr(0, cut)); !written) return written;
    held_.erase(0, cut);
    overlong_ = true;
    return Ok{};
  }

  Result<void, AudioGenerationError> finish_line() {
    if (auto written = write_checked(held_ + "\n"); !written) return written;
    // held_ is cleared right after this call, so on_line must copy what it wants to keep.
    if (!overlong_) on_line_(held_);
    held_.clear();
    overlong_ = false;
    return Ok{};
  }

  Result<void, AudioGenerationError> write_checked(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) return Err{invalid_utf8_error()};
    if (auto written = write_all(fs_, report_, bytes); !written)
      return Err{stream_error(std::move(written).error())};
    return Ok{};
  }

  FileHandle& report_;
  FileSystem& fs_;
  const std::function<void(std::string_view)>& on_line_;
  std::string held_;
  bool overlong_ = false;
};

}  // namespace

Result<void, AudioGenerationError> copy_lines_to_report(
    FileHandle& pipe, FileHandle& report, FileSystem& fs,
    const std::function<void(std::string_view)>& on_line) {
  LineCopier copier(report, fs, on_line);
  std::array<char, 8192> buffer;
  for (;;) {
    auto count = fs.read_some(pipe, buffer);
    if (!count) return Err{stream_error(std::move(count).error())};
    if (*count == 0) return copier.end();
    if (auto taken = copier.take(std::string_view(buffer.data(), *count)); !taken) return taken;
  }
}

}  // namespace brelin
