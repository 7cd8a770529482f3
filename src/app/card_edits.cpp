/*
 * Adds, edits and removes cards while keeping the deck file, its header, the deck in memory, the
 * selection and the status text in step. Changes to the card list are made on a copy, and the
 * state takes over the new cards and header only after the file is written. Removing a reverse
 * item is different: it deletes a reversal row in the review database and leaves the card list and
 * file alone. Adding, and removing, are refused during a study session; a separate edit serves the
 * card being studied and keeps its session running.
 */
#include "app/card_edits.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "app/card_keys.h"
#include "app/card_operation_steps.h"
#include "app/card_reversal.h"
#include "app/deck_header_save.h"
#include "app/ready_list_order.h"
#include "app/selection.h"
#include "app/session_items.h"
#include "app/study_session.h"
#include "engine/repeated_texts.h"
#include "engine/review_store_reversals.h"
#include "engine/study_item.h"
#include "settings/messages.h"

namespace brelin {
namespace {

// The index limits only the prompt check to the changed card; the check on reversed responses
// looks at the list as a whole.
Result<void, std::string> check_card_list_rules(const AppState& state, std::span<const Datum> cards,
                                                std::size_t index) {
  if (auto unique = check_prompt_is_unique(state, cards, index); !unique) return unique;
  return check_reversed_responses_unique(state, cards);
}

// The whole list with the card at the item's index given the edited texts; id and mark stay.
Result<std::vector<Datum>, std::string> cards_with_edit(const AppState& state, const StudyItem& item,
                                                        const Datum& edited) {
  std::vector<Datum> cards = state.deck.cards();
  if (item.card_index >= cards.size())
    return fail(translated_text(state.language, "No datum is available to record."));
  cards[item.card_index].prompt = edited.prompt;
  cards[item.card_index].response = edited.response;
  // The edited id is taken only by a card that has none; an existing id is kept, whatever the edit
  // carries.
  if (!cards[item.card_index].id) cards[item.card_index].id = edited.id;
  if (auto rules = check_card_list_rules(state, cards, item.card_index); !rules)
    return fail(std::move(rules).error());
  return cards;
}

// Shown keys after `key`, nearest first, then those before it; every shown key when `key` is not shown.
std::vector<std::string> removal_candidates(std::span<const std::string> shown, const std::string& key) {
  const auto at = std::find(shown.begin(), shown.end(), key);
  if (at == shown.end()) return {shown.begin(), shown.end()};
  // For shown keys a, b, c, d and the key b, this takes c and d, and the loop below adds a. A
  // reverse iterator made from `at` starts at the element before it, so the key itself is never a
  // candidate.
  std::vector<std::string> candidates(at + 1, shown.end());
  for (auto before = std::make_reverse_iterator(at); before != shown.rend(); ++before) {
    candidates.push_back(*before);
  }
  return candidates;
}

// The first candidate in `shown`, else the first shown key other than `removed`, else none.
std::optional<std::string> first_still_shown(std::span<const std::string> shown,
                                             std::span<const std::string> candidates,
                                             const std::string& removed) {
  for (const std::string& candidate : candidates) {
    if (std::find(shown.begin(), shown.end(), candidate) != shown.end()) return candidate;
  }
  for (const std::string& key : shown) {
    if (key != removed) return key;
  }
  return std::nullopt;
}

// The next selection is chosen from the list as shown before the reversal row goes, since the list afterwards
// differs only by the removed item; so nothing can fail once the database has changed.
Result<void, std::string> remove_reverse_card(AppState& state, const StudyItem& item,
                                              std::span<const std::string> shown,
                                              std::vector<std::string> candidates) {
  const std::string parent = study_item_card_key(item);
  // The parent is taken out before it goes to the front, so it appears once and is preferred
  // whenever it is shown. Candidates q, p with the parent p become p, q.
  std::erase(candidates, parent);
  candidates.insert(candidates.begin(), parent);
  std::optional<std::string> chosen = first_still_shown(shown, candidates, item.key);
  // The row goes first, and the deck in memory follows only on success, so a refused write leaves
  // the reversal, selection and status as they were.
  if (auto removed = set_card_reversal(state.review_store, parent, false); !removed) {
    return fail(review_store_error_text(removed.error()));
  }
  note_deck_reversals(state, std::span(&parent, 1), false);
  state.status_text = translated_text(state.language, "Reverse card removed. The parent card remains.");
  state.selected_item_key = std::move(chosen);
  return Ok{};
}

Result<void, std::string> remove_forward_card(AppState& state, const StudyItem& item,
                                              std::span<const std::string> candidates) {
  std::vector<Datum> cards = state.deck.cards();
  if (item.card_index >= cards.size())
    return fail(translated_text(state.language, "There is no selected card to remove."));
  cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(item.card_index));
  // Computed on the shortened list before anything is saved, so a list that cannot be read stops
  // the removal while the file is still untouched.
  auto chosen = choose_selection_after_removal(state, cards, candidates);
  if (!chosen) return fail(std::move(chosen).error());
  // The message takes a position counted from 1 and the number of cards left: removing index 2 of
  // 5 cards passes 3 and 4.
  std::string status = cards.empty()
                           ? translated_text(state.language, "Removed the last card. The deck is now empty.")
                           : message_removed_card(state.language, item.card_index + 1, cards.size());
  return save_card_list_change(state, std::move(cards), std::move(*chosen), std::move(status));
}

}  // namespace

