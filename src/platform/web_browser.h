// Handing an address to the user's web browser, behind an interface so tests can record what would open.
//
// The program's browser is the toolkit's default-browser launch (frame/wx_web_browser.h); the core only sees
// this interface. Callers hand it nothing but the file: URLs built by open_in_browser and the https:
// addresses of the program's own pages (commands/help_commands.h checks those).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brelin {

class WebBrowser {
 public:
  virtual ~WebBrowser() = default;
  // Starts the browser with `url`; false when it could not be started. GUI thread.
  [[nodiscard]] virtual bool launch(const std::string& url) = 0;
};

// "file:///" followed by the path as text (invalid UTF-8 as U+FFFD), every backslash made "/", the leading
// slashes dropped and every byte percent-encoded (upper-case hex) except letters, digits and "-._~/:".
std::string file_url_of_path(const std::filesystem::path& path);

// Opens the local file `path` in `browser` through file_url_of_path. True when the browser could NOT be
// started (also when there is no browser or the URL holds a NUL byte), false on success.
bool open_in_browser(const std::filesystem::path& path, WebBrowser* browser);

}  // namespace brelin
