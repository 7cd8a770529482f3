/*
 * Speaks text through espeak-ng into a sample buffer. start_espeak_speaker sets the library up and
 * registers collect_samples; each speak call then selects a voice, passes its own SpokenAudio as
 * user data and lets the callback append blocks to it. The library's state is shared by the whole
 * process, including the selected voice, so calls must not overlap.
 */
#include "audio/voice/espeak_speaker.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <array>

namespace brelin::voice {
namespace {

std::string status_text(espeak_ng_STATUS status) {
  std::array<char, 512> text{};
  espeak_ng_GetStatusCodeMessage(status, text.data(), text.size());
  return text.data();
}

// espeak-ng calls this with each block of samples; `user_data` is the SpokenAudio being filled.
int collect_samples(short* samples, int count, espeak_EVENT* events) {
  // espeak-ng signals the end of synthesis with null samples. Returning 0 tells it to carry on; 1
  // would stop it.
  if (samples == nullptr || count <= 0 || events == nullptr) return 0;
  auto* audio = static_cast<SpokenAudio*>(events->user_data);
  if (audio != nullptr) audio->samples.insert(audio->samples.end(), samples, samples + count);
  return 0;
}

class EspeakSpeaker final : public Speaker {
 public:
  std::vector<InstalledVoice> voices() override {
    std::vector<InstalledVoice> installed;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (std::size_t i = 0; list != nullptr && list[i] != nullptr; ++i) {
      const espeak_VOICE& voice = *list[i];
      if (voice.name == nullptr || voice.identifier == nullptr) continue;
      // `languages` is a priority byte followed by the language code.
      std::string label = voice.name;
      // The +1 steps over the priority byte, so a voice named "English" with code "en" is labelled
      // "English [en]".
      if (voice.languages != nullptr && voice.languages[0] != '\0')
        label += std::string(" [") + (voice.languages + 1) + "]";
      installed.push_back({std::move(label), voice.identifier});
    }
    return installed;
  }

  std::optional<SpokenAudio> speak(std::string_view voice, std::string_view text) override {
    // Only listed identifiers get here: espeak-ng would also read any file a name points to.
    if (espeak_ng_SetVoiceByName(std::string(voice).c_str()) != ENS_OK) return std::nullopt;
    SpokenAudio audio;
    audio.sample_rate = static_cast<std::uint32_t>(espeak_ng_GetSampleRate());
    const std::string owned(text);
    // The size counts the terminating zero, and an end position of 0 sets no end. The address of
    // the local `audio` goes to the callback, so synthesis has to be over before this function
    // returns.
    const espeak_ng_STATUS status = espeak_ng_Synthesize(owned.c_str(), owned.size() + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, nullptr, &audio);
    if (status != ENS_OK || espeak_ng_Synchronize() != ENS_OK) return std::nullopt;
    return audio;
  }
};

}  // namespace

Result<std::unique_ptr<Speaker>, std::string> start_espeak_speaker() {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  // Cleared before the status is checked, so that a failed start releases its error context too.
  espeak_ng_ClearErrorContext(&context);
  if (status != ENS_OK) return Err{status_text(status)};
  // Synchronous mode runs the callback inside the synthesis call, on the caller's thread, which is
  // why collect_samples needs no lock.
  status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  if (status != ENS_OK) return Err{status_text(status)};
  espeak_SetSynthCallback(collect_samples);
  return std::unique_ptr<Speaker>(std::make_unique<EspeakSpeaker>());
}

}  // namespace brelin::voice
