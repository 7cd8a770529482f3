#include "common/numbers.h"

#include <charconv>

namespace brelin {

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text, PlusSign plus) {
  if (plus == PlusSign::Accepted && text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars takes no sign and no white space for an unsigned type, so a full match is digits only.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace brelin
