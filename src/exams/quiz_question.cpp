#include "exams/quiz_question.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/seeded_shuffle.h"
#include "exams/levenshtein.h"
#include "exams/quiz_choice_pool.h"

namespace brelin {
namespace {

constexpr std::uint64_t kNearPoolSeed = 0x6E656172;
constexpr std::uint64_t kFarPoolSeed = 0x66617221;
constexpr std::uint64_t kFillPoolSeed = 0x66696C6C;
constexpr std::uint64_t kChoiceOrderSeed = 0x7175697A7175697A;

// A wrong response with its distance to the right one; ranked by distance, then by bytes.
struct RankedCandidate {
  double distance;
  std::string_view response;
  const QuizItem* item;
};

bool ranks_before(const RankedCandidate& a, const RankedCandidate& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.response < b.response;
}

// The element a seeded reorder of `count` elements puts at `position`, as a position of the original.
std::size_t reordered_source(std::size_t count, std::uint64_t seed, std::size_t position) {
  return shuffle_indices(count, seed)[position];
}

// The sorted ranks of the three wrong choices: the near pool's and the far pool's last after their
// reorder, then the fill pool's first (the sorted list without those two).
std::array<std::size_t, 3> distractor_ranks(std::size_t candidates, std::uint64_t question_seed) {
  const std::size_t near_count = (candidates + 1) / 2;
  const std::size_t far_count = candidates / 2;
  const std::size_t near = reordered_source(near_count, question_seed ^ kNearPoolSeed, near_count - 1);
  const std::size_t far = near_count + reordered_source(far_count, question_seed ^ kFarPoolSeed, far_count - 1);
  std::size_t fill = reordered_source(candidates - 2, question_seed ^ kFillPoolSeed, 0);
  if (fill >= near) ++fill;
  if (fill >= far) ++fill;
  return {near, far, fill};
}

// Puts the candidates of the given ranks in their sorted places without sorting the rest.
void place_ranks(std::vector<RankedCandidate>& ranked, std::array<std::size_t, 3> ranks) {
  std::sort(ranks.begin(), ranks.end());
  auto first = ranked.begin();
  for (const std::size_t rank : ranks) {
    const auto nth = ranked.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(first, nth, ranked.end(), ranks_before);
    first = nth + 1;
  }
}

QuizChoice choice_of(const QuizItem& item) { return {item.item_key, item.response}; }

}  // namespace

QuizChoicePool::QuizChoicePool(std::span<const QuizItem> eligible, QuizItemDirection direction) {
  std::unordered_set<std::string_view> seen;
  for (const QuizItem& item : eligible) {
    if (item.direction != direction || !seen.insert(item.response).second) continue;
    candidates_.push_back({&item, fold_for_edit_distance(item.response)});
  }
}

std::optional<QuizQuestion> QuizChoicePool::question_for(std::span<const QuizItem> eligible, std::size_t index,
                                                         std::uint64_t quiz_seed) const {
  const QuizItem& asked = eligible[index];
  const std::uint64_t question_seed = quiz_seed ^ (static_cast<std::uint64_t>(index) << 16);
  const LevenshteinPattern right(fold_for_edit_distance(asked.response));

  std::vector<RankedCandidate> ranked;
  ranked.reserve(candidates_.size());
  for (const Candidate& candidate : candidates_) {
    if (candidate.item->response == asked.response) continue;
    const std::size_t distance = right.distance_to(candidate.folded_response);
    ranked.push_back({normalized_edit_distance(distance, right.size(), candidate.folded_response.size()),
                      candidate.item->response, candidate.item});
  }
  if (ranked.size() < 3) return std::nullopt;

  const std::array<std::size_t, 3> ranks = distractor_ranks(ranked.size(), question_seed);
  place_ranks(ranked, ranks);
  QuizQuestion question{asked.item_key, asked.base_key, asked.prompt, asked.response, {}, 0};
  for (std::size_t i = 0; i < ranks.size(); ++i) question.choices[i] = choice_of(*ranked[ranks[i]].item);
  question.choices[3] = choice_of(asked);
  shuffle_quiz_choices(question.choices, question_seed ^ kChoiceOrderSeed);

  const auto correct = std::find_if(question.choices.begin(), question.choices.end(),
                                    [&](const QuizChoice& choice) { return choice.response == asked.response; });
  assert(correct != question.choices.end() && "correct response inserted into quiz choices");
  question.correct_index = static_cast<std::size_t>(correct - question.choices.begin());
  return question;
}

std::optional<QuizQuestion> build_quiz_question(std::span<const QuizItem> eligible, std::size_t index,
                                                std::uint64_t quiz_seed) {
  assert(index < eligible.size());
  const QuizChoicePool pool(eligible, eligible[index].direction);
  return pool.question_for(eligible, index, quiz_seed);
}

void shuffle_quiz_choices(std::span<QuizChoice> choices, std::uint64_t seed) { seeded_shuffle(choices, seed); }

bool is_correct_quiz_answer(const QuizAnswer& answer) {
  return answer.selected_index == answer.question.correct_index;
}

}  // namespace brelin
