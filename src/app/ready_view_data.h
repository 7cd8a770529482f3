// What one refresh of the ready view reads of the deck and the review database, read once and handed to
// each step of that refresh (the shown items, the queue, the status bar, the summary, the rows, the filter
// counts, the start buttons and the card menu), so that no step reads it again. The last reads are kept
// beside the state's read cache with the inputs they were made from: a refresh whose inputs are the same
// (a menu opened, the card details, the minute's tick) takes them again, moved on to the clock's time, and
// a new filter or sort order takes again every filter's marks, which follow the database alone.
//
// Threads: the GUI thread; the readers of the review database inside an exclusive borrow of the state. A
// state not yet handed on may be read ahead on the thread that opened it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/ready_list.h"
#include "app/ready_rows.h"
#include "app/ready_screen_texts.h"
#include "common/result.h"
#include "engine/sqlite_db.h"

namespace brelin {

// What the ready view shows when its list could not be read: each part read again on its own, as far as it
// can be.
struct ReadyListFallback {
  // compute_fallback_ready_list: the rows and the selection follow it.
  ReadyList rows;
  // ready_status_bar_text of the state.
  std::string status_bar;
  // The active and the flagged available items now; none when their read failed.
  std::optional<std::uint64_t> active;
  std::optional<std::uint64_t> flagged;
  // By BulkShownCardAction: whether the action would change a shown card (false when a read failed).
  std::array<bool, 4> bulk_changes{};
};

struct ReadyViewData {
  // The card list, with its filter counts when asked for; the error text of the first failing read
  // otherwise.
  Result<ReadyList, std::string> list;
  // compute_ready_queue, from the list when it could be computed.
  ReadyQueueResult queue;
  // count_duplicate_prompt_cards of the deck's cards.
  std::uint64_t duplicate_prompt_cards = 0;
  // Whether a bulk reversal would reverse at least one card. Errors: the reversed-key query's text.
  Result<bool, std::string> any_card_eligible_for_reversal;
  // count_last_bulk_reversal_of_deck.
  Result<std::uint64_t, std::string> last_bulk_reversal_cards = std::uint64_t{0};
  // Set exactly when `list` failed.
  std::optional<ReadyListFallback> fallback;
  // The rows of rows().shown in the state's language.
  SharedReadyRows list_rows;

  // The list the rows, the selection and the card states follow: the list, or the fallback's.
  const ReadyList& rows() const { return list ? *list : fallback->rows; }
};

// What a ready view's reads are made from: equal inputs give equal reads at the same time. The deck snapshot
// and the database connection by address (the kept reads hold the snapshot's items, so its address is not
// taken again while they are kept), the database by its change marker.
struct ReadyViewInputs {
  // What the list's inputs and every filter's marks follow.
  struct Reads {
    const void* items = nullptr;
    const void* connection = nullptr;
    SqliteTableChangeMarker database;
    CalibrationRecallRule rule = CalibrationRecallRule::Strict;

    friend bool operator==(const Reads&, const Reads&) = default;
  };
  Reads reads;
  std::string filter_text;
  ReadyCardFilter filter = ReadyCardFilter::All;
  ReadyCardSort sort = ReadyCardSort::DeckOrder;
  SortDirection direction = SortDirection::Ascending;
  std::uint64_t minimum_cards = 0;
  Language language = Language::English;

  friend bool operator==(const ReadyViewInputs&, const ReadyViewInputs&) = default;
};

// The last ready view read, with what it was read from; only a view whose list could be read is kept.
struct ReadyViewMemo {
  ReadyViewInputs inputs;
  ReadyViewData data;                             // at data.list->inputs.now
  std::shared_ptr<const ReadyFilterMarks> marks;  // every filter's marks of data.list->inputs
  std::uint64_t reuses = 0;                       // views handed out from it since it was read
};

// The inputs of the state's ready view now; none when the database's change marker cannot be read.
std::optional<ReadyViewInputs> ready_view_inputs(AppState& state);

// Reads everything a refresh of the ready view needs, the filter counts included; when the list fails, the
// fallback. Never fails: each part carries its own error. Takes the kept reads while their inputs are the
// state's and neither the clock nor the deferrals it moves stop them, and keeps what it reads otherwise.
ReadyViewData load_ready_view_data(AppState& state);

// Reads the state's ready view ahead and keeps it (load_ready_view_data), with the marks of the deck's own
// cards and texts made beside it on threads of their own, so that the first view drawn takes it at once. For
// a freshly opened state, on the thread that opened it, before it is handed on.
void prepare_ready_view(AppState& state);

// The selection carried over by its item key to the rows of `data`.
void carry_selection_to_read_list(AppState& state, const ReadyViewData& data);

}  // namespace brelin
