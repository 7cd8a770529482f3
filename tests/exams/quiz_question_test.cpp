/*
 * Checks build_quiz_question against reference_question, a plain second implementation that folds
 * the texts, measures each distance, sorts all candidates and makes the same seeded draws.
 * quiz_item and standard_items make the input. The comparison tests ask about each index in turn,
 * on random words, long texts and texts with shared beginnings, and want equal results down to
 * keys and order. The other tests state results directly, such as limits on time and memory. The
 * random engines have fixed seeds, so a failing round can be repeated.
 */
#include "exams/quiz_question.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/seeded_shuffle.h"
#include "exams/levenshtein.h"

namespace brelin::test {
namespace {

// Card numbers start at 1 and indexes at 0, so index 1 gives the key "card:2". A reverse item adds
// ":reverse" to its item key and keeps the plain card key as its base key.
QuizItem quiz_item(std::size_t index, std::string response,
                   QuizItemDirection direction = QuizItemDirection::Standard) {
  const std::string key = "card:" + std::to_string(index + 1);
  const bool reverse = direction == QuizItemDirection::Reverse;
  return {reverse ? key + ":reverse" : key,
          key,
          "prompt " + std::to_string(index),
          std::move(response),
          index,
          direction};
}

std::vector<QuizItem> standard_items(const std::vector<std::string>& responses) {
  std::vector<QuizItem> items;
  for (std::size_t i = 0; i < responses.size(); ++i) items.push_back(quiz_item(i, responses[i]));
  return items;
}

// The question builder written out step by step as its description reads, with a full sort and the
// table distance, to check the quicker builder against.
std::optional<QuizQuestion> reference_question(const std::vector<QuizItem>& eligible, std::size_t index,
                                               std::uint64_t seed) {
  const QuizItem& asked = eligible[index];
  // Mixes the index into the seed so that the questions of one quiz draw differently. Index 0
  // leaves the seed unchanged; index 1 flips bit 16, so seed 3 becomes 65539. The results can only
  // agree if the tested builder derives the same draws.
  const std::uint64_t question_seed = seed ^ (static_cast<std::uint64_t>(index) << 16);
  struct Candidate {
    double distance;
    QuizChoice choice;
  };
  std::vector<Candidate> candidates;
  std::set<std::string> taken;
  for (const QuizItem& item : eligible) {
    // Responses are compared as written, before folding. The asked item drops out here, and so
    // does another item with the same response, which would be a second right answer. "Casa" stays
    // a candidate when "casa" is asked.
    if (item.direction != asked.direction || item.response == asked.response) continue;
    // insert reports false for a response already met, so the first item in eligible order gives a
    // shared response its key.
    if (!taken.insert(item.response).second) continue;
    const std::u32string a = fold_for_edit_distance(asked.response);
    const std::u32string b = fold_for_edit_distance(item.response);
    candidates.push_back({normalized_edit_distance(levenshtein_distance(a, b), a.size(), b.size()),
                          {item.item_key, item.response}});
  }
  // Three wrong choices are needed. The check also guards the code below: with three candidates
  // the near part gets two and the far part one, so back() and fill.front() have an element to
  // return.
  if (candidates.size() < 3) return std::nullopt;
  // Ties in distance are settled by the response text. The responses here are distinct, so no two
  // candidates compare equal and the order is fixed although std::sort is not stable.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.choice.response < y.choice.response;
  });
  std::vector<QuizChoice> sorted;
  for (const Candidate& c : candidates) sorted.push_back(c.choice);
  // Rounds up, so the near part takes the middle candidate: 5 candidates split into 3 near and 2
  // far.
  const std::size_t near_count = (sorted.size() + 1) / 2;
  std::vector<QuizChoice> near(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(near_count));
  std::vector<QuizChoice> far(sorted.begin() + static_cast<std::ptrdiff_t>(near_count), sorted.end());
  shuffle_quiz_choices(near, question_seed ^ 0x6E656172);
  shuffle_quiz_choices(far, question_seed ^ 0x66617221);
  std::vector<QuizChoice> chosen{near.back(), far.back()};
  std::vector<QuizChoice> fill;
  // The third wrong choice may come from either half. The list keeps its sorted order because the
  // seeded shuffle depends on it: the same elements in another order could put a different one in
  // front.
  for (const QuizChoice& c : sorted) {
    if (c.response != chosen[0].response && c.response != chosen[1].response) fill.push_back(c);
  }
  shuffle_quiz_choices(fill, question_seed ^ 0x66696C6C);
  chosen.push_back(fill.front());
  chosen.push_back({asked.item_key, asked.response});
  shuffle_quiz_choices(chosen, question_seed ^ 0x7175697A7175697A);
  // correct_index starts at 0 and steps on to the asked response. The loop ends within the four
  // choices because that response was put in, and no wrong choice has an equal one.
  QuizQuestion question{asked.item_key, asked.base_key, asked.prompt, asked.response, {}, 0};
  std::copy(chosen.begin(), chosen.end(), question.choices.begin());
  while (question.choices[question.correct_index].response != asked.response) ++question.correct_index;
  return question;
}