bool prompt_in_use(std::span<const Datum> cards, std::string_view prompt, std::optional<std::size_t> except) {
  // Runs on every Save in a card dialog: only prompts holding a CR are copied.
  std::deque<std::string> copies;
  // `wanted` may refer to a string inside `copies`. A deque leaves its elements in place when it
  // grows at the end, so the view stays valid while the loop adds more copies; a vector could move
  // them.
  const std::string_view wanted = normalized_line_breaks_view(prompt, copies);
  for (std::size_t other = 0; other < cards.size(); ++other) {
    // An empty `except` differs from every index, so then all cards are compared. An edited card
    // passes its own index to avoid matching itself.
    if (other != except && normalized_line_breaks_view(cards[other].prompt, copies) == wanted) return true;
  }
  return false;
}

Result<void, std::string> check_prompt_is_unique(const AppState& state, std::span<const Datum> cards,
                                                 std::size_t index) {
  if (index >= cards.size()) return fail(translated_text(state.language, "No datum is available to record."));
  if (prompt_in_use(cards, cards[index].prompt, index)) {
    return fail(translated_text(state.language, "A card with this prompt already exists."));
  }
  return Ok{};
}

namespace {

// save_card_list_change with the header already raised past every id in use.
Result<void, std::string> save_cards_with_header(AppState& state, DeckHeader header, std::vector<Datum> cards,
                                                 std::optional<std::string> select_key, std::string status) {
  // The write comes first because it can fail; the steps after it only bring the state in line
  // with the file. The session is dropped as well, which is why edit_session_card does not go
  // through here.
  if (auto written = write_deck_file(state, header, cards); !written) return written;
  state.deck_metadata = std::move(header);
  replace_deck_cards(state, std::move(cards));
  drop_review_session(state.session);
  state.selected_item_key = std::move(select_key);
  state.status_text = std::move(status);
  return Ok{};
}

}  // namespace

Result<void, std::string> save_card_list_change(AppState& state, std::vector<Datum> cards,
                                                std::optional<std::string> select_key, std::string status) {
  // The next id is raised on a copy, so the state's header stays as it was if raising or writing
  // fails.
  DeckHeader header = state.deck_metadata;
  if (auto raised = raise_next_card_id_past_used_ids(state, header, cards); !raised) return raised;
  return save_cards_with_header(state, std::move(header), std::move(cards), std::move(select_key),
                                std::move(status));
}

// `cards` is the list as it will be, not the one in the state. The first candidate still shown
// wins, then the first shown item; an empty list gives no selection, which is not an error.
Result<std::optional<std::string>, std::string> choose_selection_after_removal(
    AppState& state, std::span<const Datum> cards, std::span<const std::string> candidates) {
  auto shown = compute_shown_study_items(state, cards);
  if (!shown) return fail(std::move(shown).error());
  for (const std::string& candidate : candidates) {
    if (std::find(shown->begin(), shown->end(), candidate) != shown->end()) return std::optional{candidate};
  }
  if (shown->empty()) return std::optional<std::string>{};
  return std::optional{shown->front()};
}

