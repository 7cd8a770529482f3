// The text that tells the user where a written file went.
#pragma once

#include <filesystem>
#include <string>

namespace brelin {

// The path's canonical form when the file exists (every link and relative part resolved); otherwise the path
// itself when absolute, else the current folder joined with it (the path itself when the current folder
// cannot be read). Bytes that are not valid UTF-8 show as U+FFFD. Never fails; any thread may call it.
std::string absolute_path_text(const std::filesystem::path& path);

}  // namespace brelin
