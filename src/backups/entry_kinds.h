// The kinds of the entries that many relative paths name below one folder, told by listing each folder on
// their way once: a journal of a bundle's worth of steps then costs one pass over each folder it names,
// where a look-up of every folder of every step would take seconds.
//
// Internal to src/backups. Links below the base are never followed. Holds views into the paths it is given,
// which must outlive it. Any thread may build one; it is not shared between threads.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file_system.h"

namespace brelin {

class EntryKinds {
 public:
  // Lists `base` and each folder below it that one of `sorted_paths` lies in. The paths are relative, with
  // '/' between components and none empty, "." or "..", and sorted.
  EntryKinds(const std::filesystem::path& base, const std::vector<std::string_view>& sorted_paths);

  // The kind of `relative`, one of the paths or a folder on the way to one, as it was when listed; none
  // when it could not be told, as a folder it lies in could not be read. Below a missing folder it is
  // missing; below anything else but a folder it is not asked for (see is_plain_chain).
  std::optional<FileKind> kind(std::string_view relative) const;

  // The kind of `relative` when each folder on the way to it is a real folder (missing when one is
  // missing); none when one is anything else or could not be told.
  std::optional<FileKind> kind_through_folders(std::string_view relative) const;

 private:
  void list(FileHandle folder, std::string_view relative);
  std::optional<std::string_view> named(std::string_view path) const;
  std::optional<std::string_view> lies_below(std::string_view folder) const;

  const std::vector<std::string_view>& sorted_paths_;
  // Every entry found that one of the paths names or lies in; none where its kind could not be told.
  std::unordered_map<std::string_view, std::optional<FileKind>> found_;
  // Folders found but not read through; "" is the base.
  std::unordered_set<std::string_view> unread_;
};

}  // namespace brelin
