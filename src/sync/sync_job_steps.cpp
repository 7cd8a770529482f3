/*
 * Prepares what a sync job needs before its transfer: a server configuration carrying the token,
 * and scratch bundle paths registered for removal as soon as they are allocated.
 */
#include "sync/sync_job_steps.h"

#include <utility>

namespace brelin::sync_job {

// Clearing the list lets the destructor run after an explicit call without removing anything
// twice.
void TemporaryFiles::remove_all() {
  for (const auto& path : paths_) (void)fs_.remove_file(path);
  paths_.clear();
}

Result<std::filesystem::path, std::string> allocate_bundle_path(const std::filesystem::path& folder,
                                                                std::string_view base_name,
                                                                TemporaryFiles& files, FileSystem& fs) {
  auto created = fs.create_folders(folder);
  if (!created) {
    return Err{
        io_error_with_context("could not create sync temporary directory", folder, created.error()).text};
  }
  auto path = allocate_temporary_file_path(folder / base_name, fs);
  if (!path) return Err{std::move(path.error().text)};
  // Registered before the caller sees the path, so a bundle left half written is removed too.
  files.add(*path);
  return std::move(*path);
}

Result<SyncClientConfig, SyncError> client_config(std::string_view sync_server_url,
                                                  const std::optional<SecretText>& bearer_token) {
  auto config = validate_sync_server_url(sync_server_url);
  // A rejected URL returns here, before the token is attached.
  if (!config) return config;
  return with_sync_bearer_token(std::move(*config), bearer_token);
}

}  // namespace brelin::sync_job
