#include "ui/main_window_xrc.h"

#include <utility>

#include "ui/xrc_resource.h"

namespace brelin {

wxMenuItem* MenuItemHandle::item() const {
  wxFrame* owner = frame_.get();
  wxMenuBar* menu_bar = owner != nullptr ? owner->GetMenuBar() : nullptr;
  return menu_bar != nullptr ? menu_bar->FindItem(id_) : nullptr;
}

FrameOwnership::FrameOwnership(FrameOwnership&& other) noexcept : frame_(other.frame_) {
  other.frame_.Release();
}

FrameOwnership& FrameOwnership::operator=(FrameOwnership&& other) noexcept {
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
  wxFrame* frame = global->GetResourceNode(kMainWindowName) != nullptr
                       ? global->LoadFrame(parent, kMainWindowName)
                       : nullptr;
  if (frame == nullptr) {
    end_program_on_xrc_fault(std::string("Failed to load XRC root object: ") + kMainWindowName);
  }
  return frame;
}

MenuItemHandle require_menu_item(wxFrame& frame, wxMenuBar& menu_bar, const char* name) {
  // wx hands a fresh id to any unknown name, so only the menu bar can tell whether the item exists.
  const int id = wxXmlResource::GetXRCID(name);
  if (id == wxID_NONE || menu_bar.FindItem(id) == nullptr) {
    end_program_on_xrc_fault(std::string("Failed to find menu item: ") + name);
  }
  return MenuItemHandle(&frame, id);
}

}  // namespace

MainWindowXrc load_xrc_main_window(wxWindow* parent, bool owns_frame, std::string_view text) {
  MainWindowXrc record;
  record.frame = load_main_frame(parent, text);
  record.resource = wxXmlResource::Get();
  if (owns_frame) {
    record.ownership = FrameOwnership(record.frame);
  }
  wxFrame& frame = *record.frame;
#define BRELIN_XRC_FIND_WINDOW(cls, name) record.name = require_xrc_child<cls>(frame, #name);
  BRELIN_MAIN_WINDOW_WINDOWS(BRELIN_XRC_FIND_WINDOW)
#undef BRELIN_XRC_FIND_WINDOW
  record.menu_bar = frame.GetMenuBar();
  if (record.menu_bar == nullptr) {
    end_program_on_xrc_fault("Failed to get MenuBar from Frame");
  }
  wxMenuBar& menu_bar = *record.menu_bar;
#define BRELIN_XRC_FIND_MENU_ITEM(name) record.name = require_menu_item(frame, menu_bar, #name);
  BRELIN_MAIN_WINDOW_MENU_ITEMS(BRELIN_XRC_FIND_MENU_ITEM)
#undef BRELIN_XRC_FIND_MENU_ITEM
  return record;
}

}  // namespace brelin
