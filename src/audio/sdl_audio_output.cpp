#include <SDL.h>

#include <mutex>

#include "audio/audio_output.h"

namespace brelin {
namespace {

// SDL's audio subsystem and device list are not safe to change from two threads at once; every init,
// open and close goes through this lock.
std::mutex& sdl_audio_lock() {
  static auto* lock = new std::mutex;  // never destroyed: playback threads may run past exit
  return *lock;
}

bool ensure_sdl_audio() {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

class SdlOutputStream final : public OutputStream {
 public:
  explicit SdlOutputStream(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlOutputStream() override {
    std::lock_guard global(sdl_audio_lock());
    SDL_CloseAudioDevice(device_);
  }

  bool queue(std::span<const float> samples) override {
    return SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes())) == 0;
  }

  void start() override {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    started_ = true;
    SDL_PauseAudioDevice(device_, 0);
  }

  bool has_nothing_left() override {
    std::lock_guard lock(mutex_);
    return !started_ || stopped_ || SDL_GetQueuedAudioSize(device_) == 0;
  }

  void stop() override {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    SDL_PauseAudioDevice(device_, 1);
    SDL_ClearQueuedAudio(device_);
  }

 private:
  const SDL_AudioDeviceID device_;
  std::mutex mutex_;
  bool started_ = false;
  bool stopped_ = false;
};

class SdlAudioOutput final : public AudioOutput {
 public:
  std::shared_ptr<OutputStream> open_stream(int channels, int sample_rate) override {
    SDL_AudioSpec wanted{};
    wanted.freq = sample_rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    SDL_AudioDeviceID device = 0;
    {
      std::lock_guard global(sdl_audio_lock());
      if (!ensure_sdl_audio()) return nullptr;
      // No allowed changes: SDL converts our format to whatever the device takes.
      device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
    if (device == 0) return nullptr;
    return std::make_shared<SdlOutputStream>(device);
  }
};

}  // namespace

AudioOutput& system_audio_output() {
  static auto* output = new SdlAudioOutput;  // never destroyed: playback threads may run past exit
  return *output;
}

}  // namespace brelin