// Responses from a small vocabulary with case variants and repeats, so that equal distances, shared
// responses and both directions all occur.
std::vector<QuizItem> random_eligible(std::mt19937_64& random, std::size_t count) {
  static const std::vector<std::string> kWords{"casa",
                                               "Casa",
                                               "cosa",
                                               "caso",
                                               "masa",
                                               "mesa",
                                               "perro",
                                               "pera",
                                               "gato",
                                               "Gato",
                                               "gata",
                                               "\xC3\xA1rbol",
                                               "arbol",
                                               "sol",
                                               "Sol",
                                               "luna",
                                               "lunes",
                                               "mar",
                                               "\xCE\xA3\xCE\xB1",
                                               "x"};
  std::uniform_int_distribution<std::size_t> word(0, kWords.size() - 1);
  std::bernoulli_distribution reverse(0.3);
  std::vector<QuizItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    // Items 0, 7, 14 and so on end in their own index and so have unique responses; the others
    // draw from 20 words and soon repeat.
    items.push_back(quiz_item(i, kWords[word(random)] + (i % 7 == 0 ? " " + std::to_string(i) : ""),
                              reverse(random) ? QuizItemDirection::Reverse : QuizItemDirection::Standard));
  }
  return items;
}

TEST(BuildQuizQuestion, AgreesWithTheStepByStepBuilder) {
  std::mt19937_64 random(8211);
  for (int round = 0; round < 60; ++round) {
    // Grows from 4 items to 299. Short lists can leave fewer than three other responses, and then
    // both builders must return no question.
    const std::vector<QuizItem> eligible = random_eligible(random, 4 + static_cast<std::size_t>(round) * 5);
    const std::uint64_t seed = random();
    for (std::size_t index = 0; index < eligible.size(); ++index) {
      ASSERT_EQ(build_quiz_question(eligible, index, seed), reference_question(eligible, index, seed))
          << "round " << round << ", index " << index;
    }
  }
}

TEST(BuildQuizQuestion, AgreesWithTheStepByStepBuilderOnLongResponses) {
  std::mt19937_64 random(82110);
  std::uniform_int_distribution<std::size_t> words(1, 40);
  std::vector<QuizItem> eligible;
  for (std::size_t i = 0; i < 40; ++i) {
    std::string response;
    // The countdown picks the word, so responses of unlike lengths share their endings rather than
    // their beginnings: three words give one "Lorem " followed by two of the other. Forty words
    // make 267 characters.
    for (std::size_t w = words(random); w > 0; --w) response += (w % 3 == 0 ? "Lorem " : "ipsum\xC3\xA9 ");
    eligible.push_back(quiz_item(i, response + std::to_string(i % 9)));
  }
  for (std::size_t index = 0; index < eligible.size(); ++index) {
    ASSERT_EQ(build_quiz_question(eligible, index, 77), reference_question(eligible, index, 77)) << index;
  }
}

