#include "platform/stale_temporary_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/file_ops.h"

namespace brelin {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The last change of a regular file (links not followed), in Unix seconds; none for anything else.
std::optional<std::int64_t> regular_file_change_time(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

}  // namespace

bool is_temporary_file_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.starts_with('.') || !name.ends_with(kSuffix)) return false;
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  for (int field = 0; field < 2; ++field) {
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || !is_digits(rest.substr(dot + 1))) return false;
    rest = rest.substr(0, dot);
  }
  return !rest.empty();
}

std::size_t remove_stale_temporary_files(std::span<const std::filesystem::path> folders, const Clock& clock,
                                         FileSystem& fs) {
  const auto now = read_clock_unix_seconds(clock);
  if (!now) return 0;
  std::size_t removed = 0;
  for (const auto& folder : folders) {
    auto names = fs.list_folder(folder);
    if (!names) continue;
    for (const auto& name : *names) {
      if (!is_temporary_file_name(name.filename().native())) continue;
      const auto path = folder / name.filename();
      const auto changed = regular_file_change_time(path);
      if (!changed || now->unix_seconds - *changed <= kStaleTemporaryFileSeconds) continue;
      if (fs.remove_file(path)) ++removed;
    }
  }
  return removed;
}

std::size_t remove_stale_program_temporary_files(const ProgramLocation& location, const Clock& clock,
                                                 FileSystem& fs) {
  const std::array<std::filesystem::path, 4> folders = {
      app_relative_path("decks", location), app_relative_path("backups", location),
      app_relative_path("reports", location), app_relative_path(".", location).parent_path()};
  return remove_stale_temporary_files(folders, clock, fs);
}

}  // namespace brelin
