#include "backups/threaded_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace brelin {
namespace {

// What the archive library deflates with: level 1, a raw stream with the whole 32 KiB window, all the memory
// zlib may take.
constexpr int kLevel = 1;
constexpr int kWindowBits = -15;
constexpr int kMemoryLevel = 9;
constexpr std::size_t kWindowBytes = 32 * 1024;

const Bytef* zlib_bytes(const std::string& bytes) { return reinterpret_cast<const Bytef*>(bytes.data()); }

// Deflates `piece` after `dictionary`; all but the last piece end on a byte boundary with the stream open.
DeflatedPiece deflate_piece(const std::string& piece, const std::string& dictionary, bool last) {
  DeflatedPiece deflated;
  deflated.inflated_size = piece.size();
  deflated.crc32 = static_cast<std::uint32_t>(crc32_z(0, zlib_bytes(piece), piece.size()));
  z_stream stream{};
  if (int started = deflateInit2(&stream, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
      started != Z_OK) {
    deflated.zlib_error = started;
    return deflated;
  }
  if (!dictionary.empty()) {
    (void)deflateSetDictionary(&stream, zlib_bytes(dictionary), static_cast<uInt>(dictionary.size()));
  }
  stream.next_in = const_cast<Bytef*>(zlib_bytes(piece));
  stream.avail_in = static_cast<uInt>(piece.size());
  // Room for the worst case and the flush's marker, so that one call does the whole piece; more if not.
  std::size_t produced = 0;
  deflated.bytes.resize(deflateBound(&stream, piece.size()) + 16);
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(deflated.bytes.data() + produced);
    stream.avail_out = static_cast<uInt>(deflated.bytes.size() - produced);
    const int done = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    produced = deflated.bytes.size() - stream.avail_out;
    const bool whole = last ? done == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0;
    if (whole) break;
    if (done != Z_OK && done != Z_BUF_ERROR) {
      deflated.zlib_error = done;
      break;
    }
    deflated.bytes.resize(deflated.bytes.size() * 2);
  }
  deflated.bytes.resize(produced);
  deflateEnd(&stream);
  return deflated;
}

// A piece to deflate with what it needs, shared by the thread that deflates it and the one that starts it.
struct PieceJob {
  PieceJob(std::string piece, std::string dictionary, bool last)
      : piece(std::move(piece)), dictionary(std::move(dictionary)), last(last) {}
  DeflatedPiece run() const { return deflate_piece(piece, dictionary, last); }
  std::string piece;
  std::string dictionary;
  bool last;
};

}  // namespace

ThreadedDeflate::ThreadedDeflate(std::unique_ptr<ZipEntryData> data, unsigned threads)
    : data_(std::move(data)), most_in_flight_(std::max(1u, threads)) {}

ThreadedDeflate::~ThreadedDeflate() { in_flight_.clear(); }

Result<std::uint64_t, FileOpError> ThreadedDeflate::size() { return data_->size(); }

Result<void, FileOpError> ThreadedDeflate::open() {
  in_flight_.clear();
  held_.reset();
  dictionary_.clear();
  input_ended_ = false;
  out_.clear();
  out_at_ = 0;
  crc32_ = 0;
  return data_->open();
}

void ThreadedDeflate::close() {
  in_flight_.clear();  // waits for the pieces still deflating
  data_->close();
}

Result<std::size_t, FileOpError> ThreadedDeflate::read(std::span<char> buffer) {
  while (out_at_ == out_.size()) {
    auto taken = take_next_piece();
    if (!taken) return fail(std::move(taken).error());
    if (!*taken) return std::size_t{0};
  }
  const std::size_t count = std::min(buffer.size(), out_.size() - out_at_);
  std::memcpy(buffer.data(), out_.data() + out_at_, count);
  out_at_ += count;
  return count;
}

// The next deflated piece in `out_`; false at the end of the stream.
Result<bool, FileOpError> ThreadedDeflate::take_next_piece() {
  if (auto kept = keep_pieces_deflating(); !kept) return fail(std::move(kept).error());
  if (in_flight_.empty()) return false;
  DeflatedPiece piece = in_flight_.front().deflated.get();
  in_flight_.pop_front();
  if (piece.zlib_error != 0)
    return Err{FileOpError{IoErrorKind::Other, std::string("Zlib error: ") + zError(piece.zlib_error)}};
  crc32_ = static_cast<std::uint32_t>(
      crc32_combine(crc32_, piece.crc32, static_cast<z_off_t>(piece.inflated_size)));
  out_ = std::move(piece.bytes);
  out_at_ = 0;
  return true;
}

// Reads ahead and starts deflating until as many pieces deflate as may; a piece starts once the read after
// it has told whether it is the last.
Result<void, FileOpError> ThreadedDeflate::keep_pieces_deflating() {
  while (!input_ended_ && in_flight_.size() < most_in_flight_) {
    auto next = read_piece();
    if (!next) return fail(std::move(next).error());
    if (!*next) {
      input_ended_ = true;
      start_deflating(held_ ? std::move(*held_) : std::string(), true);
      held_.reset();
      return Ok{};
    }
    if (held_) start_deflating(std::move(*held_), false);
    held_ = std::move(*next);
  }
  return Ok{};
}

// Up to one piece of data; none at its end.
Result<std::optional<std::string>, FileOpError> ThreadedDeflate::read_piece() {
  std::string piece(kDeflatePieceBytes, '\0');
  std::size_t filled = 0;
  while (filled < piece.size()) {
    auto got = data_->read(std::span<char>(piece.data() + filled, piece.size() - filled));
    if (!got) return fail(std::move(got).error());
    if (*got == 0) break;
    filled += *got;
  }
  if (filled == 0) return std::optional<std::string>();
  piece.resize(filled);
  return std::optional<std::string>(std::move(piece));
}

void ThreadedDeflate::start_deflating(std::string piece, bool last) {
  auto job = std::make_shared<PieceJob>(std::move(piece), std::move(dictionary_), last);
  dictionary_ = job->piece.substr(job->piece.size() - std::min(job->piece.size(), kWindowBytes));
  auto done = std::make_shared<std::promise<DeflatedPiece>>();
  std::future<DeflatedPiece> deflated = done->get_future();
  // With no thread to be had, this one deflates the piece itself.
  ForkedWork deflating = fork_work([job, done] { done->set_value(job->run()); });
  in_flight_.push_back(PieceInFlight{std::move(deflated), std::move(deflating)});
}

}  // namespace brelin
