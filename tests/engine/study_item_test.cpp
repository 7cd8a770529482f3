/*
 * Checks how cards turn into keyed study items. A card with an id is keyed by it, and one without
 * by a hash of its two sides. A reversed card gives a second item with the sides swapped and the
 * key suffixed, so the key tests come first and the item tests build their expected keys with the
 * same functions. The last tests cover line-break normalization and the search for cards worth
 * reversing, which treats responses as equal when they differ just in break style or outer blanks.
 */
#include "engine/study_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/test_cards.h"

namespace brelin {
namespace {

using test::card;

TEST(DatumKey, CardsWithIdsUseTheIdAndOthersTheContentHash) {
  const struct {
    Datum datum;
    std::string_view key;
  } cases[] = {
      {card("abc", "def"), "fnv1a64:e34a003877932188"},
      {card("p10", "r"), "fnv1a64:061ab941feff1ab8"},  // hash below 2^60: leading zero kept
      {card("\xC3\xA9", "\xC3\xBC\nx"), "fnv1a64:ac6c01e1f77a9176"},
      {card("abc", "def", 12), "card:12"},
      {card("x", "y", 18446744073709551615ULL), "card:18446744073709551615"},
  };
  for (const auto& row : cases) EXPECT_EQ(datum_key_for(row.datum), row.key) << row.datum.prompt;

  // The hash separates the sides, and the id plays no part in it.
  EXPECT_NE(content_datum_key(card("ab", "c")), content_datum_key(card("a", "bc")));
  // Card 12 hashes to the same value as the card without an id in the first row, since the sides
  // are equal.
  EXPECT_EQ(content_datum_key(card("abc", "def", 12)), "fnv1a64:e34a003877932188");
  EXPECT_EQ(datum_key_for(card("Q", "A")), datum_key_for(card("Q", "A")));
  EXPECT_EQ(card_id_datum_key(0), "card:0");
}

TEST(DatumKey, ReverseKeysAndCardIdKeysComeApart) {
  EXPECT_EQ(reverse_datum_key("card:12"), "card:12:reverse");
  EXPECT_EQ(reverse_datum_key(""), ":reverse");

  // The suffix must match exactly, colon and case included. A bare ":reverse" strips to an empty
  // key, which is a result and not a failure, so callers have to test the optional and not the
  // text.
  const struct {
    std::string_view key;
    std::optional<std::string_view> stripped;
  } strips[] = {
      {"card:12:reverse", "card:12"},
      {"fnv1a64:e34a003877932188:reverse", "fnv1a64:e34a003877932188"},
      {":reverse", ""},
      {"card:1", std::nullopt},
      {"reverse", std::nullopt},
      {"card:1:Reverse", std::nullopt},
  };
  for (const auto& row : strips) EXPECT_EQ(strip_reverse_suffix(row.key), row.stripped) << row.key;

  // Everything after "card:" must be a decimal number, with one plus sign allowed.
  // 18446744073709551615 is the largest 64-bit value, and one more gives no id instead of wrapping
  // to 0. Several spellings can give one id, as "card:007" and "card:7" do, so parsing is looser
  // than the keys that are written.
  const struct {
    std::string_view key;
    std::optional<std::uint64_t> id;
  } ids[] = {
      {"card:12", 12},
      {"card:+12", 12},
      {"card:0", 0},
      {"card:007", 7},
      {"card:18446744073709551615", 18446744073709551615ULL},
      {"card:18446744073709551616", std::nullopt},
      {"card:12:reverse", std::nullopt},
      {"card:", std::nullopt},
      {"card:+", std::nullopt},
      {"card:-1", std::nullopt},
      {"card: 1", std::nullopt},
      {"Card:1", std::nullopt},
      {"fnv1a64:e34a003877932188", std::nullopt},
  };
  for (const auto& row : ids) EXPECT_EQ(parse_card_id_key(row.key), row.id) << row.key;
}

TEST(StudyItems, ReverseItemsFollowTheirCardWhenReversedAndReversible) {
  const std::vector<Datum> deck = {card("Q1", "A1", 1), card("Q2", "A2"), card("Q3", "A3", 3, true),
                                   card("Q4", "A4", 4)};
  // The second card has no id, so its mark is its content hash. Card 3 is marked here but its own
  // flag forbids reversing, and "card:99" matches no card; neither adds an item.
  const DatumKeySet reversed = {"card:1", datum_key_for(deck[1]), "card:3", "card:99"};
  const std::vector<StudyItem> items = build_study_items(deck, reversed);

  // Four cards give six items. Both directions of a card share its card_index, so an item's
  // position and its card's position differ from the first reverse item on.
  const std::vector<StudyItem> expected = {
      {deck[0], "card:1", 0, false},
      {card("A1", "Q1"), "card:1:reverse", 0, true},
      {deck[1], datum_key_for(deck[1]), 1, false},
      {card("A2", "Q2"), datum_key_for(deck[1]) + ":reverse", 1, true},
      {deck[2], "card:3", 2, false},
      {deck[3], "card:4", 3, false},
  };
  EXPECT_EQ(items, expected);
  for (const StudyItem& item : items)
    EXPECT_EQ(study_item_card_key(item), datum_key_for(deck[item.card_index]));
  EXPECT_TRUE(build_study_items({}, reversed).empty());
}

TEST(StudyItems, OneItemIsFoundWhereTheWholeListHasIt) {
  const std::vector<Datum> deck = {card("Q1", "A1", 1), card("Q2", "A2"), card("Q3", "A3", 3, true),
                                   card("Q4", "A4", 4), card("Q7", "A7", 7)};
  // "card:04" spells id 4 in a way no card key does, so card 4 stays without a reverse item.
  const DatumKeySet reversed = {"card:1", datum_key_for(deck[1]), "card:3", "card:04", "card:7", "card:99"};
  // With the marks, the five cards give eight items; with the empty set, position and card index
  // are the same.
  for (const DatumKeySet& keys : {reversed, DatumKeySet{}}) {
    const std::vector<StudyItem> items = build_study_items(deck, keys);
    for (std::size_t position = 0; position < items.size(); ++position) {
      EXPECT_EQ(study_item_at(deck, keys, position), items[position]) << position;
    }
    // The position just past the end gives no item.
    EXPECT_FALSE(study_item_at(deck, keys, items.size()));
  }
  EXPECT_FALSE(study_item_at({}, reversed, 0));
}

TEST(NormalizeLineBreaks, UnifiesBreaksThenTrims) {
  // CR LF counts as one break, but CR followed by CR LF is two, and so is LF followed by CR. The
  // no-break space is trimmed like a blank. Its literal is split from the "a" because a hex escape
  // would otherwise take that letter as a further digit.
  const struct {
    std::string_view text;
    std::string_view normalized;
  } cases[] = {
      {" a\r\nb\rc \n", "a\nb\nc"},
      {"a\r\r\nb", "a\n\nb"},
      {"a\n\rb", "a\n\nb"},
      {"\xC2\xA0"
       "a\t",
       "a"},
      {"\r\n\r", ""},
      {"", ""},
  };
  for (const auto& row : cases) EXPECT_EQ(normalize_line_breaks(row.text), row.normalized) << row.text;
}

TEST(BulkReversal, OnlyCardsWithAResponseOfTheirOwnThatAreNeitherReversedNorMarked) {
  const std::vector<Datum> deck = {
      card("Q0", "same\r\nline"),  // shares its response with card 1 once line breaks are unified
      card("Q1", "same\nline"),     card("Q2", " padded "),  // shares with card 3 once trimmed
      card("Q3", "padded"),         card("Q4", "unique four", 4),
      card("Q5", "unique five", 5), card("Q6", "unique six", 6, true),
      card("Q7", "unique seven"),
  };
  const DatumKeySet reversed = {"card:5"};
  const DatumKeySet non_reversible = {"card:6"};
  // Cards 0 and 1 share a response, as do 2 and 3; card 5 is reversed already and card 6 is
  // marked. That leaves 4 and 7, given as positions in the deck and not as ids.
  EXPECT_EQ(find_bulk_reversal_candidates(deck, reversed, non_reversible), (std::vector<std::size_t>{4, 7}));
  EXPECT_TRUE(find_bulk_reversal_candidates({}, reversed, non_reversible).empty());
}

}  // namespace
}  // namespace brelin
