// The running study pass and what it leaves behind.
#pragma once

#include <array>
#include <cstdint>

namespace brelin {

// One finished or early-ended study pass, as the summary dialog, the session report and the stored
// review pass read it.
struct SessionSummary {
  // Answers graded Again, Hard, Good and Easy, in that order.
  std::array<std::uint64_t, 4> grade_counts{};
  // Recorded answers, repeats included.
  std::uint64_t answers = 0;
  // Distinct study items answered.
  std::uint64_t unique_items = 0;
  // Cards in the queue the pass started with.
  std::uint64_t total_cards = 0;
  std::uint64_t duration_seconds = 0;
  // Answers whose confidence guess was Not answered, Don't know, Probably don't know, Probably know and
  // Certainly know, in that order.
  std::array<std::uint64_t, 5> guess_counts{};
  bool ended_early = false;
  bool was_scheduled = false;
};

}  // namespace brelin
