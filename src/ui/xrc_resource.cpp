/*
 * Parses XRC text into wx's global resource and builds dialogs from it. load_xrc_dialog_root first
 * has add_xrc_document supply the resource, then loads the dialog by name; find_xrc_descendant
 * later searches the built windows. Loading errors travel as XrcTextError up to
 * load_xrc_dialog_root, which ends the program on them.
 */
#include "ui/xrc_resource.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace brelin {

std::string xrc_text_error_text(XrcTextError error) {
  switch (error) {
    case XrcTextError::InvalidData:
      return "Invalid XRC data";
    case XrcTextError::NotLoaded:
      return "Failed to load XRC from string";
  }
  return "Failed to load XRC from string";
}

void end_program_on_xrc_fault(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  // abort need not flush open streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

namespace {

wxXmlResource& global_resource_with_handlers() {
  wxXmlResource& resource = *wxXmlResource::Get();
  // InitAllHandlers appends a fresh set of handlers on every call, so it runs once per process.
  static const bool handlers_registered = [&resource] {
    resource.InitAllHandlers();
    return true;
  }();
  (void)handlers_registered;
  return resource;
}

bool resource_knows(const wxXmlResource& resource, std::string_view name) {
  return resource.GetResourceNode(wxString::FromUTF8(name.data(), name.size())) != nullptr;
}

}  // namespace

Result<wxXmlResource*, XrcTextError> add_xrc_document(std::string_view resource_name, std::string_view text) {
  wxXmlResource& resource = global_resource_with_handlers();
  // The check goes by object name alone: once a name is known, a later call returns here and its
  // text is never read.
  if (resource_knows(resource, resource_name)) {
    return &resource;
  }
  if (text.find('\0') != std::string_view::npos) {
    return fail(XrcTextError::InvalidData);
  }
  // The stream reads the caller's bytes in place, without a copy.
  wxMemoryInputStream stream(text.data(), text.size());
  auto document = std::make_unique<wxXmlDocument>();
  {
    // The parser's own complaint would pop up a message box; the caller reports the failure instead.
    wxLogNull quiet;
    if (!document->Load(stream, "UTF-8") || !document->IsOk()) {
      return fail(XrcTextError::NotLoaded);
    }
  }
  const wxString document_name =
      "embedded_xrc:" + wxString::FromUTF8(resource_name.data(), resource_name.size());
  // release() gives the parsed document to the resource, which keeps it for later dialogs.
  if (!resource.LoadDocument(document.release(), document_name)) {
    return fail(XrcTextError::NotLoaded);
  }
  return &resource;
}

wxWindow* find_xrc_descendant(wxWindow& root, const wxString& name) {
  for (wxWindow* child : root.GetChildren()) {
    if (child->IsTopLevel()) {
      continue;
    }
    // Testing a child before its own descendants makes an outer window win over a nested one of
    // the same name.
    if (child->GetName() == name) {
      return child;
    }
    if (wxWindow* found = find_xrc_descendant(*child, name)) {
      return found;
    }
  }
  return nullptr;
}

LoadedXrcDialog load_xrc_dialog_root(wxWindow* parent, std::string_view resource_name,
                                     std::string_view text) {
  auto resource = add_xrc_document(resource_name, text);
  if (!resource) {
    end_program_on_xrc_fault("Failed to load XRC data: " + xrc_text_error_text(resource.error()));
  }
  const std::string name(resource_name);
  // Checked first so that a missing object ends the program with our text rather than a wx error box.
  wxDialog* dialog = resource_knows(**resource, name) ? (*resource)->LoadDialog(parent, name) : nullptr;
  // Null here means either an unknown name or an object that LoadDialog could not build as a
  // dialog.
  if (dialog == nullptr) {
    end_program_on_xrc_fault("Failed to load XRC root object: " + name);
  }
  return LoadedXrcDialog{dialog, *resource};
}

}  // namespace brelin
