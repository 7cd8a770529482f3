// The deck snapshot: the deck's cards, the reversed-card keys read from the review database, the study items
// they make and an index from item key to item.
//
// Only the operations that write cards or reversal rows replace it (opening a deck, saving the card list,
// setting a reversal, a bulk reversal and its undo); everything else reads it, so the current and the
// selected card are one look-up each and no reader asks the database which cards are reversed.
//
// Threads: a value; the application state's snapshot is used on the GUI thread inside a borrow of the state.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/deck_card_marks.h"
#include "app/repeated_item_texts.h"
#include "app/side_text_order.h"
#include "engine/deck_format.h"
#include "engine/study_item.h"
#include "exams/quiz_response_table.h"

namespace brelin {

class DeckItems {
 public:
  DeckItems() = default;
  // The items of `cards` with `reversed_keys`, as build_study_items makes them.
  DeckItems(std::vector<Datum> cards, DatumKeySet reversed_keys);
  // Copies share the items, which never change once built, so the index's views stay valid in each copy.
  DeckItems(const DeckItems&) = default;
  DeckItems& operator=(const DeckItems&) = default;
  DeckItems(DeckItems&&) noexcept = default;
  DeckItems& operator=(DeckItems&&) noexcept = default;
  ~DeckItems() = default;

  const std::vector<Datum>& cards() const { return cards_; }
  // Parent keys with a reversal row, exactly as stored (keys matching no card included).
  const DatumKeySet& reversed_keys() const { return reversed_keys_; }
  // Every card's forward item, each followed by its reverse item when it has one.
  const std::vector<StudyItem>& items() const;
  // The same items, shared: they stay alive and unchanged after this snapshot is replaced.
  std::shared_ptr<const std::vector<StudyItem>> shared_items() const { return items_; }

  // The position of the item with `key` in items(); none when no item has it.
  std::optional<std::size_t> position_of(std::string_view key) const;
  // The item with `key`, or null; the pointer lives as long as this snapshot is not replaced.
  const StudyItem* find(std::string_view key) const;

  // The quiz's response tables and item views of items(), each built once (ahead, or on the first quiz that
  // asks for it) and shared by every copy of this snapshot, so that they go when the snapshot is replaced.
  // The pointer also keeps the items alive.
  std::shared_ptr<const QuizResponseTables> quiz_responses() const;
  // Starts building the quiz's response tables on a thread of their own, once per snapshot, so that the
  // first quiz does not wait for them (QuizResponseTables::build_ahead).
  void build_quiz_responses_ahead() const;
  // Which items share a side text with another, marked on the first list that asks and shared the same way.
  std::shared_ptr<const RepeatedItemTexts> repeated_texts() const { return repeated_texts_; }
  // What the card list reads of the cards alone, marked on the first view that asks and shared the same way.
  const DeckCardMarks& card_marks() const;
  // The items in each side's text order, ordered on the first list sorted by that side and shared the same
  // way.
  std::shared_ptr<const KeptSideTextOrders> text_orders() const { return text_orders_; }

 private:
  std::vector<Datum> cards_;
  DatumKeySet reversed_keys_;
  std::shared_ptr<const std::vector<StudyItem>> items_;
  std::unordered_map<std::string_view, std::size_t> position_by_key_;  // views into items_
  std::shared_ptr<const QuizResponseTables> quiz_responses_;           // views into items_
  std::shared_ptr<const RepeatedItemTexts> repeated_texts_;
  std::shared_ptr<const KeptDeckCardMarks> card_marks_;
  std::shared_ptr<const KeptSideTextOrders> text_orders_;
};

// The keys of the items at `positions` of `items`, in the same order; positions past the end are left out.
std::vector<std::string> item_keys_at(std::span<const StudyItem> items,
                                      std::span<const std::size_t> positions);

}  // namespace brelin
