// The Sync menu items that follow the stored login: the Log In / Log Out item and the two token items.
#pragma once

#include "settings/language.h"
#include "ui/main_frame.h"

namespace brelin {

// Labels the login item "Log &Out" when `logged_in`, else "&Log In..." (translated), and enables
// "Invalidate This &Token" and "Invalidate &All Account Tokens..." only when `logged_in`. Items that are
// gone are skipped. GUI thread.
void update_sync_login_menu_items(const MainFrame& frame, Language language, bool logged_in);

}  // namespace brelin
