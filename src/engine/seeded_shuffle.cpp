#include "engine/seeded_shuffle.h"

#include <numeric>

namespace brelin {

std::vector<std::size_t> shuffle_indices(std::size_t n, std::uint64_t seed) {
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), std::size_t{0});
  seeded_shuffle(std::span<std::size_t>(perm), seed);
  return perm;
}

}  // namespace brelin
