// The main window "window", built from its compiled-in XRC resource.
//
// load_xrc_main_window builds the frame with its menu bar, checks that every named window and menu item is
// there and returns the MainWindowXrc record of handles, from which build_main_frame (ui/main_frame.h)
// makes the MainFrame. The frame is not shown. Threads: GUI thread only.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "ui/virtual_card_list.h"
#include "ui/xrc_texts.h"

namespace brelin {

// The 44 named windows of the main window in document order. IN_ARRAY(class, name) marks the guess and grade
// buttons 1 to 4, which MainFrame (ui/main_frame.h) keeps in arrays; every other one is X(class, name).
#define BRELIN_MAIN_WINDOW_WINDOWS_MARKED(X, IN_ARRAY) \
  X(wxPanel, panel_root)                               \
  X(wxStaticText, label_status)                        \
  X(wxPanel, panel_start_cycle)                        \
  X(wxTextCtrl, text_cycle_summary)                    \
  X(wxStaticText, label_ready_cards_heading)           \
  X(VirtualCardList, list_ready_cards)                 \
  X(wxStaticText, label_ready_card_text_filter)        \
  X(wxTextCtrl, text_ready_card_filter)                \
  X(wxStaticText, label_ready_card_filter)             \
  X(wxChoice, choice_ready_card_filter)                \
  X(wxButton, button_ready_add_card)                   \
  X(wxButton, button_ready_edit_card)                  \
  X(wxButton, button_ready_remove_card)                \
  X(wxButton, button_ready_audio)                      \
  X(wxButton, button_start_cycle)                      \
  X(wxButton, button_force_start_cycle)                \
  X(wxButton, button_review_flagged_cards)             \
  X(wxButton, button_start_exam)                       \
  X(wxButton, button_start_quiz)                       \
  X(wxButton, button_start_quit)                       \
  X(wxStaticText, label_prompt_heading)                \
  X(wxTextCtrl, text_prompt)                           \
  X(wxPanel, panel_guess_ratings)                      \
  X(wxStaticText, label_guess_instruction)             \
  X(wxButton, button_reveal_response)                  \
  X(wxButton, button_guess_0)                          \
  IN_ARRAY(wxButton, button_guess_1)                   \
  IN_ARRAY(wxButton, button_guess_2)                   \
  IN_ARRAY(wxButton, button_guess_3)                   \
  IN_ARRAY(wxButton, button_guess_4)                   \
  X(wxButton, button_guess_flag_card)                  \
  X(wxButton, button_guess_defer_card)                 \
  X(wxStaticText, label_response_heading)              \
  X(wxTextCtrl, text_response)                         \
  X(wxButton, button_review_audio)                     \
  X(wxPanel, panel_feedback_ratings)                   \
  X(wxStaticText, label_feedback_instruction)          \
  X(wxButton, button_feedback_0)                       \
  IN_ARRAY(wxButton, button_feedback_1)                \
  IN_ARRAY(wxButton, button_feedback_2)                \
  IN_ARRAY(wxButton, button_feedback_3)                \
  IN_ARRAY(wxButton, button_feedback_4)                \
  X(wxButton, button_feedback_flag_card)               \
  X(wxButton, button_feedback_edit_card)

// The recent-deck items of the File menu, slot 0 to 7. They belong to no command of their own; the frame
// binds them itself.
inline constexpr std::array<std::string_view, 8> kRecentDeckItemNames = {
    "menu_recent_deck_1", "menu_recent_deck_2", "menu_recent_deck_3", "menu_recent_deck_4",
    "menu_recent_deck_5", "menu_recent_deck_6", "menu_recent_deck_7", "menu_recent_deck_8"};

// The same list without the marks, as X(class, name).
#define BRELIN_MAIN_WINDOW_WINDOWS(X) BRELIN_MAIN_WINDOW_WINDOWS_MARKED(X, X)

// A menu item of the main window: the frame that owns the menu bar and the item's XRC id. The item itself is
// found through the menu bar when needed, so the handle stays valid when menus are rebuilt and resolves to
// nothing once the frame is destroyed. Copying it creates and owns nothing.
class MenuItemHandle {
 public:
  MenuItemHandle() = default;
  MenuItemHandle(wxFrame* frame, int id) : frame_(frame), id_(id) {}

  // The XRC id of the item's name; handlers are bound to wxEVT_MENU with this id on the frame.
  int id() const { return id_; }
  // The owning frame, or nullptr once it is destroyed.
  wxFrame* frame() const { return frame_.get(); }
  // The item as the frame's menu bar holds it now, or nullptr (frame gone, no menu bar, item removed).
  wxMenuItem* item() const;

 private:
  wxWeakRef<wxFrame> frame_;
  int id_ = wxID_NONE;
};

// The handle of the menu item named `xrc_name` in `frame`'s menu bar. It resolves to nothing when the frame
// is nullptr or its menu bar holds no such item.
MenuItemHandle menu_item_handle(wxFrame* frame, std::string_view xrc_name);

// Destroys the frame when dropped, if it still exists; moving hands the duty on.
class FrameOwnership {
 public:
  FrameOwnership() = default;
  explicit FrameOwnership(wxFrame* frame) : frame_(frame) {}
  FrameOwnership(FrameOwnership&& other) noexcept;
  FrameOwnership& operator=(FrameOwnership&& other) noexcept;
  FrameOwnership(const FrameOwnership&) = delete;
  FrameOwnership& operator=(const FrameOwnership&) = delete;
  ~FrameOwnership();

  bool owns_frame() const { return frame_.get() != nullptr; }

 private:
  void destroy_frame();
  wxWeakRef<wxFrame> frame_;
};

#define BRELIN_XRC_WINDOW_FIELD(cls, name) cls* name = nullptr;

// The loader's record: plain handles to the frame, its menu bar and the 44 named windows, and the global XRC
// resource. Move-only, because it may own the frame.
struct MainWindowXrc {
  wxFrame* frame = nullptr;
  wxMenuBar* menu_bar = nullptr;
  BRELIN_MAIN_WINDOW_WINDOWS(BRELIN_XRC_WINDOW_FIELD)
  wxXmlResource* resource = nullptr;
  // Set when the loader was asked to own the frame: dropping the record then destroys the frame.
  FrameOwnership ownership;

  // The menu item named `xrc_name`, by menu_item_handle.
  MenuItemHandle menu_item(std::string_view xrc_name) const { return menu_item_handle(frame, xrc_name); }
};

#undef BRELIN_XRC_WINDOW_FIELD

// Loads the frame "window" with `parent` (nullptr for none) and checks that it has every named window, a menu
// bar, every item of `menu_item_names` (the program passes the command table's names) and the recent-deck
// items. With `owns_frame` false the frame outlives the record; the start-up keeps it that way and lets the
// toolkit destroy the frame when it closes. Failures end the program, checked in this order, so the first
// missing name is the one reported: "Failed to load XRC root object: window" (the text did not load or holds
// no such frame), "Failed to find XRC child: <name>" (a named window, in document order), "Failed to get
// MenuBar from Frame", "Failed to find menu item: <name>" (a menu item, in the order given, then the recent
// decks). `text` is the resource text; only tests hand in another one, and only before "window" was ever
// loaded.
MainWindowXrc load_xrc_main_window(wxWindow* parent, bool owns_frame,
                                   std::span<const std::string_view> menu_item_names = {},
                                   std::string_view text = xrc_texts::main_window);

}  // namespace brelin
