// The state changes that go with drawing the screen again, each followed by the model to draw: the
// selection carried over by its item key to the list the model was built from, and the due count recorded
// as the due tone's baseline. Each reads the database once (app/screen_reads.h) and builds from the reads.
//
// Threads: the GUI thread, inside an exclusive borrow of the application state.
#pragma once

#include <cstdint>
#include <optional>

#include "app/app_state.h"
#include "app/ready_screen_model.h"
#include "app/ready_view_data.h"
#include "app/screen_reads.h"
#include "audio/review_screen_audio.h"

namespace brelin {

// A model to draw with what the automatic audio plays after it is drawn.
struct ScreenUpdate {
  ReadyScreenModel model;
  ReviewScreenAudio audio;
};

// The screen as it is: the selection is left as it is (no row is selected when its item is not shown).
ScreenUpdate update_ready_screen(AppState& state);

// After a change of the deck, a card or the filters: the selection moves to the top row when its item is no
// longer shown (none for an empty list).
ScreenUpdate update_ready_screen_selection(AppState& state);

// update_ready_screen_selection, and the due count recorded as the baseline (empty when the queue cannot be
// built).
ScreenUpdate update_ready_screen_after_change(AppState& state);

// The recount of the 60-second tick between passes: the list and the selection as after a change, the due
// count recorded as the new baseline; `tone` is what record_due_count decided (none when the queue failed).
// The list's reads are kept reads while nothing they were read from changed (app/ready_view_data.h): only
// what follows the clock is computed again.
struct ReadyRecount {
  ReadyScreenModel model;
  ReviewScreenAudio audio;
  std::optional<bool> tone;
};
ReadyRecount recount_ready_screen(AppState& state, bool tone_allowed);

// Records `due_count` as the new baseline and tells whether to sound the tone and which one: none when the
// tone is not allowed, the baseline was empty or the count did not rise; otherwise true (two notes) when the
// old baseline was above 0, false (one note) when it was 0.
std::optional<bool> record_due_count(std::optional<std::uint64_t>& baseline, std::uint64_t due_count,
                                     bool tone_allowed);

}  // namespace brelin