// Responses that begin as the asked one does, from no shared symbol to all of them: the ranking starts
// such candidates part way in, which must not change any distance.
TEST(BuildQuizQuestion, AgreesWithTheStepByStepBuilderOnSharedBeginnings) {
  const std::string long_stem(70, 'w');
  const std::string longer_stem = std::string(200, 'v') + "\xC3\xA9";
  const std::string enye = "\xC3\xB1";
  const std::string capital_enye = "\xC3\x91";
  const std::string nandu = enye + "and\xC3\xBA";
  struct Family {
    const char* name;
    std::vector<std::string> responses;
  };
  // Each response is asked in turn, so it serves both as the asked text and as a candidate. That
  // includes the empty response, where one side of the distance has length 0, and long texts that
  // differ at their first symbol.
  const std::vector<Family> families{
      {"numbered",
       {"response 1", "response 12", "response 13", "response 2", "response 21", "Response 1", "respond 1",
        "response", "r", "esponse 1", "response 31", "response 41"}},
      {"empty among them", {"", "a", "ab", "abc", "abd", "b", "ba", "abcd", "ABC", "x"}},
      {"multi-byte",
       {nandu + " 1", capital_enye + "and\xC3\xBA 12", enye + "andx", enye, "nand\xC3\xBA 1", nandu + " 2",
        nandu + " 3", nandu + " 4"}},
      {"a symbol no other response holds",
       {"abc%def", "abcdef", "abcxdef", "abc#", "abc", "abcdeg", "abzdef", "qbcdef", "ABCXDEF"}},
      {"several words long",
       {long_stem + "1", long_stem + "2", long_stem + "12", long_stem, long_stem.substr(1) + "1",
        long_stem + "x1", longer_stem, longer_stem + "1", longer_stem + "2", longer_stem.substr(3),
        "w" + longer_stem, "short"}},
  };
  for (const Family& family : families) {
    const std::vector<QuizItem> eligible = standard_items(family.responses);
    for (const std::uint64_t seed : {1u, 4242u, 987654321u}) {
      for (std::size_t index = 0; index < eligible.size(); ++index) {
        ASSERT_EQ(build_quiz_question(eligible, index, seed), reference_question(eligible, index, seed))
            << family.name << ", index " << index << ", seed " << seed;
      }
    }
  }
}

TEST(BuildQuizQuestion, AgreesWithTheStepByStepBuilderOnRandomSharedBeginnings) {
  // A tail length of 0 leaves the bare stem, and with the empty stem an empty response, so repeats
  // and empty texts can occur beside long shared beginnings.
  static const std::vector<std::string> kStems{
      "", "re", "Response ", "r\xC3\xA9sum\xC3\xA9 ", std::string(62, 'y'), std::string(130, 'z')};
  static const std::vector<std::string> kTails{"a", "b", "A", "\xC3\xA9", "\xCF\x83", "1", " "};
  std::mt19937_64 random(82111);
  std::uniform_int_distribution<std::size_t> stem(0, kStems.size() - 1);
  std::uniform_int_distribution<std::size_t> tail(0, kTails.size() - 1);
  std::uniform_int_distribution<std::size_t> tail_length(0, 4);
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> responses;
    for (std::size_t i = 0; i < 12 + static_cast<std::size_t>(round) * 3; ++i) {
      std::string response = kStems[stem(random)];
      for (std::size_t t = tail_length(random); t > 0; --t) response += kTails[tail(random)];
      responses.push_back(response);
    }
    const std::vector<QuizItem> eligible = standard_items(responses);
    const std::uint64_t seed = random();
    for (std::size_t index = 0; index < eligible.size(); ++index) {
      ASSERT_EQ(build_quiz_question(eligible, index, seed), reference_question(eligible, index, seed))
          << "round " << round << ", index " << index;
    }
  }
}

// The process's peak resident size so far, in KiB.
long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark, which does not fall when memory is freed: the difference of two readings is
  // growth beyond the earlier peak. Linux gives it in KiB.
  return usage.ru_maxrss;
}

