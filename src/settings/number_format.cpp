/*
 * Writes the number with format_fixed first and localizes the finished text afterwards; the
 * percent form builds on the decimal one, so both share one decimal mark rule.
 */
#include "settings/number_format.h"

#include <algorithm>

#include "common/numbers.h"

namespace brelin {

std::string format_decimal(Language language, double value, int decimals) {
  std::string text = format_fixed(value, decimals);
  if (language != Language::English) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::string format_percent(Language language, double percent) {
  return format_decimal(language, percent, 1) + (language == Language::English ? "%" : " %");
}

}  // namespace brelin
