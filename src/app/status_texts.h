// Joining the status line's sentence with a warning or a second sentence. Pure; any thread may call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelin {

// `first` alone when `second` is absent or empty; `second` when `first` is empty; otherwise both with one
// blank between them.
std::string join_status_texts(std::string_view first, std::optional<std::string_view> second);

}  // namespace brelin
