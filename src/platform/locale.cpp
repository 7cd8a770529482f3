/*
 * Looks up environment variables through one interface, either from the running process or from a
 * fixed map, and picks the user's locale name from them.
 */
#include "platform/locale.h"

#include <cstdlib>

namespace brelin {
namespace {

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> variable(std::string_view name) const override {
    // The name is copied because getenv needs a terminating null, which a string_view need not
    // have.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

const Environment& system_environment() {
  static const ProcessEnvironment environment;
  return environment;
}

std::optional<std::string> FixedEnvironment::variable(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> user_locale_name(const Environment& environment) {
  for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = environment.variable(name);
    // Only the exact names are skipped: LC_ALL=C with LANG=es_ES.UTF-8 gives es_ES.UTF-8, but
    // LC_ALL=C.UTF-8 is itself returned.
    if (value && !value->empty() && *value != "C" && *value != "POSIX") return value;
  }
  return std::nullopt;
}

}  // namespace brelin
