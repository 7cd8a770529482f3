// Card reversals (`card_reversals`, `card_reversal_batches`) and first-seen records (`card_first_seen`).
//
// A parent key in `card_reversals` gives its card a reverse item. Reversals are made one by one ("manual") or
// many at once as a numbered bulk batch ("bulk") that can be undone as a whole. Removing a reversal removes
// only its row: the reverse card's own data stays under its ":reverse" key. The last bulk batch is the
// greatest batch id among the bulk rows of `card_reversals`, so after an undo the previous batch with rows is
// the last.
//
// Errors: Sqlite for any database failure; ReviewTimeBeforeEpoch where the clock is read;
// ConsistencyCheckFailed from `undo_last_bulk_reversal` when there is nothing to undo. Every write to
// `card_reversals` is one write transaction and leaves nothing behind on failure; the first-seen batch is a
// savepoint.
//
// Threads: on the thread that owns the store, as every store operation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.h"
#include "common/text_key_index.h"
#include "engine/review_store.h"
#include "engine/review_store_card_states.h"
#include "engine/study_item.h"

namespace brelin {

// First-seen time per datum key.
using FirstSeenTimes = std::unordered_map<std::string, std::int64_t>;

// Add: reverses the card manually; a key already reversed (manual or bulk) keeps its row. Remove: deletes the
// key's row; a key without one is no error.
[[nodiscard]] Result<void, ReviewStoreError> set_card_reversal(ReviewStore& store,
                                                               std::string_view parent_key, bool add);

// The same for every key of the list, in one write transaction. An empty list commits an empty transaction.
[[nodiscard]] Result<void, ReviewStoreError> set_card_reversals_for_keys(
    ReviewStore& store, std::span<const std::string> parent_keys, bool add);

// Writes a new bulk batch stamped with the clock's time and reverses every key of the list in it; keys
// already reversed stay as they were. The batch row is written even when every key was reversed already. An
// empty list writes nothing, not even a batch.
[[nodiscard]] Result<void, ReviewStoreError> record_bulk_reversal(
    ReviewStore& store, std::span<const std::string> parent_keys,
    const Clock& clock = system_wall_clock());

[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_reversed_card_keys(ReviewStore& store);

// The number of reversals in the last bulk batch; 0 when there is none.
[[nodiscard]] Result<std::int64_t, ReviewStoreError> count_last_bulk_batch_reversals(ReviewStore& store);

// Removes the reversals of the last bulk batch and returns how many; manual reversals and older batches stay,
// and so does the batch row. ConsistencyCheckFailed ("no bulk reversal batch is available to undo") when no
// bulk reversal is left.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> undo_last_bulk_reversal(ReviewStore& store);

// Records `seen_at_unix_seconds` as the first-seen time of every key that has none yet and returns how many
// were new; existing records never change. Runs in the savepoint "card_first_seen_batch", so it works alone
// and inside a caller's transaction; on failure none of the batch stays.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> record_first_seen_batch(
    ReviewStore& store, const DatumKeySet& datum_keys, std::int64_t seen_at_unix_seconds);

// The first-seen times of the keys of the set that have one, read in one pass over the table. An empty set
// gives an empty map without touching the database.
[[nodiscard]] Result<FirstSeenTimes, ReviewStoreError> load_first_seen_times(ReviewStore& store,
                                                                             const DatumKeySet& datum_keys);
// The same by the number of each key of `keys` (none for a key without one), for a caller that walks its keys
// by number rather than hashing each again.
[[nodiscard]] Result<std::vector<std::optional<std::int64_t>>, ReviewStoreError> load_first_seen_times(
    ReviewStore& store, const TextKeyIndex& keys);

}  // namespace brelin
