// Readings of a review database that an opening makes ahead, on a thread of their own over a read-only
// connection of their own, while its own connection waits for the file's quick check; and the judgement
// whether what was read is still what the opening's connection sees.
//
// Threads: a reading is made, asked and destroyed by one thread; it reads on a thread of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "app/deck_items.h"
#include "common/fork_join.h"
#include "engine/review_store.h"
#include "engine/study_item.h"

namespace brelin {

class ReadAhead {
 public:
  // Reads with the reader's connection on the reading's thread; true when the reading passed.
  using Reading = std::function<bool(ReviewStore& reader)>;
  // Also run by take with the opening's connection, after it judged that connection unchanged and before it
  // looks for commits, so that a commit coming after is seen; false refuses the reading.
  using StoreMarking = std::function<bool(ReviewStore& store)>;

  // Starts `read` on the database file at `review_db`. Without a file or a thread nothing is read; under a
  // rollback journal nothing is read either, as the reading would hold off the opening's first writes.
  ReadAhead(const std::filesystem::path& review_db, Reading read);
  // Stops the reading and waits for it. Its connection is to close before the opening's own: the last
  // connection to close folds the write-ahead log into the file, which a read-only one cannot.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Waits for the reading and closes its connection. True when the reading passed, `store` (the opening's
  // own connection to the file) has changed no row and no schema since it began, `mark` (when given)
  // succeeded, and no connection has committed to the file since the reading began.
  bool take(ReviewStore& store, const StoreMarking& mark = nullptr);

 private:
  void run(const Reading& read) noexcept;
  void stop();

  std::optional<ReviewStore> reader_;
  std::optional<std::int64_t> schema_version_;  // the file's when the reading began
  std::int64_t data_version_ = 0;               // the reader's "PRAGMA data_version" then
  bool passed_ = false;
  ForkedWork thread_;  // last, so that it starts once the members above exist
};

// The keys the database holds (list_referenced_keys) read ahead, for an opening that gives its cards ids.
class KeysAhead {
 public:
  explicit KeysAhead(const std::filesystem::path& review_db);

  // The keys, when read and still what `store` sees (ReadAhead::take); none otherwise.
  std::optional<DatumKeySet> take(ReviewStore& store);

 private:
  DatumKeySet keys_;   // before the reading, which fills it from its thread
  ReadAhead reading_;
};

// The deck snapshot of an opening's cards made ahead while the database's quick check runs, with the
// reversed keys the file held when it was read (over a connection of its own, closed once they are read),
// and the marks the first card list reads of the cards alone made with it. Only the reversed keys come from
// the file: the opening hands the snapshot on only when the keys it reads itself, once its database is
// current, are the same.
class ItemsAhead {
 public:
  // Starts making the snapshot of a copy of `cards`. Nothing is made without a file, a thread or a
  // write-ahead log (under a rollback journal a reader would hold off the opening's first writes).
  ItemsAhead(const std::filesystem::path& review_db, std::span<const Datum> cards);
  ItemsAhead(const ItemsAhead&) = delete;
  ItemsAhead& operator=(const ItemsAhead&) = delete;

  // Waits until the making is over, its connection closed.
  void wait() { making_.join(); }
  // Waits, then the snapshot when it was made with exactly `reversed_keys`; none otherwise. The caller
  // vouches that its cards are still the ones given.
  std::optional<DeckItems> take(const DatumKeySet& reversed_keys);

 private:
  void make(const std::filesystem::path& review_db, std::vector<Datum> cards) noexcept;

  std::optional<DeckItems> items_;  // written by the making's thread, read after the join
  ForkedWork making_;               // last, so that it starts once the member above exists
};

}  // namespace brelin
