// The sound output: streams of float samples on the default output device.
//
// The player sees only this interface; the system one is SDL's audio queue, and tests wrap it to record
// what was queued. A stream converts its samples to the device's channel count and rate itself.
#pragma once

#include <memory>
#include <span>

namespace brelin {

// One open stream on the output. Created paused. Every member may be called from any thread, also while
// another thread uses the stream; the stream closes when the last owner lets go (queued sound ends).
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Appends interleaved samples to what the stream will play; false when the device refuses them.
  virtual bool queue(std::span<const float> samples) = 0;
  // Starts (or resumes) sounding what is queued.
  virtual void start() = 0;
  // True once the stream has nothing left to play: never started, played out, or stopped.
  virtual bool has_nothing_left() = 0;
  // Drops what is queued and pauses; the stream stays open.
  virtual void stop() = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // A new stream for `channels` (1 or 2) interleaved float samples at `sample_rate`, or null when no
  // output device can be opened. Any thread may call it.
  virtual std::shared_ptr<OutputStream> open_stream(int channels, int sample_rate) = 0;
};

// The default output device through SDL (the driver SDL_AUDIODRIVER names, when set). Lives for the whole
// process and is never destroyed, so a playback thread that outlives main() can still use it.
AudioOutput& system_audio_output();

}  // namespace brelin
