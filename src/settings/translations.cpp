/*
 * Turns English interface texts into Spanish or Galician by searching sorted static tables with
 * the English text as key, and hands back English when the code has no column or no row matches.
 * The lookups that return views do the searching; the public functions that return std::string
 * turn the Language into its code, call a lookup and, for messages, fill the placeholders last.
 * That order matters because rows are keyed by the unfilled template. No state is kept between
 * calls.
 */
#include "settings/translations.h"

#include <algorithm>
#include <optional>

#include "settings/translation_table.h"

namespace brelin {
namespace {

enum class TableColumn { Spanish, Galician };

// Which translated column a code selects; nothing for English and every unsupported code.
std::optional<TableColumn> column_for_code(std::string_view code) noexcept {
  // The match is exact, so "ES" or "es-ES" selects no column and the caller ends up with English.
  if (code == "es") return TableColumn::Spanish;
  if (code == "gl") return TableColumn::Galician;
  return std::nullopt;
}

// Binary search over rows stored in translation_key_less order; null when no row has exactly this key.
template <class Row, class KeyOf>
const Row* find_row(std::span<const Row> rows, std::string_view key, KeyOf key_of) noexcept {
  // lower_bound gives the first row whose key is not less than the wanted one, so a hit still
  // needs the equality test below. The comparator must be the stored order, where length counts
  // first: "Zoo" stands before "Abcd", and a plain alphabetical comparison would miss rows.
  const auto it = std::lower_bound(
      rows.begin(), rows.end(), key,
      [&](const Row& row, std::string_view wanted) { return translation_key_less(key_of(row), wanted); });
  if (it == rows.end() || key_of(*it) != key) return nullptr;
  return &*it;
}

// `text` with every "{name}" that an argument names replaced by its value, in one pass from left to right.
std::string fill_placeholders(std::string_view text, std::span<const MessageArgument> arguments) {
  // Null means that no argument has this name, which differs from an argument with an empty value:
  // the first leaves the placeholder in the text, the second removes it.
  const auto value_of = [&](std::string_view name) -> const std::string* {
    for (const MessageArgument& argument : arguments) {
      if (argument.name == name) return &argument.value;
    }
    return nullptr;
  };
  std::string filled;
  filled.reserve(text.size());
  std::size_t start = 0;
  // Each "{" either opens an argument's placeholder, which is replaced, or is copied as it stands; values
  // go straight into the result and are never read again.
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', start)) {
    // Stops at the next brace of either kind, so a second "{" ends the attempt: in "{a{b}" the
    // first brace is copied as text and the search goes on to find "{b}".
    const std::size_t close = text.find_first_of("{}", open + 1);
    const std::string* value = close != std::string_view::npos && text[close] == '}'
                                   ? value_of(text.substr(open + 1, close - open - 1))
                                   : nullptr;
    if (value == nullptr) {
      // Copies up to and including the brace and restarts just behind it, so the loop always
      // advances.
      filled.append(text.substr(start, open + 1 - start));
      start = open + 1;
      continue;
    }
    // With n = "7", "Deck {n}!" has open 5 and close 7: "Deck " and "7" are appended, and start
    // becomes 8, where the tail "!" begins.
    filled.append(text.substr(start, open - start)).append(*value);
    start = close + 1;
  }
  // start may equal the text's size here, for which substr gives an empty view and does not throw.
  filled.append(text.substr(start));
  return filled;
}

}  // namespace

std::string_view lookup_translation(std::string_view code, std::string_view key) noexcept {
  const std::optional<TableColumn> column = column_for_code(code);
  if (!column) return key;
  const TranslationRow* row =
      find_row(translation_rows(), key, [](const TranslationRow& r) { return r.english; });
  if (row == nullptr) return key;
  return *column == TableColumn::Spanish ? row->spanish : row->galician;
}

std::string_view lookup_translation_in_context(std::string_view code, std::string_view english,
                                               std::string_view contextual_key) noexcept {
  const std::string_view found = lookup_translation(code, contextual_key);
  // Compares addresses, not characters: on a miss lookup_translation returns the key's own view.
  // Comparing the text would also take a row whose translation equals its key for a miss.
  return found.data() == contextual_key.data() ? english : found;
}

std::string_view lookup_two_count_translation(std::string_view code, const TwoCountTemplates& forms,
                                              std::uint64_t first, std::uint64_t second) noexcept {
  // Counts 1 and 3 give one_many, 0 and 1 give many_one. The forms are looked up in the ordinary
  // table, not in the plural one.
  if (first == 1) return lookup_translation(code, second == 1 ? forms.one_one : forms.one_many);
  return lookup_translation(code, second == 1 ? forms.many_one : forms.many_many);
}

std::string_view lookup_plural_translation(std::string_view code, std::string_view singular,
                                           std::string_view plural, std::uint64_t count) noexcept {
  const bool one = count == 1;
  if (const std::optional<TableColumn> column = column_for_code(code)) {
    const PluralRow* row =
        find_row(plural_rows(), singular, [](const PluralRow& r) { return r.english_singular; });
    if (row != nullptr) {
      if (*column == TableColumn::Spanish) return one ? row->spanish_singular : row->spanish_plural;
      return one ? row->galician_singular : row->galician_plural;
    }
  }
  return one ? singular : plural;
}

std::string translated_text(Language language, std::string_view text) {
  return std::string(lookup_translation(language_code(language), text));
}

std::string translate_message(Language language, std::string_view message_template,
                              std::span<const MessageArgument> arguments) {
  return fill_placeholders(lookup_translation(language_code(language), message_template), arguments);
}

std::string translate_message(Language language, std::string_view message_template,
                              std::initializer_list<MessageArgument> arguments) {
  // The list's array outlives this call, so a span may view it without a copy. The span argument
  // also selects the other overload, so this is no recursion.
  return translate_message(language, message_template,
                           std::span<const MessageArgument>(arguments.begin(), arguments.size()));
}

std::string translate_counted_message(Language language, std::string_view singular, std::string_view plural,
                                      std::uint64_t count, std::initializer_list<MessageArgument> arguments) {
  // count only selects the form. A template that shows the number needs it among the arguments as
  // well.
  const std::string_view chosen = lookup_plural_translation(language_code(language), singular, plural, count);
  return fill_placeholders(chosen, std::span<const MessageArgument>(arguments.begin(), arguments.size()));
}

}  // namespace brelin
