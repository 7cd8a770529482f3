// Opening a web address in the user's browser, behind an interface so that tests record the call instead.
#pragma once

#include <string_view>

namespace brelin {

class BrowserLauncher {
 public:
  virtual ~BrowserLauncher() = default;
  // Starts the default browser on `url` without waiting for it; true when it was started. A URL holding a
  // NUL character is never launched. GUI thread.
  virtual bool open_url(std::string_view url) = 0;

 protected:
  BrowserLauncher() = default;
  BrowserLauncher(const BrowserLauncher&) = default;
  BrowserLauncher& operator=(const BrowserLauncher&) = default;
};

}  // namespace brelin
