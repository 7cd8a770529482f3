// The answers of a large key move written into a fresh table instead of rewritten in place: appending
// every row in id order to an empty table costs a fraction of updating each row where it lies. Internal to
// the review store's sources.
//
// Threads: the connection's own thread, inside the move's transaction.
#pragma once

#include <cstdint>

#include "engine/moved_key_function.h"
#include "engine/review_store.h"

namespace brelin {

// Whether the answers can be rewritten this way now: foreign keys must not be enforced, since setting the
// old table aside would otherwise carry the pass items' references along. Errors: Sqlite.
[[nodiscard]] Result<bool, ReviewStoreError> answer_table_can_be_rewritten(ReviewStore& store);

// Replaces review_events by a table of the same definition holding every answer with the same id, time and
// grades, and the key `function` gives (the old key where it gives none). The highest id handed out stays;
// the key index is not built (the caller builds it once all tables moved). Returns the answers that got a
// new key. Errors: Sqlite (the caller's transaction then undoes it all).
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> rewrite_answers_with_moved_keys(
    ReviewStore& store, const MovedKeyFunction& function);

}  // namespace brelin
