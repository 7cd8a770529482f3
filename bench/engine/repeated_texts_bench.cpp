// Marking repeated texts over a large deck's sides, which a card-list refresh does several times.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/repeated_texts.h"

namespace brelin {
namespace {

// Card sides as decks hold them: about one in eight shared with another card, one in sixteen written with
// CR LF line breaks, a few with white space at the edges, a third with letters outside ASCII.
std::vector<std::string> deck_sides(int count) {
  static constexpr const char* kWords[] = {"árbol", "Casa", "perro", "Ñandú", "gato", "Öl", "río", "Sol"};
  std::vector<std::string> sides;
  sides.reserve(static_cast<std::size_t>(count));
  for (int side = 0; side < count; ++side) {
    const int source = side % 8 == 0 ? side / 8 : side;
    const auto mixed = static_cast<unsigned>(source) * 2654435761u;
    std::string text = std::string(kWords[mixed % 8]) + " " + std::to_string(source);
    text += side % 16 == 1 ? "\r\nsecond line" : "\nsecond line";
    if (side % 32 == 3) text = "  " + text + " ";
    sides.push_back(std::move(text));
  }
  return sides;
}

void BM_MarkRepeatedTexts(benchmark::State& state) {
  const std::vector<std::string> sides = deck_sides(static_cast<int>(state.range(0)));
  const std::vector<std::string_view> views(sides.begin(), sides.end());
  for (auto _ : state) benchmark::DoNotOptimize(mark_repeated_normalized_texts(views));
}
BENCHMARK(BM_MarkRepeatedTexts)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brelin
