// Checks every row of the compiled-in tables against the rules that keep translations safe to fill and to
// look up twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "settings/translation_table.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// Collects the placeholders in order of appearance, braces included and repeats kept, so comparing
// two results also compares order and number. The text is copied because std::sregex_iterator
// walks a std::string, and that string must outlive the loop.
std::vector<std::string> placeholders_of(std::string_view text) {
  static const std::regex kPlaceholder(R"(\{[a-z0-9_]+\})");
  std::vector<std::string> found;
  const std::string owned(text);
  for (auto it = std::sregex_iterator(owned.begin(), owned.end(), kPlaceholder); it != std::sregex_iterator();
       ++it) {
    found.push_back(it->str());
  }
  return found;
}

// Deletes every well-formed placeholder and looks for braces in what is left. "{path}" leaves
// nothing, "{{x}" leaves "{", and "{Path}" stays whole because capitals are not allowed in a name.
bool has_stray_brace(std::string_view text) {
  static const std::regex kPlaceholder(R"(\{[a-z0-9_]+\})");
  const std::string rest = std::regex_replace(std::string(text), kPlaceholder, "");
  return rest.find_first_of("{}") != std::string::npos;
}

// Counts matches that do not overlap. The needle must not be empty, since the search would then
// never move forward.
std::size_t occurrences(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// A text made up of nothing but c counts in full, and an empty text gives 0.
std::size_t leading(std::string_view text, char c) {
  const auto end = text.find_first_not_of(c);
  return end == std::string_view::npos ? text.size() : end;
}

// For "ab\n\n" the last other character is at index 1, so the result is 4 - 1 - 1 = 2.
std::size_t trailing(std::string_view text, char c) {
  const auto last = text.find_last_not_of(c);
  return last == std::string_view::npos ? text.size() : text.size() - last - 1;
}

// The "\t<shortcut>" tail of a menu label, or nothing.
std::string_view shortcut_tail(std::string_view text) {
  // The tail starts at the last tab and includes it. It is a view into the label, so it is valid
  // only as long as the label's text.
  const auto tab = text.rfind('\t');
  return tab == std::string_view::npos ? std::string_view() : text.substr(tab);
}

// Rules 2, 4 and 5 (markers, line feeds, product name) of one translated text against its English text;
// the failure names the row.
void expect_same_shape(std::string_view english, std::string_view text) {
  // The trace is attached to every failure until this function returns, so the checks below need
  // not print the key themselves.
  SCOPED_TRACE(testing::Message() << "key: " << english << "\ntext: " << text);
  EXPECT_EQ(occurrences(text, "&"), occurrences(english, "&")) << "accelerator markers";
  EXPECT_EQ(occurrences(text, "\n"), occurrences(english, "\n")) << "line feeds";
  // Equal totals are not enough: "\nab" and "a\nb" hold one line feed each, but only the first
  // starts with one.
  EXPECT_EQ(leading(text, '\n'), leading(english, '\n')) << "leading line feeds";
  EXPECT_EQ(trailing(text, '\n'), trailing(english, '\n')) << "trailing line feeds";
  EXPECT_EQ(occurrences(text, "Brelin"), occurrences(english, "Brelin")) << "product name";
  // Only the translated text is examined here; the calling tests check the English key themselves,
  // once per row.
  EXPECT_FALSE(has_stray_brace(text)) << "brace outside a placeholder";
}

// Comparing each row with the one before it covers order and uniqueness together, because a strict
// "less" is false for two equal keys.
TEST(TranslationTable, RowsAreStoredInLookupOrderWithUniqueKeys) {
  const auto rows = translation_rows();
  // With no rows the loop below would check nothing and the test would pass, so an empty table
  // stops it here.
  ASSERT_FALSE(rows.empty());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(translation_key_less(rows[i - 1].english, rows[i].english))
        << "'" << rows[i - 1].english << "' before '" << rows[i].english << "'";
  }
  const auto plurals = plural_rows();
  for (std::size_t i = 1; i < plurals.size(); ++i) {
    EXPECT_TRUE(translation_key_less(plurals[i - 1].english_singular, plurals[i].english_singular))
        << "'" << plurals[i - 1].english_singular << "' before '" << plurals[i].english_singular << "'";
  }
}

