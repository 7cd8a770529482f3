/*
 * Starts a program with its output on pipes, reads such pipes under limits and collects the exit
 * code. spawn_child_process makes the pipes, lets SpawnSetup describe the child's descriptors and
 * signals, and gives the read ends and the pid to a ChildProcess. The pid is what the waiting
 * methods share: it becomes -1 once the child is reaped, since the system may then give the number
 * to another process. Read the output before waiting without a deadline, because a child that has
 * filled a pipe blocks until someone empties it.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/fork_join.h"

// Handed to posix_spawn so that the child gets this program's environment.
extern char** environ;

namespace brelin {
namespace {

// A child that exits with 3 gives 3; one ended by SIGKILL, signal 9, gives 128 + 9 = 137.
std::uint32_t exit_code_of_status(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  // Not expected: waitpid reports stopped or continued children only when asked to, and no call
  // here asks.
  return 0;
}

struct Pipe {
  FileHandle read;
  FileHandle write;
};

Result<Pipe, IoError> make_pipe() {
  int fds[2];
  // Setting the flag in the same call leaves no moment in which a spawn from another thread could
  // inherit the descriptors.
  if (::pipe2(fds, O_CLOEXEC) != 0) return Err{io_error_from_errno(errno)};
  return Pipe{FileHandle(fds[0]), FileHandle(fds[1])};
}

// posix_spawn's helper objects, destroyed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  // The helper objects may own memory, so a copy would have it destroyed twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Returns the first error number, or 0.
  int describe(const ChildStreams& streams, int output_fd, int error_fd) {
    int failure = 0;
    // Keeps the first failure; later steps still run but cannot overwrite it.
    auto record = [&](int result) {
      if (failure == 0) failure = result;
    };
    if (streams.null_input)
      record(::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0));
    // The copy that dup2 makes does not carry close-on-exec, so descriptor 1 survives into the new
    // program while the original does not.
    record(::posix_spawn_file_actions_adddup2(&actions_, output_fd, 1));
    if (error_fd >= 0) {
      record(::posix_spawn_file_actions_adddup2(&actions_, error_fd, 2));
    } else {
      record(::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0));
    }
    // Has to be the last file action, because they run in the order they were added: closing
    // earlier would take away the pipe ends that the dup2 steps copy from.
    record(::posix_spawn_file_actions_addclosefrom_np(&actions_, 3));
    // The child starts with no blocked signal and the default SIGPIPE, whatever this program set.
    sigset_t none;
    sigemptyset(&none);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    record(::posix_spawnattr_setsigmask(&attributes_, &none));
    record(::posix_spawnattr_setsigdefault(&attributes_, &pipe_signal));
    // posix_spawn ignores the mask and the default set above unless these flags are set.
    record(::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    return failure;
  }

  // Returns the error number itself, not through errno. The program is taken as a path, with no
  // search through PATH.
  int spawn(pid_t& pid, const std::filesystem::path& program, char* const* argv) {
    return ::posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv, environ);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// The pid is captured by value because the ChildProcess it came from is being destroyed.
void reap_in_background(pid_t pid) {
  // Without a thread the child stays a zombie until this program ends; nothing else can be done.
  (void)start_unjoined([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), output_(std::move(other.output_)), error_(std::move(other.error_)) {
  // Marks the source as reaped, so its destructor leaves the child to the new owner.
  other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ < 0) return;
  int status;
  // WNOHANG keeps the destructor from blocking: a finished child is reaped right here, and 0 means
  // it is still running and goes to the background. The child is not killed.
  if (::waitpid(pid_, &status, WNOHANG) == 0) reap_in_background(pid_);
}

Result<std::uint32_t, IoError> ChildProcess::wait() {
  int status = 0;
  // Call this only while the child is unreaped: with pid_ at -1, waitpid would wait for any child
  // of the program.
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return Err{io_error_from_errno(errno)};
  }
  pid_ = -1;
  return exit_code_of_status(status);
}

Result<std::optional<std::uint32_t>, IoError> ChildProcess::wait_until(
    std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    int status = 0;
    // waitpid has no time limit, so the child is polled every 2 ms. It is checked before the
    // clock, so even a deadline already past picks up the code of a finished child.
    const pid_t result = ::waitpid(pid_, &status, WNOHANG);
    if (result < 0 && errno != EINTR) return Err{io_error_from_errno(errno)};
    if (result == pid_) {
      pid_ = -1;
      return std::optional<std::uint32_t>(exit_code_of_status(status));
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::optional<std::uint32_t>();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ChildProcess::kill_and_reap() {
  // The guard matters: kill with pid -1 would signal every process this user may signal.
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  // SIGKILL cannot be caught or ignored, so this wait needs no deadline.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

Result<ChildProcess, IoError> spawn_child_process(const std::filesystem::path& program,
                                                  std::span<const std::string> arguments,
                                                  ChildStreams streams) {
  auto output = make_pipe();
  if (!output) return fail(std::move(output).error());
  std::optional<Pipe> error;
  if (streams.capture_error) {
    auto made = make_pipe();
    if (!made) return fail(std::move(made).error());
    error = std::move(*made);
  }

  std::string program_text = program.string();
  std::vector<char*> argv;
  argv.push_back(program_text.data());
  // argv wants writable characters, hence the copies. They are complete before any pointer is
  // taken, since a growing vector would move its strings, and must stay unchanged until the spawn
  // returns. For "/bin/echo" with "a" and "b", argv is "/bin/echo", "a", "b", null.
  std::vector<std::string> argument_copies(arguments.begin(), arguments.end());
  for (std::string& argument : argument_copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (int failure = setup.describe(streams, output->write.fd(), error ? error->write.fd() : -1)) {
    return Err{io_error_from_errno(failure)};
  }
  pid_t pid = -1;
  if (int failure = setup.spawn(pid, program, argv.data())) return Err{io_error_from_errno(failure)};
  // The write ends close here with their local handles. If this program kept one open, reading the
  // pipe would never reach its end.
  return ChildProcess(pid, std::move(output->read), error ? std::move(error->read) : FileHandle());
}

Result<PipeContents, IoError> read_pipe_to_end(FileHandle& pipe, std::size_t max_bytes,
                                               std::chrono::steady_clock::time_point deadline) {
  PipeContents contents;
  std::array<char, 8192> buffer;
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    // Checked before each read, so a child that keeps writing cannot outlast the deadline. The
    // bytes read so far are returned with TimedOut.
    if (left <= std::chrono::steady_clock::duration::zero()) {
      contents.end = PipeReadEnd::TimedOut;
      return contents;
    }
    // Rounded up: 0.4 ms rounded down would make poll return at once, and the loop would spin
    // until the deadline.
    const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    pollfd watched{pipe.fd(), POLLIN, 0};
    // The cap keeps the value within an int. With 90 s left, the first poll waits at most 60 s and
    // the loop comes back for the rest.
    const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(wait_ms, 60'000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Err{io_error_from_errno(errno)};
    }
    if (ready == 0) continue;
    const ssize_t count = ::read(pipe.fd(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Err{io_error_from_errno(errno)};
    }
    // Zero bytes mean that no write end is open any more; `end` still holds its initial Complete.
    if (count == 0) return contents;
    // The chunk that crosses the limit is dropped whole: with a limit of 10000, two full reads of
    // 8192 end as TooLarge with 8192 bytes kept. Exactly max_bytes still fit.
    if (contents.bytes.size() + static_cast<std::size_t>(count) > max_bytes) {
      contents.end = PipeReadEnd::TooLarge;
      return contents;
    }
    contents.bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

}  // namespace brelin
