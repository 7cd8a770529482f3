/*
 * Builds the path text shown to the user, trying the canonical form first and falling back so that
 * a path that cannot be resolved still gives a text.
 */
#include "platform/absolute_path.h"

#include <system_error>

#include "common/text.h"
#include "platform/canonical_path.h"

namespace brelin {
namespace {

std::filesystem::path absolute_form(const std::filesystem::path& path) {
  if (auto canonical = resolve_canonical_path(path)) return std::move(*canonical);
  if (path.is_absolute()) return path;
  // With an error_code, current_path reports an unreadable current folder here instead of
  // throwing.
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return path;
  // In /tmp, a missing "out/a.txt" becomes "/tmp/out/a.txt"; any ".." in it stays.
  return current / path;
}

}  // namespace

std::string absolute_path_text(const std::filesystem::path& path) {
  return to_valid_utf8_lossy(absolute_form(path).native());
}

}  // namespace brelin
