/*
 * Deletes temporary files and restore folders that ended processes left behind. A name is first
 * parsed into a leftover, which tells file from folder and yields the process id; names of other
 * forms are skipped. The entry is then deleted only if it has the expected type, is old enough,
 * its process is gone and, for a folder, no restore journal lies beside it. If its time or the
 * journal cannot be read, the entry stays. The program-wide call gathers the folders to search and
 * hands them to the general one.
 */
#include "platform/stale_temporary_files.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/file_ops.h"

namespace brelin {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
// SQLite's rollback journal, log and log index beside a database written under a temporary name.
constexpr std::string_view kTemporarySqliteSuffixes[] = {".tmp-journal", ".tmp-wal", ".tmp-shm"};
constexpr std::string_view kRestorePrefix = ".brelin-restore-";
constexpr std::string_view kPrunePrefix = ".prune-";

// What a name says about a leftover: whether it is a folder, and the process that made it.
struct Leftover {
  bool is_folder = false;
  long process_id = 0;
};

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<long> process_id_of(std::string_view digits) {
  long value = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Refuses numbers too large for long, and zero, which kill would take as the caller's own
  // process group.
  if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || value <= 0)
    return std::nullopt;
  return value;
}

// The process of ".<name>.<pid>.<n><suffix>".
std::optional<long> temporary_name_process(std::string_view name, std::string_view suffix) {
  if (!name.starts_with('.') || !name.ends_with(suffix)) return std::nullopt;
  // For the bare name ".tmp" the length wraps round to the largest size, so rest becomes "tmp" and
  // is refused below for want of a dot.
  std::string_view rest = name.substr(1, name.size() - 1 - suffix.size());
  std::string_view fields[2];
  // Reads from the right, so dots in the name itself do no harm: ".deck.json.412.7.tmp" gives the
  // fields 7 and 412 and leaves "deck.json".
  for (auto& field : fields) {
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || !is_digits(rest.substr(dot + 1))) return std::nullopt;
    field = rest.substr(dot + 1);
    rest = rest.substr(0, dot);
  }
  if (rest.empty()) return std::nullopt;
  return process_id_of(fields[1]);
}

// The process of "<prefix><pid>-<n>.tmp".
std::optional<long> staging_name_process(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(kTemporarySuffix)) return std::nullopt;
  // Both prefixes end in '-', which the suffix lacks, so the two cannot overlap and the length
  // stays at zero or more.
  const std::string_view rest =
      name.substr(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
  // "412-3" gives process 412; "412-3-1" is refused, as "3-1" is not all digits.
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !is_digits(rest.substr(dash + 1))) return std::nullopt;
  const std::string_view digits = rest.substr(0, dash);
  return is_digits(digits) ? process_id_of(digits) : std::nullopt;
}

std::optional<Leftover> leftover_of(std::string_view name) {
  // Only restore staging is a folder: ".brelin-restore-412-3.tmp" gives a folder of process 412,
  // while the forms below give files.
  if (auto pid = staging_name_process(name, kRestorePrefix)) return Leftover{true, *pid};
  if (auto pid = staging_name_process(name, kPrunePrefix)) return Leftover{false, *pid};
  if (auto pid = temporary_name_process(name, kTemporarySuffix)) return Leftover{false, *pid};
  for (const auto suffix : kTemporarySqliteSuffixes) {
    if (auto pid = temporary_name_process(name, suffix)) return Leftover{false, *pid};
  }
  return std::nullopt;
}

// The last change of a regular file or a folder (links not followed), in Unix seconds; none for anything
// else and for the other kind.
std::optional<std::int64_t> change_time(const std::filesystem::path& path, bool folder) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  if (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

// A process that exists, also one of another user's that this one may not signal.
bool process_is_running(long process_id) {
  // Signal 0 sends nothing and only tests for the process. A number reused by a new process counts
  // as running, so the leftover then stays.
  return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

// A restore staging folder that a journal beside it still needs.
bool has_restore_journal(const std::filesystem::path& staging, FileSystem& fs) {
  std::filesystem::path journal = staging;
  journal.replace_extension(".journal");
  auto kind = fs.file_kind(journal, FollowLinks::No);
  // A failed look counts as a journal found, which keeps the folder.
  return !kind || *kind != FileKind::Missing;
}

bool is_stale(const std::filesystem::path& path, const Leftover& leftover, std::int64_t now, FileSystem& fs) {
  const auto changed = change_time(path, leftover.is_folder);
  // An entry exactly at the age limit stays, as does one dated in the future, where the difference
  // is negative.
  if (!changed || now - *changed <= kStaleTemporaryFileSeconds) return false;
  if (process_is_running(leftover.process_id)) return false;
  return !leftover.is_folder || !has_restore_journal(path, fs);
}

bool remove_leftover(const std::filesystem::path& path, const Leftover& leftover, FileSystem& fs) {
  return leftover.is_folder ? fs.remove_tree(path).has_value() : fs.remove_file(path).has_value();
}

// The folders inside `folder` that are no leftovers themselves, links not followed.
std::vector<std::filesystem::path> folders_in(const std::filesystem::path& folder, FileSystem& fs) {
  std::vector<std::filesystem::path> found;
  auto names = fs.list_folder(folder);
  if (!names) return found;
  for (const auto& name : *names) {
    // A leftover folder is judged as a whole; searching inside it could delete single files from a
    // restore that its journal still needs.
    if (leftover_of(name.filename().native())) continue;
    const auto path = folder / name.filename();
    if (auto kind = fs.file_kind(path, FollowLinks::No); kind && *kind == FileKind::Folder)
      found.push_back(path);
  }
  return found;
}

}  // namespace

// Accepts only the plain ".tmp" form; SQLite side files and restore or prune names give false.
bool is_temporary_file_name(std::string_view name) {
  return temporary_name_process(name, kTemporarySuffix).has_value();
}

std::size_t remove_stale_temporary_files(std::span<const std::filesystem::path> folders, const Clock& clock,
                                         FileSystem& fs) {
  const auto now = read_clock_unix_seconds(clock);
  // Without the time no age can be judged, so nothing is removed.
  if (!now) return 0;
  std::size_t removed = 0;
  for (const auto& folder : folders) {
    auto names = fs.list_folder(folder);
    if (!names) continue;
    for (const auto& name : *names) {
      const auto leftover = leftover_of(name.filename().native());
      if (!leftover) continue;
      const auto path = folder / name.filename();
      if (is_stale(path, *leftover, now->unix_seconds, fs) && remove_leftover(path, *leftover, fs)) ++removed;
    }
  }
  return removed;
}

std::size_t remove_stale_program_temporary_files(const ProgramLocation& location, const Clock& clock,
                                                 FileSystem& fs) {
  // Besides the four fixed folders, only the direct subfolders of decks are searched, nothing
  // deeper.
  const auto decks = app_relative_path("decks", location);
  std::vector<std::filesystem::path> folders = {decks, app_relative_path("backups", location),
                                                app_relative_path("reports", location),
                                                app_relative_path(".", location).parent_path()};
  // The audio folders: the voice program writes its temporary files there.
  for (auto& folder : folders_in(decks, fs)) folders.push_back(std::move(folder));
  return remove_stale_temporary_files(folders, clock, fs);
}

}  // namespace brelin
