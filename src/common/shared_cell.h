// SharedCell<T>: a single-threaded cell whose value is reached only through scoped borrows.
//
// Any number of shared borrows (read access), or exactly one exclusive borrow (write access), may be held at
// a time. Asking for a borrow that conflicts with one still held is a programming error: the program writes a
// message naming both borrows (the cell's name and the source places that asked for them) to standard error
// and ends. A borrow is released when its guard goes away, on every path.
//
// The value lives on the heap, so a cell can be moved (its guards keep pointing at the same value) and T need
// not be movable. A moved-from cell holds nothing; borrowing it ends the program as well.
//
// The borrow methods are const: a cell held inside another value can be borrowed exclusively while that
// outer value is itself only borrowed shared (the inner cell is the only part that changes).
//
// Threads: one thread only (the GUI thread); the borrow counts are not atomic.
#pragma once

#include <cstddef>
#include <memory>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

namespace brelin {

namespace shared_cell_detail {

// Who holds a cell, for the message of a conflicting borrow.
struct BorrowRecord {
  std::size_t shared_count = 0;
  bool exclusive = false;
  // The places of the borrows held, in the order they were taken.
  std::vector<std::source_location> holders;
};

// Ends the program with the message of a refused borrow.
[[noreturn]] void die_on_borrow_conflict(std::string_view cell_name, bool wanted_exclusive,
                                         const std::source_location& wanted_at, const BorrowRecord& record);
[[noreturn]] void die_on_empty_cell(const std::source_location& wanted_at);
[[noreturn]] void die_on_dropped_while_borrowed(std::string_view cell_name, const std::source_location& at,
                                                const BorrowRecord& record);

void take_shared(std::string_view cell_name, BorrowRecord& record, const std::source_location& at);
void take_exclusive(std::string_view cell_name, BorrowRecord& record, const std::source_location& at);
void release(BorrowRecord& record, const std::source_location& at);

}  // namespace shared_cell_detail

template <class T>
class SharedCell;

// Read access to the value of a SharedCell until the guard goes away. Move-only.
template <class T>
class SharedBorrow {
 public:
  SharedBorrow(SharedBorrow&& other) noexcept
      : value_(std::exchange(other.value_, nullptr)), record_(other.record_), at_(other.at_) {}
  SharedBorrow& operator=(SharedBorrow&&) = delete;
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;
  ~SharedBorrow() {
    if (value_) shared_cell_detail::release(*record_, at_);
  }

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_; }

 private:
  friend class SharedCell<T>;
  SharedBorrow(const T* value, shared_cell_detail::BorrowRecord* record, std::source_location at)
      : value_(value), record_(record), at_(at) {}

  const T* value_;
  shared_cell_detail::BorrowRecord* record_;
  std::source_location at_;
};

// Write access to the value of a SharedCell until the guard goes away. Move-only.
template <class T>
class ExclusiveBorrow {
 public:
  ExclusiveBorrow(ExclusiveBorrow&& other) noexcept
      : value_(std::exchange(other.value_, nullptr)), record_(other.record_), at_(other.at_) {}
  ExclusiveBorrow& operator=(ExclusiveBorrow&&) = delete;
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
  ~ExclusiveBorrow() {
    if (value_) shared_cell_detail::release(*record_, at_);
  }

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  friend class SharedCell<T>;
  ExclusiveBorrow(T* value, shared_cell_detail::BorrowRecord* record, std::source_location at)
      : value_(value), record_(record), at_(at) {}

  T* value_;
  shared_cell_detail::BorrowRecord* record_;
  std::source_location at_;
};

template <class T>
class SharedCell {
 public:
  // `name` (a literal or other text that outlives the cell) names the cell in the conflict message.
  template <class... Args>
  explicit SharedCell(std::string_view name, std::in_place_t, Args&&... args)
      : slot_(std::make_unique<Slot>(name, std::forward<Args>(args)...)) {}
  SharedCell(std::string_view name, T value) : SharedCell(name, std::in_place, std::move(value)) {}

  SharedCell(SharedCell&&) noexcept = default;
  // Dropping a value while one of its borrows is held (by assignment or destruction) is a programming error
  // like a conflicting borrow.
  SharedCell& operator=(SharedCell&& other) noexcept {
    die_if_borrowed();
    slot_ = std::move(other.slot_);
    return *this;
  }
  SharedCell(const SharedCell&) = delete;
  SharedCell& operator=(const SharedCell&) = delete;
  ~SharedCell() { die_if_borrowed(); }

  // Read access; ends the program while an exclusive borrow is held.
  [[nodiscard]] SharedBorrow<T> borrow(std::source_location at = std::source_location::current()) const {
    Slot& slot = checked_slot(at);
    shared_cell_detail::take_shared(slot.name, slot.record, at);
    return SharedBorrow<T>(&slot.value, &slot.record, at);
  }

  // Write access; ends the program while any borrow is held.
  [[nodiscard]] ExclusiveBorrow<T> borrow_mut(
      std::source_location at = std::source_location::current()) const {
    Slot& slot = checked_slot(at);
    shared_cell_detail::take_exclusive(slot.name, slot.record, at);
    return ExclusiveBorrow<T>(&slot.value, &slot.record, at);
  }

  // Replaces the value under an exclusive borrow taken for the moment of the assignment.
  void replace(T value, std::source_location at = std::source_location::current()) const {
    *borrow_mut(at) = std::move(value);
  }

  // True while a borrow of either kind is held.
  bool is_borrowed() const { return slot_ && (slot_->record.exclusive || slot_->record.shared_count > 0); }

 private:
  struct Slot {
    template <class... Args>
    explicit Slot(std::string_view cell_name, Args&&... args)
        : name(cell_name), value(std::forward<Args>(args)...) {}
    std::string_view name;
    T value;
    shared_cell_detail::BorrowRecord record;
  };

  void die_if_borrowed(std::source_location at = std::source_location::current()) const {
    if (is_borrowed()) shared_cell_detail::die_on_dropped_while_borrowed(slot_->name, at, slot_->record);
  }

  Slot& checked_slot(const std::source_location& at) const {
    if (!slot_) shared_cell_detail::die_on_empty_cell(at);
    return *slot_;
  }

  std::unique_ptr<Slot> slot_;
};

}  // namespace brelin
