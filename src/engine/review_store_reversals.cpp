// Card reversals, bulk reversal batches and first-seen records.
#include "engine/review_store_reversals.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/review_store_rows.h"

namespace brelin {
namespace {

using review_rows::rerun_statement;

// Manual rows carry neither batch id nor time. OR IGNORE makes adding repeatable: a key already
// reversed by a bulk batch stays a bulk row and still goes when that batch is undone.
constexpr std::string_view kAddManualReversal =
    "INSERT OR IGNORE INTO card_reversals (datum_key, created_by, bulk_batch_id, created_at_unix_seconds) "
    "VALUES (?1, 'manual', NULL, NULL)";
// Matches on the key alone, so it removes bulk rows as well as manual ones, and a batch's count
// drops by one when one of its keys is removed this way.
constexpr std::string_view kRemoveReversal = "DELETE FROM card_reversals WHERE datum_key = ?1";
// MAX over no rows still yields one row, holding NULL, which is how "no batch" shows up. The text
// also serves as a subquery in `count_last_bulk_batch_reversals`, so both uses agree on which
// batch is last.
constexpr std::string_view kLastBulkBatch =
    "SELECT MAX(bulk_batch_id) FROM card_reversals WHERE created_by = 'bulk'";

// A savepoint of its own name, so a first-seen batch nests inside whatever transaction the caller has open.
// Destroying it before `release` rolls the batch back and releases it, ignoring a failure of that clean-up.
class FirstSeenSavepoint {
 public:
  // The object is built only after SAVEPOINT succeeds, so a failed begin leaves no destructor to
  // roll back a savepoint that was never opened.
  [[nodiscard]] static Result<FirstSeenSavepoint, ReviewStoreError> begin(SqliteDb& db) {
    if (auto begun = db.execute("SAVEPOINT card_first_seen_batch"); !begun)
      return fail(std::move(begun).error());
    return FirstSeenSavepoint(db);
  }
  // Emptying the source leaves one owner, so moving the object into the Result does not make the
  // moved-from copy roll the savepoint back.
  FirstSeenSavepoint(FirstSeenSavepoint&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  FirstSeenSavepoint& operator=(FirstSeenSavepoint&&) = delete;
  // ROLLBACK TO undoes the changes but keeps the savepoint open, so the RELEASE after it is needed
  // to close it.
  ~FirstSeenSavepoint() {
    if (db_ != nullptr) {
      (void)db_->execute(
          "ROLLBACK TO SAVEPOINT card_first_seen_batch; RELEASE SAVEPOINT card_first_seen_batch");
    }
  }

  // Call at most once, and not on a moved-from object, since `db_` is used without a null check.
  // The pointer is cleared only on success, so after a failed release the destructor still rolls
  // the batch back.
  [[nodiscard]] Result<void, ReviewStoreError> release() {
    auto released = db_->execute("RELEASE SAVEPOINT card_first_seen_batch");
    if (released) db_ = nullptr;
    return released;
  }

 private:
  explicit FirstSeenSavepoint(SqliteDb& db) : db_(&db) {}
  SqliteDb* db_ = nullptr;  // null once released
};

// `text` as a JSON string: quotes, backslashes and control bytes escaped, every other byte as it is.
void append_json_string(std::string& json, std::string_view text) {
  static constexpr std::string_view kHexDigits = "0123456789abcdef";
  json += '"';
  for (const char byte : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test; the
    // cast lets UTF-8 bytes through unchanged.
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += byte;
    } else if (code < 0x20) {
      json.append("\\u00").append(1, kHexDigits[code >> 4]).append(1, kHexDigits[code & 0xF]);
    } else {
      json += byte;
    }
  }
  json += '"';
}

// The keys as a JSON array of strings in byte order, so that the rows inserted from it go into the key
// indexes in order instead of at random pages.
std::string sorted_json_text_array(const DatumKeySet& keys) {
  // Sorts views instead of copying the strings, so the set must stay unchanged until the text is
  // built.
  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  std::string json = "[";
  for (const std::string_view key : sorted) {
    // A length of 1 means only the opening bracket is there, so the first key gets no comma: keys
    // b and a give ["a","b"], and an empty set gives [].
    if (json.size() > 1) json += ',';
    append_json_string(json, key);
  }
  return json + "]";
}

// Runs one statement prepared once for every key, inside a write transaction.
Result<void, ReviewStoreError> run_for_each_key(ReviewStore& store, std::string_view sql,
                                                std::span<const std::string> keys) {
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  auto statement = store.db().prepare(sql);
  if (!statement) return fail(std::move(statement).error());
  for (const std::string& key : keys) {
    // Leaving here skips the commit, so keys already handled in this call are not kept either. A
    // key listed twice does no harm: the second insert is ignored and the second delete matches
    // nothing.
    if (auto done = rerun_statement(*statement, std::string_view(key)); !done) return done;
  }
  return transaction->commit();
}

Result<std::optional<std::int64_t>, ReviewStoreError> read_last_bulk_batch(ReviewStore& store) {
  auto statement = store.db().prepare(kLastBulkBatch);
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  // Having no row and having a NULL maximum both end as an empty optional, so the caller tests for
  // a missing batch in one place.
  if (!*row) return std::optional<std::int64_t>();
  return statement->column_optional_int64(0);
}

}  // namespace

Result<void, ReviewStoreError> set_card_reversal(ReviewStore& store, std::string_view parent_key, bool add) {
  // The list function takes a span of std::string, so the view is copied into one; the span points
  // at this local, which outlives the call.
  const std::string key(parent_key);
  return set_card_reversals_for_keys(store, std::span<const std::string>(&key, 1), add);
}

Result<void, ReviewStoreError> set_card_reversals_for_keys(ReviewStore& store,
                                                           std::span<const std::string> parent_keys,
                                                           bool add) {
  return run_for_each_key(store, add ? kAddManualReversal : kRemoveReversal, parent_keys);
}

Result<void, ReviewStoreError> record_bulk_reversal(ReviewStore& store,
                                                    std::span<const std::string> parent_keys,
                                                    const Clock& clock) {
  if (parent_keys.empty()) return Ok{};
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  // The clock is read once, before the first insert, so a clock error leaves nothing written and
  // the batch row and its reversals share one time.
  auto now = current_unix_seconds(clock);
  if (!now) return fail(std::move(now).error());
  if (auto batch = review_rows::run_statement(
          store.db(), "INSERT INTO card_reversal_batches (created_at_unix_seconds) VALUES (?1)", *now);
      !batch) {
    return batch;
  }
  // Taken before the reversals are inserted, because those inserts can replace the last row id and
  // the rows would then carry a wrong batch number.
  const std::int64_t batch_id = store.db().last_insert_rowid();
  auto insert = store.db().prepare(
      "INSERT OR IGNORE INTO card_reversals (datum_key, created_by, bulk_batch_id, created_at_unix_seconds) "
      "VALUES (?1, 'bulk', ?2, ?3)");
  if (!insert) return fail(std::move(insert).error());
  // Keys already reversed are skipped and do not join the batch: with a, b, c listed and a already
  // manual, the batch holds b and c, its count is 2, and undoing it leaves a reversed.
  for (const std::string& key : parent_keys) {
    if (auto done = rerun_statement(*insert, std::string_view(key), batch_id, *now); !done) return done;
  }
  return transaction->commit();
}

Result<DatumKeySet, ReviewStoreError> list_reversed_card_keys(ReviewStore& store) {
  // Read before every answer, so it stays prepared.
  auto statement = store.db().prepare_cached("SELECT datum_key FROM card_reversals");
  if (!statement) return fail(std::move(statement).error());
  return review_rows::collect_key_set(*statement);
}

Result<std::int64_t, ReviewStoreError> count_last_bulk_batch_reversals(ReviewStore& store) {
  // Without bulk rows the subquery is NULL, and comparing with NULL matches no row, so the count
  // comes out as 0 with no separate check.
  auto statement = store.db().prepare(
      "SELECT COUNT(*) FROM card_reversals WHERE created_by = 'bulk' AND bulk_batch_id = (" +
      std::string(kLastBulkBatch) + ")");
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return std::int64_t{0};
  return statement->column_int64(0);
}

Result<std::uint64_t, ReviewStoreError> undo_last_bulk_reversal(ReviewStore& store) {
  // The write lock is taken before the read, so no other writer can slip a batch in between.
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  // The greatest id is looked up afresh on each call, so repeated undos walk backwards: with rows
  // in batches 4 and 5, the first call removes 5 and the next removes 4.
  auto batch = read_last_bulk_batch(store);
  if (!batch) return fail(std::move(batch).error());
  if (!*batch) {
    return fail(ReviewStoreError::ConsistencyCheckFailed{"no bulk reversal batch is available to undo"});
  }
  if (auto deleted = review_rows::run_statement(
          store.db(), "DELETE FROM card_reversals WHERE created_by = 'bulk' AND bulk_batch_id = ?1", **batch);
      !deleted) {
    return fail(std::move(deleted).error());
  }
  // The count is asked of the database, not of the statement, so it is read right after the
  // DELETE, before anything else runs.
  const std::uint64_t removed = review_rows::changed_rows(store.db());
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return removed;
}

Result<std::uint64_t, ReviewStoreError> record_first_seen_batch(ReviewStore& store,
                                                                const DatumKeySet& datum_keys,
                                                                std::int64_t seen_at_unix_seconds) {
  auto savepoint = FirstSeenSavepoint::begin(store.db());
  if (!savepoint) return fail(std::move(savepoint).error());
  std::uint64_t recorded = 0;
  // With an empty set the change count must not be read, as no insert ran here to set it;
  // `recorded` stays 0. Otherwise json_each turns the array back into one row per key, decoding
  // the escapes, and all rows get the same time.
  if (!datum_keys.empty()) {
    // One statement over every key: a deck's worth of keys, one statement each, took twice as long.
    if (auto inserted = review_rows::run_statement(
            store.db(),
            "INSERT OR IGNORE INTO card_first_seen (datum_key, first_seen_at_unix_seconds) "
            "SELECT value, ?2 FROM json_each(?1)",
            std::string_view(sorted_json_text_array(datum_keys)), seen_at_unix_seconds);
        !inserted) {
      return fail(std::move(inserted).error());
    }
    // Ignored keys are not counted: three keys of which one already has a record give 2.
    recorded = review_rows::changed_rows(store.db());
  }
  // Inside a caller's transaction this only merges the batch into it, and the caller's commit or
  // rollback still decides; with none open, releasing the outermost savepoint commits.
  if (auto released = savepoint->release(); !released) return fail(std::move(released).error());
  return recorded;
}

namespace {

// Hands `visit` the key and time of every first-seen row, the key a view valid during the call.
template <class Visit>
Result<void, ReviewStoreError> visit_first_seen_rows(ReviewStore& store, Visit visit) {
  // Reads the whole table without a filter and leaves the choice of keys to `visit`, so the cost
  // follows the table's size and not the number of keys asked for.
  auto statement = store.db().prepare("SELECT datum_key, first_seen_at_unix_seconds FROM card_first_seen");
  if (!statement) return fail(std::move(statement).error());
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return Ok{};
    // The view belongs to the current row, so a visitor that wants to keep the key must copy it
    // before the next `step`.
    auto key = statement->column_text_view(0);
    if (!key) return fail(std::move(key).error());
    auto seen_at = statement->column_int64(1);
    if (!seen_at) return fail(std::move(seen_at).error());
    visit(*key, *seen_at);
  }
}

}  // namespace

