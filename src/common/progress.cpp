#include "common/progress.h"

#include <algorithm>

namespace brelin {

std::uint32_t progress_per_mille(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  // In 128 bits, so that counts near the 64-bit limit neither overflow nor lose the exact thousandth.
  const unsigned __int128 part = std::min(done, total);
  return static_cast<std::uint32_t>(part * kProgressComplete / total);
}

void report_progress(const ProgressSink& sink, std::uint32_t per_mille) {
  if (sink) sink(per_mille);
}

ProgressSink progress_part(const ProgressSink& whole, std::uint32_t from, std::uint32_t to) {
  if (!whole) return {};
  return [whole, from, to](std::uint32_t per_mille) {
    whole(from + static_cast<std::uint32_t>(std::uint64_t{to - from} *
                                            std::min(per_mille, kProgressComplete) / kProgressComplete));
  };
}

}  // namespace brelin
