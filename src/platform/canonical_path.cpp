/*
 * Resolves paths through realpath, in one form that keeps the reason for a failure and one that
 * drops it.
 */
#include "platform/canonical_path.h"

#include <stdlib.h>

#include <cerrno>
#include <memory>

namespace brelin {

std::optional<std::filesystem::path> resolve_canonical_path(const std::filesystem::path& path) {
  auto resolved = canonical_path_or_error(path);
  if (!resolved) return std::nullopt;
  return std::move(resolved).value();
}

Result<std::filesystem::path, IoError> canonical_path_or_error(const std::filesystem::path& path) {
  // Given null, realpath allocates the result itself, and that memory must go back through free.
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return Err{io_error_from_errno(errno)};
  return std::filesystem::path(resolved.get());
}

}  // namespace brelin
