// Opening a large deck and refreshing its card list: 50,000 cards with 1,000,000 answers. Targets: opening a
// deck that needs no rewrite under 1 s; the first opening of the same deck without card ids (ids, deck
// rewrite, history moved to card keys) under 3 s; the card list refresh with the default view under 50 ms,
// with a statistical filter under 300 ms and with each sort order under 100 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "../engine/review_store_bench_data.h"
#include "app/deck_opening.h"
#include "app/shown_items.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/program_location.h"

namespace brelin {
namespace {

using bench::kLargeDeckCards;

constexpr std::int64_t kNow = bench::kFirstAnswerAt + std::int64_t{bench::kLargeDeckEvents} * 60;

Datum card_texts(int card) {
  return Datum{.prompt = "prompt " + std::to_string(card), .response = "response " + std::to_string(card)};
}

// Card n has the id n + 1, so that every card of the deck has history.
std::string card_id_key(int card) { return card_id_datum_key(static_cast<std::uint64_t>(card) + 1); }
std::string content_key(int card) { return content_datum_key(card_texts(card)); }

std::string deck_text(bool with_ids) {
  std::string text = with_ids
                         ? "deck_version=2\nnext_card_id=" + std::to_string(kLargeDeckCards + 1) + "\n:::\n"
                         : std::string();
  for (int card = 0; card < kLargeDeckCards; ++card) {
    const Datum datum = card_texts(card);
    text += "\n" + datum.prompt + "\n---\n" + datum.response + "\n";
    text += with_ids ? "=" + std::to_string(card + 1) + "=\n" : "===\n";
  }
  return text;
}

AppState must_open(Result<AppState, std::string> opened) {
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(*opened);
}

// A program folder beside a deck folder, with a copy of a large database made on first use.
class LargeDeckFolder {
 public:
  LargeDeckFolder(const bench::LargeReviewDatabase& database, bool with_ids)
      : database_(database), text_(deck_text(with_ids)), program_(database.folder() / "program" / "brelin") {
    std::filesystem::create_directories(deck_path().parent_path());
  }
  LargeDeckFolder(const LargeDeckFolder&) = delete;
  LargeDeckFolder& operator=(const LargeDeckFolder&) = delete;

  std::filesystem::path deck_path() const { return database_.folder() / "decks" / "deck.brelin-deck"; }
  std::filesystem::path db_path() const { return database_.folder() / "decks" / "deck.reviews.sqlite3"; }

  // The deck file and the database as generated, before any opening changed them.
  void reset() const {
    if (!write_file_atomically(deck_path(), text_)) throw std::runtime_error("could not write the deck");
    std::filesystem::copy_file(database_.path(), db_path(),
                               std::filesystem::copy_options::overwrite_existing);
  }

  AppState open() const {
    return must_open(open_deck(deck_path(), db_path(), Language::English, {}, services_));
  }

 private:
  const bench::LargeReviewDatabase& database_;
  std::string text_;
  FixedClock clock_{kNow};
  FixedProgramLocation program_;
  AppServices services_{&clock_, &system_file_system(), &program_};
};

const LargeDeckFolder& deck_with_ids() {
  static const bench::LargeReviewDatabase database(card_id_key);
  static const LargeDeckFolder folder(database, true);
  // First-seen times recorded, as every later opening finds them.
  static const bool opened_once = (folder.reset(), folder.open(), true);
  (void)opened_once;
  return folder;
}

void BM_OpenDeckThatNeedsNoRewrite(benchmark::State& state) {
  const LargeDeckFolder& folder = deck_with_ids();
  for (auto _ : state) benchmark::DoNotOptimize(folder.open());
}
BENCHMARK(BM_OpenDeckThatNeedsNoRewrite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstOpenOfADeckWithoutCardIds(benchmark::State& state) {
  static const bench::LargeReviewDatabase database(content_key);
  static const LargeDeckFolder folder(database, false);
  for (auto _ : state) {
    state.PauseTiming();
    folder.reset();
    state.ResumeTiming();
    benchmark::DoNotOptimize(folder.open());
  }
}
BENCHMARK(BM_FirstOpenOfADeckWithoutCardIds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefreshShownStudyItems(benchmark::State& state) {
  AppState app = deck_with_ids().open();
  app.ready_card_filter = static_cast<ReadyCardFilter>(state.range(0));
  app.ready_card_sort = static_cast<ReadyCardSort>(state.range(1));
  app.ready_card_sort_direction = static_cast<SortDirection>(state.range(2));
  for (auto _ : state) refresh_shown_study_items(app);
  state.counters["shown"] = static_cast<double>(app.shown_items.borrow()->size());
}
BENCHMARK(BM_RefreshShownStudyItems)
    ->ArgNames({"filter", "sort", "descending"})
    ->Args({0, 0, 0})  // the default view
    ->Args({0, 1, 0})
    ->Args({0, 2, 1})
    ->Args({0, 3, 0})
    ->Args({0, 4, 1})
    ->Args({0, 5, 0})
    ->Args({0, 0, 1})
    ->Args({11, 0, 0})  // problem cards: reads every answer
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace brelin
