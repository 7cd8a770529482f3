// MainFrame: the handles through which every part of the program reaches the main window.
//
// build_main_frame makes the record once at start-up from the loaded resource (frame/main_window_xrc.h); from
// then on it is copied by value into every event handler and never changes. Copying creates, owns and
// destroys no window. Every handle is weak: once its window is destroyed it resolves to nullptr, so an
// operation on it first resolves it and does nothing when that fails:
//
//   if (auto* status = main_frame.label_status.get()) status->SetLabel(text);
//
// Threads: GUI thread only (wx windows and weak references are not thread-safe).
#pragma once

#include <array>

#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "frame/main_window_xrc.h"

namespace brelin {

// A weak handle to a window of the main frame.
template <class T>
class WindowHandle {
 public:
  WindowHandle() = default;
  explicit WindowHandle(T* window) : window_(window) {}

  // The window, or nullptr once it is destroyed.
  T* get() const { return window_.get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  wxWeakRef<T> window_;
};

// The 36 named windows of the main frame that have a field of their own, as X(class, name); the guess and
// grade buttons 1 to 4 live in arrays instead.
#define BRELIN_MAIN_FRAME_WINDOWS(X)            \
  X(wxPanel, panel_root)                        \
  X(wxStaticText, label_status)                 \
  X(wxPanel, panel_start_cycle)                 \
  X(wxTextCtrl, text_cycle_summary)             \
  X(wxStaticText, label_ready_cards_heading)    \
  X(wxListBox, list_ready_cards)                \
  X(wxStaticText, label_ready_card_text_filter) \
  X(wxTextCtrl, text_ready_card_filter)         \
  X(wxStaticText, label_ready_card_filter)      \
  X(wxChoice, choice_ready_card_filter)         \
  X(wxButton, button_ready_add_card)            \
  X(wxButton, button_ready_edit_card)           \
  X(wxButton, button_ready_remove_card)         \
  X(wxButton, button_ready_audio)               \
  X(wxButton, button_start_cycle)               \
  X(wxButton, button_force_start_cycle)         \
  X(wxButton, button_review_flagged_cards)      \
  X(wxButton, button_start_exam)                \
  X(wxButton, button_start_quiz)                \
  X(wxButton, button_start_quit)                \
  X(wxStaticText, label_prompt_heading)         \
  X(wxTextCtrl, text_prompt)                    \
  X(wxPanel, panel_guess_ratings)               \
  X(wxStaticText, label_guess_instruction)      \
  X(wxButton, button_reveal_response)           \
  X(wxButton, button_guess_0)                   \
  X(wxButton, button_guess_flag_card)           \
  X(wxButton, button_guess_defer_card)          \
  X(wxStaticText, label_response_heading)       \
  X(wxTextCtrl, text_response)                  \
  X(wxButton, button_review_audio)              \
  X(wxPanel, panel_feedback_ratings)            \
  X(wxStaticText, label_feedback_instruction)   \
  X(wxButton, button_feedback_0)                \
  X(wxButton, button_feedback_flag_card)        \
  X(wxButton, button_feedback_edit_card)

// The 56 menu items of the main frame that have a field of their own, as X(name); the eight recent-deck items
// live in an array instead.
#define BRELIN_MAIN_FRAME_MENU_ITEMS(X)         \
  X(menu_open_deck)                             \
  X(menu_export_deck_bundle)                    \
  X(menu_export_deck_bundle_with_study_history) \
  X(menu_write_deck_bundle_backup)              \
  X(menu_restore_deck_bundle)                   \
  X(menu_quit)                                  \
  X(menu_deck_properties)                       \
  X(menu_edit_deck_properties)                  \
  X(menu_sync_status)                           \
  X(menu_sync_remote_decks)                     \
  X(menu_sync_auth)                             \
  X(menu_sync_invalidate_token)                 \
  X(menu_sync_invalidate_all_tokens)            \
  X(menu_sync_upload)                           \
  X(menu_sync_download)                         \
  X(menu_resolve_duplicate_prompts)             \
  X(menu_make_eligible_cards_reversible)        \
  X(menu_undo_last_bulk_reversal)               \
  X(menu_add_card)                              \
  X(menu_add_card_batch)                        \
  X(menu_edit_card)                             \
  X(menu_remove_card)                           \
  X(menu_card_details)                          \
  X(menu_toggle_card_flag)                      \
  X(menu_toggle_card_suspension)                \
  X(menu_toggle_card_deferral)                  \
  X(menu_flag_all_shown_cards)                  \
  X(menu_unflag_all_shown_cards)                \
  X(menu_suspend_all_shown_cards)               \
  X(menu_unsuspend_all_shown_cards)             \
  X(menu_toggle_card_reversal)                  \
  X(menu_toggle_card_reversal_exclusion)        \
  X(menu_start_scheduled)                       \
  X(menu_force_start)                           \
  X(menu_review_flagged_cards)                  \
  X(menu_start_exam)                            \
  X(menu_start_quiz)                            \
  X(menu_learning_dashboard)                    \
  X(menu_options)                               \
  X(menu_generate_audio)                        \
  X(menu_remove_inoperative_audio)              \
  X(menu_scrub_review_database)                 \
  X(menu_reclaim_database_space)                \
  X(menu_wipe_backup_directory)                 \
  X(menu_sort_deck_order)                       \
  X(menu_sort_next_scheduled)                   \
  X(menu_sort_last_reviewed)                    \
  X(menu_sort_prompt_text)                      \
  X(menu_sort_response_text)                    \
  X(menu_sort_estimated_recall)                 \
  X(menu_sort_ascending)                        \
  X(menu_sort_descending)                       \
  X(menu_user_guide)                            \
  X(menu_report_bug)                            \
  X(menu_project_wiki)                          \
  X(menu_about)

#define BRELIN_MAIN_FRAME_WINDOW_FIELD(cls, name) WindowHandle<cls> name;
#define BRELIN_MAIN_FRAME_MENU_ITEM_FIELD(name) MenuItemHandle name;

struct MainFrame {
  WindowHandle<wxFrame> frame;
  // One field, empty at first; the exam and quiz flows write their progress there.
  WindowHandle<wxStatusBar> status_bar;
  // Slot 0 to 7: menu_recent_deck_1 to menu_recent_deck_8.
  std::array<MenuItemHandle, 8> recent_deck_items;
  // Index 0 is guess 1 (button_guess_1) ... index 3 is guess 4.
  std::array<WindowHandle<wxButton>, 4> guess_buttons;
  // Index 0 is grade 1 (button_feedback_1) ... index 3 is grade 4.
  std::array<WindowHandle<wxButton>, 4> feedback_buttons;
  BRELIN_MAIN_FRAME_MENU_ITEMS(BRELIN_MAIN_FRAME_MENU_ITEM_FIELD)
  BRELIN_MAIN_FRAME_WINDOWS(BRELIN_MAIN_FRAME_WINDOW_FIELD)
};

#undef BRELIN_MAIN_FRAME_WINDOW_FIELD
#undef BRELIN_MAIN_FRAME_MENU_ITEM_FIELD

// Builds the record from the loaded main window, once, before the settings are read: installs a one-field
// status bar with an empty text on the frame, copies every handle (the menu bar, the resource and the
// ownership are not kept), raises the small fonts of the labels, text fields, card list and filter choice,
// and gives every button a minimum height of 40 pixels and every review button a minimum width of 250 pixels.
// Changes nothing else. Ends the program with "Failed to create StatusBar on Frame" when the status bar
// cannot be made.
MainFrame build_main_frame(const MainWindowXrc& window);

}  // namespace brelin
