// Putting text on the desktop clipboard, behind an interface so that tests record the call instead.
#pragma once

#include <string_view>

namespace brelin {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // Replaces the clipboard's content by `text`; true when the clipboard took it. GUI thread.
  virtual bool copy_text(std::string_view text) = 0;

 protected:
  TextClipboard() = default;
  TextClipboard(const TextClipboard&) = default;
  TextClipboard& operator=(const TextClipboard&) = default;
};

}  // namespace brelin
