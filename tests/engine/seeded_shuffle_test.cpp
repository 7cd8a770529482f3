/*
 * Holds the seeded shuffle to fixed orders, so that a seed gives the same order in every build.
 * shuffle_indices is checked against known permutations first, and then serves as the reference
 * for seeded_shuffle and shuffle_source_index.
 */
#include "engine/seeded_shuffle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace brelin::test {
namespace {

using Perm = std::vector<std::size_t>;

// Expected orders worked out apart from this code, from the algorithm's constants alone.
TEST(ShuffleIndices, GivesTheFixedOrdersOfKnownSeeds) {
  struct Case {
    std::size_t n;
    std::uint64_t seed;
    Perm expected;
  };
  // Lengths 0 and 1 have a single possible order, whatever the seed.
  const Case cases[] = {
      {0, 7, {}},
      {1, 7, {0}},
      {5, 0, {2, 3, 0, 4, 1}},
      {7, std::numeric_limits<std::uint64_t>::max(), {2, 3, 1, 5, 6, 4, 0}},
      {10, 0x0123456789ABCDEF, {9, 4, 2, 5, 6, 1, 8, 3, 7, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(shuffle_indices(c.n, c.seed), c.expected) << c.n << " " << c.seed;
}

TEST(ShuffleIndices, TwoEntriesSwapExactlyWhenTheFirstOutputIsEven) {
  // The first SplitMix64 outputs for these seeds are even for 0 and 5 and odd for 1 to 4.
  for (std::uint64_t seed = 0; seed < 6; ++seed) {
    const bool even = seed == 0 || seed == 5;
    EXPECT_EQ(shuffle_indices(2, seed), even ? (Perm{1, 0}) : (Perm{0, 1})) << seed;
    // The length is mixed into the seed above its low 32 bits, so one seed starts from different
    // states for different lengths. An even output modulo 2 picks index 0, which swaps the pair.
    const std::uint64_t state = (seed ^ (std::uint64_t{2} << 32)) + kSplitMix64Gamma;
    EXPECT_EQ(splitmix64_mix(state) % 2 == 0, even) << seed;
  }
}

TEST(SeededShuffle, PutsAtEachPositionTheElementThePermutationNames) {
  const std::vector<std::string> original{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{42}, ~std::uint64_t{0}}) {
    std::vector<std::string> shuffled = original;
    seeded_shuffle(std::span<std::string>(shuffled), seed);
    const Perm perm = shuffle_indices(original.size(), seed);
    // The permutation names sources, not destinations: with {2, 3, 0, 4, 1}, position 0 receives
    // element 2. Reading it the other way round would give {2, 4, 0, 1, 3}.
    for (std::size_t i = 0; i < original.size(); ++i) EXPECT_EQ(shuffled[i], original[perm[i]]) << seed;
  }
}

TEST(ShuffleSourceIndex, NamesThePermutationsEntryAtEveryPosition) {
  for (std::size_t n = 0; n < 40; ++n) {
    for (const std::uint64_t seed : {std::uint64_t{1}, std::uint64_t{0xFEEDFACECAFEBEEF}}) {
      const Perm perm = shuffle_indices(n, seed);
      for (std::size_t position = 0; position < n; ++position) {
        ASSERT_EQ(shuffle_source_index(n, seed, position), perm[position])
            << n << " " << seed << " " << position;
      }
    }
  }
}

}  // namespace
}  // namespace brelin::test
