/*
 * Finds the running executable by reading the target of the /proc/self/exe link, and gives the
 * process id.
 */
#include "platform/program_location.h"

#include <unistd.h>

#include <system_error>

namespace brelin {

namespace {

class ProcSelfExeLocation final : public ProgramLocation {
 public:
  std::optional<std::filesystem::path> executable_path() const override {
    std::error_code error;
    // With an error_code the call reports a failed read there instead of throwing, so it becomes
    // none.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
  }
};

}  // namespace

const ProgramLocation& system_program_location() {
  static const ProcSelfExeLocation instance;
  return instance;
}

long current_process_id() { return static_cast<long>(::getpid()); }

}  // namespace brelin
