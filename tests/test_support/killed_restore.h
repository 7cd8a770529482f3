// A restore of a bundle killed in the middle of its moves, as a crash leaves one: run in a child process that
// dies by SIGKILL once its journal is written and its first entry moved into place.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "backups/deck_bundle.h"
#include "test_support/failing_file_system.h"

namespace brelin::test {

// Restores `bundle` into `decks` (safety backups into `backups`) in a child that is killed after its first
// move; true when the child died so, leaving its journal behind.
inline bool leave_killed_restore(const std::filesystem::path& bundle, const std::filesystem::path& decks,
                                 const std::filesystem::path& backups, std::int64_t now) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    FailingFileSystem killing;
    killing.before_every_call([&killing] {
      const auto& renames = killing.renames();
      const auto journal = std::find_if(renames.begin(), renames.end(), [](const auto& rename) {
        return rename.second.extension() == ".journal";
      });
      if (journal != renames.end() && journal + 1 != renames.end()) ::kill(::getpid(), SIGKILL);
    });
    auto plan = open_deck_bundle(bundle, decks, killing);
    const bool restored = plan && restore_deck_bundle(bundle, decks, backups, now, *plan, killing);
    ::_exit(restored ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace brelin::test
