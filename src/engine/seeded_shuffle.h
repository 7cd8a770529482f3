// Seeded orders: Fisher-Yates driven by SplitMix64, so one count and one seed always give one order.
// Session queues, exam draws and quiz choices all reorder through these. Pure; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/scheduler.h"

namespace brelin {

// Shuffles `elements` in place. With n elements: state = seed XOR (n << 32); for j = n down to 2,
// state += the SplitMix64 gamma, k = the SplitMix64 output of state modulo j, and the elements at j - 1
// and k swap. All arithmetic wraps. Fewer than two elements stay as they are.
template <class T>
void seeded_shuffle(std::span<T> elements, std::uint64_t seed) {
  const std::uint64_t n = elements.size();
  if (n < 2) return;
  std::uint64_t state = seed ^ (n << 32);
  for (std::uint64_t j = n; j >= 2; --j) {
    state += kSplitMix64Gamma;
    const std::uint64_t k = splitmix64_mix(state) % j;
    using std::swap;
    swap(elements[j - 1], elements[k]);
  }
}

// The permutation that seeded_shuffle applies to n elements: afterwards position i holds the element
// that stood at position perm[i].
std::vector<std::size_t> shuffle_indices(std::size_t n, std::uint64_t seed);

// shuffle_indices(n, seed)[position] (position < n), found without building the permutation: the swaps are
// traced back from `position`, each draw computed from its step number. O(n) time, no memory.
std::size_t shuffle_source_index(std::size_t n, std::uint64_t seed, std::size_t position);

}  // namespace brelin