TEST(TranslationTable, EveryTranslationKeepsPlaceholdersMarkersLineFeedsAndName) {
  for (const TranslationRow& row : translation_rows()) {
    EXPECT_FALSE(has_stray_brace(row.english)) << row.english;
    for (std::string_view text : {row.spanish, row.galician}) {
      // The lists are compared in order, so a translation must name its placeholders in the same
      // sequence as the English. Swapping {path} and {source} fails even though both are present.
      EXPECT_EQ(placeholders_of(text), placeholders_of(row.english)) << row.english << "\n" << text;
      expect_same_shape(row.english, text);
    }
  }
}

TEST(TranslationTable, EveryPluralFormKeepsItsShape) {
  for (const PluralRow& row : plural_rows()) {
    EXPECT_FALSE(has_stray_brace(row.english_singular)) << row.english_singular;
    for (std::string_view singular : {row.spanish_singular, row.galician_singular}) {
      // Only the singular forms can be held against the stored English, which is itself a
      // singular.
      EXPECT_EQ(placeholders_of(singular), placeholders_of(row.english_singular)) << singular;
    }
    // The English plural is not stored; both languages must at least agree on its placeholders.
    EXPECT_EQ(placeholders_of(row.spanish_plural), placeholders_of(row.galician_plural))
        << row.english_singular;
    // The plural forms are also measured against the English singular. That works because
    // expect_same_shape looks at markers, line feeds, the product name and stray braces, but does
    // not compare placeholders.
    for (std::string_view text :
         {row.spanish_singular, row.spanish_plural, row.galician_singular, row.galician_plural}) {
      expect_same_shape(row.english_singular, text);
    }
  }
}

// A quoted placeholder names one thing: "no voice "{voice}"" says that thing is missing ("la voz «{voice}»"),
// never that there is none at all ("ninguna voz «{voice}»").
TEST(TranslationTable, ANamedThingIsNeverCountedAsNone) {
  // Matches a form of "ningún", exactly one further word, and then a quoted placeholder.
  // std::regex compares single bytes here, so ú and « work as literal sequences but would not work
  // inside a bracket class.
  static const std::regex kNoneNamed(R"((^|\s)ning(ún|una|uno|unha)\s+\S+\s+«\{)");
  for (const TranslationRow& row : translation_rows()) {
    for (std::string_view text : {row.spanish, row.galician}) {
      EXPECT_FALSE(std::regex_search(std::string(text), kNoneNamed)) << text;
    }
  }
}

TEST(TranslationTable, ShortcutTailsStayExceptSpanishOpenDeck) {
  for (const TranslationRow& row : translation_rows()) {
    const std::string_view tail = shortcut_tail(row.english);
    // Rows whose English has no tab carry no shortcut to preserve.
    if (tail.empty()) continue;
    EXPECT_EQ(shortcut_tail(row.galician), tail) << row.english;
    // Spanish must show Ctrl-A for this one label, so keeping the English Ctrl-O there fails as
    // well.
    if (row.english == "&Open Deck\tCtrl-O") {
      EXPECT_EQ(shortcut_tail(row.spanish), "\tCtrl-A");
    } else {
      EXPECT_EQ(shortcut_tail(row.spanish), tail) << row.english;
    }
  }
}

