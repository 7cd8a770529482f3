/*
 * Covers the path from a language setting to finished text: parsing a code, looking up a key,
 * choosing a plural form and filling placeholders. The lookups return the caller's own English
 * when no row matches, so a gap in the table shows as untranslated text and not as an error.
 * translate_message joins the steps, looking up its template first and then putting in the values,
 * which are never translated.
 */
#include "settings/translations.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/language.h"

namespace brelin {
namespace {

TEST(LanguageCode, ParsesSettingsValuesAndLocaleNames) {
  struct Case {
    std::string_view text;
    std::optional<Language> expected;
  };
  // Outer whitespace and letter case are ignored, and what follows "-" or "_" is dropped: " EN-us
  // \t" becomes "en". In "eng" the third character is no separator, so the text is refused instead
  // of being cut to "en". A space inside the code or a separator in front is refused as well.
  const Case cases[] = {
      {"en", Language::English},
      {" EN-us \t", Language::English},
      {"es", Language::Spanish},
      {"es_ES.UTF-8", Language::Spanish},
      {"gl_ES", Language::Galician},
      {"GL", Language::Galician},
      {"eng", std::nullopt},
      {"e", std::nullopt},
      {"", std::nullopt},
      {"fr_FR", std::nullopt},
      {"-es", std::nullopt},
      {"e s", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_language_code(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(LanguageCode, RoundTripsEveryLanguage) {
  for (Language language : kAllLanguages) {
    // The parser returns an optional, and an empty one never equals a language, so a code that
    // fails to parse fails here too.
    EXPECT_EQ(parse_language_code(language_code(language)), language);
  }
}

TEST(LookupTranslation, MatchesKeysExactly) {
  struct Case {
    std::string_view code;
    std::string_view key;
    std::string_view expected;
  };
  // Case, a trailing space or a shortened key each prevent a match. The code is just as strict:
  // "ES" and "es_ES" find nothing here although parse_language_code accepts such forms, so a
  // locale name has to go through parse_language_code and language_code first. The table also
  // holds a file path, which leads Galician users to their own guide.
  const Case cases[] = {
      {"es", "&Save", "&Guardar"},
      {"gl", "&Save", "&Gardar"},
      {"es", "&save", "&save"},
      {"es", "&Save ", "&Save "},
      {"es", "Sav", "Sav"},
      {"es", "&Open Deck\tCtrl-O", "&Abrir mazo\tCtrl-A"},
      {"gl", "&Open Deck\tCtrl-O", "&Abrir mazo\tCtrl-O"},
      {"es", "Yes", "Sí"},
      {"gl", "Yes", "Si"},
      {"es", "No", "No"},
      {"gl", "No", "Non"},
      {"gl", "docs/user-guide.html", "docs/user-guide-gl.html"},
      {"es", "", ""},
      {"gl", "", ""},
      // A key with a leading line feed only matches the row that has it.
      {"es", "\nTime limit: {time_limit}\nTime expired: {timed_out}",
       "\nLímite de tiempo: {time_limit}\nTiempo agotado: {timed_out}"},
      {"es", "Time limit: {time_limit}\nTime expired: {timed_out}",
       "Time limit: {time_limit}\nTime expired: {timed_out}"},
      // Codes other than exactly "es" and "gl" give the key back, rows or not.
      {"en", "&Save", "&Save"},
      {"fr", "&Save", "&Save"},
      {"ES", "&Save", "&Save"},
      {"es_ES", "&Save", "&Save"},
      {"", "&Save", "&Save"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup_translation(c.code, c.key), c.expected) << c.code << " '" << c.key << "'";
  }
}

TEST(LookupTranslation, ReturnsTheCallersKeyWhenNothingMatches) {
  const std::string key = "No such text in the table";
  // Comparing addresses shows that the result is a view of the caller's own characters, not a
  // copy. Such a result must not outlive the key passed in.
  EXPECT_EQ(lookup_translation("es", key).data(), key.data());
  EXPECT_EQ(lookup_translation("en", key).data(), key.data());
}

TEST(LookupPluralTranslation, ChoosesByCountInEveryLanguage) {
  struct Case {
    std::string_view code;
    std::string_view singular;
    std::string_view plural;
    std::uint64_t count;
    std::string_view expected;
  };
  // Only a count of 1 takes the singular; 0 takes the plural like 2 does. The caller passes both
  // English forms because either may be the answer when no row applies: "apple" with 0 gives
  // "apples". English "due" is the same in both forms, while the translations still differ, as in
  // "pendiente" and "pendentes".
  const Case cases[] = {
      {"en", "day", "days", 0, "days"},
      {"en", "day", "days", 1, "day"},
      {"en", "day", "days", 2, "days"},
      {"es", "day", "days", 0, "días"},
      {"es", "day", "days", 1, "día"},
      {"es", "day", "days", 2, "días"},
      {"gl", "year", "years", 1, "ano"},
      {"gl", "year", "years", 5, "anos"},
      {"es", "due", "due", 1, "pendiente"},
      {"gl", "due", "due", 7, "pendentes"},
      {"en", "due", "due", 1, "due"},
      {"en", "due", "due", 3, "due"},
      // Without a row the caller's English form comes back.
      {"es", "apple", "apples", 0, "apples"},
      {"gl", "apple", "apples", 1, "apple"},
      {"fr", "day", "days", 2, "days"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lookup_plural_translation(c.code, c.singular, c.plural, c.count), c.expected)
        << c.code << " " << c.singular << " " << c.count;
  }
}

TEST(LookupPluralTranslation, SameTextRowsMayStillDifferByCount) {
  constexpr std::string_view kQuizRefusal =
      "Quiz mode needs at least 4 distinct answer choices in one study direction; this deck has "
      "{distinct_answer_choices}.";
  EXPECT_EQ(lookup_plural_translation("es", kQuizRefusal, kQuizRefusal, 1),
            lookup_plural_translation("es", kQuizRefusal, kQuizRefusal, 7));
  // Without this check the one above would also pass if the row were absent, because both counts
  // would then return the same English text.
  EXPECT_NE(lookup_plural_translation("es", kQuizRefusal, kQuizRefusal, 7), kQuizRefusal);
}

TEST(TranslateMessage, FillsEachPlaceholderOnceAndNeverReadsAValueAgain) {
  struct Case {
    const char* name;
    Language language;
    std::string_view message_template;
    // Names are given without braces and in any order. When one name appears twice the first entry
    // wins, so {x} with the values 1 and 2 gives "1".
    std::vector<MessageArgument> arguments;
    std::string expected;
  };
  // The text has to be filled in one pass from left to right. With a = "{b}" and b = "B",
  // "{a}|{b}" must give "{b}|B"; replacing one argument after another across the whole text would
  // give "B|B". A brace that opens no valid placeholder is kept, so "{{x}" with x = "v" becomes
  // "{v".
  const std::vector<Case> cases = {
      {"both filled",
       Language::English,
       "Could not read {path}: {source}",
       {{"path", "/tmp/a"}, {"source", "gone"}},
       "Could not read /tmp/a: gone"},
      {"order does not matter without braces",
       Language::English,
       "Could not read {path}: {source}",
       {{"source", "gone"}, {"path", "/tmp/a"}},
       "Could not read /tmp/a: gone"},
      {"every occurrence", Language::English, "{x} and {x}", {{"x", "1"}}, "1 and 1"},
      {"missing argument stays", Language::English, "{x} and {y}", {{"x", "1"}}, "1 and {y}"},
      {"unused argument", Language::English, "plain", {{"x", "1"}}, "plain"},
      {"own placeholder not expanded again", Language::English, "<{x}>", {{"x", "{x}{x}"}}, "<{x}{x}>"},
      {"later placeholder in a value stays",
       Language::English,
       "{a}|{b}",
       {{"a", "{b}"}, {"b", "B"}},
       "{b}|B"},
      {"earlier placeholder in a value stays",
       Language::English,
       "{a}|{b}",
       {{"a", "A"}, {"b", "{a}"}},
       "A|{a}"},
      {"value that closes a brace it did not open",
       Language::English,
       "{a}{b}",
       {{"a", "{"}, {"b", "b}"}},
       "{b}"},
      {"placeholder split across two values", Language::English, "{a}x{b}", {{"a", "{"}, {"b", "}"}}, "{x}"},
      {"first of two arguments with one name", Language::English, "{x}", {{"x", "1"}, {"x", "2"}}, "1"},
      {"unmatched brace before a placeholder", Language::English, "{{x}", {{"x", "v"}}, "{v"},
      {"empty value removes the placeholder", Language::English, "[{x}]", {{"x", ""}}, "[]"},
      {"stray braces stay", Language::English, "{ {x} }", {{"x", "v"}}, "{ v }"},
      {"values keep line feeds", Language::English, "a{x}b", {{"x", "\n\n"}}, "a\n\nb"},
      {"no arguments", Language::Spanish, "Card flagged.", {}, "Carta marcada."},
      {"translated before filling",
       Language::Spanish,
       "Could not read {path}: {source}",
       {{"path", "p"}, {"source", "s"}},
       "No se pudo leer p: s"},
      {"values are never looked up", Language::Spanish, "{x}", {{"x", "Yes"}}, "Yes"},
      {"template without a row stays English",
       Language::Galician,
       "{total} ({recent})",
       {{"total", "5"}, {"recent", "2"}},
       "5 (2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate_message(c.language, c.message_template, c.arguments), c.expected) << c.name;
  }
}

TEST(TranslateMessage, TranslatedTextsPassThroughUnchanged) {
  // A text already in Spanish is no key, so using it as a template changes nothing but its placeholders.
  const std::string_view spanish = lookup_plural_translation("es", "Flagged {card_count} shown card.",
                                                             "Flagged {card_count} shown cards.", 3);
  // Counted messages take two steps: the count picks the form, then the same number is passed
  // again as text for {card_count}. The lookup inside translate_message must find no row for the
  // Spanish sentence, which is why no translation may equal another row's key.
  EXPECT_EQ(translate_message(Language::Spanish, spanish, {{"card_count", "3"}}),
            "Se marcaron 3 cartas visibles.");
}

}  // namespace
}  // namespace brelin
