// Child processes with piped output: posix_spawn with an argument vector, never a shell.
//
// Every pipe is made with pipe2(O_CLOEXEC), and the child closes every inherited descriptor above standard
// error, so no descriptor of this program leaks into it. The environment and the current folder are the
// program's own. A ChildProcess that goes away without having been waited for is reaped in the
// background, so no finished child lingers as a zombie.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace brelin {

// Where the child's standard input and standard error go; standard output is always a pipe.
struct ChildStreams {
  bool null_input = false;    // standard input from /dev/null instead of this program's own
  bool capture_error = true;  // standard error into a pipe, else to /dev/null
};

class ChildProcess {
 public:
  ChildProcess(pid_t pid, FileHandle output, FileHandle error) noexcept
      : pid_(pid), output_(std::move(output)), error_(std::move(error)) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The read ends of the pipes; the caller may move them out.
  FileHandle& output() { return output_; }
  FileHandle& error() { return error_; }

  // Waits until the child ends and gives its exit code: the code it exited with, or 128 plus the number of
  // the signal that ended it (as shells report it). Errors: the wait's errno.
  [[nodiscard]] Result<std::uint32_t, IoError> wait();
  // The same, but gives none when the child is still running at `deadline`.
  [[nodiscard]] Result<std::optional<std::uint32_t>, IoError> wait_until(
      std::chrono::steady_clock::time_point deadline);
  // Ends the child at once (SIGKILL) and reaps it. Does nothing once it has been waited for.
  void kill_and_reap();

 private:
  pid_t pid_ = -1;  // -1 once reaped
  FileHandle output_;
  FileHandle error_;
};

// Starts `program` with `arguments` (argv[0] is the program path). Errors: the pipe or spawn errno, for
// example NotFound when the program does not exist.
[[nodiscard]] Result<ChildProcess, IoError> spawn_child_process(const std::filesystem::path& program,
                                                                std::span<const std::string> arguments,
                                                                ChildStreams streams);

// How reading a pipe to its end with limits ended.
enum class PipeReadEnd { Complete, TimedOut, TooLarge };

struct PipeContents {
  std::string bytes;  // never more than the limit
  PipeReadEnd end = PipeReadEnd::Complete;
};

// Reads a pipe until its writer closes it, stopping early when more than `max_bytes` arrive or `deadline`
// passes. Errors: the poll or read errno.
[[nodiscard]] Result<PipeContents, IoError> read_pipe_to_end(FileHandle& pipe, std::size_t max_bytes,
                                                             std::chrono::steady_clock::time_point deadline);

}  // namespace brelin
