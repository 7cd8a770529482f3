// Status sentences built from parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelin {

// The first text when the second is absent or empty, the second when the first is empty, else both joined
// with one blank. Pure.
std::string join_status_texts(std::string_view first, std::optional<std::string_view> second);

}  // namespace brelin
