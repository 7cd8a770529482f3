// Work beside the calling thread with and without threads to be had: every share runs exactly once, and
// where no thread can be had it runs on the calling thread, or, for the trying forms, not at all.
#include "common/fork_join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "test_support/failing_thread_starter.h"

namespace brelin::test {
namespace {

// Five shares need four starts, since the caller keeps one share for itself. With two successful
// starts, two shares run elsewhere and three here: the caller's own and the two that got no
// thread.
TEST(ForkJoinTest, EveryShareRunsOnceWhereverThreadsRunOut) {
  const struct {
    const char* name;
    std::size_t threads;  // starts that succeed
    std::size_t shares_here;
  } cases[] = {{"threads for all", 99, 1}, {"none", 0, 5}, {"two", 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FailingThreadStarter starter(c.threads);
    std::mutex mutex;
    std::vector<int> runs(5, 0);
    std::size_t here = 0;
    const auto caller = std::this_thread::get_id();
    fork_join(
        runs.size(),
        [&](std::size_t share) {
          const std::lock_guard lock(mutex);
          ++runs[share];
          // Adds 1 when the share runs on the calling thread. The lock covers this counter as well
          // as the runs.
          here += std::this_thread::get_id() == caller;
        },
        starter);
    EXPECT_EQ(runs, std::vector<int>(5, 1));
    EXPECT_EQ(here, c.shares_here);
    // Failed starts count too: one failure does not stop the attempts for the other shares.
    EXPECT_EQ(starter.starts(), 4u);
  }
}

TEST(ForkJoinTest, RangesCoverEveryItemOnceInAtMostFourRanges) {
  // The number of ranges is the size divided by the least per range, at least 1 and at most 4. So
  // 25 items by 10 give 2 ranges, not 3 with a short one, and 1001 by 10 are held to 4. No items
  // still give one empty range, and a least size of 0 must not lead to a division by zero.
  const struct {
    std::size_t size;
    std::size_t least_per_range;
    std::size_t threads;  // starts that succeed
    std::size_t most_ranges;
  } cases[] = {{0, 10, 99, 1},    {9, 10, 99, 1},   {25, 10, 99, 2},
               {1001, 10, 99, 4}, {1001, 10, 0, 4}, {7, 0, 99, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " items, " << c.least_per_range << " per range");
    const FailingThreadStarter starter(c.threads);
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    fork_join_ranges(
        c.size, c.least_per_range,
        [&](std::size_t begin, std::size_t end) {
          const std::lock_guard lock(mutex);
          ranges.emplace_back(begin, end);
        },
        starter);
    // The ranges finish in any order, so they are sorted before neighbours are compared.
    std::ranges::sort(ranges);
    ASSERT_FALSE(ranges.empty());
    // hardware_concurrency may return 0 when the number is unknown, hence the 1 as a floor.
    EXPECT_LE(ranges.size(),
              std::min<std::size_t>(c.most_ranges, std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_EQ(ranges.front().first, 0u);
    EXPECT_EQ(ranges.back().second, c.size);
    // Each range starts where the one before it ended. With the checks on both ends, this rules
    // out gaps and overlaps.
    for (std::size_t at = 1; at < ranges.size(); ++at) EXPECT_EQ(ranges[at].first, ranges[at - 1].second);
  }
}

TEST(ForkJoinTest, WithoutAThreadForkedWorkRunsHereAndTheTryingFormsRunNothing) {
  const FailingThreadStarter none;
  const auto caller = std::this_thread::get_id();
  std::thread::id ran_on;
  ForkedWork forked = fork_work([&] { ran_on = std::this_thread::get_id(); }, none);
  EXPECT_FALSE(forked.beside());
  // Read while the handle is still alive, so the work has already run and did not wait for the
  // handle's destruction.
  EXPECT_EQ(ran_on, caller);

  bool ran = false;
  EXPECT_FALSE(try_fork_work([&] { ran = true; }, none));
  EXPECT_FALSE(start_unjoined([&] { ran = true; }, none));
  EXPECT_FALSE(ran);
}

TEST(ForkJoinTest, ForkedWorkRunsBesideAndIsWaitedForWhenItGoes) {
  // The work spins until release is set, which happens after fork_work has returned. Run on the
  // calling thread, it would never end.
  std::atomic<bool> release = false;
  std::atomic<bool> ended = false;
  // Needs no atomic, as it is read after the inner block has waited for the work.
  std::thread::id ran_on;
  {
    // Move-only work is taken too.
    auto owned = std::make_unique<int>(7);
    ForkedWork forked = fork_work([&, owned = std::move(owned)] {
      while (!release) std::this_thread::yield();
      ran_on = std::this_thread::get_id();
      ended = *owned == 7;
    });
    EXPECT_TRUE(forked.beside());
    // Must be set before the block ends, because the handle's destructor waits for the work.
    release = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace brelin::test
