// The speech side of the voice program: the voices it offers and the samples it speaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelin::voice {

struct SpokenAudio {
  std::vector<std::int16_t> samples;  // mono
  std::uint32_t sample_rate = 0;
};

struct InstalledVoice {
  std::string label;  // what the deck properties editor shows
  std::string voice;  // what the deck stores and speak() takes
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual std::vector<InstalledVoice> voices() = 0;
  // The samples of `text` (UTF-8) spoken by `voice`, which must be one of voices(); none on failure.
  virtual std::optional<SpokenAudio> speak(std::string_view voice, std::string_view text) = 0;
};

// Whether a voice named in a deck is one of the installed voices (by its stored name or its label).
std::optional<InstalledVoice> find_installed_voice(Speaker& speaker, std::string_view wanted);

}  // namespace brelin::voice
