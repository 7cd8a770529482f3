// A thread starter for tests: starts real threads for the first `successes` starts, then fails every start
// as a system without threads to give does (std::system_error from std::thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "common/fork_join.h"

namespace brelin::test {

class FailingThreadStarter final : public ThreadStarter {
 public:
  explicit FailingThreadStarter(std::size_t successes = 0) : successes_(successes) {}

  std::thread start(std::function<void()> work) const override {
    if (started_.fetch_add(1) >= successes_)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(work));
  }
  // Every start asked for, those refused included.
  std::size_t starts() const { return started_.load(); }

 private:
  std::size_t successes_;
  mutable std::atomic<std::size_t> started_{0};
};

}  // namespace brelin::test
