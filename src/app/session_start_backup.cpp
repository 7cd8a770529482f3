#include "app/session_start_backup.h"

#include <exception>
#include <optional>
#include <utility>

#include "backups/review_db_backups.h"
#include "engine/review_store_error.h"
#include "engine/review_store_maintenance.h"
#include "platform/file_ops.h"

namespace brelin {
namespace {

// 8 MiB of the database's 4 KiB pages: a few milliseconds for the disk to store.
constexpr int kCopyPagesPerStep = 2048;

}  // namespace

std::unique_ptr<SessionStartBackup> SessionStartBackup::start(const std::filesystem::path& review_db,
                                                              const std::filesystem::path& folder,
                                                              FileSystem& fs, Ended ended) {
  auto reader = open_review_store_for_reading(review_db);
  if (!reader) return nullptr;
  std::unique_ptr<SessionStartBackup> backup(
      new SessionStartBackup(review_db, folder, fs, std::move(*reader)));
  auto copying = try_fork_work([raw = backup.get(), ended = std::move(ended)] { raw->run(ended); });
  if (!copying) return nullptr;
  backup->copying_ = std::move(*copying);
  return backup;
}

SessionStartBackup::SessionStartBackup(std::filesystem::path review_db, std::filesystem::path folder,
                                       FileSystem& fs, ReviewStore reader)
    : review_db_(std::move(review_db)), folder_(std::move(folder)), fs_(fs), reader_(std::move(reader)) {}

SessionStartBackup::~SessionStartBackup() { copying_.join(); }

bool SessionStartBackup::copy_again() {
  std::lock_guard lock(mutex_);
  if (over_) return false;
  again_ = true;
  return true;
}

bool SessionStartBackup::over() const {
  std::lock_guard lock(mutex_);
  return over_;
}

std::optional<std::string> SessionStartBackup::wait() {
  copying_.join();
  return std::exchange(error_, std::nullopt);
}

std::optional<std::string> SessionStartBackup::copy_once() noexcept {
  try {
    // Copied page for page and synced after each step: the disk's write cache takes whatever is written,
    // and the next sync of any file there (an answer's commit) waits until all of it is stored, so a copy
    // synced only at its end holds one answer behind the whole copy. The system reports a write it lost
    // to one sync only, so a step's failed sync fails the copy: the sync before the replace would pass.
    auto snapshot = [this](const std::filesystem::path& destination) -> Result<void, std::string> {
      std::optional<IoError> unsynced;
      auto taken = copy_review_database_in_steps(*reader_, destination, kCopyPagesPerStep, [&] {
        if (unsynced) return;
        if (auto synced = sync_file_at(destination, fs_); !synced) unsynced = std::move(synced).error();
      });
      if (!taken) return Err{review_store_error_text(taken.error())};
      if (unsynced) return Err{std::move(unsynced->text)};
      return Ok{};
    };
    // The copy this one replaces is freed after the rename, in steps: a rename that frees a whole copy holds
    // the disk's journal, and an answer's commit with it, until all of it is freed.
    const FileHandle replaced = hold_file_for_freeing(review_db_backup_path(review_db_, folder_));
    auto copied = backup_review_database(review_db_, folder_, snapshot, fs_);
    free_unnamed_file_in_steps(replaced);
    if (!copied) return file_op_error_text(copied.error());
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

void SessionStartBackup::run(const Ended& ended) noexcept {
  for (;;) {
    std::optional<std::string> error = copy_once();
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    if (!std::exchange(again_, false)) {
      // The connection closes before anyone hears the copy is over, so no read outlives it.
      reader_.reset();
      over_ = true;
      break;
    }
  }
  if (ended) ended();
}

}  // namespace brelin
