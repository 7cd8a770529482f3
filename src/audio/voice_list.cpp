#include "audio/voice_list.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_generation.h"
#include "common/text.h"
#include "platform/child_process.h"

namespace brelin {
namespace {

// The standard output of one list run, or none when it failed, timed out or wrote too much.
std::optional<std::string> run_list_mode(const std::filesystem::path& program, std::string_view engine,
                                         std::chrono::milliseconds time_limit) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  const std::array<std::string, 4> arguments{"--list-voices", "--engine", std::string(engine), "--machine"};
  auto child =
      spawn_child_process(program, arguments, ChildStreams{.null_input = true, .capture_error = false});
  if (!child) return std::nullopt;
  auto output = read_pipe_to_end(child->output(), kMaxVoiceListOutput, deadline);
  if (!output || output->end != PipeReadEnd::Complete) {
    child->kill_and_reap();
    return std::nullopt;
  }
  auto exit_code = child->wait_until(deadline);
  if (!exit_code || !*exit_code) {
    child->kill_and_reap();
    return std::nullopt;
  }
  if (**exit_code != 0) return std::nullopt;
  return std::move(output->bytes);
}

std::vector<VoiceListEntry> entries_of_engine(std::string_view output, std::string_view engine) {
  std::vector<VoiceListEntry> entries;
  const std::string text = to_valid_utf8_lossy(output);
  for (std::string_view line : split_lf_lines(text)) {
    auto entry = parse_voice_list_line(line);
    if (entry && entry->engine == engine) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace

VoiceList list_voices(const ProgramLocation& location, std::chrono::milliseconds time_limit, FileSystem& fs) {
  VoiceList voices;
  auto folder = program_directory(location);
  if (!folder) return voices;
  const std::filesystem::path program = *folder / "voice";
  auto exists = path_exists(fs, program);
  if (!exists || !*exists) return voices;
  for (std::string_view engine : kVoiceEngines) {
    auto output = run_list_mode(program, engine, time_limit);
    if (!output) continue;
    auto entries = entries_of_engine(*output, engine);
    if (!entries.empty()) voices.emplace(std::string(engine), std::move(entries));
  }
  return voices;
}

}  // namespace brelin
