// A fresh temporary folder for one test, removed with everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brelin::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes `bytes` to the file `relative` below the folder, creating the folders on the way, and returns the
  // file's path; fails the running test on an I/O error.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Makes `folder` the process's current folder until the guard goes away, for tests of relative paths.
class CurrentFolderGuard {
 public:
  explicit CurrentFolderGuard(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolderGuard() { std::filesystem::current_path(previous_); }
  CurrentFolderGuard(const CurrentFolderGuard&) = delete;
  CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

 private:
  std::filesystem::path previous_;
};

// Whole-file helpers for fixtures; they fail the running test on an I/O error.
std::string read_file_bytes(const std::filesystem::path& path);
void write_file_bytes(const std::filesystem::path& path, std::string_view bytes);
// write_file_bytes after creating the file's folder and its parents.
void write_file_in_new_folders(const std::filesystem::path& path, std::string_view bytes);
// Everything below `folder`, as sorted paths relative to it; empty when the folder does not exist.
std::vector<std::string> folder_listing(const std::filesystem::path& folder);

// Everything under a folder, for checking that a call changed nothing: each entry's path relative to the
// folder, mapped to the file's bytes ("<folder>" for a folder, "<link>" for a symbolic link). Empty when the
// folder does not exist.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder);

}  // namespace brelin::test
