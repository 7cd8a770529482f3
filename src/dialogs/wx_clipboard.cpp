#include <wx/clipbrd.h>

#include "dialogs/wx_dialog_support.h"
#include "platform/clipboard.h"

namespace brelin {
namespace {

class WxClipboard final : public Clipboard {
 public:
  bool put_text(std::string_view text) override {
    if (wxTheClipboard == nullptr || !wxTheClipboard->Open()) return false;
    const bool set = wxTheClipboard->SetData(new wxTextDataObject(wx_text(text)));
    wxTheClipboard->Close();
    // Flush hands the text to a clipboard manager, where one runs, so it outlives the program.
    if (set) wxTheClipboard->Flush();
    return set;
  }
};

}  // namespace

Clipboard& system_clipboard() {
  static WxClipboard clipboard;
  return clipboard;
}

}  // namespace brelin
