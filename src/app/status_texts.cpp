/*
 * Joins two sentences with one blank, reserving the exact length first so that the appends need no
 * regrowth.
 */
#include "app/status_texts.h"

namespace brelin {

std::string join_status_texts(std::string_view first, std::optional<std::string_view> second) {
  if (!second || second->empty()) return std::string(first);
  if (first.empty()) return std::string(*second);
  std::string joined;
  joined.reserve(first.size() + 1 + second->size());
  joined.append(first).append(" ").append(*second);
  return joined;
}

}  // namespace brelin
