/*
 * Turns card commands into short steps around the application state: look something up under a
 * borrow, show a dialog with no borrow held, then make one change under an exclusive borrow and
 * redraw. The borrow must end before a dialog or a redraw, because the dialogs' prompt check and
 * the screen refresh use the same cell. What a dialog needs is therefore copied out first, and the
 * changing functions work on the state as it is after the dialog closes. Most changes end in
 * report_change, which picks the kind of refresh; session edits and flags redraw in their own way
 * to keep the keyboard focus.
 */
#include "commands/card_commands.h"
#include "commands/ready_screen_flows.h"

#include <utility>

#include "app/card_details.h"
#include "app/card_edits.h"
#include "app/card_keys.h"
#include "app/card_reversal.h"
#include "app/card_state_toggles.h"
#include "app/review_keys.h"
#include "app/selection.h"
#include "app/study_session.h"
#include "engine/study_item.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {
namespace {

using CardOperation = Result<void, std::string> (*)(AppState&);

Language language_of(const AppStateCell& cell) { return cell->borrow()->language; }

// Only the title is translated here; `text` is shown as it comes, so callers translate it
// beforehand.
void show_failure(UiPort& ui, Language language, std::string_view title, std::string text) {
  show_error_message(ui, translate_message(language, title), std::move(text));
}

// The one change of a handler under an exclusive borrow; the language comes along for the error box.
template <class Operation>
auto change_state(const AppStateCell& cell, Operation&& operation, Language& language) {
  // Lasts until the operation has returned and no longer. `language` is set before the operation
  // runs, so it is valid for the error box even when the change fails.
  auto state = cell->borrow_mut();
  language = state->language;
  return operation(*state);
}

// The end of every card change: a refresh after the change, or the error box and a plain refresh.
void report_change(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, Language language,
                   std::string_view error_title, Result<void, std::string> outcome) {
  if (outcome) return refresh_ready_screen_after_change(cell, screen);
  show_failure(ui, language, error_title, std::move(outcome).error());
  refresh_ready_screen(cell, screen);
}

// The operation gets no card: it finds the selection in the state itself, under the same borrow
// that makes the change.
void run_selected_card_toggle(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                              CardOperation operation) {
  Language language;
  auto outcome = change_state(cell, operation, language);
  report_change(cell, ui, screen, language, "Could not edit card", std::move(outcome));
}

// The card dialogs' check against the deck as it is when Save or Add is pressed; `edited` is not counted.
PromptInUse prompt_in_use_check(const AppStateCell& cell, std::optional<std::size_t> edited = std::nullopt) {
  // The closure keeps the cell and borrows it anew at each call, so whoever calls it must not hold
  // an exclusive borrow.
  return [cell, edited](std::string_view prompt) {
    return prompt_in_use(cell->borrow()->deck.cards(), prompt, edited);
  };
}

Datum datum_from_editor(const CardEditorResult& result) {
  return Datum{std::nullopt, result.prompt, result.response, result.non_reversible};
}

// What the edit and remove handlers learn about the selection under one shared borrow.
struct SelectionLookup {
  Language language = Language::English;
  // True with an empty `card` means that an item is selected but its index does not lead to a card
  // in the deck; the edit command has a separate message for that.
  bool has_item = false;
  std::optional<Datum> card{};  // the deck's card behind the item, as stored
  std::size_t card_index = 0;   // of `card`
};

// The item pointer leads into the state and is good only during the borrow, so the card and its
// index are copied out.
SelectionLookup look_up_selection(const AppStateCell& cell) {
  auto state = cell->borrow();
  const StudyItem* item = selected_study_item(*state);
  SelectionLookup lookup{state->language, item != nullptr};
  // With 10 cards, index 9 still gives a card and index 10 leaves `card` empty.
  if (item != nullptr && item->card_index < state->deck.cards().size()) {
    lookup.card = state->deck.cards()[item->card_index];
    lookup.card_index = item->card_index;
  }
  return lookup;
}

RemoveCardKind removal_kind(const AppState& state, const StudyItem& item) {
  if (item.is_reverse) return RemoveCardKind::ReverseCard;
  // A key without the reverse suffix is looked up as it is; one that has it is looked up by what
  // is left after stripping.
  const std::string_view parent = strip_reverse_suffix(item.key).value_or(item.key);
  return state.deck.reversed_keys().contains(std::string(parent)) ? RemoveCardKind::CardWithReverse
                                                                  : RemoveCardKind::PlainCard;
}

const CountedTemplate& bulk_question(BulkShownCardAction action) {
  switch (action) {
    case BulkShownCardAction::Flag:
      return kFlagShownCardsQuestion;
    case BulkShownCardAction::Unflag:
      return kUnflagShownCardsQuestion;
    case BulkShownCardAction::Suspend:
      return kSuspendShownCardsQuestion;
    case BulkShownCardAction::Unsuspend:
      // Leaves the switch for the return below, so the function gives a template on every path.
      break;
  }
  return kUnsuspendShownCardsQuestion;
}

}  // namespace

