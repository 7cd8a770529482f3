#include "deck_view/ready_screen.h"

#include <optional>
#include <string>
#include <utility>

#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "app/ready_list.h"
#include "app/ready_screen_texts.h"
#include "app/review_audio.h"
#include "app/selection.h"
#include "app/shown_items.h"
#include "deck_view/card_list.h"
#include "deck_view/card_menu.h"
#include "deck_view/ready_view_steps.h"
#include "settings/messages.h"
#include "ui/frame_focus.h"
#include "ui/wrapping_label.h"

namespace brelin {
namespace {

// Beyond this the deck summary scrolls, so that warnings never squeeze the card list out of the window.
constexpr int kMostSummaryLines = 12;

void set_status_bar_text(const MainFrame& frame, const std::string& text) {
  if (wxStatusBar* bar = frame.status_bar.get()) bar->SetStatusText(wxString::FromUTF8(text), 0);
}

std::string status_bar_text(const AppState& state, const ReadyViewData* data) {
  if (!read_clock_unix_seconds(*state.services.clock)) {
    return message_cards_schedule_unavailable(state.language, state.deck.cards().size());
  }
  if (state.session) return session_progress_text(state);
  return data->list ? ready_status_bar_text(state, *data->list) : ready_status_bar_text(state);
}

void focus_review_text(const MainFrame& frame, const AppState& state) {
  if (!state.session) return;
  wxTextCtrl* text =
      state.session->guess == kNoGuessYet ? frame.text_prompt.get() : frame.text_response.get();
  if (text != nullptr) text->SetFocus();
}

void run_autoplay(const MainFrame& frame, const AppState& state) {
  if (std::optional<std::string> failure = autoplay_review_audio(state)) {
    ready_view::set_label(frame.label_status.get(), *failure);
  }
}

// The screen of a pass, or the ready view from `data` (required without a session).
void render_screen(const MainFrame& frame, const AppState& state, const ReadyViewData* data) {
  ready_view::set_label(frame.label_status.get(),
                        state.session ? session_status_line(state) : ready_status_line(state, data->queue));
  set_status_bar_text(frame, status_bar_text(state, data));
  if (state.session) {
    update_card_menu_state(frame, state);
    ready_view::render_session_view(frame, state);
  } else {
    ready_view::update_card_menu_state(frame, state, *data);
    ready_view::render_ready_view(frame, state, *data);
  }
  if (wxStaticText* status = frame.label_status.get()) fit_wrapped_label(*status);
  if (wxTextCtrl* summary = frame.text_cycle_summary.get()) fit_text_to_lines(*summary, kMostSummaryLines);
  if (wxPanel* root = frame.panel_root.get()) root->Layout();
  focus_review_text(frame, state);
  run_autoplay(frame, state);
}

// Reads the ready view once, stores the shown items and the due-count baseline from it with the state taken
// exclusively, and renders from the same reads. Tells whether the deck has study items.
bool recompute_and_render(const MainFrame& frame, const AppStateCell& cell) {
  std::optional<ReadyViewData> data;
  {
    auto state = cell->borrow();
    if (!state->session) data.emplace(load_ready_view_data(*state, true));
  }
  {
    auto state = cell->borrow_mut();
    if (data) {
      store_shown_study_items(*state, *data);
      state->due_count_baseline =
          data->queue ? std::optional<std::uint64_t>(data->queue->due_cards) : std::nullopt;
    } else {
      refresh_shown_study_items(*state);
      auto queue = compute_ready_queue(*state);
      state->due_count_baseline = queue ? std::optional<std::uint64_t>(queue->due_cards) : std::nullopt;
    }
  }
  auto state = cell->borrow();
  render_screen(frame, *state, data ? &*data : nullptr);
  return deck_has_study_items(*state);
}

}  // namespace

void refresh_ready_screen(const MainFrame& frame, const AppState& state) {
  if (state.session) {
    render_screen(frame, state, nullptr);
    return;
  }
  const ReadyViewData data = load_ready_view_data(state, true);
  render_screen(frame, state, &data);
}

void ready_view::refresh_ready_screen(const MainFrame& frame, const AppState& state,
                                      const ReadyViewData& data) {
  render_screen(frame, state, &data);
}

void refresh_ready_screen_after_change(const MainFrame& frame, const AppStateCell& cell) {
  focus_ready_control(frame, ReadyFocus::CardList, recompute_and_render(frame, cell));
}

void refresh_ready_screen_and_focus(const MainFrame& frame, const AppStateCell& cell, ReadyFocus focus) {
  const bool has_items = recompute_and_render(frame, cell);
  if (focus != ReadyFocus::Keep) focus_ready_control(frame, focus, has_items);
}

void apply_ready_list_filter(const MainFrame& frame, const AppStateCell& cell, bool text_changed) {
  std::optional<Result<ReadyList, std::string>> list;
  {
    auto state = cell->borrow();
    if (state->session) {
      refresh_ready_screen(frame, *state);
      return;
    }
    list.emplace(compute_ready_list(*state, text_changed));
  }
  if (!*list) {
    refresh_shown_study_items(*cell->borrow_mut());
    auto state = cell->borrow();
    rebuild_ready_items(frame, *state);
    sync_filter_text_control(frame, *state);
    update_filter_choice_counts(frame, *state);
    update_ready_card_button_states(frame, *state);
    update_card_menu_state(frame, *state);
    return;
  }
  ReadyList& computed = **list;
  restore_ready_list_selection(*cell->borrow_mut(), computed.items, computed.shown);
  auto state = cell->borrow();
  fill_ready_list(frame, *state, computed, !text_changed);
  sync_filter_text_control(frame, *state);
  if (text_changed) {
    if (wxChoice* choice = frame.choice_ready_card_filter.get()) {
      update_card_filter_choice_labels(*choice, state->language, computed.filter_counts);
    }
    select_current_filter(frame, *state);
  }
  update_ready_card_button_states(frame, *state);
}

}  // namespace brelin
