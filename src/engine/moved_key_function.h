// The SQL function brelin_moved_key(key) behind a large key move: each answer's new key looked up in memory.
// Internal to the review store's sources.
//
// Threads: only the connection's own thread calls the function, during the statements of the move.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace brelin {

struct DatumKeyRename;

inline constexpr const char* kMovedKeyFunction = "brelin_moved_key";

// The new key of each old key of the given renames, the first rename of an old key winning. Both keys of a
// rename sit side by side in one block of text and the slots are one flat array, so a look-up touches two
// places in memory; a map of nodes cost a miss per node and per key, once for each of a million answers.
class MovedKeyTable {
 public:
  explicit MovedKeyTable(std::span<const DatumKeyRename> renames);

  // The new key of `key`, or none (empty data) when it does not move. The text lives as long as the table.
  std::string_view find(std::string_view key) const;

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t old_at = 0;  // offset of the old key in text_, the new key following it
    std::uint32_t old_size = 0;
    std::uint32_t new_size = 0;
    bool used = false;
  };
  std::string_view old_key(const Slot& slot) const { return {text_.data() + slot.old_at, slot.old_size}; }
  const Slot* slot_of(std::string_view key, std::uint64_t hash) const;

  std::string text_;
  std::vector<Slot> slots_;  // a power of two, at most half full
};

inline constexpr const char* kKeyAfterMoveFunction = "brelin_key_after_move";

// What the function gives for a key that does not move: NULL (brelin_moved_key, for a move of rows where
// they lie, which picks the rows that move) or the key itself (brelin_key_after_move, for a copy of every
// row).
enum class KeptKeyResult { Null, Key };

// Makes brelin_moved_key or brelin_key_after_move callable in the connection's own statements (never in the
// schema's) while alive: the new key of a text key that moves, else what `kept` says. A key stored as a blob
// never matches, as it would not in a comparison with the text of a rename.
class MovedKeyFunction {
 public:
  MovedKeyFunction(sqlite3* db, const MovedKeyTable& moved, KeptKeyResult kept = KeptKeyResult::Null);
  ~MovedKeyFunction();
  MovedKeyFunction(const MovedKeyFunction&) = delete;
  MovedKeyFunction& operator=(const MovedKeyFunction&) = delete;
  bool registered() const { return registered_; }
  // The calls so far that gave a new key.
  std::uint64_t moved_keys() const { return lookup_.moved_keys(); }

  // The look-up the function runs. The move asks a moving key twice in a row (to pick the row, then to set
  // it), so the last key found is kept and the second asking costs a comparison instead of a look-up. A row
  // whose key stays is never set, so only found keys are kept.
  class Lookup {
   public:
    Lookup(const MovedKeyTable& moved, KeptKeyResult kept) : moved_(moved), kept_(kept) {}
    std::string_view find(std::string_view key);
    KeptKeyResult kept() const { return kept_; }
    std::uint64_t moved_keys() const { return moved_keys_; }

   private:
    std::string_view look_up(std::string_view key);

    const MovedKeyTable& moved_;
    KeptKeyResult kept_;
    std::uint64_t moved_keys_ = 0;
    std::string_view last_old_key_;  // both views into the table's text; empty data until a key is found
    std::string_view last_new_key_;
  };

 private:
  sqlite3* db_;
  const char* name_;
  Lookup lookup_;
  bool registered_ = false;
};

}  // namespace brelin
