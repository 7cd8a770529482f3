// Looking after the review database as a whole: snapshots, the scrub of dormant rows, compaction, and the key
// listings and renames behind card-id choice.
//
// Outside the scrub, review data is never deleted when a card leaves the deck or loses its reverse card: its
// rows stay dormant under their keys, so a restored deck or a re-reversed card gets its history back.
//
// Errors: Sqlite for every failure. The scrub and the rename are one write transaction each and leave nothing
// behind on failure (a large rename's copy of the database included); compaction and snapshots run outside
// any transaction of the connection.
//
// Threads: on the thread that owns the store, as every store operation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/review_store.h"
#include "engine/study_item.h"
#include "platform/file_system.h"

namespace brelin {

// Rows deleted by one scrub, per table.
struct ScrubCounts {
  std::uint64_t review_passes = 0;      // passes holding an answer of an inactive key, plus passes left empty
  std::uint64_t review_pass_items = 0;  // items of the first kind of passes (gone with them)
  std::uint64_t review_events = 0;
  std::uint64_t card_schedules = 0;
  std::uint64_t card_states = 0;  // ended states, and states of inactive keys
  std::uint64_t card_first_seen = 0;
  std::uint64_t card_reversals = 0;                   // reversals whose key is not an active parent key
  std::uint64_t legacy_card_reversal_exclusions = 0;  // 0 when the table does not exist
  std::uint64_t card_reversal_batches = 0;            // batches no reversal refers to any more

