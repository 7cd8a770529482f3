/*
 * Finds a voice by exact match on its stored name or label; the first match in list order wins.
 */
#include "audio/voice/speaker.h"

namespace brelin::voice {

std::optional<InstalledVoice> find_installed_voice(Speaker& speaker, std::string_view wanted) {
  for (InstalledVoice& voice : speaker.voices()) {
    if (voice.voice == wanted || voice.label == wanted) return std::move(voice);
  }
  return std::nullopt;
}

}  // namespace brelin::voice
