/*
 * Fills one ScreenReads value for a drawing. The items, the clock and the audio files are read the
 * same way for every caller; the selected item's suspended, flagged and deferred states then come
 * by one of two routes. Between passes they are looked up in the sets the ready list has already
 * read, and during a pass, or when only the selection moved, each set is loaded from the store.
 */
#include "app/screen_reads.h"

#include <utility>

#include "app/card_keys.h"
#include "app/ready_list.h"
#include "app/review_audio.h"
#include "app/selection.h"
#include "app/study_session.h"

namespace brelin {
namespace {

// A missing item and a failed read both give false, so the callers need no error path of their
// own.
bool holds(const Result<DatumKeySet, std::string>& keys, const StudyItem* item) {
  return item && keys && keys->contains(item->key);
}

bool holds(const DatumKeySet& keys, const StudyItem* item) { return item && keys.contains(item->key); }

// The card behind `item` carries the non-reversible mark.
bool card_is_non_reversible(const AppState& state, const StudyItem* item) {
  const std::vector<Datum>& cards = state.deck.cards();
  // The index is checked against the deck's cards first; an item pointing past them counts as not
  // marked.
  return item && item->card_index < cards.size() && cards[item->card_index].non_reversible;
}

// The selected and the current item's states from one read of each set, at the clock's time.
void read_item_states(AppState& state, ScreenReads& reads) {
  if (reads.selected) {
    reads.selected_marks.suspended = holds(load_suspended_card_keys(state), reads.selected);
  }
  // One read of the flagged set serves both items, so the two marks cannot disagree when the
  // selected item is also the current one.
  if (reads.selected || reads.current) {
    const auto flagged = load_flagged_card_keys(state);
    reads.selected_marks.flagged = holds(flagged, reads.selected);
    reads.current_flagged = holds(flagged, reads.current);
  }
  if (reads.selected) {
    const std::int64_t now = unix_seconds_or_zero(*state.services.clock);
    reads.selected_marks.deferred = holds(load_deferred_card_keys(state, now), reads.selected);
  }
}

// The selected item's states from what the list has read already.
void take_item_states(const ReadyList& rows, ScreenReads& reads) {
  const ReadyFilterInputs& read = rows.inputs;
  // The values follow the member order of ItemStateMarks: suspended, flagged, deferred.
  // current_flagged keeps its default of false, as there is no current item between passes.
  reads.selected_marks = {holds(read.suspended_keys, reads.selected),
                          holds(read.flagged_keys, reads.selected),
                          holds(read.deferred_keys, reads.selected)};
}

// The items, the clock and the audio files; the states are left to the caller.
ScreenReads read_items(AppState& state) {
  ScreenReads reads;
  reads.clock_readable = read_clock_unix_seconds(*state.services.clock).has_value();
  reads.current = current_session_study_item(state);
  reads.selected = selected_study_item(state);
  reads.selected_non_reversible = card_is_non_reversible(state, reads.selected);
  reads.shown_side_audio = current_side_audio_file(state, reads.current);
  auto selected_audio = selected_card_audio_requests(state, reads.selected);
  if (selected_audio) reads.selected_audio = std::move(*selected_audio);
  return reads;
}

}  // namespace

ScreenReads read_screen(AppState& state) {
  // A running pass shows no list, so the ready view is not loaded for it.
  if (state.session) return read_screen_after(state, std::nullopt);
  return read_screen_after(state, load_ready_view_data(state));
}

ScreenReads read_screen_after(AppState& state, std::optional<ReadyViewData> view) {
  ScreenReads reads = read_items(state);
  if (view && !state.session) {
    take_item_states(view->rows(), reads);
  } else {
    read_item_states(state, reads);
  }
  // Moved last, because take_item_states reads the rows out of `view` above.
  reads.view = std::move(view);
  return reads;
}

ScreenReads read_selection(AppState& state) {
  ScreenReads reads = read_items(state);
  read_item_states(state, reads);
  return reads;
}

ReviewScreenAudio review_screen_audio(const AppState& state, const ScreenReads& reads) {
  ReviewScreenAudio screen;
  screen.policy = state.options.review_audio_policy;
  screen.cues = state.options.review_audio_cues;
  screen.session_running = state.session.has_value();
  // Both are required: a current item counts only while a pass is running.
  screen.has_current_item = state.session && reads.current != nullptr;
  screen.shown_side = reads.shown_side_audio;
  return screen;
}

}  // namespace brelin
