#include "exams/quiz_session.h"

#include <algorithm>
#include <array>
#include <optional>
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

QuizItemDirection direction_of(const StudyItem& item) {
  return item.is_reverse ? QuizItemDirection::Reverse : QuizItemDirection::Standard;
}

// The items of the sessionable indices that belong to the direction asked, in list order, each with its
// study-item index.
struct KeptItems {
  std::vector<QuizItemView> views;
  std::vector<std::size_t> item_indices;
};

KeptItems items_in_direction(std::span<const StudyItem> items, std::span<const std::size_t> sessionable,
                             StudyDirection direction) {
  KeptItems kept;
  kept.views.reserve(sessionable.size());
  kept.item_indices.reserve(sessionable.size());
  for (const std::size_t index : sessionable) {
    if (index >= items.size() || !is_in_study_direction(direction, items[index].is_reverse)) continue;
    kept.views.push_back(quiz_item_view(items[index]));
    kept.item_indices.push_back(index);
  }
  return kept;
}

// The number of distinct responses (byte equality) of each direction, counted up to four: beyond that only
// "enough" matters.
std::array<std::uint64_t, 2> distinct_responses_up_to_four(std::span<const QuizItemView> items) {
  std::array<std::unordered_set<std::string_view>, 2> seen;
  for (const QuizItemView& item : items) {
    auto& responses = seen[direction_slot(item.direction)];
    if (responses.size() < kMinimumChoices) responses.insert(item.response);
  }
  return {seen[0].size(), seen[1].size()};
}

// Walks the seeded order: a card's first direction joins the front list, a second one the back list, which
// is asked only when the front list is too short.
std::vector<std::size_t> asking_order(std::span<const QuizItemView> eligible, std::size_t wanted,
                                      std::uint64_t seed) {
  std::vector<std::size_t> first_directions;
  std::vector<std::size_t> second_directions;
  std::unordered_set<std::string_view> cards;
  for (const std::size_t index : shuffle_indices(eligible.size(), seed)) {
    if (first_directions.size() == wanted) return first_directions;
    auto& list = cards.insert(eligible[index].base_key).second ? first_directions : second_directions;
    list.push_back(index);
  }
  seeded_shuffle(std::span<std::size_t>(second_directions), seed ^ kSecondDirectionSeed);
  first_directions.insert(first_directions.end(), second_directions.begin(), second_directions.end());
  first_directions.resize(std::min(first_directions.size(), wanted));
  return first_directions;
}

// Each question ranks every answer choice of its direction, so the questions are ranked on a few threads at
// once, each with pools of its own (a pool's scratch space serves one question at a time).
constexpr std::size_t kRankingThreads = 4;
constexpr std::size_t kQuestionsPerThread = 4;

// Each direction's candidates, marked once for every ranking thread; none for a direction no question asks.
using DirectionCandidates = std::array<std::optional<QuizCandidates>, 2>;

DirectionCandidates candidates_of(const QuizResponseTables& tables, const KeptItems& eligible,
                                  std::span<const std::size_t> order) {
  DirectionCandidates candidates;
  for (const std::size_t index : order) {
    const QuizItemDirection direction = eligible.views[index].direction;
    std::optional<QuizCandidates>& marked = candidates[direction_slot(direction)];
    if (!marked) marked.emplace(tables.table(direction), eligible.item_indices);
  }
  return candidates;
}

// The questions at every `step`-th place of `order` from `first`, ranked in `built`.
void rank_share(const QuizResponseTables& tables, const DirectionCandidates& candidates,
                const KeptItems& eligible, std::span<const std::size_t> order, std::uint64_t seed,
                std::size_t first, std::size_t step, std::vector<std::optional<QuizQuestion>>& built) {
  std::array<std::optional<QuizChoicePool>, 2> pools;
  for (std::size_t at = first; at < order.size(); at += step) {
    const std::size_t index = order[at];
    const QuizItemDirection direction = eligible.views[index].direction;
    std::optional<QuizChoicePool>& pool = pools[direction_slot(direction)];
    if (!pool) {
      pool.emplace(tables.table(direction), *candidates[direction_slot(direction)], eligible.views,
                   eligible.item_indices);
    }
    built[at] = pool->question_for(index, seed);
  }
}

QuizBuild questions_in_order(const QuizResponseTables& tables, const KeptItems& eligible,
                             std::span<const std::size_t> order, std::uint64_t seed, std::int64_t started_at,
                             const ThreadStarter& threads) {
  std::vector<std::optional<QuizQuestion>> built(order.size());
  const DirectionCandidates candidates = candidates_of(tables, eligible, order);
  const std::size_t shares = std::clamp<std::size_t>(order.size() / kQuestionsPerThread, 1, kRankingThreads);
  fork_join(
      shares,
      [&](std::size_t share) { rank_share(tables, candidates, eligible, order, seed, share, shares, built); },
      threads);
  QuizBuild build{{{}, started_at}, {}};
  for (std::size_t at = 0; at < order.size(); ++at) {
    if (!built[at]) continue;
    build.session.questions.push_back(std::move(*built[at]));
    build.queue.push_back(eligible.item_indices[order[at]]);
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
  return QuizItem{item.key, study_item_card_key(item), item.datum.prompt, item.datum.response,
                  index,    direction_of(item)};
}

Result<QuizBuild, QuizBuildError> build_quiz_session(std::span<const StudyItem> items,
                                                     std::span<const std::size_t> sessionable,
                                                     const QuizSetup& setup, std::uint64_t seed,
                                                     std::int64_t started_at) {
  const QuizResponseTables tables(items);
  return build_quiz_session(tables, sessionable, setup, seed, started_at);
}

Result<QuizBuild, QuizBuildError> build_quiz_session(const QuizResponseTables& tables,
                                                     std::span<const std::size_t> sessionable,
                                                     const QuizSetup& setup, std::uint64_t seed,
                                                     std::int64_t started_at, const ThreadStarter& threads) {
  const std::span<const StudyItem> items = tables.items();
  const QuizBuildError no_cards{QuizBuildError::Kind::NoQuizCards, 0};
  if (sessionable.empty()) return fail(no_cards);
  KeptItems eligible = items_in_direction(items, sessionable, setup.study_direction);
  const std::array<std::uint64_t, 2> distinct = distinct_responses_up_to_four(eligible.views);
  const std::uint64_t most = std::max(distinct[0], distinct[1]);
  if (most < kMinimumChoices) return fail(QuizBuildError{QuizBuildError::Kind::TooFewAnswerChoices, most});
  if (std::min(distinct[0], distinct[1]) < kMinimumChoices) {
    // Only one direction has enough answers; the other takes no part.
    const StudyDirection enough =
        distinct[0] >= kMinimumChoices ? StudyDirection::StandardOnly : StudyDirection::ReverseOnly;
    eligible = items_in_direction(items, sessionable, enough);
  }

  const std::size_t wanted = selection_size(eligible.views.size(), setup.size_mode, setup.size_value);
  const std::vector<std::size_t> order = asking_order(eligible.views, wanted, seed);
  QuizBuild build = questions_in_order(tables, eligible, order, seed, started_at, threads);
  if (build.session.questions.empty()) return fail(no_cards);
  return build;
}

}  // namespace brelin
