// Finding and removing the audio files in a deck's audio folder that the player will never play: files of
// cards no longer in the deck, and WAV files hidden by an Opus file of the same card side.
//
// Only names of the form "{id}.{prompt|response}.{opus|wav}" count (id a decimal of at most 64 bits, one
// leading "+" allowed, not 0; the format in any letter case); everything else in the folder, subfolders
// and links included, is never touched. Only the exact lower-case names the player looks up can hide
// another format. Any thread may call these; the FileSystem argument exists for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "engine/deck_format.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace brelin {

struct InoperativeAudioError {
  enum class Kind : std::uint8_t {
    NoStem,         // "deck path has no stem"
    ListFolder,     // the cause's text
    DeleteFile,     // "could not delete {path}: {cause}"
    ReadManifest,   // the cause's text (also "stream did not contain valid UTF-8")
    WriteManifest,  // the cause's text (the atomic writer's, with its path)
  };
  Kind kind{};
  std::filesystem::path path{};
  IoError cause{IoErrorKind::Other, {}};
};

std::string inoperative_audio_error_text(const InoperativeAudioError& error);

enum class InoperativeReason : std::uint8_t { RemovedCard = 0, ShadowedFormat = 1 };

struct InoperativeAudioFile {
  std::filesystem::path path;
  std::string file_name;  // UTF-8
  InoperativeReason reason{};

  friend bool operator==(const InoperativeAudioFile&, const InoperativeAudioFile&) = default;
};

struct InoperativeAudioScan {
  std::filesystem::path audio_folder;
  std::vector<InoperativeAudioFile> files;  // by file name in byte order
};

struct InoperativeAudioRemoval {
  std::uint64_t removed_files = 0;
  std::uint64_t removed_card_files = 0;
  std::uint64_t shadowed_format_files = 0;
  std::uint64_t manifest_entries_removed = 0;

  friend bool operator==(const InoperativeAudioRemoval&, const InoperativeAudioRemoval&) = default;
};

// "audio-manifest.tsv": the voice program's record of the files it wrote, one per line, the file name
// first.
inline constexpr std::string_view kAudioManifestName = "audio-manifest.tsv";
// Largest manifest read: a line for each of four files a card of a 50,000-card deck, with room to spare.
inline constexpr std::size_t kMaxAudioManifestBytes = std::size_t{64} << 20;

// Lists the deck's audio folder without changing anything; a missing folder gives an empty scan.
// Errors: NoStem, ListFolder (the folder cannot be listed or an entry examined).
[[nodiscard]] Result<InoperativeAudioScan, InoperativeAudioError> scan_deck_audio_folder(
    const std::filesystem::path& deck_path, std::span<const Datum> cards,
    FileSystem& fs = system_file_system());

// Deletes the scan's files in order, then drops the lines of the deleted files from the manifest, which is
// rewritten in one atomic replace (LF line ends) only when a line was dropped. When a deletion fails, the
// lines of the files deleted before it are still dropped, and the deletion's error is returned.
// Errors: DeleteFile, ReadManifest (a missing manifest is no error), WriteManifest.
[[nodiscard]] Result<InoperativeAudioRemoval, InoperativeAudioError> remove_inoperative_audio_files(
    const InoperativeAudioScan& scan, FileSystem& fs = system_file_system());

}  // namespace brelin
