#include "backups/restore_journal_coding.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "backups/deck_bundle.h"

namespace brelin {

namespace {

constexpr std::string_view kJournalHeader = "brelin-restore-journal-1";
constexpr std::string_view kPutBackHeader = "brelin-restore-journal-1-put-back";
constexpr char kFolderStep = 'd';
constexpr char kFileStep = 'f';

// The number of components of a relative path, told from its text; none when one is empty, "." or "..".
// An empty one also keeps one spelling a target: "a//b" names "a/b" too, and would pass the check for a
// step listed twice.
std::optional<std::size_t> safe_component_count(std::string_view path) {
  std::size_t count = 0;
  for (;;) {
    const auto end = std::min(path.find('/'), path.size());
    const auto part = path.substr(0, end);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    ++count;
    if (end == path.size()) return count;
    path.remove_prefix(end + 1);
  }
}

bool is_step_field(std::string_view field) {
  return field.size() >= 2 && (field[0] == kFolderStep || field[0] == kFileStep);
}

// Compared as text: a path's comparison walks its components, too slow for a bundle's worth of steps.
bool names_a_target_twice(const std::vector<InstallStep>& steps) {
  std::unordered_set<std::string_view> targets;
  targets.reserve(steps.size());
  return std::any_of(steps.begin(), steps.end(), [&targets](const InstallStep& step) {
    return !targets.insert(step.target_path).second;
  });
}

}  // namespace

FileOpError damaged_journal() {
  return FileOpError{IoErrorKind::InvalidData, "the restore journal is damaged"};
}

bool is_journal_header(std::string_view field) { return field == kJournalHeader || field == kPutBackHeader; }

bool JournalDecoder::add(std::string_view field) {
  if (damaged_) return false;
  switch (fields_++) {
    case 0:
      damaged_ = !is_journal_header(field);
      journal_.put_back = field == kPutBackHeader;
      break;
    case 1:
      damaged_ = field.empty();
      journal_.deck_file_name = field;
      break;
    case 2:
      if (!field.empty()) journal_.safety_backup = std::filesystem::path(field);
      break;
    default:
      damaged_ = !add_step(field);
  }
  return !damaged_;
}

bool JournalDecoder::add_step(std::string_view field) {
  if (journal_.steps.size() == kMaxBundleEntries || !is_step_field(field)) return false;
  const auto components = safe_component_count(field.substr(1));
  if (!components || (components_ += *components) > kMaxJournalComponents) return false;
  journal_.steps.push_back({std::string(field.substr(1)), field[0] == kFolderStep});
  return true;
}

Result<InstallJournal, FileOpError> JournalDecoder::take_journal() {
  if (damaged_ || fields_ < 3 || names_a_target_twice(journal_.steps)) return Err{damaged_journal()};
  return std::move(journal_);
}

std::string encode_install_journal(const InstallJournal& journal) {
  std::string bytes;
  auto field = [&bytes](std::string_view text) {
    bytes += text;
    bytes += '\0';
  };
  field(journal.put_back ? kPutBackHeader : kJournalHeader);
  field(journal.deck_file_name);
  field(journal.safety_backup ? journal.safety_backup->native() : std::string());
  for (const auto& step : journal.steps) {
    field((step.is_directory ? kFolderStep : kFileStep) + step.target_path);
  }
  return bytes;
}

Result<InstallJournal, FileOpError> decode_install_journal(std::string_view bytes) {
  JournalDecoder decoder;
  FieldReader fields(bytes);
  while (!fields.at_end()) {
    const auto field = fields.next();
    if (!field || !decoder.add(*field)) return Err{damaged_journal()};
  }
  return decoder.take_journal();
}

bool install_journal_fits(const InstallJournal& journal, const std::filesystem::path& backup_folder) {
  // The backup's name is chosen only once the deck is backed up; no file name is longer than this.
  constexpr std::size_t kLongestFileName = 255;
  std::size_t bytes = kJournalHeader.size() + journal.deck_file_name.size() + 3;
  if (journal.safety_backup) bytes += backup_folder.native().size() + 1 + kLongestFileName;
  std::size_t components = 0;
  for (const auto& step : journal.steps) {
    bytes += step.target_path.size() + 2;
    components += std::count(step.target_path.begin(), step.target_path.end(), '/') + 1;
  }
  return bytes <= kMaxJournalBytes && components <= kMaxJournalComponents;
}

}  // namespace brelin
