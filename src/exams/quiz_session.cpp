#include "exams/quiz_session.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/seeded_shuffle.h"
#include "exams/quiz_choice_pool.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

constexpr std::uint64_t kSecondDirectionSeed = 0x5155515551555155;
constexpr std::uint64_t kMinimumChoices = 4;

std::size_t direction_slot(QuizItemDirection direction) { return static_cast<std::size_t>(direction); }

// The quiz items of the sessionable indices that belong to the direction asked, in list order.
std::vector<QuizItem> items_in_direction(std::span<const StudyItem> items, std::span<const std::size_t> sessionable,
                                         StudyDirection direction) {
  std::vector<QuizItem> kept;
  kept.reserve(sessionable.size());
  for (const std::size_t index : sessionable) {
    std::optional<QuizItem> item = quiz_item_from_study_item(items, index);
    if (item && is_in_study_direction(direction, item->direction == QuizItemDirection::Reverse)) {
      kept.push_back(std::move(*item));
    }
  }
  return kept;
}

// The number of distinct responses (byte equality) of each direction.
std::array<std::uint64_t, 2> distinct_responses(std::span<const QuizItem> items) {
  std::array<std::unordered_set<std::string_view>, 2> seen;
  for (const QuizItem& item : items) seen[direction_slot(item.direction)].insert(item.response);
  return {seen[0].size(), seen[1].size()};
}

// Walks the seeded order: a card's first direction goes to the front list, a second one to the back.
std::vector<std::size_t> asking_order(std::span<const QuizItem> eligible, std::size_t wanted, std::uint64_t seed) {
  std::vector<std::size_t> first_directions;
  std::vector<std::size_t> second_directions;
  std::unordered_set<std::string_view> cards;
  for (const std::size_t index : shuffle_indices(eligible.size(), seed)) {
    auto& list = cards.insert(eligible[index].base_key).second ? first_directions : second_directions;
    list.push_back(index);
  }
  if (first_directions.size() < wanted) {
    seeded_shuffle(std::span<std::size_t>(second_directions), seed ^ kSecondDirectionSeed);
    first_directions.insert(first_directions.end(), second_directions.begin(), second_directions.end());
  }
  first_directions.resize(std::min(first_directions.size(), wanted));
  return first_directions;
}

QuizBuild questions_in_order(std::span<const QuizItem> eligible, std::span<const std::size_t> order,
                             std::uint64_t seed, std::int64_t started_at) {
  std::array<std::optional<QuizChoicePool>, 2> pools;
  QuizBuild build{{{}, started_at}, {}};
  for (const std::size_t index : order) {
    const QuizItem& item = eligible[index];
    std::optional<QuizChoicePool>& pool = pools[direction_slot(item.direction)];
    if (!pool) pool.emplace(eligible, item.direction);
    std::optional<QuizQuestion> question = pool->question_for(eligible, index, seed);
    if (!question) continue;
    build.session.questions.push_back(std::move(*question));
    build.queue.push_back(item.item_index);
  }
  return build;
}

}  // namespace

std::string quiz_build_error_text(Language language, const QuizBuildError& error) {
  if (error.kind == QuizBuildError::Kind::TooFewAnswerChoices) {
    return message_quiz_needs_four_choices(language, error.distinct_answer_choices);
  }
  return translate_message(language, "No cards are available to start a study session.");
}

std::optional<QuizItem> quiz_item_from_study_item(std::span<const StudyItem> items, std::size_t index) {
  if (index >= items.size()) return std::nullopt;
  const StudyItem& item = items[index];
  return QuizItem{item.key,
                  study_item_card_key(item),
                  item.datum.prompt,
                  item.datum.response,
                  index,
                  item.is_reverse ? QuizItemDirection::Reverse : QuizItemDirection::Standard};
}

Result<QuizBuild, QuizBuildError> build_quiz_session(std::span<const StudyItem> items,
                                                     std::span<const std::size_t> sessionable,
                                                     const QuizSetup& setup, std::uint64_t seed,
                                                     std::int64_t started_at) {
  const QuizBuildError no_cards{QuizBuildError::Kind::NoQuizCards, 0};
  if (sessionable.empty()) return fail(no_cards);
  std::vector<QuizItem> eligible = items_in_direction(items, sessionable, setup.study_direction);
  const std::array<std::uint64_t, 2> distinct = distinct_responses(eligible);
  const std::uint64_t most = std::max(distinct[0], distinct[1]);
  if (most < kMinimumChoices) return fail(QuizBuildError{QuizBuildError::Kind::TooFewAnswerChoices, most});
  std::erase_if(eligible, [&](const QuizItem& item) { return distinct[direction_slot(item.direction)] < kMinimumChoices; });

  const std::size_t wanted = selection_size(eligible.size(), setup.size_mode, setup.size_value);
  const std::vector<std::size_t> order = asking_order(eligible, wanted, seed);
  QuizBuild build = questions_in_order(eligible, order, seed, started_at);
  if (build.session.questions.empty()) return fail(no_cards);
  return build;
}

}  // namespace brelin