Result<FirstSeenTimes, ReviewStoreError> load_first_seen_times(ReviewStore& store,
                                                               const DatumKeySet& datum_keys) {
  FirstSeenTimes times;
  if (datum_keys.empty()) return times;
  auto visited = visit_first_seen_rows(store, [&](std::string_view key, std::int64_t seen_at) {
    // Keys with no record are left out of the map, so callers must tell a missing entry from a
    // time of 0.
    if (const auto found = datum_keys.find(std::string(key)); found != datum_keys.end())
      times.emplace(*found, seen_at);
  });
  if (!visited) return fail(std::move(visited).error());
  return times;
}

Result<std::vector<std::optional<std::int64_t>>, ReviewStoreError> load_first_seen_times(
    ReviewStore& store, const TextKeyIndex& keys) {
  // One empty slot per key, indexed by the number `find` returns: if b is number 1 of three keys
  // and alone has a record, the result is none, its time, none.
  std::vector<std::optional<std::int64_t>> times(keys.size());
  if (keys.size() == 0) return times;
  auto visited = visit_first_seen_rows(store, [&](std::string_view key, std::int64_t seen_at) {
    if (const auto number = keys.find(key)) times[*number] = seen_at;
  });
  if (!visited) return fail(std::move(visited).error());
  return times;
}

}  // namespace brelin
