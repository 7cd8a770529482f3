// The card-audio player of one open deck.
//
// Created idle with each application state (nothing queued, nothing playing, nothing played yet) and dropped
// with it; the application state only owns it. Playback comes with the audio subsystem.
//
// Threads: the GUI thread only.
#pragma once

namespace brelin {

class ReviewAudioPlayer {
 public:
  ReviewAudioPlayer() = default;
  ReviewAudioPlayer(const ReviewAudioPlayer&) = delete;
  ReviewAudioPlayer& operator=(const ReviewAudioPlayer&) = delete;
};

}  // namespace brelin
