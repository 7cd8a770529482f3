// The compiled-in translation data: one row per English text of the interface and one row per text that a
// count chooses. Generated at build time from translations.tsv; read-only, so any thread may read it.
#pragma once

#include <span>
#include <string_view>

namespace brelin {

// An English key with its Spanish and Galician texts. All views point at static storage.
struct TranslationRow {
  std::string_view english;
  std::string_view spanish;
  std::string_view galician;
};

// An English singular (the key) with the singular and plural texts of Spanish and Galician. The English
// plural is not stored: callers pass it with each lookup.
struct PluralRow {
  std::string_view english_singular;
  std::string_view spanish_singular;
  std::string_view spanish_plural;
  std::string_view galician_singular;
  std::string_view galician_plural;
};

// Orders keys by their length in bytes first and then byte by byte, the order both tables are stored in.
constexpr bool translation_key_less(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Every translation row, ordered by translation_key_less of its English key; keys are unique.
std::span<const TranslationRow> translation_rows() noexcept;

// Every plural row, ordered by translation_key_less of its English singular; singulars are unique.
std::span<const PluralRow> plural_rows() noexcept;

}  // namespace brelin
