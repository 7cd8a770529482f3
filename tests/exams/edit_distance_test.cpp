/*
 * Checks two measures of how far texts differ. edit_distance gives a share from 0 to 1: the edits
 * between the lower-cased texts divided by the code points of the longer one. LevenshteinPattern
 * prepares one text and returns the plain number of edits to another; it is compared with
 * levenshtein_distance on random texts and with known counts at chosen lengths.
 */
#include "exams/edit_distance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "exams/levenshtein.h"

namespace brelin::test {
namespace {

TEST(EditDistance, IgnoresCaseAndCountsCodePoints) {
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    double expected;
  };
  // "kitten" to "sitting" takes 3 edits over 7 letters. The sharp s makes 6 code points against 7:
  // one replacement and one insertion give 2/7. Two empty texts give 0 and not a division by zero.
  const Case cases[] = {
      {"equal up to case", "Hello World", "hELLO wORLD", 0.0},
      {"two empty texts", "", "", 0.0},
      {"empty and three letters", "", "abc", 1.0},
      {"three letters and empty", "abc", "", 1.0},
      {"six and seven letters three edits apart", "kitten", "sitting", 3.0 / 7.0},
      {"final sigma lower-cases to its final form", "\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82",
       0.0},
      {"a medial sigma at the end is one edit", "\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83",
       1.0 / 3.0},
      {"an accented letter is one code point", "\xC3\xA9t\xC3\xA9", "ete", 2.0 / 3.0},
      {"an emoji is one code point",
       "\xF0\x9F\x98\x80"
       "a",
       "a", 1.0 / 2.0},
      {"capital I with dot lower-cases to two code points", "\xC4\xB0", "i", 1.0 / 2.0},
      {"German sharp s is not folded to ss",
       "stra\xC3\x9F"
       "e",
       "STRASSE", 2.0 / 7.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(edit_distance(c.a, c.b), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(edit_distance(c.b, c.a), c.expected) << c.name << " (swapped)";
  }
}

// A random text over a small alphabet with ASCII, two-byte and four-byte code points, so that equal
// code points are frequent.
std::u32string random_text(std::mt19937_64& random, std::size_t length) {
  static constexpr char32_t kAlphabet[] = {U'a', U'b', U'c', U'd', 0xE9, 0x3C3, 0x1F600};
  // The distribution includes both ends, hence the size less one.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
  std::u32string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(kAlphabet[pick(random)]);
  return text;
}

TEST(LevenshteinPattern, AgreesWithTheTwoRowTableForOneAndSeveralWords) {
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937_64 random(20240526);
  // Lengths run from empty up to 320, which is five times 64.
  std::uniform_int_distribution<std::size_t> length(0, 320);
  for (int round = 0; round < 2000; ++round) {
    const std::u32string pattern = random_text(random, length(random));
    const std::u32string text = random_text(random, length(random));
    const LevenshteinPattern prepared(pattern);
    ASSERT_EQ(prepared.distance_to(text), levenshtein_distance(pattern, text))
        << "pattern length " << pattern.size() << ", text length " << text.size();
  }
}

TEST(LevenshteinPattern, ExactAtTheWordBoundaries) {
  for (const std::size_t length : {63, 64, 65, 128, 129, 256, 257, 300}) {
    const std::u32string a(length, U'a');
    std::u32string b = a;
    // Changing both ends costs two edits and involves the first and the last position of the
    // pattern, which lie in different 64-position blocks once the length passes 64.
    b.front() = U'b';
    b.back() = U'b';
    EXPECT_EQ(LevenshteinPattern(a).distance_to(b), 2u) << length;
    EXPECT_EQ(LevenshteinPattern(a).distance_to(a + U"a"), 1u) << length;
    // Every letter but one has to go, so length 65 gives 64. The next check swaps the roles, with
    // a short pattern and a long text.
    EXPECT_EQ(LevenshteinPattern(a).distance_to(U"a"), length - 1) << length;
    EXPECT_EQ(LevenshteinPattern(U"a").distance_to(a), length - 1) << length;
  }
}

}  // namespace
}  // namespace brelin::test
