/*
 * Checks an index that numbers distinct texts in the order of their first appearance and finds
 * them again by exact bytes. A second function works without a built index and gives, for each
 * text, the position of its first equal.
 */
#include "common/text_key_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelin {
namespace {

TEST(TextKeyIndex, NumbersDistinctKeysInFirstOrderAndFindsOnlyThem) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) texts.push_back("card:" + std::to_string(i));
  texts.push_back("card:5");
  texts.push_back("");
  texts.push_back("card:5:reverse");
  // The views point into the strings, so they are made after the last push_back; a growing vector
  // would move the strings and leave the views dangling.
  const std::vector<std::string_view> keys(texts.begin(), texts.end());
  const TextKeyIndex index(keys);
  // 1000 cards, the empty text and "card:5:reverse" make 1002. The second "card:5" takes no
  // number, so the empty text gets 1000.
  ASSERT_EQ(index.size(), 1002u);
  for (std::uint32_t number = 0; number < 1000; ++number) {
    EXPECT_EQ(index.find(texts[number]), number);
    EXPECT_EQ(index.key(number), texts[number]);
  }
  EXPECT_EQ(index.find(""), 1000u);
  EXPECT_EQ(index.find("card:5:reverse"), 1001u);
  EXPECT_EQ(index.find("card:1000"), std::nullopt);
  EXPECT_EQ(index.find("Card:5"), std::nullopt);
  // Length counts as well as content: the NUL as seventh byte makes this a different key.
  EXPECT_EQ(index.find(std::string_view("card:5\0", 7)), std::nullopt);
  EXPECT_EQ(TextKeyIndex({}).find("card:1"), std::nullopt);
}

TEST(TextKeyIndex, FirstEqualPositionsPointEachTextAtItsFirstCopy) {
  // The results are positions in the input, not key numbers: the empty text is the third distinct
  // one but gives 3, the place where it first stands.
  const struct {
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> firsts;
  } cases[] = {
      {{}, {}},
      {{"a", "b", "a", "", "b", ""}, {0, 1, 0, 3, 1, 3}},
      {{"a", std::string_view("a\0", 2), "A", "a "}, {0, 1, 2, 3}},
  };
  for (const auto& row : cases) EXPECT_EQ(TextKeyIndex::first_equal_positions(row.texts), row.firsts);

  // Enough texts to fill many probe runs: each number written twice, the copies after all originals.
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) texts.push_back("card:" + std::to_string(i % 1000));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  const std::vector<std::uint32_t> firsts = TextKeyIndex::first_equal_positions(views);
  // Position 1500 holds a copy of "card:500" and must give 500, while an original gives its own
  // position.
  for (std::uint32_t position = 0; position < 2000; ++position) EXPECT_EQ(firsts[position], position % 1000);
}

}  // namespace
}  // namespace brelin
