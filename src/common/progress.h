// How far a long piece of work has got, for a progress gauge: thousandths of the whole, reported by the
// working thread through a sink.
#pragma once

#include <cstdint>
#include <functional>

namespace brelin {

inline constexpr std::uint32_t kProgressComplete = 1000;

// Receives thousandths of the work done (0 to 1000) on the working thread. An empty sink takes nothing.
using ProgressSink = std::function<void(std::uint32_t per_mille)>;

// Thousandths of `done` out of `total`: 0 when `total` is 0, else min(done, total) * 1000 / total, rounded
// down.
std::uint32_t progress_per_mille(std::uint64_t done, std::uint64_t total);

// Passes `per_mille` on when the sink is not empty.
void report_progress(const ProgressSink& sink, std::uint32_t per_mille);

// A sink for one part of a piece of work: its 0 to 1000 fall on `from` to `to` of `whole`. Empty when
// `whole` is.
ProgressSink progress_part(const ProgressSink& whole, std::uint32_t from, std::uint32_t to);

}  // namespace brelin
