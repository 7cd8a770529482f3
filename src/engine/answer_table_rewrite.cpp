/*
 * Rewrites review_events by renaming it aside, creating it anew, copying the rows across in id
 * order with their moved keys, and dropping the old table. The caller first asks whether foreign
 * keys are off, then runs the rewrite inside its own transaction, since a failure midway leaves
 * the finished steps for that transaction to undo.
 */
#include "engine/answer_table_rewrite.h"

#include <sqlite3.h>

#include <string>

#include "engine/review_store_schema.h"

namespace brelin {
namespace {

namespace schema = review_schema;

constexpr std::string_view kSetAside = "brelin_review_events_before_move";

// Renames leave other tables' references alone while alive: the pass items must go on naming review_events,
// which the fresh table takes over.
class ReferencesStayOnRename {
 public:
  explicit ReferencesStayOnRename(SqliteDb& db) : db_(db) {
    on_ = static_cast<bool>(db_.execute("PRAGMA legacy_alter_table = ON"));
  }
  ~ReferencesStayOnRename() { (void)db_.execute("PRAGMA legacy_alter_table = OFF"); }
  ReferencesStayOnRename(const ReferencesStayOnRename&) = delete;
  ReferencesStayOnRename& operator=(const ReferencesStayOnRename&) = delete;
  bool on() const { return on_; }

 private:
  SqliteDb& db_;
  bool on_ = false;
};

std::string set_aside_sql() { return "ALTER TABLE review_events RENAME TO " + std::string(kSetAside) + ";"; }

std::string copy_sql() {
  // Where the SQL function gives NULL for a key, coalesce keeps the old one.
  return schema::create_table("review_events", schema::kReviewEventsColumns, false) +
         "INSERT INTO review_events (id, datum_key, reviewed_at_unix_seconds, prompt_guess, recall_feedback) "
         "SELECT id, coalesce(" +
         std::string(kMovedKeyFunction) +
         "(datum_key), datum_key), reviewed_at_unix_seconds, prompt_guess, recall_feedback FROM " +
         std::string(kSetAside) + " ORDER BY id;";
}

// The set-aside table's sequence (its highest id ever) becomes the fresh table's, then the old rows go.
std::string finish_sql() {
  const std::string aside(kSetAside);
  // The copy gave review_events a sequence row of its own, which must go before the old row takes
  // that name. If id 9 was handed out but the highest row left is 7, the copy's row says 7 and the
  // old one 9, so the next answer gets 10.
  return "DELETE FROM sqlite_sequence WHERE name = 'review_events';"
         "UPDATE sqlite_sequence SET name = 'review_events' WHERE name = '" +
         aside + "';DROP TABLE " + aside + ";";
}

}  // namespace

Result<bool, ReviewStoreError> answer_table_can_be_rewritten(ReviewStore& store) {
  auto enforced = schema::foreign_keys_enforced(store);
  if (!enforced) return fail(std::move(enforced).error());
  return !*enforced;
}

Result<std::uint64_t, ReviewStoreError> rewrite_answers_with_moved_keys(ReviewStore& store,
                                                                        const MovedKeyFunction& function) {
  {
    // The inner scope ends the setting as soon as the rename is done, before the copy.
    const ReferencesStayOnRename references(store.db());
    if (!references.on())
      return fail(ReviewStoreError::Sqlite{SQLITE_MISUSE, "legacy_alter_table could not be set"});
    if (auto set_aside = store.db().execute(set_aside_sql()); !set_aside)
      return fail(std::move(set_aside).error());
  }
  // The counter may already have run before this copy, so only the difference is returned.
  const std::uint64_t given_before = function.keys_given();
  if (auto copied = store.db().execute(copy_sql()); !copied) return fail(std::move(copied).error());
  const std::uint64_t moved = function.keys_given() - given_before;
  if (auto finished = store.db().execute(finish_sql()); !finished) return fail(std::move(finished).error());
  return moved;
}

}  // namespace brelin
