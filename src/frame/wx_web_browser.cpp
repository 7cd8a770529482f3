#include "frame/wx_web_browser.h"

#include <wx/utils.h>

namespace brelin {
namespace {

class WxWebBrowser final : public WebBrowser {
 public:
  bool launch(const std::string& url) override {
    // wx strings end at a NUL: an address holding one could not be handed over whole.
    if (url.find('\0') != std::string::npos) return false;
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url), 0);
  }
};

}  // namespace

WebBrowser& wx_web_browser() {
  static WxWebBrowser browser;
  return browser;
}

}  // namespace brelin
