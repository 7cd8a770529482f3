// The borrow bookkeeping of SharedCell and the messages that end the program on a conflict.
#include "common/shared_cell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace brelin::shared_cell_detail {
namespace {

std::string place_text(const std::source_location& at) {
  return std::string(at.file_name()) + ":" + std::to_string(at.line()) + " (" + at.function_name() + ")";
}

// The names are compared as text, because equal names need not share one address.
bool same_place(const std::source_location& a, const std::source_location& b) {
  return a.line() == b.line() && a.column() == b.column() &&
         std::string_view(a.file_name()) == b.file_name() &&
         std::string_view(a.function_name()) == b.function_name();
}

// Lists the holders in the order they were taken, as in "borrowed shared at A, and at B".
std::string holders_text(const BorrowRecord& record) {
  std::string text = record.exclusive ? "borrowed exclusively at " : "borrowed shared at ";
  for (std::size_t i = 0; i < record.holders.size(); ++i) {
    if (i > 0) text += ", and at ";
    text += place_text(record.holders[i]);
  }
  return text;
}

[[noreturn]] void die_with(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  // Flushed by hand, since abort() runs no destructors and need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void die_on_borrow_conflict(std::string_view cell_name, bool wanted_exclusive,
                            const std::source_location& wanted_at, const BorrowRecord& record) {
  die_with("programming error: " + std::string(cell_name) + " cannot be borrowed " +
           (wanted_exclusive ? "exclusively" : "shared") + " at " + place_text(wanted_at) + " while it is " +
           holders_text(record));
}

// A moved-from cell has no slot and so no name to give; the place of the request is all that can
// be told.
void die_on_empty_cell(const std::source_location& wanted_at) {
  die_with("programming error: a moved-from shared cell was borrowed at " + place_text(wanted_at));
}

// The place is the one inside SharedCell's destructor or move assignment that made the check; the
// holders tell which guards were still alive.
void die_on_dropped_while_borrowed(std::string_view cell_name, const std::source_location& at,
                                   const BorrowRecord& record) {
  die_with("programming error: the value of " + std::string(cell_name) + " was dropped at " + place_text(at) +
           " while it is " + holders_text(record));
}

void take_shared(std::string_view cell_name, BorrowRecord& record, const std::source_location& at) {
  // Checked before the record changes, so the message lists the earlier holders and not the
  // refused request.
  if (record.exclusive) die_on_borrow_conflict(cell_name, false, at, record);
  ++record.shared_count;
  record.holders.push_back(at);
}

void take_exclusive(std::string_view cell_name, BorrowRecord& record, const std::source_location& at) {
  // An exclusive borrow needs the cell entirely free: one shared holder, or an exclusive one from
  // the same caller, is enough to refuse it.
  if (record.exclusive || record.shared_count > 0) die_on_borrow_conflict(cell_name, true, at, record);
  record.exclusive = true;
  record.holders.push_back(at);
}

void release(BorrowRecord& record, const std::source_location& at) {
  // Shared and exclusive borrows never overlap, so the flag alone tells which kind is ending.
  if (record.exclusive) {
    record.exclusive = false;
  } else {
    --record.shared_count;
  }
  // Two guards taken at one place are interchangeable, so removing either one keeps the list right.
  const auto held = std::find_if(record.holders.begin(), record.holders.end(),
                                 [&](const std::source_location& place) { return same_place(place, at); });
  // Erases one entry, not every match: after two shared borrows from one line, the first release
  // leaves a count of 1 and one holder.
  if (held != record.holders.end()) record.holders.erase(held);
}

}  // namespace brelin::shared_cell_detail
