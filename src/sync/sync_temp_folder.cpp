#include "sync/sync_temp_folder.h"

#include <system_error>

#include "platform/file_ops.h"

namespace brelin {

std::filesystem::path sync_temp_folder(const ProgramLocation& program) {
  return app_relative_path("sync-temp", program);
}

void remove_sync_temp_folder_when_empty(const ProgramLocation& program) {
  const std::filesystem::path folder = sync_temp_folder(program);
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return;
  // remove() takes only an empty folder: one holding a bundle fails with ENOTEMPTY and keeps it.
  std::filesystem::remove(folder, error);
}

}  // namespace brelin