// A text may be looked up a second time after it has been translated. If it were also the key of
// another row, that second lookup would replace it with an unrelated translation.
TEST(TranslationTable, NoTranslationIsAnotherRowsKey) {
  std::set<std::string_view> keys;
  for (const TranslationRow& row : translation_rows()) keys.insert(row.english);
  // A translation equal to its own key is accepted, as with Spanish "No" for "No": looking it up
  // again gives the same text.
  const auto expect_not_other_key = [&](std::string_view own_key, std::string_view text) {
    EXPECT_TRUE(text == own_key || !keys.contains(text))
        << "'" << text << "' (for '" << own_key << "') is a key";
  };
  for (const TranslationRow& row : translation_rows()) {
    expect_not_other_key(row.english, row.spanish);
    expect_not_other_key(row.english, row.galician);
  }
  for (const PluralRow& row : plural_rows()) {
    for (std::string_view text :
         {row.spanish_singular, row.spanish_plural, row.galician_singular, row.galician_plural}) {
      // The set holds keys of the translation rows only, so a plural form has no key of its own to
      // be excused by, and any match counts as a failure.
      EXPECT_FALSE(keys.contains(text)) << "'" << text << "' is a key";
    }
  }
}

// The letter after '&', lower-cased (ASCII), with any UTF-8 continuation bytes; empty without a marker.
std::string mnemonic_of(std::string_view label) {
  const auto marker = label.find('&');
  // A marker in last place has no letter after it and is treated like no marker at all.
  if (marker == std::string_view::npos || marker + 1 >= label.size()) return {};
  // The byte after the marker is taken as it is, then every byte of the form 10xxxxxx that
  // follows. For "&Útil" that makes two bytes, C3 9A, so the letter is not cut in half.
  std::size_t end = marker + 2;
  while (end < label.size() && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) ++end;
  std::string letter(label.substr(marker + 1, end - marker - 1));
  // Folding case makes "&File" and "Un&flag" clash on f. Letters of more than one byte keep their
  // case.
  if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z')
    letter[0] = static_cast<char>(letter[0] - 'A' + 'a');
  return letter;
}

