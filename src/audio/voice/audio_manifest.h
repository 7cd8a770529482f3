// The voice program's audio-manifest.tsv: one line per file it wrote, the file name first.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/file_system.h"

namespace brelin::voice {

class AudioManifest {
 public:
  // Reads the manifest of `folder`; a missing one is empty. Errors: the read failure, or text that is not
  // UTF-8, as an English line.
  [[nodiscard]] static Result<AudioManifest, std::string> load(const std::filesystem::path& folder,
                                                               FileSystem& fs);

  // What the manifest says of a file: the rest of its line after the first TAB; none when it has no line.
  const std::string* find(std::string_view file_name) const;
  void set(std::string_view file_name, std::string record);
  void erase(std::string_view file_name);

  // Rewrites the file in one atomic replace, lines in byte order of the file name. Errors: the writer's.
  [[nodiscard]] Result<void, std::string> save(FileSystem& fs) const;

 private:
  std::filesystem::path path_;
  std::map<std::string, std::string, std::less<>> records_;
};

}  // namespace brelin::voice
