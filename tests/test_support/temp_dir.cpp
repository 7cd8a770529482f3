/*
 * These helpers give a test its own folder on disk and read, write and list whole files and folder
 * trees. TempDir::write passes through write_file_in_new_folders, which makes the parent folders
 * and leaves the bytes to write_file_bytes; folder_contents reads each plain file through
 * read_file_bytes.
 */
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace brelin::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brelin-test-XXXXXX").string();
  // mkdtemp replaces the X characters inside pattern's own buffer, so pattern holds the real path
  // only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor,
  // which would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative, std::string_view bytes) const {
  auto file = path_ / relative;
  write_file_in_new_folders(file, bytes);
  return file;
}

std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  // Stream buffer iterators keep whitespace and line breaks, which formatted reading would skip.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

void write_file_in_new_folders(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  EXPECT_FALSE(error) << "cannot create the folder of " << path << ": " << error.message();
  write_file_bytes(path, bytes);
}

std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(item.path(), folder).string());
  }
  // Directory iteration has no fixed order, so tests could not compare listings without the sort.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    // Links must be tested first: is_directory follows them, so a link to a folder would otherwise
    // be listed as "<folder>".
    if (entry.is_symlink()) {
      contents[name] = "<link>";
    } else if (entry.is_directory()) {
      contents[name] = "<folder>";
    } else {
      contents[name] = read_file_bytes(entry.path());
    }
  }
  return contents;
}

}  // namespace brelin::test