// Two items of one menu with the same mnemonic cannot each be reached with one key press. Each item lists
// every label it can show (toggled items change their label).
TEST(TranslationTable, MenuMnemonicsAreDistinctWithinEachMenu) {
  using Item = std::vector<std::string_view>;
  // The name is only used in failure messages. Labels within one Item are alternatives for the
  // same place in the menu.
  struct Menu {
    const char* name;
    std::vector<Item> items;
  };
  // This list is written by hand, so a menu change has to be repeated here to be checked. Each
  // label must equal its table key exactly, tab and shortcut included: an unknown key comes back
  // in English, and the test would then judge the English letter instead of the translated one.
  const std::vector<Menu> menus = {
      {"menu bar", {{"&File"}, {"&Deck"}, {"&Card"}, {"St&udy"}, {"T&ools"}, {"&View"}, {"&Help"}}},
      {"File",
       {{"&Open Deck\tCtrl-O"},
        {"&Recent Decks"},
        {"E&xport Full Deck..."},
        {"Export Full Deck with Study &History..."},
        {"Full Deck &Backup"},
        {"Restore Full &Deck..."},
        {"&Quit"}}},
      {"Deck",
       {{"Deck &Properties"},
        {"Edit Deck &Metadata"},
        {"&Sync"},
        {"Resolve &Duplicate Prompts"},
        {"Make Possible Cards &Reversible"},
        {"Undo Last B&ulk Reversal"}}},
      {"Sync",
       {{"Sync &Status"},
        {"&Remote Decks"},
        {"&Log In...", "Log &Out"},
        {"Invalidate This &Token"},
        {"Invalidate &All Account Tokens..."},
        {"&Upload with Study History"},
        {"&Download Synced Deck"}}},
      {"Card",
       {{"&Add Card\tCtrl-N"},
        {"Add Card &Batch"},
        {"&Edit Selected Card\tCtrl-E", "&Edit Current Card\tCtrl-E"},
        {"&Remove Selected Card\tDelete"},
        {"Card De&tails\tAlt-Enter"},
        {"&Flag Selected Card\tCtrl-F", "Un&flag Selected Card\tCtrl-F", "&Flag Current Card\tCtrl-F",
         "Un&flag Current Card\tCtrl-F"},
        {"Su&spend Selected Card", "Unsu&spend Selected Card"},
        {"&Defer Selected Card until Tomorrow\tCtrl-D", "Clear Selected Card &Deferral\tCtrl-D"},
        {"Flag All S&hown Cards"},
        {"&Unflag All Shown Cards"},
        {"Suspend All Sho&wn Cards"},
        {"Unsuspend All Shown &Cards"},
        {"Add Re&verse Card\tCtrl-R", "Remove Re&verse Card\tCtrl-R"},
        {"Mark Selected Card &Non-Reversible", "Clear Selected Card &Non-Reversible Mark"}}},
      {"Study",
       {{"Start &Scheduled"},
        {"&Force Start"},
        {"Study Fla&gged"},
        {"Start E&xam"},
        {"Start Qui&z"},
        {"&Learning Dashboard\tCtrl-L"}}},
      {"Tools",
       {{"&Options"},
        {"&Generate Audio"},
        {"Remove &Inoperative Audio from Deck"},
        {"&Scrub Review Database"},
        {"&Reclaim Database Space"},
        {"&Wipe Backup Directory"}}},
      {"View",
       {{"&Deck Order"},
        {"&Next Scheduled Review"},
        {"&Last Reviewed"},
        {"&Prompt Text"},
        {"&Response Text"},
        {"&Estimated Recall"},
        {"&Ascending"},
        {"Descendin&g"}}},
      {"Help", {{"&User Guide"}, {"Report &Bug"}, {"Project &Wiki"}, {"&About Brelin"}}},
  };
  // Looking up "en" returns the key itself, so the English labels go through the same check.
  for (std::string_view code : {"en", "es", "gl"}) {
    for (const Menu& menu : menus) {
      for (std::size_t i = 0; i < menu.items.size(); ++i) {
        // Starting at i + 1 visits each pair of items once and never sets an item against itself.
        // "&Flag Selected Card" and "Un&flag Selected Card" may therefore share f, being two
        // states of one item. The seven File items give 21 pairs per language.
        for (std::size_t j = i + 1; j < menu.items.size(); ++j) {
          for (std::string_view first : menu.items[i]) {
            for (std::string_view second : menu.items[j]) {
              const std::string_view a = lookup_translation(code, first);
              const std::string_view b = lookup_translation(code, second);
              // Labels without a marker yield an empty mnemonic, so two of them in one menu count
              // as a clash too.
              EXPECT_NE(mnemonic_of(a), mnemonic_of(b))
                  << code << " " << menu.name << ": '" << a << "' and '" << b << "'";
            }
          }
        }
      }
    }
  }
}

// The menu titles and the ready panel's controls share one window, so Alt+letter must name one of them.
TEST(TranslationTable, MenuTitlesAndReadyPanelShareNoMnemonic) {
  const std::vector<std::string_view> menu_titles = {"&File",  "&Deck", "&Card", "St&udy",
                                                     "T&ools", "&View", "&Help"};
  const std::vector<std::string_view> panel_labels = {"Fi&lter text", "&Add Card",   "&Start", "Force S&tart",
                                                      "Start E&xam",  "Start Qui&z", "&Quit"};
  for (std::string_view code : {"en", "es", "gl"}) {
    // Owned strings are needed because the last label is put together here and exists nowhere in
    // the table.
    std::vector<std::string> labels;
    for (std::string_view label : menu_titles) labels.emplace_back(lookup_translation(code, label));
    for (std::string_view label : panel_labels) labels.emplace_back(lookup_translation(code, label));
    // The panel marks the first letter of its Edit Selected button.
    labels.push_back("&" + std::string(lookup_translation(code, "Edit Selected")));
    // All labels go into one list, so titles are also compared with titles and panel labels with
    // each other: 15 labels make 105 pairs per language.
    for (std::size_t i = 0; i < labels.size(); ++i) {
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        EXPECT_NE(mnemonic_of(labels[i]), mnemonic_of(labels[j]))
            << code << ": '" << labels[i] << "' and '" << labels[j] << "'";
      }
    }
  }
}

}  // namespace
}  // namespace brelin
