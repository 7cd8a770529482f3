// Translation of interface texts. Every user-visible text is written in English where it is used, and that
// English text is its own key: the lookups below return the Spanish or Galician text of the key's row, or the
// key itself. All functions are pure and read only static data, so any thread may call them at any time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "settings/language.h"

namespace brelin {

// Translates one text. `code` "es" or "gl" picks that language; any other code ("en" included) returns the
// key. The key must match a row byte for byte (case, blanks, line feeds, '&' markers and "\t<shortcut>" tails
// count). Returns a view of static table text or of `key` itself, so the result lives at least as long as
// the key. Allocates nothing and never fails.
std::string_view lookup_translation(std::string_view code, std::string_view key) noexcept;

// For an English word that needs different translations where it names different things (gender, number):
// the Spanish or Galician text of the row keyed `contextual_key` (a key of its own, never shown), or
// `english` for English and when that row is missing. Returns a view of static table text or of `english`.
// Allocates nothing and never fails.
std::string_view lookup_translation_in_context(std::string_view code, std::string_view english,
                                               std::string_view contextual_key) noexcept;

// Chooses between an English singular and plural by `count` (1 gives the singular, every other count, 0
// included, the plural) and translates the chosen form. Only `singular` is searched for; `plural` is what
// English (and any singular without a row) returns for counts other than 1. Returns a view of static text,
// of `singular` or of `plural`. Allocates nothing and never fails.
std::string_view lookup_plural_translation(std::string_view code, std::string_view singular,
                                           std::string_view plural, std::uint64_t count) noexcept;

// The four English forms of a text that carries two counts, each a key of its own: the first count 1 or
// not, then the second.
struct TwoCountTemplates {
  std::string_view one_one;
  std::string_view one_many;
  std::string_view many_one;
  std::string_view many_many;
};

// The form `first` and `second` choose (1 the singular, every other count the plural), translated. Returns
// a view of static text. Allocates nothing and never fails.
std::string_view lookup_two_count_translation(std::string_view code, const TwoCountTemplates& forms,
                                              std::uint64_t first, std::uint64_t second) noexcept;

// `text` translated into `language` (lookup_translation by the language's code), as an owned text.
std::string translated_text(Language language, std::string_view text);

// One value for a template: `name` without braces ("total_cards" fills "{total_cards}"), `value` already
// formed by the caller (numbers in decimal, paths in display form, interface words translated).
struct MessageArgument {
  std::string_view name;
  std::string value;
};

// Translates `message_template` into `language` and fills it in one pass, left to right: every "{name}" that
// an argument names becomes that argument's value (the first such argument when names repeat). A value is
// never read again, so placeholder names inside values stay as they are; placeholders without an argument
// and stray braces stay too. Returns a new text owned by the caller; never fails.
std::string translate_message(Language language, std::string_view message_template,
                              std::span<const MessageArgument> arguments);
std::string translate_message(Language language, std::string_view message_template,
                              std::initializer_list<MessageArgument> arguments = {});

// translate_message on the form `count` chooses (lookup_plural_translation).
std::string translate_counted_message(Language language, std::string_view singular, std::string_view plural,
                                      std::uint64_t count, std::initializer_list<MessageArgument> arguments);

}  // namespace brelin
