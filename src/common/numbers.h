// Parsing and writing of the decimal numbers that stand in files, keys, protocol headers and texts, and
// arithmetic that holds at the limits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brelin {

enum class PlusSign { Refused, Accepted };

// The whole text read as ASCII decimal digits (leading zeros allowed; one leading "+" when `plus` accepts
// it); nothing when it is empty, holds any other character, or is past 2^64-1.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text, PlusSign plus = PlusSign::Refused);

// a - b and a + b, held at the signed 64-bit limits instead of overflowing.
std::int64_t saturating_sub_i64(std::int64_t a, std::int64_t b);
std::int64_t saturating_add_i64(std::int64_t a, std::int64_t b);

// a + b and a * b, held at 2^64-1 instead of overflowing.
std::uint64_t saturating_add_u64(std::uint64_t a, std::uint64_t b);
std::uint64_t saturating_mul_u64(std::uint64_t a, std::uint64_t b);

// The value with exactly `decimals` digits after a full stop as decimal mark (none for 0), whatever the
// locale, rounded to nearest from the exact double (an exact tie to the even digit): 12.25 with one decimal
// gives "12.2", 3 gives "3.0". Texts for people go through settings/number_format.h instead.
std::string format_fixed(double value, int decimals);

}  // namespace brelin
