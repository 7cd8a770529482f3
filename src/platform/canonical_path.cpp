#include "platform/canonical_path.h"

#include <stdlib.h>

#include <memory>

namespace brelin {

std::optional<std::filesystem::path> resolve_canonical_path(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return std::nullopt;
  return std::filesystem::path(resolved.get());
}

}  // namespace brelin