void add_card_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  const auto result = ui.show_card_editor({language_of(cell), std::nullopt, prompt_in_use_check(cell)});
  // Leaving the editor without a result changes nothing, so the screen is not redrawn either.
  if (!result) return;
  Language language;
  auto outcome = change_state(
      cell, [&](AppState& state) { return add_card_to_deck(state, datum_from_editor(*result)); }, language);
  report_change(cell, ui, screen, language, "Could not add card", std::move(outcome));
}

void edit_selected_card_step(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  SelectionLookup lookup = look_up_selection(cell);
  const Language language = lookup.language;
  if (!lookup.has_item) {
    show_info_message(ui, translate_message(language, "No Selected Card"),
                      translate_message(language, "There is no selected card to edit."));
    return refresh_ready_screen(cell, screen);
  }
  if (!lookup.card) {
    show_failure(ui, language, "Could not edit card",
                 translate_message(language, "No datum is available to record."));
    return refresh_ready_screen(cell, screen);
  }
  // The edited card's own index is left out of the check; otherwise saving a card with its prompt
  // unchanged would report that prompt as already in use.
  const auto result =
      ui.show_card_editor({language, std::move(lookup.card), prompt_in_use_check(cell, lookup.card_index)});
  if (!result) return;
  // The title and text of a failure use the language read before the dialog, so the one
  // change_state gives back is not needed.
  Language ignored;
  auto outcome = change_state(
      cell, [&](AppState& state) { return save_card_editor_changes(state, datum_from_editor(*result)); },
      ignored);
  report_change(cell, ui, screen, language, "Could not edit card", std::move(outcome));
}

void on_edit_session_card(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  // Read before the editor opens and the screen is redrawn, as both can move the focus; it is put
  // back at the very end.
  const FeedbackFocus focus = screen.focused_feedback_control();
  CardEditorInput input;
  {
    auto state = cell->borrow();
    input.language = state->language;
    // While the response is still hidden the card is not filled in, so the editor does not open
    // and cannot give the answer away.
    if (is_response_shown(current_review_phase(*state))) {
      const StudyItem* item = current_session_study_item(*state);
      if (item != nullptr && item->card_index < state->deck.cards().size()) {
        input.card = state->deck.cards()[item->card_index];
        // Building the check under this borrow is fine, because it borrows only when the dialog
        // calls it later.
        input.prompt_in_use = prompt_in_use_check(cell, item->card_index);
      }
    }
  }
  // Reached when the response is hidden, when the session has no current item, or when the item's
  // index is outside the deck.
  if (!input.card) return refresh_ready_screen(cell, screen);
  if (const auto result = ui.show_card_editor(input)) {
    Language language;
    auto outcome = change_state(
        cell, [&](AppState& state) { return edit_session_card(state, datum_from_editor(*result)); },
        language);
    // Does not return: a failed edit also goes on to the redraw and gets its focus back.
    if (!outcome) show_failure(ui, language, "Could not edit card", std::move(outcome).error());
  }
  refresh_ready_screen(cell, screen);
  screen.focus_feedback_control(focus);
}

