/*
 * Runs the voice helper as a child process and reports on it through a channel. Preparing a job
 * only works out paths; launching checks them, creates the report, spawns the child and hands
 * child, report and sender to a reader thread. That thread reads standard output itself and forks
 * a collector for standard error, both writing to the same report. It joins the collector before
 * judging the run, except when copying the output fails, and then sends the outcome as its last
 * message.
 */
#include "audio/audio_generation.h"

#include <array>
#include <cerrno>

#include "audio/voice_output_lines.h"
#include "backups/deck_bundle.h"
#include "backups/full_deck_backups.h"
#include "common/fork_join.h"
#include "platform/canonical_path.h"
#include "platform/child_process.h"
#include "platform/file_ops.h"

namespace brelin {
namespace {

using Kind = AudioGenerationError::Kind;

// The default cause has an empty text and serves kinds whose message does not use it, such as
// ErrorReaderPanicked.
AudioGenerationError error_at(Kind kind, std::filesystem::path path,
                              IoError cause = {IoErrorKind::Other, {}}) {
  AudioGenerationError error;
  error.kind = kind;
  error.path = std::move(path);
  error.cause = std::move(cause);
  return error;
}

AudioGenerationError exited_error(std::uint32_t exit_code, std::optional<std::string> detail) {
  AudioGenerationError error;
  error.kind = Kind::Exited;
  error.exit_code = exit_code;
  error.detail = std::move(detail);
  return error;
}

std::string with_path(std::string_view action, const AudioGenerationError& error) {
  return std::string(action) + " " + path_display_text(error.path) + ": " + error.cause.text;
}

Result<FileHandle, IoError> create_report(const std::filesystem::path& path, FileSystem& fs) {
  // A missing old report is the normal case; any other removal failure is returned before a file
  // is created.
  if (auto removed = fs.remove_file(path); !removed && removed.error().kind != IoErrorKind::NotFound) {
    return Err{std::move(removed).error()};
  }
  return fs.create_new_file(path);
}

// What the error collector thread leaves behind.
struct ErrorCollection {
  Result<std::optional<std::string>, AudioGenerationError> detail = std::optional<std::string>();
  // Starts true so that a collector that throws anywhere is noticed without having to write
  // anything in its handler.
  bool panicked = true;  // cleared when the body ran to its end
};

// Drains standard error into the report; the last non-blank line becomes the detail.
void collect_voice_helper_stderr(FileHandle error_pipe, FileHandle report, FileSystem& fs,
                                 ErrorCollection& collection) {
  try {
    std::optional<std::string> detail;
    auto copied = copy_lines_to_report(error_pipe, report, fs, [&](std::string_view line) {
      // A line without a detail leaves the earlier one standing, and a later detail replaces it.
      if (auto found = voice_error_detail(line)) detail = std::move(found);
    });
    if (copied) {
      collection.detail = std::move(detail);
    } else {
      collection.detail = Err{std::move(copied).error()};
    }
    // Also cleared after a failed copy, which is an ordinary error carried in `detail`.
    collection.panicked = false;
  } catch (...) {
    // Reported as the collector's abnormal end.
  }
}

// Everything the reader thread needs, kept behind a shared pointer. The file system is only
// borrowed, so it must outlive the reader and its collector.
struct ReaderState {
  ReaderState(ChildProcess running, FileHandle report_file, ChannelSender<AudioGenerationMessage> messages,
              FileSystem* file_system)
      : child(std::move(running)),
        report(std::move(report_file)),
        sender(std::move(messages)),
        fs(file_system) {}

