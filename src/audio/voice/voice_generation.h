// The voice program's generation mode: speaks each card side of a deck into its audio folder.
//
// Files are named "{id}.{prompt|response}.{opus|wav}", where the player looks for them. The folder's
// "audio-manifest.tsv" records each file this program wrote ("{file}\t{voice}\t{SHA-256 of the text}"),
// so an unchanged side is skipped on the next run, a changed one is spoken again, a file of the other
// format that this program wrote is converted, and a file it did not write is never overwritten.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "audio/voice/speaker.h"
#include "audio/voice_protocol.h"
#include "common/result.h"
#include "platform/file_system.h"
#include "settings/app_config.h"

namespace brelin::voice {

// Writes one protocol line (without its LF) to standard output.
using LineWriter = std::function<void(std::string_view line)>;

// Speaks the deck's card sides, writing the progress lines as it goes, and gives the counts. Cards without
// an id are skipped; so are sides that are blank or speak to no sound. Errors (one English line): the deck
// cannot be read or parsed, generation is disabled for it, its voice metadata is incomplete or names a voice
// that is not installed, a file or the manifest cannot be written. Files written before a failure stay
// recorded in the manifest.
[[nodiscard]] Result<AudioGenerationSummary, std::string> generate_deck_audio(
    const std::filesystem::path& deck_path, AudioGenerationFormat format, Speaker& speaker,
    const LineWriter& write_line, FileSystem& fs = system_file_system());

}  // namespace brelin::voice
