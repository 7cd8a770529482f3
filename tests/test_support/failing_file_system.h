// A file system for tests that passes every call to the real one, except one chosen call that fails.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace brelin::test {

enum class FsCall {
  CreateNewFile,
  OpenForReading,
  OpenForAppending,
  WriteSome,
  ReadSome,
  Sync,
  Rename,
  SyncFolder,
  RemoveFile,
  RemoveTree,
  CreateFolders,
  FileKind,
  ListFolder,
  ReadWholeFile,
  LastByte,
  SyncFileSystem,
  OpenFolder,
};

class FailingFileSystem final : public FileSystem {
 public:
  // Makes the `occurrence`-th call (counting from 1) of `call` fail with `error`; other calls pass.
  void fail_at(FsCall call, int occurrence, IoError error) {
    failure_ = Failure{call, occurrence, std::move(error)};
  }
  // Makes the `occurrence`-th write take no byte instead of failing.
  void write_nothing_at(int occurrence) { zero_write_ = occurrence; }
  int count(FsCall call) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
  }
  // Runs `hook` with the path after every successful removal of a file, for example to let another
  // writer take a name at that moment.
  void after_remove_file(std::function<void(const std::filesystem::path&)> hook) {
    after_remove_file_ = std::move(hook);
  }
  // Runs `hook` with the path after every whole-file read passed on, for example to change the file
  // behind the reader's back.
  void after_read_whole_file(std::function<void(const std::filesystem::path&)> hook) {
    after_read_whole_file_ = std::move(hook);
  }
  // How many whole-file reads of `path` were passed on.
  int whole_file_reads_of(const std::filesystem::path& path) const {
    std::lock_guard lock(mutex_);
    auto found = whole_file_reads_.find(path);
    return found == whole_file_reads_.end() ? 0 : found->second;
  }
  // Runs `hook` at the start of every call, before anything else happens.
  void before_every_call(std::function<void()> hook) { before_every_call_ = std::move(hook); }
  // The calls that make or change names and those that flush, in order, each as "<call> <path>" ("rename
  // <from> <to>"; a flushed file, or the file a file system was flushed through, named by the path it was
  // opened at).
  std::vector<std::string> durability_events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The renames passed on, in order.
  const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& renames() const {
    return renames_;
  }

  Result<FileHandle, IoError> create_new_file(const std::filesystem::path& path) override {
    if (auto error = hit(FsCall::CreateNewFile)) return Err{*error};
    record("create " + path.string());
    return real().create_new_file(path);
  }
  Result<FileHandle, IoError> open_for_reading(const std::filesystem::path& path) override {
    if (auto error = hit(FsCall::OpenForReading)) return Err{*error};
    return real().open_for_reading(path);
  }
  Result<FileHandle, IoError> open_for_appending(const std::filesystem::path& path) override {
    if (auto error = hit(FsCall::OpenForAppending)) return Err{*error};
    return real().open_for_appending(path);
  }
  Result<FileHandle, IoError> open_folder(const std::filesystem::path& path) override {
    if (auto error = hit(FsCall::OpenFolder)) return Err{*error};
    return real().open_folder(path);
  }
  Result<std::size_t, IoError> write_some(FileHandle& file, std::string_view bytes) override {
    if (auto error = hit(FsCall::WriteSome)) return Err{*error};
    if (count(FsCall::WriteSome) == zero_write_) return std::size_t{0};
    return real().write_some(file, bytes);
  }
  Result<std::size_t, IoError> read_some(FileHandle& file, std::span<char> buffer) override {
    if (auto error = hit(FsCall::ReadSome)) return Err{*error};
    return real().read_some(file, buffer);
  }
  Result<void, IoError> sync(FileHandle& file) override {
    if (auto error = hit(FsCall::Sync)) return Err{*error};
    record("sync " + opened_path(file));
    return real().sync(file);
  }
  Result<void, IoError> sync_file_system(FileHandle& file) override {
    if (auto error = hit(FsCall::SyncFileSystem)) return Err{*error};
    record("sync_file_system " + opened_path(file));
    return real().sync_file_system(file);
  }
  Result<void, IoError> rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (auto error = hit(FsCall::Rename)) return Err{*error};
    auto renamed = real().rename(from, to);
    if (renamed) {
      record("rename " + from.string() + " " + to.string());
      std::lock_guard lock(mutex_);
      renames_.emplace_back(from, to);
    }
    return renamed;
  }
  Result<void, IoError> sync_folder(const std::filesystem::path& folder) override {
    if (auto error = hit(FsCall::SyncFolder)) return Err{*error};
    record("sync_folder " + folder.string());
    return real().sync_folder(folder);
  }
  Result<void, IoError> remove_file(const std::filesystem::path& path) override {
    if (auto error = hit(FsCall::RemoveFile)) return Err{*error};
    auto removed = real().remove_file(path);
    if (removed) record("remove " + path.string());
    if (removed && after_remove_file_) after_remove_file_(path);
    return removed;
  }
  Result<void, IoError> remove_tree(const std::filesystem::path& folder) override {
    if (auto error = hit(FsCall::RemoveTree)) return Err{*error};
    return real().remove_tree(folder);
  }
  Result<void, IoError> create_folders(const std::filesystem::path& folder) override {
    if (auto error = hit(FsCall::CreateFolders)) return Err{*error};
    return real().create_folders(folder);
  }
  Result<FileKind, IoError> file_kind(const std::filesystem::path& path, FollowLinks follow) override {
    if (auto error = hit(FsCall::FileKind)) return Err{*error};
    return real().file_kind(path, follow);
  }
  Result<std::vector<std::filesystem::path>, IoError> list_folder(
      const std::filesystem::path& folder) override {
    if (auto error = hit(FsCall::ListFolder)) return Err{*error};
    return real().list_folder(folder);
  }
  Result<std::string, IoError> read_whole_file(const std::filesystem::path& path,
                                               std::size_t max_bytes) override {
    if (auto error = hit(FsCall::ReadWholeFile)) return Err{*error};
    auto read = real().read_whole_file(path, max_bytes);
    {
      std::lock_guard lock(mutex_);
      ++whole_file_reads_[path];
    }
    if (after_read_whole_file_) after_read_whole_file_(path);
    return read;
  }
  Result<std::optional<char>, IoError> last_byte(const std::filesystem::path& path) override {
    if (auto error = hit(FsCall::LastByte)) return Err{*error};
    return real().last_byte(path);
  }

 private:
  struct Failure {
    FsCall call;
    int occurrence;
    IoError error;
  };

  static FileSystem& real() { return system_file_system(); }

  static std::string opened_path(const FileHandle& file) {
    std::error_code unknown;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.fd()), unknown).string();
  }

  void record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  std::optional<IoError> hit(FsCall call) {
    if (before_every_call_) before_every_call_();
    std::lock_guard lock(mutex_);
    int seen = ++counts_[call];
    if (failure_ && failure_->call == call && failure_->occurrence == seen) return failure_->error;
    return std::nullopt;
  }

  // The bookkeeping below, since a worker thread of the program may call beside the GUI thread.
  mutable std::mutex mutex_;
  std::optional<Failure> failure_;
  int zero_write_ = 0;
  std::function<void(const std::filesystem::path&)> after_remove_file_;
  std::function<void(const std::filesystem::path&)> after_read_whole_file_;
  std::function<void()> before_every_call_;
  std::map<FsCall, int> counts_;
  std::map<std::filesystem::path, int> whole_file_reads_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renames_;
  std::vector<std::string> events_;
};

// Holds every call of `fs` made off the thread that made the hold until it is released, so a worker (the
// session start's copy) waits at its first file call while the test acts.
class OffThreadHold {
 public:
  explicit OffThreadHold(FailingFileSystem& fs) {
    fs.before_every_call([released = released_, holder = std::this_thread::get_id()] {
      if (std::this_thread::get_id() != holder) released.wait();
    });
  }
  ~OffThreadHold() { release(); }
  OffThreadHold(const OffThreadHold&) = delete;
  OffThreadHold& operator=(const OffThreadHold&) = delete;

  void release() {
    if (!std::exchange(released_yet_, true)) go_.set_value();
  }
  // Releases after `delay` from a thread of its own, so that this thread may meanwhile wait for the held
  // worker; join it before the hold goes.
  std::thread release_after(std::chrono::milliseconds delay) {
    released_yet_ = true;
    return std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      go_.set_value();
    });
  }

 private:
  std::promise<void> go_;
  std::shared_future<void> released_ = go_.get_future().share();
  bool released_yet_ = false;
};

}  // namespace brelin::test
