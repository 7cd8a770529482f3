/*
 * Finds the login item and the two token items by their command table names and sets them from one
 * flag, so a change of login needs a new call to keep label and enabled state in step.
 */
#include "frame/sync_login_menu.h"

#include <wx/menuitem.h>

#include "commands/command_table.h"
#include "dialogs/wx_dialog_support.h"
#include "settings/translations.h"

namespace brelin {

void update_sync_login_menu_items(const MainFrame& frame, Language language, bool logged_in) {
  const auto item_of = [&frame](MenuCommandKind kind) {
    return frame.menu_item(command_row(kind).xrc_name).item();
  };
  if (wxMenuItem* auth = item_of(MenuCommandKind::SyncLogIn)) {
    auth->SetItemLabel(wx_text(translate_message(language, logged_in ? "Log &Out" : "&Log In...")));
  }
  for (const MenuCommandKind kind :
       {MenuCommandKind::SyncInvalidateToken, MenuCommandKind::SyncInvalidateAllTokens}) {
    if (wxMenuItem* item = item_of(kind)) item->Enable(logged_in);
  }
}

}  // namespace brelin
