// Where the running program lives, behind an interface so tests can place it in a temporary folder.
#pragma once

#include <filesystem>
#include <optional>

namespace brelin {

class ProgramLocation {
 public:
  virtual ~ProgramLocation() = default;
  // The full path of the running executable, or none when it cannot be determined.
  virtual std::optional<std::filesystem::path> executable_path() const = 0;
};

// Reads /proc/self/exe. Stateless; lives for the whole program; any thread may use it.
const ProgramLocation& system_program_location();

// A fixed executable path, for tests.
class FixedProgramLocation final : public ProgramLocation {
 public:
  explicit FixedProgramLocation(std::optional<std::filesystem::path> executable)
      : executable_(std::move(executable)) {}
  std::optional<std::filesystem::path> executable_path() const override { return executable_; }

 private:
  std::optional<std::filesystem::path> executable_;
};

// The id of the running process.
long current_process_id();

}  // namespace brelin
