/*
 * Narrows study items down to the positions a session may ask. The key sets of suspended, deferred
 * and, where wanted, flagged items are loaded first, then one pass tests each item's key against
 * them. Both counts run the same listing over the deck's items at the clock's time and return its
 * size, so a count and a list follow one rule. The first query that fails ends the call, and its
 * error text is passed on unchanged.
 */
#include "app/session_items.h"

#include <utility>

#include "app/card_keys.h"

namespace brelin {
namespace {

// The positions of `items`, ascending, whose key `keep` accepts.
template <class Keep>
std::vector<std::size_t> positions_where(std::span<const StudyItem> items, Keep keep) {
  std::vector<std::size_t> positions;
  positions.reserve(items.size());
  for (std::size_t position = 0; position < items.size(); ++position) {
    // Positions index into the span passed in, so they hold only while its order stays the same:
    // keys a, b, c with b refused give 0 and 2.
    if (keep(items[position].key)) positions.push_back(position);
  }
  return positions;
}

// The suspended and the deferred keys among the items, which every session leaves out.
struct UnavailableKeys {
  DatumKeySet suspended;
  DatumKeySet deferred;

  // Either set alone is enough to leave an item out, and items that share a key are left out
  // together.
  bool excludes(const std::string& key) const { return suspended.contains(key) || deferred.contains(key); }
};

Result<UnavailableKeys, std::string> load_unavailable_keys(AppState& state, std::span<const StudyItem> items,
                                                           std::int64_t at_unix_seconds) {
  // Both queries must succeed: with one set missing, items that should be left out would pass as
  // available.
  auto suspended = suspended_study_item_indices(state, items);
  if (!suspended) return fail(std::move(suspended).error());
  auto deferred = deferred_study_item_indices(state, items, at_unix_seconds);
  if (!deferred) return fail(std::move(deferred).error());
  return UnavailableKeys{std::move(*suspended), std::move(*deferred)};
}

// How many positions `list` gives for the deck's items at the clock's time.
template <class List>
Result<std::uint64_t, std::string> count_listed_now(AppState& state, List list) {
  // One reading of the clock serves the whole listing.
  const std::int64_t now = unix_seconds_or_zero(*state.services.clock);
  auto positions = list(state, state.deck.items(), now);
  if (!positions) return fail(std::move(positions).error());
  return static_cast<std::uint64_t>(positions->size());
}

}  // namespace

Result<std::vector<std::size_t>, std::string> list_sessionable_study_items(AppState& state,
                                                                           std::span<const StudyItem> items,
                                                                           std::int64_t at_unix_seconds) {
  auto unavailable = load_unavailable_keys(state, items, at_unix_seconds);
  if (!unavailable) return fail(std::move(unavailable).error());
  return positions_where(items, [&](const std::string& key) { return !unavailable->excludes(key); });
}

Result<std::uint64_t, std::string> list_active_study_items(AppState& state) {
  return count_listed_now(state, list_sessionable_study_items);
}

Result<std::vector<std::size_t>, std::string> list_flagged_available_items(AppState& state,
                                                                           std::span<const StudyItem> items,
                                                                           std::int64_t at_unix_seconds) {
  // Being flagged does not override a suspension or deferral, so a flagged item must pass both
  // tests below.
  auto flagged = flagged_study_item_indices(state, items);
  if (!flagged) return fail(std::move(flagged).error());
  auto unavailable = load_unavailable_keys(state, items, at_unix_seconds);
  if (!unavailable) return fail(std::move(unavailable).error());
  return positions_where(
      items, [&](const std::string& key) { return flagged->contains(key) && !unavailable->excludes(key); });
}

Result<std::uint64_t, std::string> list_flagged_study_items(AppState& state) {
  return count_listed_now(state, list_flagged_available_items);
}

}  // namespace brelin
