/*
 * Encodes samples to an Ogg Opus file held in a string. libopusenc hands over finished pages
 * through append_page, which receives the string as user data, so the string has to outlive the
 * encoder's work.
 */
#include "audio/voice/opus_encoder.h"

#include <opusenc.h>

#include <memory>

namespace brelin::voice {
namespace {

struct CommentsFree {
  void operator()(OggOpusComments* comments) const { ope_comments_destroy(comments); }
};
struct EncoderFree {
  void operator()(OggOpusEnc* encoder) const { ope_encoder_destroy(encoder); }
};

int append_page(void* user_data, const unsigned char* bytes, opus_int32 length) {
  static_cast<std::string*>(user_data)->append(reinterpret_cast<const char*>(bytes),
                                               static_cast<std::size_t>(length));
  return 0;
}

// The string needs no closing, but libopusenc expects a close callback; 0 reports success.
int close_nothing(void*) { return 0; }

}  // namespace

Result<std::string, std::string> encode_ogg_opus(std::span<const std::int16_t> samples,
                                                 std::uint32_t sample_rate, int channels) {
  std::string file;
  const OpusEncCallbacks callbacks{append_page, close_nothing};
  std::unique_ptr<OggOpusComments, CommentsFree> comments(ope_comments_create());
  if (!comments) return Err{std::string("could not create Opus comments")};
  int error = OPE_OK;
  // Declared after the comments and the string, so it is destroyed before both.
  std::unique_ptr<OggOpusEnc, EncoderFree> encoder(ope_encoder_create_callbacks(
      &callbacks, &file, comments.get(), static_cast<opus_int32>(sample_rate), channels, 0, &error));
  if (!encoder) return Err{std::string(ope_strerror(error))};
  // A frame is one sample per channel: 48000 interleaved stereo samples are 24000 frames.
  // `channels` must not be 0.
  const auto frames = static_cast<int>(samples.size() / static_cast<std::size_t>(channels));
  if ((error = ope_encoder_write(encoder.get(), samples.data(), frames)) != OPE_OK)
    return Err{std::string(ope_strerror(error))};
  // Flushes audio still buffered in the encoder and writes the last pages; without it the file
  // would lack its end.
  if ((error = ope_encoder_drain(encoder.get())) != OPE_OK) return Err{std::string(ope_strerror(error))};
  return file;
}

}  // namespace brelin::voice
