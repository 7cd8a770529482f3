// The retained review-database backup of a session start (backups/review_db_backups.h), taken on a thread of
// its own over a read-only connection of its own, so that the pass shows its first card at once: in the
// write-ahead log the pass's answers commit beside the copy's one long read, which sees the database as it
// was when the copy began.
//
// Threads: made, asked and destroyed on one thread (the GUI thread, inside the state's borrow); the copy runs
// on its own thread, which calls `ended` last, just before it stops.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/fork_join.h"
#include "engine/review_store.h"
#include "platform/file_system.h"

namespace brelin {

class SessionStartBackup {
 public:
  // Runs on the copy's thread once the copy is over, for example to post a closure to the GUI thread; it
  // must not reach the state.
  using Ended = std::function<void()>;

  // Starts copying `review_db`, a file in write-ahead-log mode (under a rollback journal the long read would
  // hold off the pass's answers), into `folder` through `fs`, which must outlive this. None when no
  // connection or thread can be had: the caller then copies on its own connection.
  static std::unique_ptr<SessionStartBackup> start(const std::filesystem::path& review_db,
                                                   const std::filesystem::path& folder, FileSystem& fs,
                                                   Ended ended);
  // Waits for the copy.
  ~SessionStartBackup();
  SessionStartBackup(const SessionStartBackup&) = delete;
  SessionStartBackup& operator=(const SessionStartBackup&) = delete;

  // Asks for one more copy after the running one, which then holds the database as a later start left it;
  // false when the copy is over already (then the caller starts a new one).
  bool copy_again();
  // Whether the copy is over (its thread may still be ending).
  bool over() const;
  // Waits for the copy; the error text of its last run (file_op_error_text), none when it was written.
  std::optional<std::string> wait();

 private:
  SessionStartBackup(std::filesystem::path review_db, std::filesystem::path folder, FileSystem& fs,
                     ReviewStore reader);
  void run(const Ended& ended) noexcept;
  std::optional<std::string> copy_once() noexcept;

  std::filesystem::path review_db_;
  std::filesystem::path folder_;
  FileSystem& fs_;
  std::optional<ReviewStore> reader_;  // the copy's thread's alone until it is over; closed there
  mutable std::mutex mutex_;
  bool again_ = false;                // guarded by mutex_
  bool over_ = false;                 // guarded by mutex_
  std::optional<std::string> error_;  // guarded by mutex_
  ForkedWork copying_;                // last, so that it is waited for before the members above go
};

}  // namespace brelin
