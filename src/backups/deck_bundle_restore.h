// The restore's step that the restore journal's recovery shares (internal to backups/).
#pragma once

#include <cstdint>
#include <filesystem>

#include "backups/deck_bundle.h"

namespace brelin {

// restore_deck_bundle without finishing an earlier restore of the target deck first: for putting a safety
// backup back while the journal of that earlier restore is being followed. Errors: restore_deck_bundle's.
[[nodiscard]] Result<RestoreOutcome, FileOpError> restore_deck_bundle_as_planned(
    const std::filesystem::path& bundle, const std::filesystem::path& target_folder,
    const std::filesystem::path& backup_folder, std::int64_t now, const BundleRestorePlan& plan,
    FileSystem& fs, const ProgressSink& progress);

}  // namespace brelin
