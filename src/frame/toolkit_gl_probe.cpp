/*
 * Sets an environment variable before the toolkit starts and later removes it, with the first
 * call's result telling the second whether to act.
 */
#include "frame/toolkit_gl_probe.h"

#include <cstdlib>

namespace brelin {
namespace {

constexpr const char* kGlVariable = "GDK_GL";

}  // namespace

bool skip_toolkit_gl_probe() {
  // A variable that is present but empty counts as set too.
  if (std::getenv(kGlVariable) != nullptr) return false;
  return ::setenv(kGlVariable, "disable", 0) == 0;
}

void end_toolkit_gl_probe_skip(bool set_here) {
  if (set_here) (void)::unsetenv(kGlVariable);
}

}  // namespace brelin
