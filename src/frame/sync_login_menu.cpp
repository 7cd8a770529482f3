#include "frame/sync_login_menu.h"

#include <wx/menuitem.h>

#include "dialogs/wx_dialog_support.h"
#include "settings/translations.h"

namespace brelin {

void update_sync_login_menu_items(const MainFrame& frame, Language language, bool logged_in) {
  if (wxMenuItem* auth = frame.menu_sync_auth.item()) {
    auth->SetItemLabel(wx_text(translate_message(language, logged_in ? "Log &Out" : "&Log In...")));
  }
  for (const MenuItemHandle* handle :
       {&frame.menu_sync_invalidate_token, &frame.menu_sync_invalidate_all_tokens}) {
    if (wxMenuItem* item = handle->item()) item->Enable(logged_in);
  }
}

}  // namespace brelin
