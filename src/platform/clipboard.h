// The system clipboard behind a small interface, so that the copy actions can be tested without a display.
#pragma once

#include <string_view>

namespace brelin {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Puts `text` (UTF-8) on the clipboard as plain text and asks the system to keep it after the program
  // ends. False when the clipboard could not be opened or refused the text; nothing is changed then.
  // GUI thread only.
  virtual bool put_text(std::string_view text) = 0;

 protected:
  Clipboard() = default;
  Clipboard(const Clipboard&) = default;
  Clipboard& operator=(const Clipboard&) = default;
};

// The toolkit's clipboard (dialogs/wx_clipboard.cpp; lives as long as the program). Flows reach it
// through UiPort::copy_text_to_clipboard; dialogs get it from their port.
Clipboard& system_clipboard();

}  // namespace brelin
