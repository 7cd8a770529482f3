// What the exam and quiz setups share: the study direction asked and how many questions to take.
// Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brelin {

// The setup dialogs list "Standard only", "Reverse only" and "Both directions".
enum class StudyDirection : std::uint8_t { Both = 0, StandardOnly = 1, ReverseOnly = 2 };

// "Number of questions" or "Percentage of active cards".
enum class ExamSizeMode : std::uint8_t { Count = 0, Percentage = 1 };

// True when an item (reverse or not) belongs to the direction asked.
bool is_in_study_direction(StudyDirection direction, bool is_reverse);

// How many of `available` items to ask: in Percentage mode the ceiling of available × p / 100 with p the
// value limited to 1..100; in Count mode the value limited to 1..available. 0 only when nothing is available.
std::size_t selection_size(std::size_t available, ExamSizeMode mode, std::uint64_t size_value);

}  // namespace brelin
