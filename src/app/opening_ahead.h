// Everything a deck's opening runs ahead of its own steps, on threads of their own, so that the opening
// waits for the longest of them rather than for their sum. The start's time line, in the order it runs:
//
//   settings read      start_deck_database_check  the quick check of the review database file starts, before
//                                                 the toolkit opens the display
//                      open_beside                the opening (open_deck) runs beside the toolkit's start and
//                                                 the window's loading
//   deck file parsed   read_beside                the consistency check read at once over connections of its
//                                                 own (check_review_store) and the deck snapshot with the
//                                                 marks of its cards made (ItemsAhead), or the keys the
//                                                 database holds when a card needs an id, while the quick
//                                                 check runs
//   database opened    quick_check                the opening's connection waits for the quick check before
//                                                 it writes anything
//   database current   take_keys, take_check      the readings, when they are still what the opening's own
//                      take_items                 connection sees; the snapshot, when made with the reversed
//                                                 keys the opening reads
//   state made         prepare_ready_view         the first card list read on the opening's thread, the
//                                                 deck's marks beside it (the start, open_configured_deck)
//   window loaded      take_opened                the start waits for the opening; the first draw takes the
//                                                 list read ahead
//
// Nothing ahead hands out a store unchecked: a reading that failed, could not start or was overtaken by a
// write leaves the opening to check for itself, and the quick check passes only what it read whole. The
// snapshot takes only the reversed keys from the file, and only when the checked store holds the same.
//
// Threads: made, started and destroyed by one thread. While the opening runs beside, only the opening's
// thread uses the readings and the quick check; the owner only waits for it (take_opened). The destructor
// waits for the opening, then stops the readings, then waits for the quick check.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/app_state.h"
#include "app/opening_check.h"
#include "app/read_ahead.h"
#include "common/fork_join.h"
#include "common/result.h"
#include "engine/deck_format.h"
#include "engine/review_store.h"
#include "engine/scheduler.h"
#include "platform/clock.h"

namespace brelin {

class OpeningAhead {
 public:
  using Opening = std::function<Result<AppState, std::string>()>;

  OpeningAhead() = default;
  ~OpeningAhead();
  OpeningAhead(const OpeningAhead&) = delete;
  OpeningAhead& operator=(const OpeningAhead&) = delete;

  // Starts the quick check of the database file at `review_db`. False when no thread can be had: the open
  // then checks on its own.
  bool check_database(const std::filesystem::path& review_db);
  // The quick check started, or null; open_review_store waits for it before anything is written.
  StartedQuickCheck* quick_check() { return quick_check_ ? &*quick_check_ : nullptr; }
  // Waits for the quick check, if one runs: an opening that ended before its database leaves it reading.
  void finish_quick_check();

  // Runs `opening` on a thread of its own, or at once when no thread can be had.
  void open_beside(Opening opening);
  // Waits for the opening and hands out its result; once, after open_beside.
  Result<AppState, std::string> take_opened();

  // Starts reading the database file at `review_db` against `cards` while the quick check runs: the keys
  // the database holds when a card has no id, else the consistency check under `rule` at the clock's time
  // and the deck snapshot of a copy of the cards (ItemsAhead) when a quick check runs (without one the
  // opening's own check follows at once). `cards` must stay unchanged and alive until the readings are
  // taken or stopped.
  void read_beside(const std::filesystem::path& review_db, std::span<const Datum> cards,
                   CalibrationRecallRule rule, const Clock& clock);
  // The keys read beside, when still what `store` sees (ReadAhead::take); none otherwise.
  std::optional<DatumKeySet> take_keys(ReviewStore& store);
  // The check read beside, when it passed and is still what `store` sees (CheckAhead::take); none otherwise.
  std::optional<OpeningCheckReads> take_check(ReviewStore& store);
  // The deck snapshot made beside, when made with exactly `reversed_keys` (ItemsAhead::take); none otherwise.
  std::optional<DeckItems> take_items(const DatumKeySet& reversed_keys);
  // Forgets what was read and made beside of the cards: the opening changed them.
  void drop_card_readings() {
    check_.reset();
    items_.reset();
  }
  // Stops the readings and closes their connections: before the opening's own store closes, so that the last
  // connection to close, which folds the write-ahead log into the file, is the opening's. A snapshot made
  // beside stays to be taken.
  void stop_readings();

 private:
  std::optional<StartedQuickCheck> quick_check_;
  std::optional<CheckAhead> check_;
  std::optional<KeysAhead> keys_;
  std::optional<ItemsAhead> items_;
  std::optional<Result<AppState, std::string>>
      opened_;  // written by the opening's thread, read after the join
  // Last, so that it is joined before the members above go.
  ForkedWork opening_;
};

}  // namespace brelin
