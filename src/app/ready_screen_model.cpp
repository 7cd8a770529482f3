/*
 * Turns the application state and one set of gathered reads into a complete screen model, choosing
 * between the review view of a running pass and the ready view. The public builders go through
 * build_model, which fills the parts common to both views first and then branches on the session.
 * Only the branch without a session dereferences the reads' view, so reads taken between passes
 * must carry one. A selection that merely moved takes a shorter path that replaces the selection's
 * parts in an existing model and keeps the rest.
 */
#include "app/ready_screen_model.h"

#include <algorithm>
#include <utility>

#include "app/ready_list.h"
#include "app/ready_screen_steps.h"
#include "app/ready_screen_texts.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

// The order of the tests matters: an unreadable clock wins even during a pass, and the session is
// tested before the view is dereferenced, since a pass may have no view. Without a list, the text
// prepared in the fallback is used.
std::string status_bar_text(const AppState& state, const ScreenReads& reads) {
  if (!reads.clock_readable) {
    return message_cards_schedule_unavailable(state.language, state.deck.cards().size());
  }
  if (state.session) return session_progress_text(state);
  const ReadyViewData& data = *reads.view;
  return data.list ? counted_list_status_bar_text(state, *data.list) : data.fallback->status_bar;
}

// The row of the selected item among the rows, if it is shown.
std::optional<std::size_t> selected_row_of(const AppState& state, const std::vector<std::string>& row_keys) {
  if (!state.selected_item_key) return std::nullopt;
  const auto row = std::find(row_keys.begin(), row_keys.end(), *state.selected_item_key);
  if (row == row_keys.end()) return std::nullopt;
  return static_cast<std::size_t>(row - row_keys.begin());
}

// Shared by the full build and the reselection, so both set the two selection fields by the same
// rule.
void fill_selection_parts(const ScreenReads& reads, bool selection_shown, ReadyViewModel& view) {
  view.selection_shown = selection_shown;
  view.selected_card_has_audio = reads.selected_audio.has_value();
}

ReadyViewModel build_ready_view(const AppState& state, const ScreenReads& reads) {
  const ReadyViewData& data = *reads.view;
  ReadyViewModel view;
  view.summary = ready_summary_text(state, data.queue, data.duplicate_prompt_cards);
  view.rows = data.list_rows;
  // The row is looked up in the rows just stored in the view, so it indexes exactly the list that
  // is drawn. It stays empty when the filter hides the selected item.
  view.selected_row = selected_row_of(state, view.rows->keys);
  view.filter_text = state.filter_text;
  // Without a list there are no counts, and the labels are then made from an empty optional.
  const std::optional<ReadyFilterCounts> counts =
      data.list ? data.list->filter_counts : std::optional<ReadyFilterCounts>{};
  view.filter_labels = collect_filter_choice_labels(state.language, counts);
  // The enumerator's numeric value serves as the index, so the labels must come in the order of
  // the enum.
  view.filter_index = static_cast<std::size_t>(state.ready_card_filter);
  view.sort = state.ready_card_sort;
  view.sort_direction = state.ready_card_sort_direction;
  fill_selection_parts(reads, view.selected_row.has_value(), view);
  view.prompt_heading = translate_message(state.language, "Prompt");
  view.response_heading = translate_message(state.language, "Response");
  return view;
}

// The flag counts only together with a current card; without one the label is "Flag Card" whatever
// current_flagged holds.
std::string flag_button_label(const AppState& state, const ScreenReads& reads) {
  const bool flagged = reads.current && reads.current_flagged;
  return translate_message(state.language, flagged ? "Unflag Card" : "Flag Card");
}

