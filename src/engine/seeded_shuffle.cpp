#include "engine/seeded_shuffle.h"

#include <numeric>

namespace brelin {

std::vector<std::size_t> shuffle_indices(std::size_t n, std::uint64_t seed) {
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});
  seeded_shuffle(std::span<std::size_t>(perm), seed);
  return perm;
}

std::size_t shuffle_source_index(std::size_t n, std::uint64_t seed, std::size_t position) {
  if (n < 2) return position;
  const std::uint64_t start = seed ^ (static_cast<std::uint64_t>(n) << 32);
  // The swap of step j (j = n first, 2 last) uses the state after n - j + 1 additions of the gamma.
  const auto draw = [&](std::uint64_t j) {
    return splitmix64_mix(start + (n - j + 1) * kSplitMix64Gamma) % j;
  };
  // Only the first swap reaches the last position.
  if (position == n - 1) return draw(n);
  for (std::uint64_t j = 2; j <= n; ++j) {
    const std::uint64_t k = draw(j);
    if (position == j - 1) {
      position = k;
    } else if (position == k) {
      position = j - 1;
    }
  }
  return position;
}

}  // namespace brelin
