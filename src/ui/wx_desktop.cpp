/*
 * Passes UTF-8 text to the desktop through wx, converting it to wxString and reporting success as
 * a bool.
 */
#include "ui/wx_desktop.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

namespace brelin {

bool WxBrowserLauncher::open_url(std::string_view url) {
  if (url.find('\0') != std::string_view::npos) return false;
  return wxLaunchDefaultBrowser(wxString::FromUTF8(url.data(), url.size()));
}

bool WxTextClipboard::copy_text(std::string_view text) {
  if (wxTheClipboard == nullptr || !wxTheClipboard->Open()) return false;
  // The clipboard takes ownership of the data object, so it is not deleted here.
  const bool copied =
      wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())));
  wxTheClipboard->Flush();
  wxTheClipboard->Close();
  return copied;
}

}  // namespace brelin
