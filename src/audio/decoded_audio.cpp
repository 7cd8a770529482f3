/*
 * Maps each decode failure to a fixed English phrase; the views point at string literals, so they
 * stay valid for the whole run.
 */
#include "audio/decoded_audio.h"

namespace brelin {

std::string_view audio_decode_error_text(AudioDecodeError error) {
  switch (error) {
    case AudioDecodeError::CannotOpen:
      return "the audio file cannot be opened";
    case AudioDecodeError::NotAContainer:
      return "the audio file is not in a known container";
    case AudioDecodeError::UnsupportedFormat:
      return "the audio encoding is not supported";
    case AudioDecodeError::DamagedStream:
      return "the audio stream is damaged";
    case AudioDecodeError::ChannelLayoutChanged:
      return "the channel layout changes within the stream";
    case AudioDecodeError::NoAudio:
      return "the audio file holds no sound";
    case AudioDecodeError::TooLong:
      return "the audio file is too long";
  }
  // Reached only by a value outside the enum. Without a default label, compilers can warn about an
  // enumerator that has no case.
  return "the audio file cannot be played";
}

}  // namespace brelin