// Requires a session. The sides stay empty strings when the reads hold no current card.
ReviewViewModel build_review_view(const AppState& state, const ScreenReads& reads) {
  ReviewViewModel view;
  view.guessing = state.session->guess == kNoGuessYet;
  if (reads.current) {
    view.prompt = reads.current->datum.prompt;
    view.response = reads.current->datum.response;
  }
  view.side_has_audio = reads.shown_side_audio.has_value();
  const bool audio = view.side_has_audio;
  // The audio note goes on one heading at most, that of the side being shown: with audio, guessing
  // gives "Prompt; has audio" and "Response", and after the guess "Prompt" and "Response; has
  // audio".
  view.prompt_heading =
      translate_message(state.language, view.guessing && audio ? "Prompt; has audio" : "Prompt");
  view.response_heading =
      translate_message(state.language, !view.guessing && audio ? "Response; has audio" : "Response");
  view.flag_label = flag_button_label(state, reads);
  return view;
}

ReadyScreenModel build_common(const AppState& state, const ScreenReads& reads) {
  ReadyScreenModel model;
  model.language = state.language;
  model.card_labels = compute_card_menu_labels(state, reads);
  model.audio_button_label = translate_message(state.language, "Play/Stop Audio (Ctrl+P)");
  model.deck_has_study_items = deck_has_study_items(state);
  return model;
}

ReadyScreenModel build_model(const AppState& state, const ScreenReads& reads) {
  ReadyScreenModel model = build_common(state, reads);
  model.menu = compute_menu_enable_state(state, reads);
  // A pass returns here, leaving the ready view, the due count and the context menu at their empty
  // defaults.
  if (state.session) {
    model.status_line = session_status_line(state);
    model.status_bar = status_bar_text(state, reads);
    model.review = build_review_view(state, reads);
    return model;
  }
  const ReadyViewData& data = *reads.view;
  model.status_line = ready_status_line(state, data.queue);
  model.status_bar = status_bar_text(state, reads);
  if (data.queue) model.due_cards = data.queue->due_cards;
  model.ready = build_ready_view(state, reads);
  // The ready view has to be built first, because the menu entries depend on whether its list
  // shows the selection.
  model.context_menu = card_context_menu_entries(state, reads, model.ready->selection_shown);
  return model;
}

}  // namespace

// Compares deck positions rather than row keys: the key is resolved to its position in the deck,
// then searched among the shown indices. A key the deck no longer knows counts as not shown.
bool selection_is_shown_in(const AppState& state, const ReadyViewData& data) {
  if (!state.selected_item_key) return false;
  const std::optional<std::size_t> index = state.deck.position_of(*state.selected_item_key);
  if (!index) return false;
  const std::vector<std::size_t>& shown = data.rows().shown;
  return std::find(shown.begin(), shown.end(), *index) != shown.end();
}

std::optional<std::string> drawn_item_key_at(const ReadyScreenModel& model, std::size_t row) {
  // The bound excludes the size itself: with three rows, row 2 gives a key and row 3 gives none.
  if (!model.ready || row >= model.ready->rows->keys.size()) return std::nullopt;
  return model.ready->rows->keys[row];
}

ReadyScreenModel build_ready_screen_model(const AppState& state, const ScreenReads& reads) {
  return build_model(state, reads);
}

ReadyScreenModel reselect_ready_screen_model(const AppState& state, const ScreenReads& reads,
                                             ReadyScreenModel model) {
  if (state.session || !model.ready) return model;
  ReadyViewModel& view = *model.ready;
  // Rows are reused as they are, so this is right only while the list is unchanged. The new row is
  // computed before the context menu and the menu flags, which both depend on it.
  view.selected_row = selected_row_of(state, view.rows->keys);
  fill_selection_parts(reads, view.selected_row.has_value(), view);
  model.card_labels = compute_card_menu_labels(state, reads);
  model.context_menu = card_context_menu_entries(state, reads, view.selection_shown);
  model.menu = reselect_menu_enable_state(state, reads, std::move(model.menu), view.selected_row.has_value());
  return model;
}

ReadyScreenModel read_and_build_ready_screen_model(AppState& state) {
  return build_ready_screen_model(state, read_screen(state));
}

}  // namespace brelin
