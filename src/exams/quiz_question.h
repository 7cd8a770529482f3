// Quiz questions: the asked item's response among three wrong ones taken from the other items asked in
// the same direction: one close to it, one far from it and one from the rest, all chosen by the seed.
// Pure functions; any thread may call them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brelin {

enum class QuizItemDirection : std::uint8_t { Standard = 0, Reverse = 1 };

// One study item prepared for the quiz; the sides are those asked (a reverse item's are swapped already).
struct QuizItem {
  std::string item_key;
  // The card's own key: `item_key` without ":reverse". Both directions of a card share it.
  std::string base_key;
  std::string prompt;
  std::string response;
  // Position in the deck's study-item list.
  std::size_t item_index = 0;
  QuizItemDirection direction = QuizItemDirection::Standard;

  friend bool operator==(const QuizItem&, const QuizItem&) = default;
};

// One answer choice: the response shown and the key of the item that carries it (for its audio).
struct QuizChoice {
  std::string item_key;
  std::string response;

  friend bool operator==(const QuizChoice&, const QuizChoice&) = default;
};

struct QuizQuestion {
  std::string item_key;
  std::string base_key;
  std::string prompt;
  std::string response;
  std::array<QuizChoice, 4> choices;
  // The position of the choice whose response is `response`.
  std::size_t correct_index = 0;

  friend bool operator==(const QuizQuestion&, const QuizQuestion&) = default;
};

// The question for `eligible[index]`, with `quiz_seed` (the question's own seed is quiz_seed XOR
// (index << 16)). Wrong choices are the distinct responses of the other eligible items of the same
// direction (byte equality), each with the key of the first item carrying it. Nothing when fewer than
// three exist. `index` must lie inside `eligible`.
std::optional<QuizQuestion> build_quiz_question(std::span<const QuizItem> eligible, std::size_t index,
                                                std::uint64_t quiz_seed);

// Reorders the choices by the seed: afterwards position i holds what stood at shuffle_indices(n, seed)[i].
void shuffle_quiz_choices(std::span<QuizChoice> choices, std::uint64_t seed);

// One given answer: the question asked and the position of the chosen choice.
struct QuizAnswer {
  QuizQuestion question;
  std::size_t selected_index = 0;

  friend bool operator==(const QuizAnswer&, const QuizAnswer&) = default;
};

bool is_correct_quiz_answer(const QuizAnswer& answer);

// What one quiz question dialog returns. `answer` is present for Answered and AnsweredAndEnded.
struct QuizQuestionOutcome {
  enum class Kind { Answered, AnsweredAndEnded, EndedWithoutAnswer };
  Kind kind = Kind::EndedWithoutAnswer;
  std::optional<QuizAnswer> answer;

  friend bool operator==(const QuizQuestionOutcome&, const QuizQuestionOutcome&) = default;
};

}  // namespace brelin
