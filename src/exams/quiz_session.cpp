#include "exams/quiz_session.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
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

// The items of the sessionable indices that belong to the direction asked, in list order: their study-item
// indices, each seen through the views of every item.
struct EligibleItems {
  std::span<const QuizItemView> item_views;
  std::vector<std::size_t> item_indices;

  std::size_t size() const { return item_indices.size(); }
  const QuizItemView& operator[](std::size_t at) const { return item_views[item_indices[at]]; }
};

EligibleItems items_in_direction(std::span<const QuizItemView> item_views,
                                 std::span<const std::size_t> sessionable, StudyDirection direction) {
  EligibleItems eligible{item_views, {}};
  eligible.item_indices.reserve(sessionable.size());
  for (const std::size_t index : sessionable) {
    if (index >= item_views.size()) continue;
    if (!is_in_study_direction(direction, item_views[index].direction == QuizItemDirection::Reverse))
      continue;
    eligible.item_indices.push_back(index);
  }
  return eligible;
}

// The number of distinct responses (byte equality) of each direction, counted up to four: beyond that only
// "enough" matters.
std::array<std::uint64_t, 2> distinct_responses_up_to_four(const EligibleItems& eligible) {
  std::array<std::unordered_set<std::string_view>, 2> seen;
  for (std::size_t at = 0; at < eligible.size(); ++at) {
    const QuizItemView& item = eligible[at];
    auto& responses = seen[direction_slot(item.direction)];
    if (responses.size() < kMinimumChoices) responses.insert(item.response);
  }
  return {seen[0].size(), seen[1].size()};
}

// Walks the seeded order: a card's first direction joins the front list, a second one the back list, which
// is asked only when the front list is too short.
std::vector<std::size_t> asking_order(const EligibleItems& eligible, std::size_t wanted, std::uint64_t seed) {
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

// Each question ranks every answer choice of its direction, so the questions after the first are ranked on
// a few threads at once, each with pools of its own (a pool's scratch space serves one question at a time).
constexpr std::size_t kRankingThreads = 4;
constexpr std::size_t kQuestionsPerThread = 4;

// Each direction's candidates, marked once for every ranking thread; none for a direction no question asks.
using DirectionCandidates = std::array<std::optional<QuizCandidates>, 2>;

DirectionCandidates candidates_of(const QuizResponseTables& tables, const EligibleItems& eligible,
                                  std::span<const std::size_t> order) {
  DirectionCandidates candidates;
  for (const std::size_t index : order) {
    const QuizItemDirection direction = eligible[index].direction;
    std::optional<QuizCandidates>& marked = candidates[direction_slot(direction)];
    if (!marked) marked.emplace(tables.table(direction), eligible.item_indices);
  }
  return candidates;
}

// Only directions with four distinct responses are asked, so every question finds its three wrong ones.
bool every_question_has_choices(const DirectionCandidates& candidates) {
  return std::all_of(candidates.begin(), candidates.end(), [](const std::optional<QuizCandidates>& marked) {
    return !marked || marked->carried_entries >= kMinimumChoices;
  });
}

using DirectionPools = std::array<std::optional<QuizChoicePool>, 2>;

}  // namespace

// The questions of one quiz, ranked once each: the first by the build, the rest by the threads beside the
// asking, or by the asking thread when none could be had.
struct QuizRanking {
  QuizRanking(std::shared_ptr<const QuizResponseTables> response_tables, EligibleItems eligible_items,
              std::vector<std::size_t> asking_order, DirectionCandidates marked, std::uint64_t quiz_seed)
      : tables(std::move(response_tables)),
        eligible(std::move(eligible_items)),
        order(std::move(asking_order)),
        seed(quiz_seed),
        candidates(std::move(marked)),
        ranked(order.size()) {}
  QuizRanking(const QuizRanking&) = delete;
  QuizRanking& operator=(const QuizRanking&) = delete;
  ~QuizRanking() { stop.request_stop(); }

  QuizQuestion rank(DirectionPools& pools, std::size_t at) const {
    const std::size_t index = order[at];
    const QuizItemDirection direction = eligible[index].direction;
    std::optional<QuizChoicePool>& pool = pools[direction_slot(direction)];
    if (!pool) {
      pool.emplace(tables->table(direction), *candidates[direction_slot(direction)], eligible.item_views,
                   eligible.item_indices);
    }
    return *pool->question_for(index, seed);  // see every_question_has_choices
  }

  // The questions at every `step`-th place from `first`, until the quiz goes.
  void rank_share(std::size_t first, std::size_t step) {
    DirectionPools pools;
    for (std::size_t at = first; at < order.size() && !stop.stop_requested(); at += step) {
      QuizQuestion question = rank(pools, at);
      const std::lock_guard lock(mutex);
      ranked[at] = std::move(question);
      one_ranked.notify_all();
    }
  }