  friend bool operator==(const ScrubCounts&, const ScrubCounts&) = default;
};

// The sum of the nine counts.
std::uint64_t total_scrubbed_rows(const ScrubCounts& counts);

// Writes a compacted, consistent copy of the database to `destination`, a file that must not exist yet; the
// open database is unchanged. The path's bytes reach SQLite unchanged (a relative name SQLite would read as a
// URI or as ":memory:" is anchored at "./", the same file). An empty path or one holding a NUL byte is
// refused, as is a destination SQLite cannot create or write.
[[nodiscard]] Result<void, ReviewStoreError> snapshot_review_database(
    ReviewStore& store, const std::filesystem::path& destination);

// The same consistent copy taken page for page, as the file holds it, without compacting: no table or index
// is built again, so it takes a fraction of the time. The copy is not synced to disk; `destination` must
// not exist yet or be empty. Errors: as snapshot_review_database.
[[nodiscard]] Result<void, ReviewStoreError> copy_review_database(ReviewStore& store,
                                                                  const std::filesystem::path& destination);
// The same page copy taken `pages_per_step` pages at a time (at least 1) inside one read of the store, so it
// is the database as it was when the copy began, whatever other connections commit meanwhile; the store must
// not be inside a transaction. `after_step` runs on this thread between the steps (for example to sync what
// the copy holds so far) and must not use the store. The copy is left in rollback-journal mode, a plain file
// as a snapshot is. Errors: as snapshot_review_database.
[[nodiscard]] Result<void, ReviewStoreError> copy_review_database_in_steps(
    ReviewStore& store, const std::filesystem::path& destination, int pages_per_step,
    const std::function<void()>& after_step);

// Deletes every row of the keys outside `active_keys` in every key-bearing table, reversals whose key is not
// in `active_parent_keys`, ended card states, bulk batches no reversal names and passes that held an inactive
// answer or have no items, all in one write transaction; then compacts the file. A reverse key stays active
// only through `active_keys`. A failure before the commit deletes nothing; a failure of the compaction after
// it is returned although the deletions stay.
[[nodiscard]] Result<ScrubCounts, ReviewStoreError> scrub_review_database(
    ReviewStore& store, const DatumKeySet& active_keys, const DatumKeySet& active_parent_keys);

// "VACUUM": freed pages leave the file.
[[nodiscard]] Result<void, ReviewStoreError> reclaim_review_database_space(ReviewStore& store);

// Copies what the write-ahead log holds into the database file, as far as no reader still needs it, without
// waiting for any reader or writer. Run now and then outside the answers, so that none of them pays for
// SQLite's own copy when the log has grown; nothing happens inside a transaction or without a log.
// Errors: Sqlite when the copy fails (the log then stays as it was).
[[nodiscard]] Result<void, ReviewStoreError> checkpoint_review_log(ReviewStore& store);

// The card ids ("card:" and a decimal number, "+" allowed) that any key-bearing table names, ascending and
// distinct, reverse keys ("card:{id}:reverse") included. Content keys are passed over.
[[nodiscard]] Result<std::vector<std::uint64_t>, ReviewStoreError> collect_referenced_card_ids(
    ReviewStore& store);

// The card ids among `keys`, read as collect_referenced_card_ids reads the stored keys.
std::vector<std::uint64_t> card_ids_named_by(const DatumKeySet& keys);

// Every distinct key any key-bearing table holds, read through the tables' key indexes: one walk that serves
// both the card ids in use (card_ids_named_by) and the keys with a prefix.
[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_referenced_keys(ReviewStore& store);

// Every distinct key beginning with `prefix` that any key-bearing table holds, read through the tables' key
// indexes (a range per table), so it costs next to nothing when no such key is stored.
[[nodiscard]] Result<DatumKeySet, ReviewStoreError> list_referenced_keys_with_prefix(ReviewStore& store,
                                                                                     std::string_view prefix);

// Whether any key-bearing table holds a row of exactly this key.
[[nodiscard]] Result<bool, ReviewStoreError> is_datum_key_referenced(ReviewStore& store,
                                                                     std::string_view datum_key);

// Moves every row of `old_key` to `new_key` in every key-bearing table, in one write transaction, and returns
// the number of review events moved. Equal keys return 0 without touching the database. Fails (changing
// nothing) when the new key already has a row where keys are unique; the reverse key of `old_key` keeps its
// rows.
[[nodiscard]] Result<std::uint64_t, ReviewStoreError> rename_datum_key(ReviewStore& store,
                                                                       std::string_view old_key,
                                                                       std::string_view new_key);

// A move of one key's rows to another key.
struct DatumKeyRename {
  std::string old_key;
  std::string new_key;

  friend bool operator==(const DatumKeyRename&, const DatumKeyRename&) = default;
};

// What rename_referenced_datum_keys did: the renames it applied, in the order given, and the review events
// moved.
struct DatumKeyRenames {
  std::vector<DatumKeyRename> applied;
  std::uint64_t moved_events = 0;
};

// What a key move may be given besides its candidates.
struct DatumKeyMoveOptions {
  // Every key the key-bearing tables held when the caller listed them on this store (list_referenced_keys)
  // with nothing written since: the candidates are then judged against it instead of by a query.
  const DatumKeySet* held_keys = nullptr;
  // Where a large move writes its copy of the database.
  FileSystem* fs = &system_file_system();
};

// Of `candidates`, applies in order those whose old key some key-bearing table holds and whose new key none
// holds, judged for all candidates before anything moves: with one query over every table, not a query per
// candidate (or none, given the held keys). Equal old and new keys are never applied. A candidate whose old
// key an earlier one already moved is listed but moves no row. Every move is one write transaction: on
// failure nothing moved.
//
// A large move (of more than an eighth of the keys that have a schedule) of a database file in
// write-ahead-log mode writes the database anew in a file beside it, the keys moved as its rows are copied,
// and puts that file in the database's place (synced first, so a crash leaves one whole database or the
// other), then opens `store` on it; where another connection keeps the file open, the rows move where they
// lie instead. On failure the database stays as it was and `store` open on it, unless it could not be opened
// again: `store` then holds no connection and is to be dropped.
[[nodiscard]] Result<DatumKeyRenames, ReviewStoreError> rename_referenced_datum_keys(
    ReviewStore& store, std::span<const DatumKeyRename> candidates, const DatumKeyMoveOptions& options = {});

}  // namespace brelin
