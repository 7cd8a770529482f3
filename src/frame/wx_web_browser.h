// The program's WebBrowser: the toolkit's default-browser launch (xdg-open on this desktop).
#pragma once

#include "platform/web_browser.h"

namespace brelin {

// Stateless; lives for the whole program. GUI thread.
WebBrowser& wx_web_browser();

}  // namespace brelin
