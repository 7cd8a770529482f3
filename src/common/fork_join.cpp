/*
 * Splits work into shares that run at once, and falls back to the calling thread when a thread
 * cannot be started. fork_join_ranges picks a number of ranges and passes them as shares to
 * fork_join, whose helpers are joined as their vector is destroyed.
 */
#include "common/fork_join.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace brelin {
namespace {

class SystemThreadStarter final : public ThreadStarter {
 public:
  std::thread start(std::function<void()> work) const override { return std::thread(std::move(work)); }
};

}  // namespace

const ThreadStarter& system_thread_starter() {
  static const SystemThreadStarter starter;
  return starter;
}

namespace fork_join_detail {

std::optional<std::thread> try_start(std::function<void()> work, const ThreadStarter& starter) {
  try {
    return starter.start(std::move(work));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace fork_join_detail

void fork_join(std::size_t count, const std::function<void(std::size_t)>& share,
               const ThreadStarter& starter) {
  // Must come before the reserve, where count - 1 would wrap around for zero.
  if (count == 0) return;
  std::vector<ForkedWork> helpers;
  helpers.reserve(count - 1);
  // However share 0 ends, the others are waited for before what they use goes.
  for (std::size_t index = 1; index < count; ++index) {
    // When no thread can be had, this share runs here to its end before the next one is started.
    helpers.push_back(fork_work([&share, index] { share(index); }, starter));
  }
  share(0);
}

std::size_t range_count(std::size_t size, std::size_t least_per_range) {
  // Four keeps a pass quick without taking every processor of a machine that other work shares.
  constexpr std::size_t kMostRanges = 4;
  // hardware_concurrency may give 0 when the number is unknown; clamp needs an upper bound of at
  // least 1.
  const std::size_t processors = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
  // With 16384 items per range, 50000 items give 3 ranges and 100000 give 6, cut to 4, given
  // enough processors.
  return std::clamp<std::size_t>(size / std::max<std::size_t>(least_per_range, 1), 1,
                                 std::min(kMostRanges, processors));
}

void fork_join_ranges(std::size_t size, std::size_t least_per_range,
                      const std::function<void(std::size_t begin, std::size_t end)>& range,
                      const ThreadStarter& starter) {
  const std::size_t ranges = range_count(size, least_per_range);
  // Neighbouring ranges compute their common bound alike, so there is no gap or overlap: 10 items
  // in 3 ranges give 0-3, 3-6 and 6-10. Size 0 still calls range once, with (0, 0).
  fork_join(
      ranges, [&](std::size_t share) { range(size * share / ranges, size * (share + 1) / ranges); }, starter);
}

}  // namespace brelin
