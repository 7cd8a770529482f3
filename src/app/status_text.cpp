/*
 * Joins two status sentences with one blank, returning early when either is empty so no stray
 * blank appears.
 */
#include "app/status_text.h"

namespace brelin {

std::string join_status_texts(std::string_view first, std::optional<std::string_view> second) {
  if (!second || second->empty()) return std::string(first);
  if (first.empty()) return std::string(*second);
  std::string joined(first);
  joined += ' ';
  joined += *second;
  return joined;
}

}  // namespace brelin
