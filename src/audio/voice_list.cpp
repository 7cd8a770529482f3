/*
 * Lists the installed voices by running the separate voice program once per engine and parsing its
 * output. list_voices finds the program beside this one, run_list_mode runs it under a time limit,
 * and entries_of_engine picks out the usable lines. The result maps engine names to voices; an
 * error is returned only when no engine gave one. voice_list_error_text turns that error into a
 * message for the user.
 */
#include "audio/voice_list.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "audio/audio_generation.h"
#include "common/text.h"
#include "platform/child_process.h"
#include "platform/file_ops.h"
#include "settings/translations.h"

namespace brelin {
namespace {

using Kind = VoiceListError::Kind;

// The standard output of one list run, or why there is none.
Result<std::string, VoiceListError> run_list_mode(const std::filesystem::path& program,
                                                  std::string_view engine,
                                                  std::chrono::milliseconds time_limit) {
  const VoiceListError failed{Kind::Failed, program, std::nullopt, {}};
  const VoiceListError timed_out{Kind::TimedOut, program, std::nullopt, time_limit};
  // One deadline covers both reading and waiting for the exit, so the two together stay within the
  // limit. Each engine's run gets a new deadline.
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  const std::array<std::string, 4> arguments{"--list-voices", "--engine", std::string(engine), "--machine"};
  auto child =
      spawn_child_process(program, arguments, ChildStreams{.null_input = true, .capture_error = false});
  if (!child) return fail(failed);
  auto output = read_pipe_to_end(child->output(), kMaxVoiceListOutput, deadline);
  // Any end other than a complete read stops the child. Reaping it as well keeps it from staying
  // behind as a zombie process.
  if (!output || output->end != PipeReadEnd::Complete) {
    child->kill_and_reap();
    return fail(output && output->end == PipeReadEnd::TimedOut ? timed_out : failed);
  }
  auto exit_code = child->wait_until(deadline);
  // Two layers: an error in the outer result means the wait itself failed, while an empty inner
  // value means the deadline passed. A child can close its output and still be running, so a
  // complete read does not prove that it has ended.
  if (!exit_code || !*exit_code) {
    child->kill_and_reap();
    return fail(exit_code ? timed_out : failed);
  }
  // Output from a run with a non-zero exit code is discarded, and the code is kept for the
  // message.
  if (**exit_code != 0) return fail(VoiceListError{Kind::Failed, program, **exit_code, {}});
  return std::move(output->bytes);
}

std::vector<VoiceListEntry> entries_of_engine(std::string_view output, std::string_view engine) {
  std::vector<VoiceListEntry> entries;
  // Held in a local because the lines are views into it. Invalid bytes are replaced rather than
  // costing the whole list.
  const std::string text = to_valid_utf8_lossy(output);
  for (std::string_view line : split_lf_lines(text)) {
    auto entry = parse_voice_list_line(line);
    // Lines that do not parse or that name another engine are dropped without an error.
    if (entry && entry->engine == engine) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace

std::string voice_list_error_text(Language language, const VoiceListError& error) {
  switch (error.kind) {
    case Kind::MissingProgram:
      return translate_message(
          language,
          "No voices could be listed: the voice program {path} was not found. Type a voice "
          "and choose onecore or sapi for it.",
          {{"path", path_display_text(error.program)}});
    case Kind::Failed:
      // The status is set only when the program ran and ended with a non-zero code; other failures
      // have no number to show.
      if (error.exit_status) {
        return translate_message(language,
                                 "No voices could be listed: the voice program failed with exit status "
                                 "{status}. Type a voice and choose onecore or sapi for it.",
                                 {{"status", std::to_string(*error.exit_status)}});
      }
      return translate_message(language,
                               "No voices could be listed: the voice program could not be run. Type a voice "
                               "and choose onecore or sapi for it.");
    case Kind::TimedOut:
      // Rounds up and shows at least 1: a limit of 1500 ms reads as 2 seconds, and one of 0 as 1.
      return translate_message(
          language,
          "No voices could be listed: the voice program did not finish within {seconds} "
          "seconds. Type a voice and choose onecore or sapi for it.",
          {{"seconds", std::to_string(std::max<std::int64_t>(
                           1, std::chrono::ceil<std::chrono::seconds>(error.time_limit).count()))}});
    case Kind::NoVoices:
      break;
  }
  return translate_message(
      language,
      "No voices could be listed: the voice program listed none. Type a voice and choose "
      "onecore or sapi for it.");
}

Result<VoiceList, VoiceListError> list_voices(const ProgramLocation& location,
                                              std::chrono::milliseconds time_limit, FileSystem& fs) {
  auto folder = program_directory(location);
  if (!folder) return fail(VoiceListError{Kind::MissingProgram, {}, std::nullopt, {}});
  const std::filesystem::path program = *folder / "voice";
  auto exists = path_exists(fs, program);
  // A failed check is treated like a missing program.
  if (!exists || !*exists) return fail(VoiceListError{Kind::MissingProgram, program, std::nullopt, {}});
  VoiceList voices;
  std::optional<VoiceListError> first_failure;
  for (std::string_view engine : kVoiceEngines) {
    auto output = run_list_mode(program, engine, time_limit);
    if (!output) {
      // One failing engine does not hide the voices of another. The first failure is kept and is
      // reported only if the list stays empty, in which case it takes precedence over NoVoices.
      if (!first_failure) first_failure = std::move(output).error();
      continue;
    }
    auto entries = entries_of_engine(*output, engine);
    // Engines without voices get no entry, so an empty map means that nothing was found.
    if (!entries.empty()) voices.emplace(std::string(engine), std::move(entries));
  }
  if (!voices.empty()) return voices;
  return fail(first_failure.value_or(VoiceListError{Kind::NoVoices, program, std::nullopt, {}}));
}

}  // namespace brelin
