// Row texts and the least change of the list box's rows.
#include "app/ready_rows.h"

#include <gtest/gtest.h>

#include "app/ready_list_fixtures.h"

namespace brelin {
namespace {

using test::card;
using test::study_items;
using Rows = std::vector<std::string>;

TEST(ReadyRowText, ShowsTheFirstPromptLineAndTheStateMarkers) {
  // The row takes the first line that is not blank, trimmed, and adds " ..." when more follows.
  // One line break at the very end does not count as more, but two do. A prompt of blank lines
  // leaves the dots alone, and a lone CR is not a line break, so "a\rb" stays whole.
  struct Case {
    std::string prompt;
    std::string expected;
  } const cases[] = {
      {"Hola", "Hola"},
      {"Hola\nmundo", "Hola ..."},
      {"Hola\r\nmundo", "Hola ..."},
      {"\n \n  Gato  \nmás", "Gato ..."},
      {"Hola\n", "Hola"},
      {"Hola\n\n", "Hola ..."},
      {" \n\t", " ..."},
      {"  solo  ", "solo"},
      {"a\rb", "a\rb"},
  };
  const DatumKeySet none;
  for (const Case& c : cases) {
    const auto items = study_items({card(c.prompt, "r", 1)});
    // The four sets are the suspended, flagged, deferred and non-reversible keys, in that order.
    // They share one type, so the compiler will not notice two swapped ones.
    EXPECT_EQ(ready_row_text(items[0], none, none, none, none, Language::English), c.expected)
        << ::testing::PrintToString(c.prompt);
  }
}

TEST(ReadyRowText, AppendsTranslatedMarkersInTheirFixedOrder) {
  const auto items = study_items({card("Hola\nmundo", "Hello", 1), card("Dos", "Two", 2, true)}, {1});
  const DatumKeySet all{"card:1", "card:1:reverse", "card:2"};
  const DatumKeySet flagged{"card:1:reverse"};
  const DatumKeySet none;
  const DatumKeySet non_reversible{"card:2"};
  // Markers are looked up by the item's own key: the flag is on card:1:reverse, whose row shows
  // the response "Hello" because a reverse item asks for the other side.
  EXPECT_EQ(ready_row_text(items[1], none, flagged, none, none, Language::English),
            "Hello (reverse) (flagged)");
  EXPECT_EQ(ready_row_text(items[1], none, flagged, none, none, Language::Spanish),
            "Hello (inversa) (marcada)");
  EXPECT_EQ(ready_row_text(items[0], all, all, all, none, Language::English),
            "Hola ... (suspended) (flagged) (deferred)");
  EXPECT_EQ(ready_row_text(items[2], all, none, all, non_reversible, Language::Galician),
            "Dos (suspendida) (adiada) (non reversible)");
  EXPECT_EQ(ready_row_text(items[2], all, none, all, non_reversible, Language::Spanish),
            "Dos (suspendida) (aplazada) (no reversible)");
}

TEST(ReadyListRowTexts, FollowTheShownOrderAndSkipBadIndices) {
  const auto items = study_items({card("a", "1", 1), card("b", "2", 2)});
  const DatumKeySet none;
  // Index 7 is past the two items and gets no row, so after a bad index the rows no longer line up
  // with the positions in shown.
  const std::vector<std::size_t> shown{1, 7, 0};
  EXPECT_EQ(build_ready_list_row_texts(items, shown, none, none, none, none, Language::English),
            (Rows{"b", "a"}));
}

// A list long enough to be made in ranges on several threads: each row in shown order, a bad index anywhere
// still skipped.
TEST(ReadyListRowTexts, ALongListMadeInRangesFollowsTheShownOrder) {
  std::vector<Datum> cards;
  for (std::uint64_t id = 1; id <= 2 * kLeastItemsPerRange + 5; ++id)
    cards.push_back(card("prompt " + std::to_string(id), "r", id));
  const auto items = build_study_items(cards, {});
  const DatumKeySet flagged{items[3].key};
  const DatumKeySet none;
  std::vector<std::size_t> shown;
  Rows expected;
  // The index is unsigned, so it is tested before it is lowered; a check for >= 0 would never end
  // the loop. Counting down makes the shown order differ from the item order.
  for (std::size_t index = items.size(); index-- > 0;) {
    shown.push_back(index);
    expected.push_back(ready_row_text(items[index], none, flagged, none, none, Language::English));
    // Adding items.size() puts the index past the end. It gets no expected row, and the remainder
    // test spreads such indices over the list.
    if (index % kLeastItemsPerRange == 7) shown.push_back(items.size() + index);
  }
  EXPECT_EQ(build_ready_list_row_texts(items, shown, none, flagged, none, none, Language::English), expected);
}

TEST(NormalizeCrlfForReadyList, JoinsOnlyCrLfPairs) {
  // In "\r\r\n" just the second CR is joined to the line feed, and the first one stays.
  EXPECT_EQ(normalize_crlf_for_ready_list("a\r\nb\rc\n\r\r\n"), "a\nb\rc\n\r\n");
  EXPECT_EQ(normalize_crlf_for_ready_list(""), "");
}

}  // namespace
}  // namespace brelin
