/*
 * Runs parts of opening a deck beside the caller and keeps each result in an optional until it is
 * taken. Taking empties the optional, so a result is handed out once. open_beside must come before
 * take_opened.
 */
#include "app/opening_ahead.h"

#include <algorithm>
#include <utility>

namespace brelin {

// The forked work writes opened_ through `this`, so it must be joined before the members go away.
OpeningAhead::~OpeningAhead() {
  opening_.join();
  stop_readings();
}

bool OpeningAhead::check_database(const std::filesystem::path& review_db) {
  quick_check_.emplace(review_db);
  if (quick_check_->started()) return true;
  quick_check_.reset();
  return false;
}

void OpeningAhead::finish_quick_check() {
  if (quick_check_) (void)quick_check_->passed();
}

void OpeningAhead::open_beside(Opening opening) {
  opening_ = fork_work([this, opening = std::move(opening)] { opened_.emplace(opening()); });
}

Result<AppState, std::string> OpeningAhead::take_opened() {
  opening_.join();
  // Needs an open_beside since the last take; otherwise opened_ is empty and must not be
  // dereferenced.
  return std::move(*std::exchange(opened_, std::nullopt));
}

void OpeningAhead::read_beside(const std::filesystem::path& review_db, std::span<const Datum> cards,
                               CalibrationRecallRule rule, const Clock& clock) {
  // Giving ids changes the cards the check reads against, and the keys serve only that.
  if (!std::ranges::all_of(cards, [](const Datum& card) { return card.id.has_value(); })) {
    keys_.emplace(review_db);
  } else if (quick_check_) {
    // Reached only when every card has an id, which includes an empty deck, and a quick check is
    // held.
    check_.emplace(review_db, cards, rule, clock);
    items_.emplace(review_db, cards);
  }
}

std::optional<DatumKeySet> OpeningAhead::take_keys(ReviewStore& store) {
  if (!keys_) return std::nullopt;
  auto keys = keys_->take(store);
  keys_.reset();
  return keys;
}

std::optional<OpeningCheckReads> OpeningAhead::take_check(ReviewStore& store) {
  if (!check_) return std::nullopt;
  auto reads = check_->take(store);
  check_.reset();
  return reads;
}

std::optional<DeckItems> OpeningAhead::take_items(const DatumKeySet& reversed_keys) {
  if (!items_) return std::nullopt;
  auto items = items_->take(reversed_keys);
  items_.reset();
  return items;
}

void OpeningAhead::stop_readings() {
  check_.reset();
  keys_.reset();
  // The items are waited for but kept, so take_items still returns them afterwards, unlike
  // take_check and take_keys.
  if (items_) items_->wait();
}

}  // namespace brelin
