// How far apart two answer texts are, ignoring letter case: the quiz ranks its wrong choices by it.
// Pure functions; any thread may call them.
#pragma once

#include <string_view>

namespace brelin {

// Both texts lower-cased with the full Unicode mapping (final sigma included) and cut into code points;
// the Levenshtein distance between them (unit costs) divided by the longer length, or 0.0 when both are
// empty. Always in 0.0..1.0: 0.0 for texts equal up to letter case, 1.0 when one of them is empty and the
// other is not.
double edit_distance(std::string_view a, std::string_view b);

}  // namespace brelin