void edit_card_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  // The borrow ends with this statement, so the handlers below can borrow the state themselves.
  const ReviewPhase phase = current_review_phase(*cell->borrow());
  if (phase == ReviewPhase::NoSession) return edit_selected_card_step(cell, ui, screen);
  // In a session whose response is still hidden, the command does nothing.
  if (is_response_shown(phase)) on_edit_session_card(cell, ui, screen);
}

void add_card_batch_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  // The dialog calls this for each card while it stays open. Every call makes its change under its
  // own exclusive borrow and gives back the deck's card count after the addition, or the error for
  // the dialog.
  CardBatchInput input{language_of(cell), [cell](Datum card) -> Result<std::uint64_t, std::string> {
                         auto state = cell->borrow_mut();
                         auto added = add_card_to_deck(*state, card);
                         if (!added) return fail(std::move(added).error());
                         return static_cast<std::uint64_t>(state->deck.cards().size());
                       },
                       prompt_in_use_check(cell)};
  // The screen is redrawn once, after the dialog has closed, however many cards were added.
  if (ui.show_card_batch(input).card_added) refresh_ready_screen_after_change(cell, screen);
}

void remove_selected_card_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  Language language;
  std::optional<StudyItem> item;
  RemoveCardKind kind = RemoveCardKind::PlainCard;
  {
    auto state = cell->borrow();
    language = state->language;
    if (const StudyItem* selected = selected_study_item(*state)) {
      // Copied, because the pointer is not good beyond this borrow and the prompt is needed for
      // the question.
      item = *selected;
      kind = removal_kind(*state, *selected);
    }
  }
  if (!item) {
    show_info_message(ui, translate_message(language, "No Selected Card"),
                      translate_message(language, "There is no selected card to remove."));
    return refresh_ready_screen(cell, screen);
  }
  if (!confirm_remove_card(ui, language, remove_card_prompt_preview(item->datum.prompt), kind)) return;
  Language ignored;
  // The removal looks up the selection again in the state; the copied item served only for the
  // question.
  auto outcome = change_state(cell, &remove_selected_card, ignored);
  report_change(cell, ui, screen, language, "Could not remove card", std::move(outcome));
}

bool confirm_remove_card(UiPort& ui, Language language, std::string_view prompt_preview,
                         RemoveCardKind kind) {
  std::string question;
  switch (kind) {
    case RemoveCardKind::PlainCard:
      question = message_remove_card_question(language, prompt_preview);
      break;
    case RemoveCardKind::CardWithReverse:
      question = message_remove_card_with_reverse_question(language, prompt_preview);
      break;
    case RemoveCardKind::ReverseCard:
      question = message_remove_reverse_card_question(language, prompt_preview);
      break;
  }
  return ask_yes_no(ui, Question::RemoveCard, translate_message(language, "Remove Card"), std::move(question));
}

// Gives the first line only. For "casa\r\nhouse" the line feed is at 5, the cut leaves "casa\r",
// and dropping the carriage return gives "casa". A prompt without a line feed comes back whole,
// and one that starts with a line feed gives an empty preview.
std::string remove_card_prompt_preview(std::string_view prompt) {
  const std::size_t line_feed = prompt.find('\n');
  if (line_feed == std::string_view::npos) return std::string(prompt);
  std::string_view line = prompt.substr(0, line_feed);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

void card_details_command(const AppStateCell& cell, UiPort& ui, ScreenPort& /*screen*/) {
  Language language;
  // Starts as a success without text, only so that it can be assigned inside the block and read
  // after the borrow has ended.
  Result<std::optional<std::string>, std::string> details = std::optional<std::string>{};
  {
    auto state = cell->borrow_mut();
    language = state->language;
    details = selected_card_details_text(*state);
  }
  if (!details) return show_failure(ui, language, "Could not show card details", std::move(details).error());
  // Three outcomes are told apart: an error above, a success without text here, which means no
  // card is selected, and the details themselves below.
  if (!*details) {
    return show_failure(ui, language, "No Selected Card",
                        translate_message(language, "No card is selected."));
  }
  show_card_details_dialog(ui, language, std::move(**details));
}

void toggle_card_deferral_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  run_selected_card_toggle(cell, ui, screen, &toggle_selected_card_deferral);
}

