// The main window "window", built from its compiled-in XRC resource.
//
// load_xrc_main_window builds the frame with its menu bar, checks that every named window and menu item is
// there and returns the MainWindowXrc record of handles, from which build_main_frame (ui/main_frame.h)
// makes the MainFrame. The frame is not shown. Threads: GUI thread only.
#pragma once

#include <string_view>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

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
  X(wxListBox, list_ready_cards)                       \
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

// The 64 menu items in document order. IN_ARRAY(name) marks the eight recent-deck items, which MainFrame
// keeps in an array; every other one is X(name).
#define BRELIN_MAIN_WINDOW_MENU_ITEMS_MARKED(X, IN_ARRAY) \
  X(menu_open_deck)                                       \
  IN_ARRAY(menu_recent_deck_1)                            \
  IN_ARRAY(menu_recent_deck_2)                            \
  IN_ARRAY(menu_recent_deck_3)                            \
  IN_ARRAY(menu_recent_deck_4)                            \
  IN_ARRAY(menu_recent_deck_5)                            \
  IN_ARRAY(menu_recent_deck_6)                            \
  IN_ARRAY(menu_recent_deck_7)                            \
  IN_ARRAY(menu_recent_deck_8)                            \
  X(menu_export_deck_bundle)                              \
  X(menu_export_deck_bundle_with_study_history)           \
  X(menu_write_deck_bundle_backup)                        \
  X(menu_restore_deck_bundle)                             \
  X(menu_quit)                                            \
  X(menu_deck_properties)                                 \
  X(menu_edit_deck_properties)                            \
  X(menu_sync_status)                                     \
  X(menu_sync_remote_decks)                               \
  X(menu_sync_auth)                                       \
  X(menu_sync_invalidate_token)                           \
  X(menu_sync_invalidate_all_tokens)                      \
  X(menu_sync_upload)                                     \
  X(menu_sync_download)                                   \
  X(menu_resolve_duplicate_prompts)                       \
  X(menu_make_eligible_cards_reversible)                  \
  X(menu_undo_last_bulk_reversal)                         \
  X(menu_add_card)                                        \
  X(menu_add_card_batch)                                  \
  X(menu_edit_card)                                       \
  X(menu_remove_card)                                     \
  X(menu_card_details)                                    \
  X(menu_toggle_card_flag)                                \
  X(menu_toggle_card_suspension)                          \
  X(menu_toggle_card_deferral)                            \
  X(menu_flag_all_shown_cards)                            \
  X(menu_unflag_all_shown_cards)                          \
  X(menu_suspend_all_shown_cards)                         \
  X(menu_unsuspend_all_shown_cards)                       \
  X(menu_toggle_card_reversal)                            \
  X(menu_toggle_card_reversal_exclusion)                  \
  X(menu_start_scheduled)                                 \
  X(menu_force_start)                                     \
  X(menu_review_flagged_cards)                            \
  X(menu_start_exam)                                      \
  X(menu_start_quiz)                                      \
  X(menu_learning_dashboard)                              \
  X(menu_options)                                         \
  X(menu_generate_audio)                                  \
  X(menu_remove_inoperative_audio)                        \
  X(menu_scrub_review_database)                           \
  X(menu_reclaim_database_space)                          \
  X(menu_wipe_backup_directory)                           \
  X(menu_sort_deck_order)                                 \
  X(menu_sort_next_scheduled)                             \
  X(menu_sort_last_reviewed)                              \
  X(menu_sort_prompt_text)                                \
  X(menu_sort_response_text)                              \
  X(menu_sort_estimated_recall)                           \
  X(menu_sort_ascending)                                  \
  X(menu_sort_descending)                                 \
  X(menu_user_guide)                                      \
  X(menu_report_bug)                                      \
  X(menu_project_wiki)                                    \
  X(menu_about)

// The same lists without the marks, as X(class, name) and X(name).
#define BRELIN_MAIN_WINDOW_WINDOWS(X) BRELIN_MAIN_WINDOW_WINDOWS_MARKED(X, X)
#define BRELIN_MAIN_WINDOW_MENU_ITEMS(X) BRELIN_MAIN_WINDOW_MENU_ITEMS_MARKED(X, X)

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
#define BRELIN_XRC_MENU_ITEM_FIELD(name) MenuItemHandle name;

// The loader's record: plain handles to the frame, its menu bar, the 64 menu items and the 44 named windows,
// and the global XRC resource. Move-only, because it may own the frame.
struct MainWindowXrc {
  wxFrame* frame = nullptr;
  wxMenuBar* menu_bar = nullptr;
  BRELIN_MAIN_WINDOW_MENU_ITEMS(BRELIN_XRC_MENU_ITEM_FIELD)
  BRELIN_MAIN_WINDOW_WINDOWS(BRELIN_XRC_WINDOW_FIELD)
  wxXmlResource* resource = nullptr;
  // Set when the loader was asked to own the frame: dropping the record then destroys the frame.
  FrameOwnership ownership;
};

#undef BRELIN_XRC_WINDOW_FIELD
#undef BRELIN_XRC_MENU_ITEM_FIELD

// Loads the frame "window" with `parent` (nullptr for none). With `owns_frame` false the frame outlives the
// record; the start-up keeps it that way and lets the toolkit destroy the frame when it closes. Failures end
// the program, checked in this order, so the first missing name is the one reported: "Failed to load XRC root
// object: window" (the text did not load or holds no such frame), "Failed to find XRC child: <name>" (a named
// window, in document order), "Failed to get MenuBar from Frame", "Failed to find menu item: <name>" (a menu
// item, in document order). `text` is the resource text; only tests hand in another one, and only before
// "window" was ever loaded.
MainWindowXrc load_xrc_main_window(wxWindow* parent, bool owns_frame,
                                   std::string_view text = xrc_texts::main_window);

}  // namespace brelin
