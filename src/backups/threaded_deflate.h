// Deflating one large entry of a bundle on several threads at once, for a backup that must be written
// quickly while the user waits.
//
// The data is cut into pieces of kDeflatePieceBytes. Each piece is deflated at level 1 on a thread of its
// own, with the 32 KiB before it as its dictionary, and ends on a byte boundary without closing the stream;
// the last piece closes it. The pieces in order are one DEFLATE stream that any inflater reads whole, and its
// bytes depend only on the data (not on the number of threads). An entry of one piece has the very bytes the
// archive library gives at level 1.
//
// Threads: a ThreadedDeflate is used by one thread, which alone reads the wrapped data; only the deflating
// of pieces runs on threads of its own, and every one has ended when close() or the destructor returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "backups/zip_archive.h"
#include "common/fork_join.h"

namespace brelin {

inline constexpr std::size_t kDeflatePieceBytes = 1024 * 1024;

// One piece deflated, with the CRC-32 of its inflated bytes.
struct DeflatedPiece {
  std::string bytes;
  std::uint32_t crc32 = 0;
  std::size_t inflated_size = 0;
  int zlib_error = 0;  // zlib's code when deflating failed, else 0
};

class ThreadedDeflate final : public DeflatedZipEntryData {
 public:
  // Deflates what `data` gives, keeping up to `threads` pieces deflating at once (at least one).
  explicit ThreadedDeflate(std::unique_ptr<ZipEntryData> data, unsigned threads);
  ~ThreadedDeflate() override;

  // The wrapped data's size and failures.
  Result<std::uint64_t, FileOpError> size() override;
  Result<void, FileOpError> open() override;
  // The deflated stream. Errors: the wrapped data's, or "Zlib error: <zlib's text>" (Other).
  Result<std::size_t, FileOpError> read(std::span<char> buffer) override;
  void close() override;
  std::uint32_t inflated_crc32() const override { return crc32_; }

 private:
  Result<void, FileOpError> keep_pieces_deflating();
  Result<std::optional<std::string>, FileOpError> read_piece();
  void start_deflating(std::string piece, bool last);
  Result<bool, FileOpError> take_next_piece();

  std::unique_ptr<ZipEntryData> data_;
  std::size_t most_in_flight_;
  // A piece on its way; its thread is waited for when it goes.
  struct PieceInFlight {
    std::future<DeflatedPiece> deflated;
    ForkedWork deflating;
  };

  std::deque<PieceInFlight> in_flight_;
  std::optional<std::string> held_;  // read, not yet started: the next read tells whether it is the last
  std::string dictionary_;           // the 32 KiB of data before the held piece
  bool input_ended_ = false;
  std::string out_;
  std::size_t out_at_ = 0;
  std::uint32_t crc32_ = 0;
};

}  // namespace brelin
