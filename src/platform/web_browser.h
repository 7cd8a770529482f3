// Handing an address to the user's web browser, behind an interface so tests can record what would open.
//
// The program's browser is the toolkit's default-browser launch (frame/wx_web_browser.h); flows reach it
// through UiPort::open_url_in_browser. The help commands hand it nothing but the file: URLs built by
// file_url_of_path and the https: addresses of the program's own pages (commands/help_commands.h checks
// those); the sync login hands it the authorisation page its own checks passed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brelin {

class WebBrowser {
 public:
  virtual ~WebBrowser() = default;
  // Starts the browser with `url` without waiting for it; false when it could not be started. A URL
  // holding a NUL byte is never launched. GUI thread.
  [[nodiscard]] virtual bool launch(const std::string& url) = 0;
};

// "file:///" followed by the path as text (invalid UTF-8 as U+FFFD), every backslash made "/", the leading
// slashes dropped and every byte percent-encoded (upper-case hex) except letters, digits and "-._~/:".
// A NUL in the path is encoded too, so the URL can always be handed to the browser whole.
std::string file_url_of_path(const std::filesystem::path& path);

}  // namespace brelin
