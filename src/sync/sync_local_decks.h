// Finding where a downloaded deck goes: the local deck that already carries its deck UUID, or a new file
// name in the decks folder that overwrites nothing.
//
// These read deck files and list the decks folder; they keep no state. The download worker calls them on
// its thread, the download flow on the GUI thread (before it asks whether to replace a local deck).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backups/deck_bundle.h"
#include "common/result.h"
#include "platform/file_ops.h"
#include "platform/file_system.h"

namespace brelin {

// The deck UUID of a deck file: none when the file does not exist or carries no valid UUID.
// Errors: "could not inspect local deck file {path}: {error}", "could not read local deck file {path}:
// {error}" (also for text that is not UTF-8), "could not parse local deck file {path}: {error}".
[[nodiscard]] Result<std::optional<std::string>, FileOpError> read_local_deck_uuid(
    const std::filesystem::path& path, FileSystem& fs = system_file_system());

// The local deck carrying `deck_uuid`: the current deck when its known UUID matches; else the first
// candidate (recent decks) that is a regular file with that UUID, skipping candidates that cannot be read;
// else the first "*.brelin-deck" file (any ASCII case) of the decks folder, in name order, with that UUID.
// None when there is none or the decks folder does not exist. Errors: "could not inspect local decks
// directory for sync download target {folder}: {error}", "could not inspect local decks directory entry for
// sync download target {folder}: {error}", and read_local_deck_uuid's for a deck file in the folder.
[[nodiscard]] Result<std::optional<std::filesystem::path>, FileOpError> find_local_deck_by_uuid(
    std::string_view deck_uuid, const std::filesystem::path& current_deck_path,
    const std::optional<std::string>& current_deck_uuid, std::span<const std::filesystem::path> candidates,
    const std::filesystem::path& decks_folder, FileSystem& fs = system_file_system());

// A deck path in the decks folder where the bundle's restore overwrites nothing: the bundle's natural
// target, else "synced-{deck_uuid}.brelin-deck", else "synced-{deck_uuid}-{n}.brelin-deck" for n from 2
// to 1000. Creates the decks folder. Errors: "could not create decks directory {folder}: {error}", the
// texts of retarget_bundle_entries, and "could not find a non-overwriting local path for synced deck
// {deck_uuid}" (AlreadyExists).
[[nodiscard]] Result<std::filesystem::path, FileOpError> choose_synced_deck_path(
    const std::filesystem::path& decks_folder, std::string_view deck_uuid, const BundleRestorePlan& bundle,
    FileSystem& fs = system_file_system());

}  // namespace brelin