void toggle_card_reversal_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  run_selected_card_toggle(cell, ui, screen, &toggle_selected_card_reversal);
}

void toggle_card_suspension_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  run_selected_card_toggle(cell, ui, screen, &toggle_selected_card_suspension);
}

void toggle_card_reversal_exclusion_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen) {
  run_selected_card_toggle(cell, ui, screen, &toggle_selected_card_reversal_exclusion);
}

void toggle_card_flag_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen, FlagRefocus refocus) {
  Language language;
  bool in_session = false;
  auto outcome = change_state(
      cell,
      [&](AppState& state) {
        // Read under the same borrow as the toggle, so it describes the state in which the flag
        // was changed.
        in_session = state.session.has_value();
        return toggle_current_card_flag(state);
      },
      language);
  if (!outcome) {
    show_failure(ui, language, "Could not edit card", std::move(outcome).error());
    return refresh_ready_screen(cell, screen);
  }
  if (!in_session) return refresh_ready_screen_after_change(cell, screen);
  // During a session the plain refresh is used, and the focus is set after it, since the redraw
  // could move it.
  refresh_ready_screen(cell, screen);
  screen.focus_flag_button(refocus);
}

FlagRefocus flag_refocus_for_key(const AppStateCell& cell, ScreenPort& screen) {
  // The screen is not asked outside a session, because toggle_card_flag_command uses the value
  // only during one.
  if (!cell->borrow()->session) return FlagRefocus::Keep;
  return screen.focused_flag_button();
}

void bulk_shown_card_action_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                    BulkShownCardAction action) {
  Language language;
  Result<BulkShownCardCounts, std::string> counts = BulkShownCardCounts{};
  {
    auto state = cell->borrow_mut();
    language = state->language;
    // Only counts at this point; the cards are changed further down, after the user has agreed.
    counts = shown_cards_for_bulk_action(*state, action);
  }
  if (!counts) {
    show_failure(ui, language, "Could not edit card", std::move(counts).error());
    return refresh_ready_screen(cell, screen);
  }
  // When no shown card would change, the command ends without a question or a redraw.
  if (counts->changed == 0) return;
  const std::string question =
      message_bulk_shown_cards_question(language, bulk_question(action), counts->changed, counts->shown);
  if (!ask_yes_no(ui, Question::ApplyBulkCardAction, translate_message(language, "Apply Bulk Card Action"), question)) return;
  // Works out the shown cards again from the state and is not handed the counts. The borrow ends
  // with the statement, so report_change can use the cell.
  auto applied = apply_bulk_action_to_shown_cards(*cell->borrow_mut(), action);
  Result<void, std::string> outcome = Result<void, std::string>{};
  // Keeps only the error, as report_change takes an outcome without a value.
  if (!applied) outcome = fail(std::move(applied).error());
  report_change(cell, ui, screen, language, "Could not edit card", std::move(outcome));
}

bool select_card_list_row(const AppStateCell& cell, ScreenPort& screen, std::size_t row) {
  // The row number refers to the list as it was last drawn, so the key is taken from that model
  // and not from the current state, which may have changed since.
  const std::shared_ptr<const ReadyScreenModel> drawn = screen.last_drawn_model();
  std::optional<std::string> key = drawn ? drawn_item_key_at(*drawn, row) : std::nullopt;
  if (!key) return false;
  {
    auto state = cell->borrow();
    // False also for a row that is already selected, and for a key the deck no longer has. The
    // block ends this shared borrow before the exclusive one below is taken.
    if (key == state->selected_item_key || state->deck.find(*key) == nullptr) return false;
  }
  cell->borrow_mut()->selected_item_key = std::move(key);
  return true;
}

}  // namespace brelin