// Writes consecutive code points, each once, as four-byte UTF-8. That form fits 0x10000 to
// 0x10FFFF, so the whole run must stay in this range. 0x20000 becomes the bytes F0 A0 80 80.
std::string distinct_rare_characters(char32_t first, std::size_t count) {
  std::string text;
  for (char32_t c = first; c < first + count; ++c) {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// A very long response must not make its own question slow or large: the right response is never
// measured against itself, and the match words cover only the symbols the other responses can meet.
TEST(BuildQuizQuestion, AVeryLongResponseAsksQuickly) {
  const std::vector<std::string> long_responses = {std::string(std::size_t{1} << 20, 'a'),
                                                   distinct_rare_characters(0x20000, 100'000)};
  for (const std::string& long_response : long_responses) {
    const std::vector<QuizItem> eligible = standard_items({long_response, "alpha", "beta", "gamma"});
    // Read after the items exist, so that their own memory is not counted against the builder.
    const long resident_before = peak_resident_kib();
    const auto start = std::chrono::steady_clock::now();
    const std::optional<QuizQuestion> question = build_quiz_question(eligible, 0, 3);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(question);
    EXPECT_EQ(question->choices[question->correct_index].response, long_response);
    // A full table of the first response against itself would have about a million million cells,
    // far too many for two seconds. The memory limit below is 64 MiB.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_LT(peak_resident_kib() - resident_before, 64 * 1024);
  }
}

// With just three other responses nothing can be left out, so the seed affects the order alone.
// The multiset would show a response offered twice.
TEST(BuildQuizQuestion, FourDistinctResponsesShowAllFourWithTheRightOneMarked) {
  const std::vector<QuizItem> eligible = standard_items({"red", "green", "blue", "yellow"});
  for (std::size_t index = 0; index < eligible.size(); ++index) {
    const std::optional<QuizQuestion> question = build_quiz_question(eligible, index, 99);
    ASSERT_TRUE(question);
    std::multiset<std::string> shown;
    for (const QuizChoice& choice : question->choices) shown.insert(choice.response);
    EXPECT_EQ(shown, (std::multiset<std::string>{"blue", "green", "red", "yellow"}));
    EXPECT_EQ(question->choices[question->correct_index],
              (QuizChoice{eligible[index].item_key, eligible[index].response}));
    EXPECT_EQ(question->prompt, eligible[index].prompt);
  }
}

// The other distinct responses are "dos", "tres" and "cuatro", just the three needed, so "dos" is
// shown whatever the seed. Items 1 and 2 carry it, as card:2 and card:3.
TEST(BuildQuizQuestion, AResponseSharedByTwoItemsCarriesTheFirstItemsKey) {
  const std::vector<QuizItem> eligible = standard_items({"uno", "dos", "dos", "tres", "cuatro"});
  const std::optional<QuizQuestion> question = build_quiz_question(eligible, 0, 7);
  ASSERT_TRUE(question);
  const auto dos = std::find_if(question->choices.begin(), question->choices.end(),
                                [](const QuizChoice& c) { return c.response == "dos"; });
  ASSERT_NE(dos, question->choices.end());
  EXPECT_EQ(dos->item_key, "card:2");
}

// For "uno" the list offers "dos" and "tres"; the second "dos" is a repeat and "cuatro" has the
// other direction, which leaves one too few. "Dos" then counts as the third, because case tells
// responses apart.
TEST(BuildQuizQuestion, NeedsThreeOtherResponsesOfTheSameDirection) {
  std::vector<QuizItem> eligible = standard_items({"uno", "dos", "tres", "dos"});
  eligible.push_back(quiz_item(4, "cuatro", QuizItemDirection::Reverse));
  EXPECT_FALSE(build_quiz_question(eligible, 0, 1));
  eligible.push_back(quiz_item(5, "Dos"));
  EXPECT_TRUE(build_quiz_question(eligible, 0, 1));
}

}  // namespace
}  // namespace brelin::test
