// Generating a deck's audio with the voice program `voice` that lies beside the executable.
//
// prepare_audio_generation_job names the program and a report file in the "reports" folder;
// launch_voice_helper creates the report, starts the program with the deck's resolved path and starts the
// reader thread, which copies every line of the program's standard output and standard error into the
// report, turns progress lines into Progress messages and ends with one Finished message. The program
// runs until it ends by itself; nothing here stops it. The application state is never touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "audio/voice_protocol.h"
#include "common/channel.h"
#include "common/fork_join.h"
#include "common/result.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/program_location.h"
#include "settings/app_config.h"

namespace brelin {

struct AudioGenerationError {
  enum class Kind : std::uint8_t {
    ExecutableUnknown,    // "could not determine the current executable"
    NoProgramFolder,      // "current executable has no parent directory"
    CheckProgram,         // "could not check voice helper {path}: {cause}"
    ProgramMissing,       // "voice helper not found at {path}"
    LocateDeck,           // "could not locate deck file {path}: {cause}"
    CreateReportFolder,   // "could not create report directory {path}: {cause}"
    CreateReport,         // "could not create audio generation report {path}: {cause}"
    StartProgram,         // "could not start voice helper {path}: {cause}"
    Stream,               // the cause's own text: a report write, a pipe read or the wait failed
    InvalidUtf8,          // "stream did not contain valid UTF-8"
    ErrorReaderPanicked,  // "voice helper stderr reader panicked"
    Exited,               // voice_helper_exit_message
  };
  Kind kind{};
  std::filesystem::path path{};
  IoError cause{IoErrorKind::Other, {}};
  std::uint32_t exit_code = 0;
  std::optional<std::string> detail{};  // Exited: the last non-blank standard-error line
};

// The English text of the error.
std::string audio_generation_error_text(const AudioGenerationError& error);

struct AudioGenerationJob {
  std::filesystem::path program_path;  // the program folder joined with "voice"
  std::filesystem::path deck_path;     // as the open deck holds it
  std::filesystem::path report_path;   // reports/{slug}-audio-generation-{stamp}[-n].txt
  AudioGenerationFormat format = AudioGenerationFormat::Opus;
};

// "opus" or "wav".
std::string_view audio_generation_format_word(AudioGenerationFormat format);

// The folder of the running executable. Errors: ExecutableUnknown, NoProgramFolder.
[[nodiscard]] Result<std::filesystem::path, AudioGenerationError> program_directory(
    const ProgramLocation& location = system_program_location());

// The job for a run at `now` (Unix seconds; the report's stamp is its UTC minute "YYYY-MM-DD-hh-mm"). The
// report takes the first free name of "{slug}-audio-generation-{stamp}.txt", then "-2" ... "-9999" before
// ".txt". Creates nothing. Errors: those of program_directory.
[[nodiscard]] Result<AudioGenerationJob, AudioGenerationError> prepare_audio_generation_job(
    const std::filesystem::path& deck_path, std::int64_t now, AudioGenerationFormat format,
    const ProgramLocation& location = system_program_location(), FileSystem& fs = system_file_system());

using AudioGenerationOutcome = Result<AudioGenerationSummary, AudioGenerationError>;

// The run's last message: the summary (nine zeros when the program gave none) or the failure.
struct AudioGenerationFinished {
  AudioGenerationOutcome outcome;
};

using AudioGenerationMessage = std::variant<VoiceProgress, AudioGenerationFinished>;

// A run in progress: the messages of its reader thread, and the thread. The receiver gets Progress
// messages and one Finished as the thread's last act; the channel then has no sender left. Destroying the
// run waits for the thread when nobody did, which waits for the voice program to end.
struct AudioGenerationRun {
  AudioGenerationRun(ChannelReceiver<AudioGenerationMessage> receiver, ForkedWork thread)
      : messages(std::move(receiver)), reader(std::move(thread)) {}

  ChannelReceiver<AudioGenerationMessage> messages;
  ForkedWork reader;
};

// Checks the program exists, resolves the deck path (realpath), creates the reports folder and the report
// file (replacing one of that name), starts `voice {deck} --format {opus|wav} --progress` and the reader
// thread. On failure nothing runs; a failure after the report was created leaves it empty.
// Errors: CheckProgram, ProgramMissing (before any report exists), LocateDeck, CreateReportFolder,
// CreateReport, StartProgram.
[[nodiscard]] Result<AudioGenerationRun, AudioGenerationError> launch_voice_helper(
    const AudioGenerationJob& job, FileSystem& fs = system_file_system());

}  // namespace brelin
