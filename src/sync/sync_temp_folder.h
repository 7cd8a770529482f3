// The folder beside the executable where the sync jobs keep their bundle files while they run.
#pragma once

#include <filesystem>

#include "platform/program_location.h"

namespace brelin {

// "sync-temp" beside the executable (app_relative_path). Pure.
std::filesystem::path sync_temp_folder(const ProgramLocation& program);

// Removes the sync folder when it is empty; a folder that holds anything, or is missing, stays as it is.
// Failures are dropped: an empty folder left behind harms nothing. Call it only while no sync job runs.
void remove_sync_temp_folder_when_empty(const ProgramLocation& program);

}  // namespace brelin
