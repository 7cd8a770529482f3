/*
 * Turns the button names of a role record into wx dialog settings, skipping each null name.
 */
#include "ui/xrc_dialogs.h"

#include <wx/button.h>

#include "ui/xrc_resource.h"

namespace brelin {

void apply_dialog_button_roles(wxDialog& dialog, const DialogButtonRoles& roles) {
  if (roles.affirmative != nullptr) {
    dialog.SetAffirmativeId(wxXmlResource::GetXRCID(roles.affirmative));
  }
  if (roles.escape != nullptr) {
    dialog.SetEscapeId(wxXmlResource::GetXRCID(roles.escape));
  }
  if (roles.default_button != nullptr) {
    // SetDefault needs the window itself, while the roles above need only an id.
    require_xrc_child<wxButton>(dialog, roles.default_button)->SetDefault();
  }
}

}  // namespace brelin
