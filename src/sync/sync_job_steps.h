// Steps that the upload and the download job share. Internal to the sync module.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secret_text.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"
#include "sync/sync_client_config.h"
#include "sync/sync_errors.h"

namespace brelin::sync_job {

// The bundle files a job wrote into the temporary folder; each is removed when the list goes away, so no
// way out of a job leaves one behind. A failed removal is ignored: the folder is the program's own scratch
// space, and the job's own result matters more than a leftover file.
class TemporaryFiles {
 public:
  explicit TemporaryFiles(FileSystem& fs) : fs_(fs) {}
  ~TemporaryFiles() { remove_all(); }
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  void add(std::filesystem::path path) { paths_.push_back(std::move(path)); }
  void remove_all();

 private:
  FileSystem& fs_;
  std::vector<std::filesystem::path> paths_;
};

// Creates the sync temporary folder and its missing parents, then gives a free bundle path named after
// `base_name` in it, added to `files`. Errors: "could not create sync temporary directory {path}: {error}"
// and the texts of allocate_temporary_file_path.
[[nodiscard]] Result<std::filesystem::path, std::string> allocate_bundle_path(
    const std::filesystem::path& folder, std::string_view base_name, TemporaryFiles& files, FileSystem& fs);

// The validated server with the stored token attached, when there is one.
[[nodiscard]] Result<SyncClientConfig, SyncError> client_config(
    std::string_view sync_server_url, const std::optional<SecretText>& bearer_token);

}  // namespace brelin::sync_job
