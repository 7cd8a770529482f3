/*
 * Loads the main window from XRC text and fills a record of plain pointers, ending the program at
 * the first piece that is missing. Also holds the two weak types used around it: a menu item
 * handle that searches the current menu bar on each call, and a move-only owner that destroys its
 * frame.
 */
#include "ui/main_window_xrc.h"

#include <utility>

#include "ui/xrc_resource.h"

namespace brelin {

wxMenuItem* MenuItemHandle::item() const {
  wxFrame* owner = frame_.get();
  wxMenuBar* menu_bar = owner != nullptr ? owner->GetMenuBar() : nullptr;
  return menu_bar != nullptr ? menu_bar->FindItem(id_) : nullptr;
}

MenuItemHandle menu_item_handle(wxFrame* frame, std::string_view xrc_name) {
  return MenuItemHandle(frame, wxXmlResource::GetXRCID(wxString::FromUTF8(xrc_name.data(), xrc_name.size())));
}

FrameOwnership::FrameOwnership(FrameOwnership&& other) noexcept : frame_(other.frame_) {
  // Empties the source's reference without touching the frame, so only one owner destroys it.
  other.frame_.Release();
}

FrameOwnership& FrameOwnership::operator=(FrameOwnership&& other) noexcept {
  // Assigning to itself would otherwise destroy the frame it should keep.
  if (this != &other) {
    destroy_frame();
    frame_ = other.frame_;
    other.frame_.Release();
  }
  return *this;
}

FrameOwnership::~FrameOwnership() { destroy_frame(); }

void FrameOwnership::destroy_frame() {
  if (wxFrame* frame = frame_.get()) {
    // Destroy may delete a frame later, when the event loop is idle; letting go first makes
    // owns_frame false at once.
    frame_.Release();
    frame->Destroy();
  }
}

namespace {

constexpr const char* kMainWindowName = "window";

wxFrame* load_main_frame(wxWindow* parent, std::string_view text) {
  // A text that does not load simply leaves the resource without "window", which is reported just below.
  auto resource = add_xrc_document(kMainWindowName, text);
  wxXmlResource* global = resource ? *resource : wxXmlResource::Get();
  // The name is looked up first, so LoadFrame is never asked for a frame the resource lacks.
  wxFrame* frame = global->GetResourceNode(kMainWindowName) != nullptr
                       ? global->LoadFrame(parent, kMainWindowName)
                       : nullptr;
  if (frame == nullptr) {
    end_program_on_xrc_fault(std::string("Failed to load XRC root object: ") + kMainWindowName);
  }
  return frame;
}

void require_menu_items(wxFrame& frame, wxMenuBar& menu_bar, std::span<const std::string_view> names) {
  for (const std::string_view name : names) {
    // wx hands a fresh id to any unknown name, so only the menu bar can tell whether the item exists.
    const int id = menu_item_handle(&frame, name).id();
    if (id == wxID_NONE || menu_bar.FindItem(id) == nullptr) {
      end_program_on_xrc_fault("Failed to find menu item: " + std::string(name));
    }
  }
}

}  // namespace

MainWindowXrc load_xrc_main_window(wxWindow* parent, bool owns_frame,
                                   std::span<const std::string_view> menu_item_names, std::string_view text) {
  MainWindowXrc record;
  record.frame = load_main_frame(parent, text);
  record.resource = wxXmlResource::Get();
  if (owns_frame) {
    record.ownership = FrameOwnership(record.frame);
  }
  wxFrame& frame = *record.frame;
// The field name doubles as the XRC name: X(wxPanel, panel_root) sets record.panel_root from the
// child "panel_root", so renaming a list entry means renaming it in the XRC text too.
#define BRELIN_XRC_FIND_WINDOW(cls, name) record.name = require_xrc_child<cls>(frame, #name);
  BRELIN_MAIN_WINDOW_WINDOWS(BRELIN_XRC_FIND_WINDOW)
#undef BRELIN_XRC_FIND_WINDOW
  record.menu_bar = frame.GetMenuBar();
  if (record.menu_bar == nullptr) {
    end_program_on_xrc_fault("Failed to get MenuBar from Frame");
  }
  // Needs the menu bar checked above, since it is dereferenced here.
  require_menu_items(frame, *record.menu_bar, menu_item_names);
  require_menu_items(frame, *record.menu_bar, kRecentDeckItemNames);
  return record;
}

}  // namespace brelin
