// Loading the compiled-in XRC documents into wx's global resource and finding the named objects in them.
//
// Every function here runs on the GUI thread only (wx's global XRC resource is not locked), after the wx
// application has been initialised. A resource or a name that does not match what the program expects is a
// programming error: the functions marked "ends the program" write their fixed text to standard error and
// abort, because they are reached from inside event handlers that cannot pass an error back through the
// toolkit.
#pragma once

#include <string>
#include <string_view>

#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include "common/result.h"

namespace brelin {

enum class XrcTextError {
  InvalidData,  // the text cannot be handed to the toolkit (it holds a zero byte)
  NotLoaded,    // the text does not parse, or the resource refused the document
};

// "Invalid XRC data" or "Failed to load XRC from string".
std::string xrc_text_error_text(XrcTextError error);

// Writes `text` and a line feed to standard error and aborts the process.
[[noreturn]] void end_program_on_xrc_fault(const std::string& text);

// Makes sure the document whose top-level object is `resource_name` is in the global XRC resource, and
// returns that resource. The standard XRC handlers are registered on the first call of the run. The text is
// parsed and added under the document name "embedded_xrc:<resource_name>" only while no object of that name
// is known yet, so opening a dialog again reuses the loaded document instead of stacking copies. Errors:
// InvalidData for a text with a zero byte, NotLoaded for a text that does not parse or is refused.
[[nodiscard]] Result<wxXmlResource*, XrcTextError> add_xrc_document(std::string_view resource_name,
                                                                    std::string_view text);

// The window named `name` among the descendants of `root` (not `root` itself), in depth-first document order;
// the search does not descend into other top-level windows (dialogs parented to `root`). nullptr when none.
wxWindow* find_xrc_descendant(wxWindow& root, const wxString& name);

// The descendant named `name` as a `T`; ends the program with "Failed to find XRC child: <name>" when there
// is none or it is not a `T`. The window stays owned by its parent.
template <class T>
T* require_xrc_child(wxWindow& root, const char* name) {
  T* found = wxDynamicCast(find_xrc_descendant(root, name), T);
  if (found == nullptr) {
    end_program_on_xrc_fault(std::string("Failed to find XRC child: ") + name);
  }
  return found;
}

// A dialog freshly built from its resource, and the global resource it came from. The caller owns the dialog
// and destroys it with Destroy() once it is no longer shown.
struct LoadedXrcDialog {
  wxDialog* dialog = nullptr;
  wxXmlResource* resource = nullptr;
};

// Loads the dialog `resource_name` from `text` with `parent` (which may be nullptr); each call builds a new
// dialog. Ends the program with "Failed to load XRC data: <error>" when the text cannot be loaded, and with
// "Failed to load XRC root object: <resource_name>" when the resource holds no such dialog.
LoadedXrcDialog load_xrc_dialog_root(wxWindow* parent, std::string_view resource_name, std::string_view text);

}  // namespace brelin
