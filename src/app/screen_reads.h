// What one drawing of the main window reads of the review database and of the deck's audio files, gathered
// in one step so that the screen model is a function of this value and the state (app/ready_screen_model.h):
// the current and the selected item are found once each, each card-state set is read once at one time, each
// audio file is looked for once.
//
// Threads: the GUI thread, inside an exclusive borrow of the application state. The item pointers point into
// the deck snapshot: a ScreenReads lives no longer than the borrow it was read in.
#pragma once

#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/ready_view_data.h"
#include "audio/review_screen_audio.h"
#include "engine/study_item.h"

namespace brelin {

// The card states of one item; a state whose read failed counts as not set.
struct ItemStateMarks {
  bool suspended = false;
  bool flagged = false;
  bool deferred = false;
};

struct ScreenReads {
  bool clock_readable = false;
  // The pass's current item; null between passes and when its key names no item any more.
  const StudyItem* current = nullptr;
  bool current_flagged = false;
  // The file of the side the pass shows; none under the policy Off, between passes or without one.
  std::optional<AudioRequest> shown_side_audio;
  // The selected item; null without a selection or when its key names no item any more.
  const StudyItem* selected = nullptr;
  ItemStateMarks selected_marks;
  bool selected_non_reversible = false;  // the selected item's card carries the mark
  // The selected card's files, prompt side first: none during a pass, under the policy Off or without one.
  std::optional<std::vector<AudioRequest>> selected_audio;
  // Between passes, the ready view's reads; none during a pass.
  std::optional<ReadyViewData> view;
};

// Everything a drawing needs: the ready view's reads between passes, then read_screen_after.
[[nodiscard]] ScreenReads read_screen(AppState& state);

// The reads of the current and the selected item after `view` (the ready view's reads, none during a pass)
// was read and the selection carried over to it; between passes the selected item's states come from the
// list's reads, during a pass from one read of each set.
[[nodiscard]] ScreenReads read_screen_after(AppState& state, std::optional<ReadyViewData> view);

// The reads of the parts that follow the selection, for a selection that moved within a drawn list: the
// selected item's states from one read of each set, no list.
[[nodiscard]] ScreenReads read_selection(AppState& state);

// What the review audio operations see of the screen, from the reads.
ReviewScreenAudio review_screen_audio(const AppState& state, const ScreenReads& reads);

}  // namespace brelin
