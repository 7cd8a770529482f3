// The wx defaults of the desktop interfaces: the default browser and the toolkit clipboard.
#pragma once

#include "platform/browser_launcher.h"
#include "platform/text_clipboard.h"

namespace brelin {

// wxLaunchDefaultBrowser; a URL holding NUL is refused. GUI thread.
class WxBrowserLauncher final : public BrowserLauncher {
 public:
  bool open_url(std::string_view url) override;
};

// wxTheClipboard with a wxTextDataObject, opened and closed around the copy. GUI thread.
class WxTextClipboard final : public TextClipboard {
 public:
  bool copy_text(std::string_view text) override;
};

}  // namespace brelin
