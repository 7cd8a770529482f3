#include "backups/entry_kinds.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <string>

namespace brelin {

namespace {

FileHandle open_folder_at(int parent, const char* name) {
  return FileHandle(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The kind of a listed entry: from the listing where the file system gives it, else looked up. Missing
// when the entry has gone since.
std::optional<FileKind> kind_of_entry(int folder, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return FileKind::Regular;
    case DT_DIR:
      return FileKind::Folder;
    case DT_LNK:
      return FileKind::SymbolicLink;
    case DT_UNKNOWN:
      break;
    default:
      return FileKind::Other;
  }
  struct stat info {};
  if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) return kind_of_mode(info.st_mode);
  if (errno == ENOENT) return FileKind::Missing;
  return std::nullopt;
}

std::string_view folder_of(std::string_view relative) {
  const auto slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

}  // namespace

EntryKinds::EntryKinds(const std::filesystem::path& base, const std::vector<std::string_view>& sorted_paths)
    : sorted_paths_(sorted_paths) {
  // The base itself may be reached through a link, as a deck folder may be.
  FileHandle folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.is_open())
    list(std::move(folder), {});
  else if (errno != ENOENT)
    unread_.insert({});
}

// Records the entries of `folder` that the paths name, and lists those of them that are folders the paths
// go on into.
void EntryKinds::list(FileHandle folder, std::string_view relative) {
  const auto close = [](DIR* opened) { ::closedir(opened); };
  const std::unique_ptr<DIR, decltype(close)> dir(::fdopendir(folder.fd()), close);
  if (!dir) {
    unread_.insert(relative);
    return;
  }
  folder.release();
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) unread_.insert(relative);
      return;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const auto path =
        named(relative.empty() ? std::string(name) : std::string(relative) + '/' + std::string(name));
    if (!path) continue;
    const auto kind = kind_of_entry(::dirfd(dir.get()), *entry);
    if (kind == FileKind::Missing) continue;
    found_.emplace(*path, kind);
    if (kind != FileKind::Folder || !lies_below(*path)) continue;
    // Each level down holds a folder open: below a path longer than any the install could name, nothing
    // is told.
    FileHandle inner;
    if (path->size() < PATH_MAX) inner = open_folder_at(::dirfd(dir.get()), entry->d_name);
    if (inner.is_open())
      list(std::move(inner), *path);
    else
      unread_.insert(*path);
  }
}

// `path` as a view into the path it is or the first that lies below it; none when no path is or does.
std::optional<std::string_view> EntryKinds::named(std::string_view path) const {
  const auto at = std::lower_bound(sorted_paths_.begin(), sorted_paths_.end(), path);
  if (at != sorted_paths_.end() && *at == path) return at->substr(0, path.size());
  return lies_below(path);
}

std::optional<std::string_view> EntryKinds::lies_below(std::string_view folder) const {
  const std::string prefix = std::string(folder) + '/';
  const auto at = std::lower_bound(sorted_paths_.begin(), sorted_paths_.end(), std::string_view(prefix));
  if (at == sorted_paths_.end() || !at->starts_with(prefix)) return std::nullopt;
  return at->substr(0, folder.size());
}

std::optional<FileKind> EntryKinds::kind(std::string_view relative) const {
  if (const auto found = found_.find(relative); found != found_.end()) return found->second;
  if (!unread_.empty() && unread_.contains(folder_of(relative))) return std::nullopt;
  return FileKind::Missing;
}

std::optional<FileKind> EntryKinds::kind_through_folders(std::string_view relative) const {
  // The listing went down through real folders only, so whatever it found lies below real folders, and
  // the folders of a path found as real folders are a run from the base: the first one that is not is
  // found by halving, where a look at each would cost a bundle of deep steps their depth squared.
  std::vector<std::size_t> ends;
  for (std::size_t end = relative.find('/'); end != std::string_view::npos; end = relative.find('/', end + 1))
    ends.push_back(end);
  const auto is_real_folder = [this, relative](std::size_t end) {
    const auto found = found_.find(relative.substr(0, end));
    return found != found_.end() && found->second == FileKind::Folder;
  };
  const auto first_not_real = std::partition_point(ends.begin(), ends.end(), is_real_folder);
  if (first_not_real == ends.end()) return kind(relative);
  const auto kind = this->kind(relative.substr(0, *first_not_real));
  return kind == FileKind::Missing ? kind : std::nullopt;
}

}  // namespace brelin
