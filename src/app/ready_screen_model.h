// The main window's one screen as a value: everything the ready view between passes and the guess and
// response views of a running pass show, built from the application state in one go. The window draws a
// model and keeps nothing else of the state; a changed state is simply built and drawn again.
//
// The builders are functions of the state's values and of what one read step gathered (app/screen_reads.h):
// they read no database and no file.
//
// Threads: the GUI thread, inside a borrow of the application state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/card_menu_labels.h"
#include "app/menu_enable_state.h"
#include "app/ready_rows.h"
#include "app/ready_view_data.h"
#include "app/screen_reads.h"
#include "settings/ready_card_filter.h"

namespace brelin {

// The ready view: the deck summary, the card list with its filters and sort, and the buttons.
struct ReadyViewModel {
  std::string summary;
  SharedReadyRows rows;  // the card list's rows, shared with the reads they were built for
  std::optional<std::size_t> selected_row;
  std::string filter_text;
  std::vector<std::string> filter_labels;  // the fifteen labels, with their counts when they could be read
  std::size_t filter_index = 0;            // the selected card filter
  ReadyCardSort sort = ReadyCardSort::DeckOrder;
  SortDirection sort_direction = SortDirection::Ascending;
  bool selection_shown = false;          // the list shows the selected card
  bool selected_card_has_audio = false;  // the audio button shown and enabled
  std::string prompt_heading;            // the review headings, hidden, in the state's language
  std::string response_heading;

  friend bool operator==(const ReadyViewModel&, const ReadyViewModel&) = default;
};

// The guess or the response view of the running pass.
struct ReviewViewModel {
  bool guessing = true;  // waiting for the guess; else the response shows
  std::string prompt;    // the current card's sides as the item asks them; empty without a current card
  std::string response;
  std::string prompt_heading;  // "Prompt" or "Prompt; has audio"
  std::string response_heading;
  bool side_has_audio = false;  // the audio button shown and enabled
  std::string flag_label;       // "Flag Card" or "Unflag Card" on the flag button of the phase

  friend bool operator==(const ReviewViewModel&, const ReviewViewModel&) = default;
};

struct ReadyScreenModel {
  Language language = Language::English;
  std::string status_line;
  std::string status_bar;
  MenuEnableState menu;
  CardMenuLabels card_labels;
  // The card list's context menu for the selected card; empty during a pass or unless the list shows it.
  std::vector<CardMenuEntry> context_menu;
  std::string audio_button_label;  // "Play/Stop Audio (Ctrl+P)"
  bool deck_has_study_items = false;
  // The due count a scheduled pass would take now; none during a pass or when the queue could not be built.
  std::optional<std::uint64_t> due_cards;
  // Exactly one of the two views is set: the review view during a pass, the ready view otherwise.
  std::optional<ReadyViewModel> ready;
  std::optional<ReviewViewModel> review;

  friend bool operator==(const ReadyScreenModel&, const ReadyScreenModel&) = default;
};

// The item key the ready view of `model` shows at `row`; none for a pass's view and past the rows.
std::optional<std::string> drawn_item_key_at(const ReadyScreenModel& model, std::size_t row);

// The screen of `state` from `reads` (during a pass their view is not read).
ReadyScreenModel build_ready_screen_model(const AppState& state, const ScreenReads& reads);

// `model` with the parts that follow the selection built again from `reads` (read_selection): the selected
// row, Edit and Remove, the audio button, the card labels, the context menu and the card menu's flags, for a
// selection that moved within an unchanged list. A model of a pass, or one without a ready view, is not
// changed here: the caller builds it whole.
ReadyScreenModel reselect_ready_screen_model(const AppState& state, const ScreenReads& reads,
                                             ReadyScreenModel model);

// The 24 menu flags (app/menu_enable_state.h): during a pass only editing (after the guess) and flagging
// (with a current card) are enabled; between passes each flag follows its count or set in the reads' view, a
// failed read giving false (the four study starts fall back to whether the deck has cards).
MenuEnableState compute_menu_enable_state(const AppState& state, const ScreenReads& reads);

// Reads once and builds: the screen as it is, for callers that change nothing first.
ReadyScreenModel read_and_build_ready_screen_model(AppState& state);

}  // namespace brelin
