// Work beside the calling thread: started on a thread of its own (fork), waited for later (join), and what
// happens when the system has no thread to give (std::thread throws std::system_error). Every thread start
// of the program goes through here, so each one has a fallback: the work runs on the calling thread
// instead, or, for a caller with a fallback of its own, is not started at all.
//
// A thread start goes through a ThreadStarter, so tests can make thread creation fail at a chosen start.
// Work that throws on a thread of its own ends the program, as with std::thread; callers keep their
// failures as values.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace brelin {

// The seam through which threads start.
class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // A new thread running `work`. Throws std::system_error when no thread can be had, as std::thread does.
  virtual std::thread start(std::function<void()> work) const = 0;
};

// The system's starter: std::thread. Any thread.
const ThreadStarter& system_thread_starter();

// Work forked beside the calling thread. Joined by join() or when it goes, so whatever the work uses by
// reference must outlive it. Moving it moves the wait; a moved-to handle first waits for its own work.
class ForkedWork {
 public:
  ForkedWork() = default;
  explicit ForkedWork(std::thread thread) : thread_(std::move(thread)) {}
  ~ForkedWork() { join(); }
  ForkedWork(ForkedWork&&) noexcept = default;
  ForkedWork& operator=(ForkedWork&& other) noexcept {
    join();
    thread_ = std::move(other.thread_);
    return *this;
  }

  // Waits until the work has ended; at once when it ran on the calling thread or was joined before.
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Lets the work end on its own: nothing waits for it any more, so it must own what it uses.
  void detach() {
    if (thread_.joinable()) thread_.detach();
  }
  // Whether the work runs on a thread of its own and has not been joined or let go yet.
  bool beside() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

namespace fork_join_detail {

// std::function needs a copyable callable; work that owns move-only values is held behind a shared pointer.
template <class Work>
std::function<void()> as_function(Work&& work) {
  if constexpr (std::is_copy_constructible_v<std::decay_t<Work>>) {
    return std::function<void()>(std::forward<Work>(work));
  } else {
    return [held = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work))] { (*held)(); };
  }
}

// A started thread, or none when the system had none to give.
std::optional<std::thread> try_start(std::function<void()> work, const ThreadStarter& starter);

}  // namespace fork_join_detail

// `work` on a thread of its own, or none (and `work` not run) when no thread can be had: for callers whose
// fallback is something other than running it here. Any thread.
template <class Work>
[[nodiscard]] std::optional<ForkedWork> try_fork_work(
    Work&& work, const ThreadStarter& starter = system_thread_starter()) {
  auto thread = fork_join_detail::try_start(fork_join_detail::as_function(std::forward<Work>(work)), starter);
  if (!thread) return std::nullopt;
  return ForkedWork(std::move(*thread));
}

// `work` on a thread of its own; when none can be had, on the calling thread before this returns (the
// handle then has nothing to wait for). Any thread.
template <class Work>
[[nodiscard]] ForkedWork fork_work(Work&& work, const ThreadStarter& starter = system_thread_starter()) {
  std::function<void()> body = fork_join_detail::as_function(std::forward<Work>(work));
  if (auto thread = fork_join_detail::try_start(body, starter)) return ForkedWork(std::move(*thread));
  body();
  return ForkedWork();
}

// `work` on a thread that nobody waits for: true; false (and `work` not run) when no thread can be had.
// The work must own everything it uses. Any thread.
template <class Work>
bool start_unjoined(Work&& work, const ThreadStarter& starter = system_thread_starter()) {
  auto thread = fork_join_detail::try_start(fork_join_detail::as_function(std::forward<Work>(work)), starter);
  if (!thread) return false;
  thread->detach();
  return true;
}

// share(0), ..., share(count - 1) at once: share 0 on the calling thread, every other on a thread of its
// own, or on the calling thread when none can be had. Returns when every share has ended; `share` may
// reference what the caller owns. Any thread.
void fork_join(std::size_t count, const std::function<void(std::size_t)>& share,
               const ThreadStarter& starter = system_thread_starter());

// Items per range for a pass whose work per item is a look-up or a short computation: fewer cost more to
// start a thread for than they save.
inline constexpr std::size_t kLeastItemsPerRange = 16'384;

// How many ranges fork_join_ranges splits `size` items into; 1: the pass runs on the calling thread alone.
std::size_t range_count(std::size_t size, std::size_t least_per_range);

// range(begin, end) over consecutive ranges that together cover [0, size) once, run at once as fork_join runs
// its shares: one range for each `least_per_range` items (at least one range, at most four, and no more than
// the processors), so that a short pass pays for no thread. Returns when every range has ended. Any thread.
void fork_join_ranges(std::size_t size, std::size_t least_per_range,
                      const std::function<void(std::size_t begin, std::size_t end)>& range,
                      const ThreadStarter& starter = system_thread_starter());

}  // namespace brelin
