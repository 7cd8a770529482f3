// Numbers with a fractional part as the interface language writes them inside its texts: English "40.5"
// and "40.5%", Spanish and Galician "40,5" and "40,5 %" (decimal comma, a space before the percent sign).
// Whole counts need none of this and are written in plain decimal digits. Pure functions: any thread may
// call them.
#pragma once

#include <string>

#include "settings/language.h"

namespace brelin {

// `value` with exactly `decimals` digits after the language's decimal mark, rounded as format_fixed does.
std::string format_decimal(Language language, double value, int decimals);

// `percent` (already times 100) with one decimal and the language's percent sign: "37.5%", "37,5 %".
std::string format_percent(Language language, double percent);

}  // namespace brelin
