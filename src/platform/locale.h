// The user's locale and the process environment, behind a small interface so tests can set values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brelin {

// Read access to environment variables.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value as raw bytes (possibly empty, possibly not UTF-8), or none when it is not set.
  virtual std::optional<std::string> variable(std::string_view name) const = 0;
};

// The environment of the running process. Stateless and lives for the whole program; any thread may use
// it as long as nothing changes the environment while it runs (the toolkit does as it starts).
const Environment& system_environment();

// Fixed values, for tests.
class FixedEnvironment final : public Environment {
 public:
  FixedEnvironment() = default;
  explicit FixedEnvironment(std::map<std::string, std::string, std::less<>> values)
      : values_(std::move(values)) {}
  std::optional<std::string> variable(std::string_view name) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// The user's locale name: the value of the first of LC_ALL, LC_MESSAGES and LANG that is set, not empty
// and neither "C" nor "POSIX" (for example "es_ES.UTF-8"); none when no variable qualifies. The text is
// returned as it is, not checked for UTF-8.
std::optional<std::string> user_locale_name(const Environment& environment);

}  // namespace brelin
