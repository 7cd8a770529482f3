/*
 * Lets SQL statements translate keys through an in-memory table of renames. MovedKeyTable packs
 * old and new keys into one buffer and indexes them by open addressing. MovedKeyFunction registers
 * an SQL function whose callback asks its Lookup, which tries the last hit before searching the
 * table. Throughout, a view with a null data pointer means that the key was not renamed, which
 * keeps it distinct from an empty new key.
 */
#include "engine/moved_key_function.h"

#include <sqlite3.h>

#include <bit>
#include <functional>

#include "engine/review_store_maintenance.h"

namespace brelin {
namespace {

std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Returning without setting a result yields SQL NULL, so unless keys are kept, NULL stands for
// both an unrenamed key and an argument that is not text.
void moved_key(sqlite3_context* context, int /*argument_count*/, sqlite3_value** arguments) {
  auto& lookup = *static_cast<MovedKeyFunction::Lookup*>(sqlite3_user_data(context));
  const bool keep_key = lookup.kept() == KeptKeyResult::Key;
  if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT) {
    if (keep_key) sqlite3_result_value(context, arguments[0]);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  if (text == nullptr) {  // out of memory: the move fails instead of skipping the row
    sqlite3_result_error_nomem(context);
    return;
  }
  const std::string_view key(text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
  if (const std::string_view new_key = lookup.find(key); new_key.data() != nullptr) {
    // SQLITE_STATIC makes SQLite use the bytes without copying them, which works because the view
    // points into the table's buffer and not into the argument.
    sqlite3_result_text(context, new_key.data(), static_cast<int>(new_key.size()), SQLITE_STATIC);
  } else if (keep_key) {
    sqlite3_result_value(context, arguments[0]);
  }
}

}  // namespace

// A power-of-two size lets a mask replace the modulo, and since fewer than half the slots are ever
// used, each probe meets a free one and ends: 3 renames give 8 slots, none give 2.
MovedKeyTable::MovedKeyTable(std::span<const DatumKeyRename> renames)
    : slots_(std::bit_ceil(renames.size() * 2 + 2)) {
  std::size_t text_size = 0;
  for (const DatumKeyRename& rename : renames) text_size += rename.old_key.size() + rename.new_key.size();
  text_.reserve(text_size);
  const std::uint64_t mask = slots_.size() - 1;
  for (const DatumKeyRename& rename : renames) {
    const std::uint64_t hash = hash_of(rename.old_key);
    if (slot_of(rename.old_key, hash)->used) continue;  // an earlier rename of the key wins
    std::uint64_t at = hash & mask;
    while (slots_[at].used) at = (at + 1) & mask;
    slots_[at] = Slot{hash, static_cast<std::uint32_t>(text_.size()),
                      static_cast<std::uint32_t>(rename.old_key.size()),
                      static_cast<std::uint32_t>(rename.new_key.size()), true};
    // Each new key directly follows its old key: find reaches it by adding old_size, and
    // Lookup::look_up steps back from it by the old key's length.
    text_.append(rename.old_key).append(rename.new_key);
  }
}

const MovedKeyTable::Slot* MovedKeyTable::slot_of(std::string_view key, std::uint64_t hash) const {
  const std::uint64_t mask = slots_.size() - 1;
  for (std::uint64_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (!slot.used || (slot.hash == hash && old_key(slot) == key)) return &slot;
  }
}

std::string_view MovedKeyTable::find(std::string_view key) const {
  const Slot& slot = *slot_of(key, hash_of(key));
  if (!slot.used) return {};
  return {text_.data() + slot.old_at + slot.old_size, slot.new_size};
}

std::string_view MovedKeyFunction::Lookup::find(std::string_view key) {
  const std::string_view new_key = look_up(key);
  if (new_key.data() != nullptr) ++moved_keys_;
  return new_key;
}

std::string_view MovedKeyFunction::Lookup::look_up(std::string_view key) {
  if (last_new_key_.data() != nullptr && key == last_old_key_) return last_new_key_;
  const std::string_view new_key = moved_.find(key);
  if (new_key.data() == nullptr) return {};
  // Views into the table: SQLite calls this inside its scan, where nothing may allocate and throw.
  last_old_key_ = std::string_view(new_key.data() - key.size(), key.size());
  last_new_key_ = new_key;
  return new_key;
}

MovedKeyFunction::MovedKeyFunction(sqlite3* db, const MovedKeyTable& moved, KeptKeyResult kept)
    : db_(db),
      name_(kept == KeptKeyResult::Null ? kMovedKeyFunction : kKeyAfterMoveFunction),
      lookup_(moved, kept) {
  // SQLite keeps the address of lookup_ and hands it to moved_key on each call, so this object
  // must stay in place while the function is registered.
  registered_ =
      sqlite3_create_function_v2(db_, name_, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                 &lookup_, moved_key, nullptr, nullptr, nullptr) == SQLITE_OK;
}

MovedKeyFunction::~MovedKeyFunction() {
  if (registered_) {
    // Null callbacks remove the function with this name, argument count and encoding, so these
    // must match the registration. Without this the connection would keep a pointer to the
    // destroyed lookup_.
    sqlite3_create_function_v2(db_, name_, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace brelin
