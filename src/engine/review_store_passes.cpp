// Storing study passes and reading back those that touch a set of cards.
#include "engine/review_store_passes.h"

#include <iterator>
#include <unordered_set>
#include <utility>

#include "engine/review_store_rows.h"

namespace brelin {
namespace {

// Stores a study pass with its answers in one transaction, and finds the passes that hold a wanted
// key. Loading makes two separate reads: the pass rows come back in time order, each paired here
// with its row id, and a join of items with answers collects the ids of passes holding a wanted
// key. The two are matched in memory by that id, which is then dropped, because ReviewPass has no
// field for it. Both public loaders share this path and differ only in the key test they hand
// down.
struct StoredPass {
  std::int64_t id = 0;
  ReviewPass pass;
};

// Columns are read by position, so the order of `fields` must match the column list selected in
// `read_all_passes`; adding or moving a column means changing both.
Result<StoredPass, ReviewStoreError> read_pass_row(const SqliteStatement& row) {
  StoredPass stored;
  ReviewPass& pass = stored.pass;
  std::int64_t was_scheduled = 0;
  std::int64_t ended_early = 0;
  // The array holds pointers to one type only, so the two flags are read into integer locals first
  // and turned into bools after the loop.
  std::int64_t* const fields[] = {
      &stored.id,   &pass.started_at,        &pass.finished_at,     &was_scheduled,
      &ended_early, &pass.initial_questions, &pass.total_questions, &pass.unique_cards_reviewed};
  for (int column = 0; column < static_cast<int>(std::size(fields)); ++column) {
    auto value = row.column_int64(column);
    if (!value) return fail(std::move(value).error());
    *fields[column] = *value;
  }
  pass.was_scheduled = was_scheduled != 0;
  pass.ended_early = ended_early != 0;
  return stored;
}

// The ORDER BY here decides the order callers see, since the later filter keeps it; the id settles
// passes that started in the same second.
Result<std::vector<StoredPass>, ReviewStoreError> read_all_passes(ReviewStore& store) {
  auto statement = store.db().prepare(
      "SELECT id, started_at_unix_seconds, finished_at_unix_seconds, was_scheduled, ended_early, "
      "initial_questions, total_questions, unique_cards_reviewed FROM review_passes "
      "ORDER BY started_at_unix_seconds, id");
  if (!statement) return fail(std::move(statement).error());
  return review_rows::collect_rows<StoredPass>(*statement, read_pass_row);
}

// The passes with an answer whose key `is_wanted`.
template <class IsWanted>
Result<std::unordered_set<std::int64_t>, ReviewStoreError> passes_answering_keys(ReviewStore& store,
                                                                                 IsWanted is_wanted) {
  // The join gives one row per answer, so a pass with 20 answers turns up 20 times and the set
  // folds its matches into one id.
  auto statement = store.db().prepare(
      "SELECT review_pass_items.pass_id, review_events.datum_key FROM review_pass_items "
      "JOIN review_events ON review_events.id = review_pass_items.review_event_id");
  if (!statement) return fail(std::move(statement).error());
  std::unordered_set<std::int64_t> pass_ids;
  while (true) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return pass_ids;
    auto pass_id = statement->column_int64(0);
    if (!pass_id) return fail(std::move(pass_id).error());
    // The key is a view into the current row, so it has to be tested before the next `step`.
    auto key = statement->column_text_view(1);
    if (!key) return fail(std::move(key).error());
    if (is_wanted(*key)) pass_ids.insert(*pass_id);
  }
}

template <class IsWanted>
Result<std::vector<ReviewPass>, ReviewStoreError> passes_touching(ReviewStore& store, IsWanted is_wanted) {
  std::vector<ReviewPass> touching;
  auto passes = read_all_passes(store);
  if (!passes) return fail(std::move(passes).error());
  auto pass_ids = passes_answering_keys(store, is_wanted);
  if (!pass_ids) return fail(std::move(pass_ids).error());
  // Walking the ordered passes rather than the unordered ids keeps the order: passes 3, 7, 9 with
  // ids {9, 3} give 3, then 9.
  for (StoredPass& stored : *passes) {
    if (pass_ids->contains(stored.id)) touching.push_back(stored.pass);
  }
  return touching;
}

}  // namespace

Result<std::int64_t, ReviewStoreError> insert_review_pass(ReviewStore& store, const NewReviewPass& pass) {
  auto transaction = WriteTransaction::begin(store.db());
  if (!transaction) return fail(std::move(transaction).error());
  if (auto inserted = review_rows::run_statement(
          store.db(),
          "INSERT INTO review_passes (started_at_unix_seconds, finished_at_unix_seconds, was_scheduled, "
          "ended_early, initial_questions, total_questions, unique_cards_reviewed) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
          pass.started_at, pass.finished_at, pass.was_scheduled, pass.ended_early, pass.initial_questions,
          pass.total_questions, pass.unique_cards_reviewed);
      !inserted) {
    return fail(std::move(inserted).error());
  }
  // Read before the items are inserted, as a later insert can change the connection's last row id.
  const std::int64_t pass_id = store.db().last_insert_rowid();
  if (!pass.items.empty()) {
    auto insert = store.db().prepare(
        "INSERT INTO review_pass_items (pass_id, review_event_id, position, was_repeat) VALUES (?1, ?2, ?3, "
        "?4)");
    if (!insert) return fail(std::move(insert).error());
    // The position stored is the one the item carries, not its index in the vector, so the caller
    // must number the items.
    for (const ReviewPassItem& item : pass.items) {
      if (auto done = review_rows::rerun_statement(*insert, pass_id, item.review_event_id, item.position,
                                                   item.was_repeat);
          !done) {
        return fail(std::move(done).error());
      }
    }
  }
  // The id is handed out only after the commit succeeds, so a caller never holds the id of a pass
  // that was not kept.
  if (auto committed = transaction->commit(); !committed) return fail(std::move(committed).error());
  return pass_id;
}

Result<std::vector<ReviewPass>, ReviewStoreError> load_review_passes_touching_keys(
    ReviewStore& store, const DatumKeySet& datum_keys) {
  if (datum_keys.empty()) return std::vector<ReviewPass>();
  // The set is searched by std::string, so each answer row costs a temporary string here; the
  // TextKeyIndex overload looks the view up directly.
  return passes_touching(store, [&](std::string_view key) { return datum_keys.contains(std::string(key)); });
}

Result<std::vector<ReviewPass>, ReviewStoreError> load_review_passes_touching_keys(ReviewStore& store,
                                                                                   const TextKeyIndex& keys) {
  if (keys.size() == 0) return std::vector<ReviewPass>();
  return passes_touching(store, [&](std::string_view key) { return keys.find(key).has_value(); });
}

}  // namespace brelin
