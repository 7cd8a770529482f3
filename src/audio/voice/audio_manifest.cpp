/*
 * Keeps a folder's record of written audio files as a map from file name to the rest of its line.
 * Loading fills the map, set and erase change only memory, and save then rewrites the whole file
 * from it.
 */
#include "audio/voice/audio_manifest.h"

#include "audio/inoperative_audio.h"
#include "common/text.h"
#include "platform/file_ops.h"

namespace brelin::voice {

Result<AudioManifest, std::string> AudioManifest::load(const std::filesystem::path& folder, FileSystem& fs) {
  AudioManifest manifest;
  manifest.path_ = folder / kAudioManifestName;
  auto text = fs.read_whole_file(manifest.path_, kMaxAudioManifestBytes);
  if (!text) {
    // The path is already set here, so an empty manifest can still be saved and then creates the
    // file.
    if (text.error().kind == IoErrorKind::NotFound) return manifest;
    return Err{"could not read audio manifest " + path_display_text(manifest.path_) + ": " +
               text.error().text};
  }
  if (!is_valid_utf8(*text))
    return Err{"audio manifest is not valid UTF-8: " + path_display_text(manifest.path_)};
  for (std::string_view line : split_lf_lines(*text)) {
    // Only the first TAB splits: "7.prompt.wav", TAB, "v", TAB, "h" keeps "v", TAB, "h" as the
    // record. A line without a TAB gets an empty record, and a repeated name keeps its last line.
    const std::size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    const std::string_view record = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    if (!name.empty()) manifest.records_.insert_or_assign(std::string(name), std::string(record));
  }
  return manifest;
}

// The pointer refers into the map: it lasts until that entry is erased or the manifest goes away,
// and a later set() of the same name changes the text behind it.
const std::string* AudioManifest::find(std::string_view file_name) const {
  auto found = records_.find(file_name);
  return found == records_.end() ? nullptr : &found->second;
}

void AudioManifest::set(std::string_view file_name, std::string record) {
  records_.insert_or_assign(std::string(file_name), std::move(record));
}

void AudioManifest::erase(std::string_view file_name) {
  if (auto found = records_.find(file_name); found != records_.end()) records_.erase(found);
}

Result<void, std::string> AudioManifest::save(FileSystem& fs) const {
  std::string text;
  // Nothing is escaped here, so names and records must come without line feeds.
  for (const auto& [name, record] : records_) text += name + "\t" + record + "\n";
  if (auto written = write_file_atomically(path_, text, fs); !written) return Err{written.error().text};
  return Ok{};
}

}  // namespace brelin::voice
