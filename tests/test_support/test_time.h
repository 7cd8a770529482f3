// The one moment the tests start from wherever a test needs a fixed "now": 2023-11-14 22:13:20 UTC.
#pragma once

#include <cstdint>

namespace brelin::test {

inline constexpr std::int64_t kTestNow = 1'700'000'000;

}  // namespace brelin::test
