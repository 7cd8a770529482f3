// The dialogs of the program, built from their compiled-in XRC resources: the pattern every dialog's loader
// follows, the scoped ownership of a loaded dialog and the roles of its buttons.
//
// Each dialog lists its named objects beside it (dialogs/<name>_xrc.h) as X(class, name), in document order
// starting with the root panel, and declares with BRELIN_DECLARE_XRC_DIALOG its record `<ResourceName>Xrc`:
// the dialog, one handle per named object (each field named after its object and typed with its class) and
// the global XRC resource the dialog came from, and its loader `load_xrc_<resource name>`, which its thin
// dialog source defines with BRELIN_DEFINE_XRC_DIALOG_LOADER.
//
// Ownership: every call of a loader builds a new dialog that the caller owns. The record itself owns nothing;
// the flow that loaded the dialog destroys it after ShowModal returns, best by holding it in a ScopedDialog
// right away, and must not use the record's handles after that. Failures: none come back. A resource that
// does not load or lacks a named object ends the program with "Failed to load XRC data: <error>", "Failed to
// load XRC root object: <resource name>" or "Failed to find XRC child: <name>" (the first missing name in
// document order). Threads: GUI thread only.
//
// What a new dialog adds where: its XRC file in resources/xrc, named in src/ui/CMakeLists.txt; in dialogs/ the
// wx-free record and its steps (<name>.{h,cpp}, brelin_core), its object list with record, loader and button
// roles (<name>_dialog_xrc.h) and the thin <name>_dialog.{h,cpp} that defines the loader, shows the dialog and
// reads it back, all named in dialogs/CMakeLists.txt; a row in tests/dialogs/xrc_dialogs_test.cpp; one UiPort
// method (commands/ui_port.h) with its WxUiPort implementation (frame/wx_ui_port.{h,cpp}) and its scripted
// answer (tests/test_support/scripted_ui_port.{h,cpp}); the flow in commands/ with its flow test; a Spanish
// and a Galician row in settings/translations.tsv for each new text.
#pragma once

#include <memory>
#include <string_view>

#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

#include "ui/xrc_resource.h"

namespace brelin {

#define BRELIN_XRC_HANDLE_FIELD(cls, name) cls* name = nullptr;

// The record `Record` of the dialog `resource_name` with one handle per object of OBJECTS, its loader, and
// the compiled-in text of its resource (resources/xrc/<resource_name>.xrc, named in src/ui/CMakeLists.txt).
#define BRELIN_DECLARE_XRC_DIALOG(Record, resource_name, OBJECTS) \
  namespace xrc_texts {                                           \
  extern const std::string_view resource_name;                    \
  }                                                               \
  struct Record {                                                 \
    wxDialog* dialog = nullptr;                                   \
    OBJECTS(BRELIN_XRC_HANDLE_FIELD)                              \
    wxXmlResource* resource = nullptr;                            \
  };                                                              \
  Record load_xrc_##resource_name(wxWindow* parent);

#define BRELIN_XRC_FIND_CHILD(cls, name) record.name = require_xrc_child<cls>(*record.dialog, #name);

// Every loader follows one pattern: build the dialog, then look up each named object in document order.
#define BRELIN_DEFINE_XRC_DIALOG_LOADER(Record, resource_name, OBJECTS)                                    \
  Record load_xrc_##resource_name(wxWindow* parent) {                                                      \
    const LoadedXrcDialog loaded = load_xrc_dialog_root(parent, #resource_name, xrc_texts::resource_name); \
    Record record;                                                                                         \
    record.dialog = loaded.dialog;                                                                         \
    record.resource = loaded.resource;                                                                     \
    OBJECTS(BRELIN_XRC_FIND_CHILD)                                                                         \
    return record;                                                                                         \
  }

// Destroys a loaded dialog when it goes out of scope (wx top-level windows are destroyed with Destroy(),
// never deleted directly).
struct DialogDestroyer {
  void operator()(wxDialog* dialog) const {
    if (dialog != nullptr) {
      dialog->Destroy();
    }
  }
};
using ScopedDialog = std::unique_ptr<wxDialog, DialogDestroyer>;

// The affirmative, escape and default buttons a flow gives a dialog, by XRC button name; an empty name leaves
// that role as the dialog has it.
struct DialogButtonRoles {
  const char* affirmative = nullptr;
  const char* escape = nullptr;
  const char* default_button = nullptr;
};

// Sets the roles on `dialog`: SetAffirmativeId and SetEscapeId with the XRC id of the named buttons, and
// SetDefault on the named default button. Ends the program with "Failed to find XRC child: <name>" when the
// default button is not in the dialog.
void apply_dialog_button_roles(wxDialog& dialog, const DialogButtonRoles& roles);

}  // namespace brelin
