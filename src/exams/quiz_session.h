// The quiz's question set: which active study items a quiz asks, in which order, and the question of each.
//
// A quiz never changes review history or scheduling. The session code lists the sessionable study items
// and hands them here with the clock's nanoseconds as the seed; one seed and one deck always give the same
// quiz. Pure functions; any thread may call them. A build ranks its first question's answer choices before
// it returns and the rest on up to four threads of its own while the first is answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/fork_join.h"
#include "common/result.h"
#include "engine/study_item.h"
#include "exams/quiz_question.h"
#include "exams/quiz_response_table.h"
#include "exams/study_selection.h"
#include "settings/language.h"

namespace brelin {

// What the Start Quiz dialog returns.
struct QuizSetup {
  // At least 1; at most 100 in Percentage mode.
  std::uint64_t size_value = 1;
  StudyDirection study_direction = StudyDirection::Both;
  ExamSizeMode size_mode = ExamSizeMode::Count;

  friend bool operator==(const QuizSetup&, const QuizSetup&) = default;
};

struct QuizRanking;

// A quiz's questions in asking order. The first is ranked by the build; the others are ranked beside the
// asking, each exactly as ranking every question at once would rank it.
//
// Ownership: move-only; keeps the response tables it ranks from. Going away stops the ranking and waits for
// the questions being ranked (one per ranking thread at most).
// Threads: one thread at a time asks. A question not ranked yet is waited for, or ranked on the asking
// thread when no thread could be had.
class QuizQuestions {
 public:
  QuizQuestions();
  explicit QuizQuestions(std::unique_ptr<QuizRanking> ranking);
  QuizQuestions(QuizQuestions&&) noexcept;
  QuizQuestions& operator=(QuizQuestions&&) noexcept;
  ~QuizQuestions();

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // The question at `at` (< size()); the reference lives as long as these questions.
  const QuizQuestion& operator[](std::size_t at) const;

 private:
  std::unique_ptr<QuizRanking> ranking_;
};

// The running quiz's questions in asking order and its start (Unix seconds).
struct QuizSession {
  QuizQuestions questions;
  std::int64_t started_at = 0;
};

// A built quiz and its session queue: the study-item index of each question, in the same order.
struct QuizBuild {
  QuizSession session;
  std::vector<std::size_t> queue;
};

struct QuizBuildError {
  enum class Kind {
    // No active study item, or no question could be built.
    NoQuizCards,
    // Neither direction offers four distinct responses; `distinct_answer_choices` is the larger count.
    TooFewAnswerChoices,
  };
  Kind kind = Kind::NoQuizCards;
  std::uint64_t distinct_answer_choices = 0;

  friend bool operator==(const QuizBuildError&, const QuizBuildError&) = default;
};

// "No cards are available to start a study session." or "Quiz mode needs at least 4 distinct answer
// choices in one study direction; this deck has {distinct_answer_choices}.", in `language`.
std::string quiz_build_error_text(Language language, const QuizBuildError& error);

// The quiz item of `items[index]`, or nothing when the index lies outside the list.
std::optional<QuizItem> quiz_item_from_study_item(std::span<const StudyItem> items, std::size_t index);

// Builds the quiz from the sessionable items (indices into `items`, ascending) of the setup's direction.
// A direction with fewer than four distinct responses takes no part. Each card is asked in one direction
// before any card is asked in its second. Reads nothing else and writes nothing. The items must outlive
// the build.
// Errors: NoQuizCards, TooFewAnswerChoices.
[[nodiscard]] Result<QuizBuild, QuizBuildError> build_quiz_session(std::span<const StudyItem> items,
                                                                   std::span<const std::size_t> sessionable,
                                                                   const QuizSetup& setup, std::uint64_t seed,
                                                                   std::int64_t started_at);

// The same over `tables`' items, whose response tables serve every quiz of those items, so that a quiz
// folds no response again. Gives exactly what the call above gives for tables->items(). The questions after
// the first are ranked on threads from `threads`, which must outlive the build, and on the asking thread
// where none can be had.
[[nodiscard]] Result<QuizBuild, QuizBuildError> build_quiz_session(
    std::shared_ptr<const QuizResponseTables> tables, std::span<const std::size_t> sessionable,
    const QuizSetup& setup, std::uint64_t seed, std::int64_t started_at,
    const ThreadStarter& threads = system_thread_starter());

}  // namespace brelin
