// The languages of the user interface and their two-letter codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brelin {

// The interface language. The settings file keeps one more value (3, "not set"), which start-up resolves to
// one of these three before any text is produced; text functions are only ever given these three.
enum class Language : std::uint8_t {
  English = 0,
  Spanish = 1,
  Galician = 2,
};

// Every language in the order the Options dialog lists them.
inline constexpr std::array<Language, 3> kAllLanguages{Language::English, Language::Spanish,
                                                       Language::Galician};

// "en", "es" or "gl": the code that names the language in the settings file, in BRELIN_LANGUAGE and in the
// translation lookups. Never fails; any thread may call it.
std::string_view language_code(Language language);

// The English name of the language ("English", "Spanish", "Galician"), itself a translation key.
std::string_view language_name_key(Language language);

// Reads a language from a settings value, BRELIN_LANGUAGE or a locale name: white space trimmed, ASCII
// letters lower-cased, the part before the first '-' or '_' must be exactly "en", "es" or "gl".
// Returns nothing for any other text (another code, another length, the empty text).
std::optional<Language> parse_language_code(std::string_view text);

}  // namespace brelin
