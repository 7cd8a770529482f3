// Finding texts that repeat once line breaks are normalised, without copying the texts that need no change.
//
// Threads: any; no shared state.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brelin {

// normalize_line_breaks of `text` as a view: into `text` itself when it holds no carriage return, else into
// the normalised copy appended to `copies`. The view lives as long as `text` and that copy.
std::string_view normalized_line_breaks_view(std::string_view text, std::deque<std::string>& copies);

// For each text in order, whether another of `texts` is the same after normalize_line_breaks.
std::vector<bool> mark_repeated_normalized_texts(std::span<const std::string_view> texts);

}  // namespace brelin