  // Every question after the first on threads of their own; none when no thread can be had.
  void rank_rest_beside(const ThreadStarter& threads) {
    if (order.size() < 2) return;
    const std::size_t rest = order.size() - 1;
    const std::size_t shares = std::clamp<std::size_t>(rest / kQuestionsPerThread, 1, kRankingThreads);
    auto started = try_fork_work(
        [this, shares, &threads] {
          fork_join(
              shares, [this, shares](std::size_t share) { rank_share(1 + share, shares); }, threads);
        },
        threads);
    if (!started) return;
    ranking_beside = true;
    beside = std::move(*started);
  }

  const QuizQuestion& question(std::size_t at) {
    std::unique_lock lock(mutex);
    if (!ranked[at] && !ranking_beside) ranked[at] = rank(asking_pools, at);
    one_ranked.wait(lock, [&] { return ranked[at].has_value(); });
    return *ranked[at];
  }

  std::shared_ptr<const QuizResponseTables> tables;
  EligibleItems eligible;
  std::vector<std::size_t> order;
  std::uint64_t seed;
  DirectionCandidates candidates;
  // The asking thread's pools: the first question's, and every question's when no thread could be had.
  DirectionPools asking_pools;
  bool ranking_beside = false;
  std::mutex mutex;
  std::condition_variable one_ranked;
  // By asking place; each is set once, under the mutex, and never changed after.
  std::vector<std::optional<QuizQuestion>> ranked;
  std::stop_source stop;
  // Last, so that it is stopped and joined before what it ranks from goes.
  ForkedWork beside;
};

QuizQuestions::QuizQuestions() = default;
QuizQuestions::QuizQuestions(std::unique_ptr<QuizRanking> ranking) : ranking_(std::move(ranking)) {}
QuizQuestions::QuizQuestions(QuizQuestions&&) noexcept = default;
QuizQuestions& QuizQuestions::operator=(QuizQuestions&&) noexcept = default;
QuizQuestions::~QuizQuestions() = default;

std::size_t QuizQuestions::size() const { return ranking_ ? ranking_->order.size() : 0; }

const QuizQuestion& QuizQuestions::operator[](std::size_t at) const { return ranking_->question(at); }

namespace {

// The quiz over `order`: its first question ranked here, the rest set going beside the asking.
QuizBuild ranked_quiz(std::shared_ptr<const QuizResponseTables> tables, EligibleItems eligible,
                      std::vector<std::size_t> order, DirectionCandidates candidates, std::uint64_t seed,
                      std::int64_t started_at, const ThreadStarter& threads) {
  QuizBuild build;
  build.session.started_at = started_at;
  build.queue.reserve(order.size());
  for (const std::size_t index : order) build.queue.push_back(eligible.item_indices[index]);
  auto ranking = std::make_unique<QuizRanking>(std::move(tables), std::move(eligible), std::move(order),
                                               std::move(candidates), seed);
  ranking->question(0);
  ranking->rank_rest_beside(threads);
  build.session.questions = QuizQuestions(std::move(ranking));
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
  return build_quiz_session(std::make_shared<const QuizResponseTables>(items), sessionable, setup, seed,
                            started_at);
}

Result<QuizBuild, QuizBuildError> build_quiz_session(std::shared_ptr<const QuizResponseTables> tables,
                                                     std::span<const std::size_t> sessionable,
                                                     const QuizSetup& setup, std::uint64_t seed,
                                                     std::int64_t started_at, const ThreadStarter& threads) {
  const std::span<const QuizItemView> views = tables->views();
  const QuizBuildError no_cards{QuizBuildError::Kind::NoQuizCards, 0};
  if (sessionable.empty()) return fail(no_cards);
  EligibleItems eligible = items_in_direction(views, sessionable, setup.study_direction);
  const std::array<std::uint64_t, 2> distinct = distinct_responses_up_to_four(eligible);
  const std::uint64_t most = std::max(distinct[0], distinct[1]);
  if (most < kMinimumChoices) return fail(QuizBuildError{QuizBuildError::Kind::TooFewAnswerChoices, most});
  if (std::min(distinct[0], distinct[1]) < kMinimumChoices) {
    // Only one direction has enough answers; the other takes no part.
    const StudyDirection enough =
        distinct[0] >= kMinimumChoices ? StudyDirection::StandardOnly : StudyDirection::ReverseOnly;
    eligible = items_in_direction(views, sessionable, enough);
  }

  const std::size_t wanted = selection_size(eligible.size(), setup.size_mode, setup.size_value);
  std::vector<std::size_t> order = asking_order(eligible, wanted, seed);
  DirectionCandidates candidates = candidates_of(*tables, eligible, order);
  if (order.empty() || !every_question_has_choices(candidates)) return fail(no_cards);
  return ranked_quiz(std::move(tables), std::move(eligible), std::move(order), std::move(candidates), seed,
                     started_at, threads);
}

}  // namespace brelin
