// Parsing of the decimal numbers that stand in files, keys and protocol headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace brelin {

enum class PlusSign { Refused, Accepted };

// The whole text read as ASCII decimal digits (leading zeros allowed; one leading "+" when `plus` accepts
// it); nothing when it is empty, holds any other character, or is past 2^64-1.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text, PlusSign plus = PlusSign::Refused);

// a - b and a + b, held at the signed 64-bit limits instead of overflowing.
std::int64_t saturating_sub_i64(std::int64_t a, std::int64_t b);
std::int64_t saturating_add_i64(std::int64_t a, std::int64_t b);

}  // namespace brelin
