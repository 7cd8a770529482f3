// The quiz's start on a large deck: the session build with its questions, and one question ranking every
// other response of the deck.
#include <benchmark/benchmark.h>

#include "../bench_deck_size.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/study_item.h"
#include "exams/quiz_question.h"
#include "exams/quiz_session.h"

namespace brelin {
namespace {

const std::size_t kCards = static_cast<std::size_t>(bench::bench_deck_cards());
constexpr std::uint64_t kSeed = 0x2026052610340600;

// A made-up word or phrase of 1 to 3 words, one in eight with a Spanish letter, so the texts look like
// vocabulary answers and some need the full Unicode lower-casing.
std::string made_up_answer(std::mt19937_64& random, std::size_t index) {
  static const char* const kSyllables[] = {"ca",
                                           "sa",
                                           "me",
                                           "lo",
                                           "ri",
                                           "tu",
                                           "pe",
                                           "na",
                                           "do",
                                           "gi",
                                           "Ra",
                                           "bo",
                                           "fe",
                                           "xu",
                                           "\xC3\xB1"
                                           "a",
                                           "\xC3\xA9",
                                           "ci\xC3\xB3"};
  std::uniform_int_distribution<std::size_t> words(1, 3);
  std::uniform_int_distribution<std::size_t> syllables(2, 4);
  std::uniform_int_distribution<std::size_t> plain(0, 13);
  std::uniform_int_distribution<std::size_t> any(0, std::size(kSyllables) - 1);
  const bool accented = index % 8 == 0;
  std::string answer;
  for (std::size_t w = words(random); w > 0; --w) {
    if (!answer.empty()) answer.push_back(' ');
    for (std::size_t s = syllables(random); s > 0; --s)
      answer += kSyllables[accented ? any(random) : plain(random)];
  }
  return answer + " " + std::to_string(index % 997);
}

// A made-up sentence of 8 to 14 answers, 60 to 160 characters: longer than one machine word of rows.
std::string made_up_sentence(std::mt19937_64& random, std::size_t index) {
  std::uniform_int_distribution<std::size_t> words(8, 14);
  std::string sentence;
  for (std::size_t w = words(random); w > 0; --w) sentence += made_up_answer(random, index) + " ";
  return sentence;
}

enum class Answers { Words, Sentences };

// 50,000 cards with an id each, every tenth one reversed.
std::vector<StudyItem> large_deck_items(Answers answers) {
  std::mt19937_64 random(kSeed);
  std::vector<Datum> datums;
  DatumKeySet reversed;
  for (std::size_t i = 0; i < kCards; ++i) {
    std::string response =
        answers == Answers::Words ? made_up_answer(random, i) : made_up_sentence(random, i);
    datums.push_back({.id = i + 1, .prompt = "prompt " + std::to_string(i), .response = std::move(response)});
    if (i % 10 == 0) reversed.insert(card_id_datum_key(i + 1));
  }
  return build_study_items(datums, reversed);
}

std::vector<std::size_t> every_index(std::size_t count) {
  std::vector<std::size_t> indices(count);
  for (std::size_t i = 0; i < count; ++i) indices[i] = i;
  return indices;
}

// Waits for every question of the quiz, as asking them all does: the build ranks only the first.
void asked_every_question(const QuizBuild& built) {
  for (std::size_t at = 0; at < built.session.questions.size(); ++at)
    benchmark::DoNotOptimize(built.session.questions[at]);
}

// The Start Quiz dialog offers at most 20 questions by default.
void build_quiz_sessions(benchmark::State& state, Answers answers) {
  const std::vector<StudyItem> items = large_deck_items(answers);
  const std::vector<std::size_t> sessionable = every_index(items.size());
  const QuizSetup setup{static_cast<std::uint64_t>(state.range(0)), StudyDirection::Both,
                        ExamSizeMode::Count};
  std::uint64_t seed = kSeed;
  for (auto _ : state) {
    auto built = build_quiz_session(items, sessionable, setup, seed++, 1'800'000'000);
    if (!built) state.SkipWithError("no quiz");
    asked_every_question(*built);
  }
  state.counters["items"] = static_cast<double>(items.size());
}

void BM_BuildQuizSession50k(benchmark::State& state) { build_quiz_sessions(state, Answers::Words); }
BENCHMARK(BM_BuildQuizSession50k)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_BuildQuizSession50kSentences(benchmark::State& state) {
  build_quiz_sessions(state, Answers::Sentences);
}
BENCHMARK(BM_BuildQuizSession50kSentences)->Arg(20)->Unit(benchmark::kMillisecond);

// One question whose wrong choices are ranked among 50,000 other distinct responses.
void BM_BuildQuizQuestion50kCandidates(benchmark::State& state) {
  std::mt19937_64 random(kSeed);
  std::vector<QuizItem> eligible;
  for (std::size_t i = 0; i <= kCards; ++i) {
    const std::string key = "card:" + std::to_string(i + 1);
    eligible.push_back({key, key, "prompt", made_up_answer(random, i) + " #" + std::to_string(i), i,
                        QuizItemDirection::Standard});
  }
  std::size_t index = 0;
  for (auto _ : state) {
    auto question = build_quiz_question(eligible, index, kSeed);
    if (!question) state.SkipWithError("no question");
    benchmark::DoNotOptimize(question);
    index = (index + 7919) % eligible.size();
  }
}
BENCHMARK(BM_BuildQuizQuestion50kCandidates)->Unit(benchmark::kMillisecond);

// One mebibyte of UTF-8: plain letters, or 262,144 distinct four-byte characters.
std::string one_mebibyte_response(bool rare_characters) {
  if (!rare_characters) return std::string(std::size_t{1} << 20, 'a');
  std::string text;
  for (char32_t c = 0x20000; c < 0x20000 + (1 << 18); ++c) {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// A quiz over every card of a small deck where one response is a mebibyte long; a first argument of 1 makes
// it distinct rare characters.
void BM_BuildQuizWithOneMebibyteResponse(benchmark::State& state) {
  std::mt19937_64 random(kSeed);
  std::vector<Datum> datums;
  const auto cards = static_cast<std::size_t>(state.range(1));
  for (std::size_t i = 0; i < cards; ++i) {
    std::string response = i == 0 ? one_mebibyte_response(state.range(0) != 0) : made_up_answer(random, i);
    datums.push_back({.id = i + 1, .prompt = "prompt " + std::to_string(i), .response = std::move(response)});
  }
  const std::vector<StudyItem> items = build_study_items(datums, {});
  const std::vector<std::size_t> sessionable = every_index(items.size());
  const QuizSetup setup{items.size(), StudyDirection::Both, ExamSizeMode::Count};
  std::uint64_t seed = kSeed;
  for (auto _ : state) {
    auto built = build_quiz_session(items, sessionable, setup, seed++, 1'800'000'000);
    if (!built) state.SkipWithError("no quiz");
    asked_every_question(*built);
  }
}
// Args: {rare characters, cards}. Every other card's question reads the long response once.
BENCHMARK(BM_BuildQuizWithOneMebibyteResponse)
    ->Args({0, 4})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
