#include "app/deck_items.h"

#include <utility>

namespace brelin {
namespace {

// The tables hold views into the items and may be building on a thread of their own: they keep the items
// alive and go first, whatever order the snapshot's own members are replaced in.
std::shared_ptr<const QuizResponseTables> quiz_tables_over(
    std::shared_ptr<const std::vector<StudyItem>> items) {
  struct TablesWithItems {
    explicit TablesWithItems(std::shared_ptr<const std::vector<StudyItem>> viewed)
        : items(std::move(viewed)), tables(*items) {}
    std::shared_ptr<const std::vector<StudyItem>> items;
    QuizResponseTables tables;  // last, so that it goes first
  };
  const auto held = std::make_shared<const TablesWithItems>(std::move(items));
  return {held, &held->tables};
}

}  // namespace

DeckItems::DeckItems(std::vector<Datum> cards, DatumKeySet reversed_keys)
    : cards_(std::move(cards)), reversed_keys_(std::move(reversed_keys)) {
  items_ = std::make_shared<const std::vector<StudyItem>>(build_study_items(cards_, reversed_keys_));
  position_by_key_.reserve(items_->size());
  // The first item with a key wins, as a search from the front finds it.
  for (std::size_t position = 0; position < items_->size(); ++position) {
    position_by_key_.emplace((*items_)[position].key, position);
  }
  quiz_responses_ = quiz_tables_over(items_);
  repeated_texts_ = std::make_shared<const RepeatedItemTexts>(items_);
  card_marks_ = std::make_shared<const KeptDeckCardMarks>();
  text_orders_ = std::make_shared<const KeptSideTextOrders>(items_);
}

const std::vector<StudyItem>& DeckItems::items() const {
  static const std::vector<StudyItem> no_items;
  return items_ ? *items_ : no_items;
}

std::shared_ptr<const QuizResponseTables> DeckItems::quiz_responses() const {
  static const QuizResponseTables no_items{std::span<const StudyItem>()};
  if (quiz_responses_) return quiz_responses_;
  return {std::shared_ptr<const void>(), &no_items};
}

const DeckCardMarks& DeckItems::card_marks() const {
  static const DeckCardMarks no_cards;
  return card_marks_ ? card_marks_->of(cards_, reversed_keys_) : no_cards;
}

void DeckItems::build_quiz_responses_ahead() const {
  if (quiz_responses_) quiz_responses_->build_ahead();
}

std::optional<std::size_t> DeckItems::position_of(std::string_view key) const {
  const auto found = position_by_key_.find(key);
  if (found == position_by_key_.end()) return std::nullopt;
  return found->second;
}

const StudyItem* DeckItems::find(std::string_view key) const {
  const auto position = position_of(key);
  return position ? &(*items_)[*position] : nullptr;
}

std::vector<std::string> item_keys_at(std::span<const StudyItem> items,
                                      std::span<const std::size_t> positions) {
  std::vector<std::string> keys;
  keys.reserve(positions.size());
  for (const std::size_t position : positions) {
    if (position < items.size()) keys.push_back(items[position].key);
  }
  return keys;
}

}  // namespace brelin
