// The bytes of a restore journal: NUL-terminated fields, a header, the deck's file name, the safety
// backup, then one field a step. Internal to src/backups; restore_journal.h has the public half.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "backups/restore_journal.h"
#include "common/result.h"
#include "platform/file_ops.h"

namespace brelin {

// "the restore journal is damaged" (InvalidData).
FileOpError damaged_journal();

bool is_journal_header(std::string_view field);

// The NUL-terminated fields of a journal's bytes, one at a time.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : rest_(bytes) {}
  bool at_end() const { return rest_.empty(); }
  // The next field; none when it is not terminated.
  std::optional<std::string_view> next() {
    const auto end = rest_.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    const auto field = rest_.substr(0, end);
    rest_.remove_prefix(end + 1);
    return field;
  }

 private:
  std::string_view rest_;
};

// Builds a journal from its fields in order, so that a journal read a piece at a time is never held whole
// beside its steps. See decode_install_journal for what makes a journal damaged.
class JournalDecoder {
 public:
  // False once a field is bad; later ones are not looked at.
  bool add(std::string_view field);
  // The journal once every field was added, taken out of the decoder. Errors: damaged_journal().
  [[nodiscard]] Result<InstallJournal, FileOpError> take_journal();
  // The safety backup, once its field was added and when it names one; for telling the user of a damaged
  // journal too.
  const std::optional<std::filesystem::path>& safety_backup() const { return journal_.safety_backup; }

 private:
  bool add_step(std::string_view field);

  std::size_t fields_ = 0;
  std::size_t components_ = 0;
  bool damaged_ = false;
  InstallJournal journal_;
};

}  // namespace brelin