Result<void, std::string> add_card_to_deck(AppState& state, const Datum& card) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  // Ids are gathered from both the cards and the review database, so the new card is not given one
  // that only stored reviews still use.
  auto known = collect_review_store_card_ids(state.deck.cards(), state.review_store);
  if (!known) {
    return fail(message_could_not_build_study_queue(state.language, review_store_error_text(known.error())));
  }
  auto id = allocate_next_card_id(*known, state.deck_metadata);
  if (!id) return fail(review_store_error_text(id.error()));
  std::vector<Datum> cards = state.deck.cards();
  Datum added = card;
  // Replaces any id the caller's card brought along.
  added.id = *id;
  cards.push_back(std::move(added));
  if (auto rules = check_card_list_rules(state, cards, cards.size() - 1); !rules) return rules;
  // The ids in use were read once above; the new card's id joins them.
  known->insert(*id);
  // Copied only after the id was allocated, then raised past the ids including the new one, so the
  // file is written with a header that already accounts for this card.
  DeckHeader header = state.deck_metadata;
  if (auto raised = raise_next_card_id_past_ids(header, *known); !raised) {
    return fail(review_store_error_text(raised.error()));
  }
  std::string status = message_card_added(state.language, cards.size());
  return save_cards_with_header(state, std::move(header), std::move(cards), card_id_datum_key(*id),
                                std::move(status));
}

Result<void, std::string> save_card_editor_changes(AppState& state, const Datum& edited) {
  auto item = card_steps::selected_item_to_change(state);
  if (!item) return fail(std::move(item).error());
  auto cards = cards_with_edit(state, *item, edited);
  if (!cards) return fail(std::move(cards).error());
  // The key is derived from the edited card because a card without an id may just have received
  // one. A reverse item gets the reverse form, so the selection stays on the same direction.
  std::string key = datum_key_for((*cards)[item->card_index]);
  if (item->is_reverse) key = reverse_datum_key(key);
  std::string status = message_card_saved(state.language, cards->size());
  return save_card_list_change(state, std::move(*cards), std::move(key), std::move(status));
}

Result<void, std::string> edit_session_card(AppState& state, const Datum& edited) {
  // Editing needs a running session whose prompt guess has been given; kNoGuessYet and anything
  // above it count as no guess.
  if (!state.session || state.session->guess >= kNoGuessYet) {
    return fail(translated_text(state.language, "Prompt guess required before feedback."));
  }
  const StudyItem* item = current_session_study_item(state);
  if (item == nullptr) return fail(translated_text(state.language, "No datum is available to record."));
  auto cards = cards_with_edit(state, *item, edited);
  if (!cards) return fail(std::move(cards).error());
  DeckHeader header = state.deck_metadata;
  if (auto raised = raise_next_card_id_past_used_ids(state, header, *cards); !raised) return raised;
  // The same order as in save_cards_with_header: file, header, cards. Session and selection are
  // not touched, so study goes on with the edited card.
  if (auto written = write_deck_file(state, header, *cards); !written) return written;
  state.deck_metadata = std::move(header);
  replace_deck_cards(state, std::move(*cards));
  state.status_text = translated_text(state.language, "Card saved.");
  return Ok{};
}

Result<void, std::string> remove_selected_card(AppState& state) {
  if (state.session) return fail(card_modifications_refused_text(state.language));
  const StudyItem* selected = selected_study_item(state);
  if (selected == nullptr)
    return fail(translated_text(state.language, "There is no selected card to remove."));
  // A copy: the removal replaces the snapshot that holds the item.
  const StudyItem item = *selected;
  // The list is read before the removal, since the neighbours of the removed item can only be
  // found while it is still shown.
  auto shown = compute_shown_study_items(state, state.deck.cards());
  if (!shown) return fail(std::move(shown).error());
  std::vector<std::string> candidates = removal_candidates(*shown, item.key);
  if (item.is_reverse) return remove_reverse_card(state, item, *shown, std::move(candidates));
  return remove_forward_card(state, item, candidates);
}

}  // namespace brelin