  ChildProcess child;
  FileHandle report;
  ChannelSender<AudioGenerationMessage> sender;
  FileSystem* fs;
};

// Returns nothing so that each exit can be written `return finish(...)`, which ties leaving the
// body to sending the outcome.
void finish(const ReaderState& state, AudioGenerationOutcome outcome) {
  state.sender.send(AudioGenerationFinished{std::move(outcome)});
}

// The reader thread's body; sends exactly one Finished.
void run_audio_generation(ReaderState& state) {
  auto report_copy = duplicate_handle(state.report);
  if (!report_copy) return finish(state, Err{error_at(Kind::Stream, {}, std::move(report_copy).error())});
  // Shared ownership lets a detached collector go on writing here after this function has
  // returned.
  auto collection = std::make_shared<ErrorCollection>();
  // Standard error is drained on a second thread because a child blocked on a full error pipe
  // would never finish the output read below.
  auto collector = try_fork_work([error_pipe = std::move(state.child.error()),
                                  report = std::move(*report_copy), fs = state.fs, collection]() mutable {
    collect_voice_helper_stderr(std::move(error_pipe), std::move(report), *fs, *collection);
  });
  if (!collector) return finish(state, Err{error_at(Kind::ErrorReaderPanicked, {})});

  std::optional<AudioGenerationSummary> summary;
  auto copied =
      copy_lines_to_report(state.child.output(), state.report, *state.fs, [&](std::string_view line) {
        if (auto progress = parse_voice_progress_line(line)) state.sender.send(*progress);
        // A later summary line replaces an earlier one.
        if (auto found = parse_voice_summary_line(line)) summary = found;
      });
  if (!copied) {
    // Neither the program nor its error collector is waited for; both end when the program does.
    collector->detach();
    return finish(state, Err{std::move(copied).error()});
  }
  state.child.output() = FileHandle();
  auto exit_code = state.child.wait();
  // `collection` has no lock; the join is what makes the collector's writes visible to the checks
  // below.
  collector->join();
  if (!exit_code) return finish(state, Err{error_at(Kind::Stream, {}, std::move(exit_code).error())});
  // Checked before `detail`, which still holds its initial success if the collector threw. Both
  // collector failures outrank the exit code: a child that exits with 3 while its error copy
  // failed is reported as a stream error.
  if (collection->panicked) return finish(state, Err{error_at(Kind::ErrorReaderPanicked, {})});
  if (!collection->detail) return finish(state, Err{std::move(collection->detail).error()});
  if (*exit_code != 0) return finish(state, Err{exited_error(*exit_code, std::move(*collection->detail))});
  // A zero exit without a summary line still counts as success.
  finish(state, summary.value_or(AudioGenerationSummary{}));
}

}  // namespace

std::string audio_generation_error_text(const AudioGenerationError& error) {
  switch (error.kind) {
    case Kind::ExecutableUnknown:
      return "could not determine the current executable";
    case Kind::NoProgramFolder:
      return "current executable has no parent directory";
    case Kind::CheckProgram:
      return with_path("could not check voice helper", error);
    case Kind::ProgramMissing:
      return "voice helper not found at " + path_display_text(error.path);
    case Kind::LocateDeck:
      return with_path("could not locate deck file", error);
    case Kind::CreateReportFolder:
      return with_path("could not create report directory", error);
    case Kind::CreateReport:
      return with_path("could not create audio generation report", error);
    case Kind::StartProgram:
      return with_path("could not start voice helper", error);
    case Kind::Stream:
    case Kind::InvalidUtf8:
      return error.cause.text;
    case Kind::ErrorReaderPanicked:
      return "voice helper stderr reader panicked";
    case Kind::Exited:
      return voice_helper_exit_message(error.exit_code, error.detail);
  }
  // Reached only by a value outside the enumerators.
  return error.cause.text;
}

std::string_view audio_generation_format_word(AudioGenerationFormat format) {
  return format == AudioGenerationFormat::Wav ? "wav" : "opus";
}

Result<std::filesystem::path, AudioGenerationError> program_directory(const ProgramLocation& location) {
  auto executable = location.executable_path();
  if (!executable) return Err{error_at(Kind::ExecutableUnknown, {})};
  std::filesystem::path folder = executable->parent_path();
  // A bare file name has an empty parent path, so no folder can be given.
  if (folder.empty()) return Err{error_at(Kind::NoProgramFolder, *executable)};
  return folder;
}

Result<AudioGenerationJob, AudioGenerationError> prepare_audio_generation_job(
    const std::filesystem::path& deck_path, std::int64_t now, AudioGenerationFormat format,
    const ProgramLocation& location, FileSystem& fs) {
  auto folder = program_directory(location);
  if (!folder) return fail(std::move(folder).error());
  constexpr std::string_view kExtension = ".txt";
  const std::string tail = "-audio-generation-" + backup_time_stamp(now);
  // The slug gets what the fixed parts leave over: the tail takes 18 characters plus a
  // 16-character stamp, 34 in all, ".txt" takes 4, and room is kept for the longest number suffix.
  const std::string base =
      deck_file_slug(deck_path, tail.size() + kLongestNumberSuffix.size() + kExtension.size()) + tail;
  const std::filesystem::path reports = app_relative_path("reports", location);
  return AudioGenerationJob{*folder / "voice", deck_path,
                            unique_numbered_file_name(reports, base, kExtension, fs), format};
}

Result<AudioGenerationRun, AudioGenerationError> launch_voice_helper(const AudioGenerationJob& job,
                                                                     FileSystem& fs) {
  auto exists = path_exists(fs, job.program_path);
  if (!exists) return Err{error_at(Kind::CheckProgram, job.program_path, std::move(exists).error())};
  if (!*exists) return Err{error_at(Kind::ProgramMissing, job.program_path, {IoErrorKind::NotFound, {}})};
  // The child gets the resolved path, which does not depend on its working directory, while errors
  // name the path as the job holds it.
  auto deck = canonical_path_or_error(job.deck_path);
  if (!deck) return Err{error_at(Kind::LocateDeck, job.deck_path, std::move(deck).error())};
  const std::filesystem::path report_folder = folder_or_current(job.report_path);
  if (auto made = fs.create_folders(report_folder); !made) {
    return Err{error_at(Kind::CreateReportFolder, report_folder, std::move(made).error())};
  }
  auto report = create_report(job.report_path, fs);
  if (!report) return Err{error_at(Kind::CreateReport, job.report_path, std::move(report).error())};

  const std::array<std::string, 4> arguments{
      deck->string(), "--format", std::string(audio_generation_format_word(job.format)), "--progress"};
  auto child = spawn_child_process(job.program_path, arguments, ChildStreams{});
  if (!child) return Err{error_at(Kind::StartProgram, job.program_path, std::move(child).error())};

  auto [sender, receiver] = make_channel<AudioGenerationMessage>();
  // The launcher keeps its own reference so that it can still reach the child if the thread cannot
  // be started.
  auto state = std::make_shared<ReaderState>(std::move(*child), std::move(*report), std::move(sender), &fs);
  auto reader = try_fork_work([state] { run_audio_generation(*state); });
  if (!reader) {
    // The child is already running here; left alone, it would carry on with nobody reading its
    // pipes or collecting its exit status.
    state->child.kill_and_reap();
    // The failed fork brings no cause of its own, so EAGAIN, the usual code for a thread refused
    // for lack of resources, supplies the text.
    return Err{error_at(Kind::StartProgram, job.program_path, io_error_from_errno(EAGAIN))};
  }
  return AudioGenerationRun(std::move(receiver), std::move(*reader));
}

}  // namespace brelin
