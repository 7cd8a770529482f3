/*
 * Starts real /bin/sh children and checks what comes back through their pipes and exit codes. The
 * usual path is to spawn, read a pipe up to a byte limit and a deadline, then wait for the code.
 * Deadlines are points in time, so one is made afresh for each call.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

namespace brelin {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kShell = "/bin/sh";

std::chrono::steady_clock::time_point in(std::chrono::milliseconds time) {
  return std::chrono::steady_clock::now() + time;
}

TEST(SpawnChildProcess, ArgumentsArriveAsTheyAreWithoutAShell) {
  // With -c, the word after the script becomes $0, so "sh" fills that place and the last string is
  // $1. The script prints a bar after each argument: a single bar at the end of the output shows
  // that the string was neither split nor expanded.
  const std::array<std::string, 4> arguments{"-c", "printf '%s|' \"$@\"; printf 'err' >&2; exit 3", "sh",
                                             "a b; echo $HOME `id` \"quoted\""};
  auto child = spawn_child_process(kShell, arguments, ChildStreams{});
  ASSERT_TRUE(child);
  auto output = read_pipe_to_end(child->output(), 1000, in(5s));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->bytes, "a b; echo $HOME `id` \"quoted\"|");
  // Standard output was read to its end first; the three bytes of "err" fit in the other pipe, so
  // the child cannot block on them meanwhile.
  auto error = read_pipe_to_end(child->error(), 1000, in(5s));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->bytes, "err");
  auto code = child->wait();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 3u);
}

TEST(SpawnChildProcess, NullStreamsAndNoInheritedDescriptors) {
  // Standard input reads as empty; descriptors of this program above 2 do not reach the child.
  const std::array<std::string, 2> arguments{"-c", "cat; ls /proc/self/fd | wc -l; echo x >&2"};
  auto child =
      spawn_child_process(kShell, arguments, ChildStreams{.null_input = true, .capture_error = false});
  ASSERT_TRUE(child);
  EXPECT_FALSE(child->error().is_open());
  auto output = read_pipe_to_end(child->output(), 1000, in(5s));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->bytes, "4\n");  // 0, 1, 2 and the one ls reads the folder through
  EXPECT_EQ(child->wait().value(), 0u);
}

TEST(SpawnChildProcess, AMissingProgramFailsAtTheStart) {
  auto child = spawn_child_process("/nonexistent/voice", {}, ChildStreams{});
  ASSERT_FALSE(child);
  EXPECT_EQ(child.error().kind, IoErrorKind::NotFound);
}

TEST(ReadPipeToEnd, StopsAtTheDeadlineOrTheLimit) {
  const std::array<std::string, 2> slow{"-c", "echo start; sleep 30"};
  auto child = spawn_child_process(kShell, slow, ChildStreams{});
  ASSERT_TRUE(child);
  auto output = read_pipe_to_end(child->output(), 1000, in(200ms));
  ASSERT_TRUE(output);
  // Running out of time is a result, not an error, and the bytes read so far are kept.
  EXPECT_EQ(output->end, PipeReadEnd::TimedOut);
  EXPECT_EQ(output->bytes, "start\n");
  // A wait that reaches its deadline succeeds with an empty value; the child still sleeps.
  auto still = child->wait_until(in(50ms));
  ASSERT_TRUE(still);
  EXPECT_FALSE(*still);
  child->kill_and_reap();

  const std::array<std::string, 2> loud{"-c", "head -c 100000 /dev/zero"};
  auto flooding = spawn_child_process(kShell, loud, ChildStreams{});
  ASSERT_TRUE(flooding);
  auto limited = read_pipe_to_end(flooding->output(), 5000, in(5s));
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->end, PipeReadEnd::TooLarge);
  EXPECT_LE(limited->bytes.size(), 5000u);
}

TEST(ChildProcess, ASignalDeathReadsAsShellsReportIt) {
  const std::array<std::string, 2> arguments{"-c", "kill -9 $$"};
  auto child = spawn_child_process(kShell, arguments, ChildStreams{});
  ASSERT_TRUE(child);
  // Shells report a death by signal as 128 plus its number: 128 + 9 = 137.
  EXPECT_EQ(child->wait().value(), 137u);
}

}  // namespace
}  // namespace brelin
