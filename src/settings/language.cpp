/*
 * Maps each interface language to its code and name, and reads one back by comparing against those
 * same codes.
 */
#include "settings/language.h"

#include <string>

#include "common/ascii_text.h"
#include "common/text.h"

namespace brelin {

std::string_view language_code(Language language) {
  switch (language) {
    case Language::Spanish:
      return "es";
    case Language::Galician:
      return "gl";
    case Language::English:
      break;
  }
  // English shares this return with any value outside the enum, so the result is never empty.
  return "en";
}

std::string_view language_name_key(Language language) {
  switch (language) {
    case Language::Spanish:
      return "Spanish";
    case Language::Galician:
      return "Galician";
    case Language::English:
      break;
  }
  return "English";
}

std::optional<Language> parse_language_code(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  // Without a separator find_first_of gives npos and substr keeps the whole text; "es_ES.UTF-8" is
  // cut to "es".
  const std::string_view primary = trimmed.substr(0, trimmed.find_first_of("-_"));
  if (primary.size() != 2) return std::nullopt;
  const std::string code = ascii_lowercase(primary);
  for (Language language : kAllLanguages) {
    if (code == language_code(language)) return language;
  }
  return std::nullopt;
}

}  // namespace brelin
