// voice: speaks a deck's cards into its audio folder, or lists the installed voices.
//
//   voice DECK --format opus|wav --progress
//   voice --list-voices --engine onecore|sapi --machine
//
// Both engine names stand for espeak-ng here. Protocol lines go to standard output; a failure is one
// "error: ..." line on standard error and exit code 1 (2 for a wrong command line).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "audio/voice/espeak_speaker.h"
#include "audio/voice/voice_generation.h"
#include "audio/voice_protocol.h"

namespace {

using brelin::AudioGenerationFormat;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

void write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int report_error(std::string_view text, int exit_code) {
  std::fprintf(stderr, "error: %.*s\n", static_cast<int>(text.size()), text.data());
  return exit_code;
}

int usage() {
  return report_error(
      "usage: voice DECK --format opus|wav --progress | voice --list-voices --engine ENGINE --machine",
      kUsage);
}

int list_voices(std::string_view engine) {
  if (!brelin::parse_voice_engine(engine))
    return report_error("unknown voice engine: " + std::string(engine), kUsage);
  auto speaker = brelin::voice::start_espeak_speaker();
  if (!speaker) return report_error("could not start espeak-ng: " + speaker.error(), kFailure);
  for (const auto& voice : (*speaker)->voices()) {
    write_line(brelin::voice_list_line({std::string(engine), voice.label, voice.voice}));
  }
  return 0;
}

int generate(const std::string& deck, std::string_view format_word) {
  AudioGenerationFormat format;
  if (format_word == "opus") {
    format = AudioGenerationFormat::Opus;
  } else if (format_word == "wav") {
    format = AudioGenerationFormat::Wav;
  } else {
    return usage();
  }
  auto speaker = brelin::voice::start_espeak_speaker();
  if (!speaker) return report_error("could not start espeak-ng: " + speaker.error(), kFailure);
  auto summary = brelin::voice::generate_deck_audio(deck, format, **speaker, write_line);
  if (!summary) return report_error(summary.error(), kFailure);
  write_line(brelin::voice_summary_line(*summary));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "--list-voices" && args[1] == "--engine" && args[3] == "--machine") {
    return list_voices(args[2]);
  }
  if (args.size() == 4 && args[1] == "--format" && args[3] == "--progress") return generate(args[0], args[2]);
  return usage();
}
