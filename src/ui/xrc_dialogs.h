// The sixteen dialogs of the program, built from their compiled-in XRC resources.
//
// Each dialog has a loader `load_xrc_<resource name>` and a record `<ResourceName>Xrc` with the dialog, one
// handle per named object of the resource (in document order, starting with the root panel, each field named
// after its object and typed with its class) and the global XRC resource the dialog came from.
//
// Ownership: every call of a loader builds a new dialog that the caller owns. The record itself owns nothing;
// the flow that loaded the dialog destroys it after ShowModal returns, best by holding it in a ScopedDialog
// right away, and must not use the record's handles after that. Failures: none come back. A resource that
// does not load or lacks a named object ends the program with "Failed to load XRC data: <error>", "Failed to
// load XRC root object: <resource name>" or "Failed to find XRC child: <name>" (the first missing name in
// document order). Threads: GUI thread only.
//
// What a new dialog adds where: its XRC file in resources/xrc (named in src/ui/CMakeLists.txt) and its object
// list here; a wx-free record and its steps in dialogs/<name>.{h,cpp} (brelin_core) beside the thin
// dialogs/<name>_dialog.{h,cpp} that loads, shows and reads it; one UiPort method (commands/ui_port.h) with
// its WxUiPort implementation (frame/wx_ui_port.{h,cpp}) and its scripted answer
// (tests/test_support/scripted_ui_port.{h,cpp}); the flow in commands/ with its flow test; each new user
// text's Spanish and Galician rows in settings/translations.tsv.
#pragma once

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ui/virtual_text_list.h"

namespace brelin {

// The named objects of each dialog in document order, as X(class, name). The lists drive the records, the
// loaders and the tests that hold the resources to them.
#define BRELIN_DIALOG_CARD_EDITOR_OBJECTS(X)   \
  X(wxPanel, panel_card_editor_root)           \
  X(wxStaticText, label_card_status)           \
  X(wxStaticText, label_card_prompt_heading)   \
  X(wxTextCtrl, text_card_prompt)              \
  X(wxStaticText, label_card_response_heading) \
  X(wxTextCtrl, text_card_response)            \
  X(wxCheckBox, checkbox_card_non_reversible)  \
  X(wxButton, button_card_cancel)              \
  X(wxButton, button_card_save)

#define BRELIN_DIALOG_CARD_BATCH_OBJECTS(X)          \
  X(wxPanel, panel_card_batch_root)                  \
  X(wxStaticText, label_card_batch_status)           \
  X(wxStaticText, label_card_batch_prompt_heading)   \
  X(wxTextCtrl, text_card_batch_prompt)              \
  X(wxStaticText, label_card_batch_response_heading) \
  X(wxTextCtrl, text_card_batch_response)            \
  X(wxButton, button_card_batch_close)               \
  X(wxButton, button_card_batch_add)

#define BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS(X)  \
  X(wxPanel, panel_duplicate_prompt_root)          \
  X(wxStaticText, label_duplicate_prompt_status)   \
  X(wxStaticText, label_duplicate_prompt_heading)  \
  X(wxTextCtrl, text_duplicate_prompt)             \
  X(wxStaticText, label_duplicate_prompt_response) \
  X(wxChoice, choice_duplicate_prompt_response)    \
  X(wxButton, button_duplicate_prompt_cancel)      \
  X(wxButton, button_duplicate_prompt_skip)        \
  X(wxButton, button_duplicate_prompt_choose)

#define BRELIN_DIALOG_CARD_DETAILS_OBJECTS(X)  \
  X(wxPanel, panel_card_details_root)          \
  X(wxStaticText, label_card_details_status)   \
  X(wxTextCtrl, text_card_details)             \
  X(wxButton, button_card_details_save_report) \
  X(wxButton, button_card_details_close)

#define BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS(X)       \
  X(wxPanel, panel_learning_dashboard_root)               \
  X(wxStaticText, label_learning_dashboard_status)        \
  X(wxScrolledWindow, scroll_learning_dashboard_sections) \
  X(wxPanel, panel_learning_dashboard_section_1)          \
  X(wxStaticText, label_learning_dashboard_section_1)     \
  X(wxTextCtrl, text_learning_dashboard_section_1)        \
  X(wxPanel, panel_learning_dashboard_section_2)          \
  X(wxStaticText, label_learning_dashboard_section_2)     \
  X(wxTextCtrl, text_learning_dashboard_section_2)        \
  X(wxPanel, panel_learning_dashboard_section_3)          \
  X(wxStaticText, label_learning_dashboard_section_3)     \
  X(wxTextCtrl, text_learning_dashboard_section_3)        \
  X(wxPanel, panel_learning_dashboard_section_4)          \
  X(wxStaticText, label_learning_dashboard_section_4)     \
  X(wxTextCtrl, text_learning_dashboard_section_4)        \
  X(wxPanel, panel_learning_dashboard_section_5)          \
  X(wxStaticText, label_learning_dashboard_section_5)     \
  X(wxTextCtrl, text_learning_dashboard_section_5)        \
  X(wxPanel, panel_learning_dashboard_section_6)          \
  X(wxStaticText, label_learning_dashboard_section_6)     \
  X(wxTextCtrl, text_learning_dashboard_section_6)        \
  X(wxPanel, panel_learning_dashboard_section_7)          \
  X(wxStaticText, label_learning_dashboard_section_7)     \
  X(wxTextCtrl, text_learning_dashboard_section_7)        \
  X(wxPanel, panel_learning_dashboard_section_8)          \
  X(wxStaticText, label_learning_dashboard_section_8)     \
  X(wxTextCtrl, text_learning_dashboard_section_8)        \
  X(wxButton, button_learning_dashboard_save_report)      \
  X(wxButton, button_learning_dashboard_copy_report)      \
  X(wxButton, button_learning_dashboard_close)

#define BRELIN_DIALOG_STATS_OBJECTS(X) \
  X(wxPanel, panel_stats_root)         \
  X(wxStaticText, label_stats_status)  \
  X(wxTextCtrl, text_stats_summary)    \
  X(wxButton, button_save_report)      \
  X(wxButton, button_continue)

#define BRELIN_DIALOG_OPTIONS_OBJECTS(X)                     \
  X(wxPanel, panel_options_root)                             \
  X(wxStaticText, label_options_status)                      \
  X(wxScrolledWindow, scroll_options_rows)                   \
  X(wxStaticText, label_options_language)                    \
  X(wxChoice, choice_options_language)                       \
  X(wxStaticText, label_options_minimum_cards)               \
  X(wxSpinCtrl, spin_options_minimum_cards)                  \
  X(wxStaticText, label_options_deck_backups)                \
  X(wxChoice, choice_options_deck_backups)                   \
  X(wxStaticText, label_options_review_db_backups)           \
  X(wxChoice, choice_options_review_db_backups)              \
  X(wxStaticText, label_options_automatic_full_deck_backups) \
  X(wxChoice, choice_options_automatic_full_deck_backups)    \
  X(wxStaticText, label_options_sound_notifications)         \
  X(wxChoice, choice_options_sound_notifications)            \
  X(wxStaticText, label_options_review_audio)                \
  X(wxChoice, choice_options_review_audio)                   \
  X(wxCheckBox, checkbox_options_review_audio_cues)          \
  X(wxStaticText, label_options_audio_generation_format)     \
  X(wxChoice, choice_options_audio_generation_format)        \
  X(wxStaticText, label_options_exam_post_answer_audio)      \
  X(wxChoice, choice_options_exam_post_answer_audio)         \
  X(wxStaticText, label_options_quiz_audio)                  \
  X(wxChoice, choice_options_quiz_audio)                     \
  X(wxStaticText, label_options_calibration_recall_rule)     \
  X(wxChoice, choice_options_calibration_recall_rule)        \
  X(wxStaticText, label_options_sync_server_url)             \
  X(wxTextCtrl, text_options_sync_server_url)                \
  X(wxStaticText, label_options_local_device_name)           \
  X(wxTextCtrl, text_options_local_device_name)              \
  X(wxCheckBox, checkbox_options_minimize_to_tray)           \
  X(wxButton, button_options_prune_backups)                  \
  X(wxButton, button_options_cancel)                         \
  X(wxButton, button_options_ok)

#define BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS(X)        \
  X(wxPanel, panel_deck_properties_editor_root)                \
  X(wxStaticText, label_deck_properties_editor_status)         \
  X(wxStaticText, label_deck_properties_title)                 \
  X(wxTextCtrl, text_deck_properties_title)                    \
  X(wxStaticText, label_deck_properties_author)                \
  X(wxTextCtrl, text_deck_properties_author)                   \
  X(wxStaticText, label_deck_properties_description)           \
  X(wxTextCtrl, text_deck_properties_description)              \
  X(wxStaticText, label_deck_properties_url)                   \
  X(wxTextCtrl, text_deck_properties_url)                      \
  X(wxStaticText, label_deck_properties_visibility)            \
  X(wxChoice, choice_deck_properties_visibility)               \
  X(wxStaticText, label_deck_properties_prompt_voice)          \
  X(wxComboBox, text_deck_properties_prompt_voice)             \
  X(wxStaticText, label_deck_properties_prompt_voice_engine)   \
  X(wxComboBox, text_deck_properties_prompt_voice_engine)      \
  X(wxStaticText, label_deck_properties_response_voice)        \
  X(wxComboBox, text_deck_properties_response_voice)           \
  X(wxStaticText, label_deck_properties_response_voice_engine) \
  X(wxComboBox, text_deck_properties_response_voice_engine)    \
  X(wxCheckBox, checkbox_deck_properties_manual_audio)         \
  X(wxButton, button_deck_properties_make_independent_copy)    \
  X(wxButton, button_deck_properties_cancel)                   \
  X(wxButton, button_deck_properties_save)

#define BRELIN_DIALOG_EXAM_GRADE_OBJECTS(X)          \
  X(wxPanel, panel_exam_grade_root)                  \
  X(wxStaticText, label_exam_grade_status)           \
  X(wxStaticText, label_exam_grade_prompt_heading)   \
  X(wxTextCtrl, text_exam_grade_prompt)              \
  X(wxStaticText, label_exam_grade_answer_heading)   \
  X(wxTextCtrl, text_exam_grade_answer)              \
  X(wxStaticText, label_exam_grade_expected_heading) \
  X(wxTextCtrl, text_exam_grade_expected)            \
  X(wxButton, button_exam_grade_no)                  \
  X(wxButton, button_exam_grade_yes)

#define BRELIN_DIALOG_EXAM_SETUP_OBJECTS(X)   \
  X(wxPanel, panel_exam_setup_root)           \
  X(wxStaticText, label_exam_setup_status)    \
  X(wxStaticText, label_exam_size_mode)       \
  X(wxChoice, choice_exam_size_mode)          \
  X(wxStaticText, label_exam_study_direction) \
  X(wxChoice, choice_exam_study_direction)    \
  X(wxStaticText, label_exam_size_value)      \
  X(wxTextCtrl, text_exam_size_value)         \
  X(wxCheckBox, checkbox_exam_exact)          \
  X(wxCheckBox, checkbox_exam_timed)          \
  X(wxStaticText, label_exam_time_limit)      \
  X(wxTextCtrl, text_exam_time_limit)         \
  X(wxButton, button_exam_setup_cancel)       \
  X(wxButton, button_exam_setup_start)

#define BRELIN_DIALOG_EXAM_QUESTION_OBJECTS(X) \
  X(wxPanel, panel_exam_question_root)         \
  X(wxStaticText, label_exam_question_status)  \
  X(wxStaticText, label_exam_prompt_heading)   \
  X(wxTextCtrl, text_exam_prompt)              \
  X(wxTextCtrl, text_exam_answer)              \
  X(wxButton, button_exam_question_audio)      \
  X(wxButton, button_exam_end)                 \
  X(wxButton, button_exam_submit)

#define BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS(X)  \
  X(wxPanel, panel_exam_summary_root)          \
  X(wxStaticText, label_exam_summary_status)   \
  X(wxTextCtrl, text_exam_summary)             \
  X(wxButton, button_exam_summary_save_report) \
  X(wxButton, button_exam_summary_ok)

#define BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS(X) \
  X(wxPanel, panel_exam_timeout_root)         \
  X(wxTextCtrl, text_exam_timeout_message)    \
  X(wxButton, button_exam_timeout_next)

#define BRELIN_DIALOG_QUIZ_SETUP_OBJECTS(X)   \
  X(wxPanel, panel_quiz_setup_root)           \
  X(wxStaticText, label_quiz_setup_status)    \
  X(wxStaticText, label_quiz_study_direction) \
  X(wxChoice, choice_quiz_study_direction)    \
  X(wxStaticText, label_quiz_size_mode)       \
  X(wxChoice, choice_quiz_size_mode)          \
  X(wxStaticText, label_quiz_size_value)      \
  X(wxTextCtrl, text_quiz_size_value)         \
  X(wxButton, button_quiz_setup_cancel)       \
  X(wxButton, button_quiz_setup_start)

#define BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS(X) \
  X(wxPanel, panel_quiz_question_root)         \
  X(wxStaticText, label_quiz_question_status)  \
  X(wxStaticText, label_quiz_prompt_heading)   \
  X(wxTextCtrl, text_quiz_prompt)              \
  X(wxStaticText, label_quiz_choices_heading)  \
  X(wxListBox, list_quiz_choices)              \
  X(wxButton, button_quiz_end)                 \
  X(wxButton, button_quiz_submit)

#define BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS(X) \
  X(wxPanel, panel_sync_remote_decks_root)         \
  X(wxStaticText, label_sync_remote_decks_status)  \
  X(VirtualTextList, list_sync_remote_decks)       \
  X(wxButton, button_sync_remote_decks_details)    \
  X(wxButton, button_sync_remote_decks_copy_id)    \
  X(wxButton, button_sync_remote_decks_find_by_id) \
  X(wxButton, button_sync_remote_decks_download)   \
  X(wxButton, button_sync_remote_decks_delete)     \
  X(wxButton, button_sync_remote_decks_close)

#define BRELIN_XRC_HANDLE_FIELD(cls, name) cls* name = nullptr;

struct DialogCardEditorXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_CARD_EDITOR_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogCardEditorXrc load_xrc_dialog_card_editor(wxWindow* parent);

struct DialogCardBatchXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_CARD_BATCH_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogCardBatchXrc load_xrc_dialog_card_batch(wxWindow* parent);

struct DialogDuplicatePromptXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogDuplicatePromptXrc load_xrc_dialog_duplicate_prompt(wxWindow* parent);

struct DialogCardDetailsXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_CARD_DETAILS_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogCardDetailsXrc load_xrc_dialog_card_details(wxWindow* parent);

struct DialogLearningDashboardXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogLearningDashboardXrc load_xrc_dialog_learning_dashboard(wxWindow* parent);

struct DialogStatsXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_STATS_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogStatsXrc load_xrc_dialog_stats(wxWindow* parent);

struct DialogOptionsXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_OPTIONS_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogOptionsXrc load_xrc_dialog_options(wxWindow* parent);

struct DialogDeckPropertiesEditorXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogDeckPropertiesEditorXrc load_xrc_dialog_deck_properties_editor(wxWindow* parent);

struct DialogExamGradeXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_EXAM_GRADE_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogExamGradeXrc load_xrc_dialog_exam_grade(wxWindow* parent);

struct DialogExamSetupXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_EXAM_SETUP_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogExamSetupXrc load_xrc_dialog_exam_setup(wxWindow* parent);

struct DialogExamQuestionXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_EXAM_QUESTION_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogExamQuestionXrc load_xrc_dialog_exam_question(wxWindow* parent);

struct DialogExamSummaryXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogExamSummaryXrc load_xrc_dialog_exam_summary(wxWindow* parent);

struct DialogExamTimeoutXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogExamTimeoutXrc load_xrc_dialog_exam_timeout(wxWindow* parent);

struct DialogQuizSetupXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_QUIZ_SETUP_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogQuizSetupXrc load_xrc_dialog_quiz_setup(wxWindow* parent);

struct DialogQuizQuestionXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogQuizQuestionXrc load_xrc_dialog_quiz_question(wxWindow* parent);

struct DialogSyncRemoteDecksXrc {
  wxDialog* dialog = nullptr;
  BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS(BRELIN_XRC_HANDLE_FIELD)
  wxXmlResource* resource = nullptr;
};
DialogSyncRemoteDecksXrc load_xrc_dialog_sync_remote_decks(wxWindow* parent);

#undef BRELIN_XRC_HANDLE_FIELD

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

// The roles of each flow that shows a dialog.
inline constexpr DialogButtonRoles card_batch_button_roles{nullptr, "button_card_batch_close", nullptr};
inline constexpr DialogButtonRoles text_report_button_roles{
    "button_card_details_close", "button_card_details_close", "button_card_details_close"};
inline constexpr DialogButtonRoles card_editor_button_roles{"button_card_save", "button_card_cancel",
                                                            nullptr};
inline constexpr DialogButtonRoles deck_properties_button_roles{"button_deck_properties_save",
                                                                "button_deck_properties_cancel", nullptr};
inline constexpr DialogButtonRoles duplicate_prompt_button_roles{
    "button_duplicate_prompt_choose", "button_duplicate_prompt_cancel", "button_duplicate_prompt_choose"};
inline constexpr DialogButtonRoles exam_grade_button_roles{"button_exam_grade_yes", "button_exam_grade_no",
                                                           "button_exam_grade_yes"};
inline constexpr DialogButtonRoles inexact_exam_review_button_roles{nullptr, nullptr, nullptr};
inline constexpr DialogButtonRoles quiz_answer_review_button_roles{nullptr, nullptr, "button_exam_grade_yes"};
inline constexpr DialogButtonRoles exam_question_button_roles{"button_exam_submit", "button_exam_end",
                                                              "button_exam_submit"};
inline constexpr DialogButtonRoles exam_setup_button_roles{
    "button_exam_setup_start", "button_exam_setup_cancel", "button_exam_setup_start"};
inline constexpr DialogButtonRoles exam_summary_button_roles{
    "button_exam_summary_ok", "button_exam_summary_ok", "button_exam_summary_ok"};
inline constexpr DialogButtonRoles quiz_summary_button_roles{"button_exam_summary_ok", nullptr,
                                                             "button_exam_summary_ok"};
inline constexpr DialogButtonRoles exam_notice_button_roles{nullptr, nullptr, nullptr};
inline constexpr DialogButtonRoles learning_dashboard_button_roles{
    "button_learning_dashboard_close", "button_learning_dashboard_close", "button_learning_dashboard_close"};
inline constexpr DialogButtonRoles options_button_roles{"button_options_ok", "button_options_cancel",
                                                        "button_options_ok"};
inline constexpr DialogButtonRoles quiz_question_button_roles{"button_quiz_submit", "button_quiz_end",
                                                              "button_quiz_submit"};
inline constexpr DialogButtonRoles quiz_setup_button_roles{
    "button_quiz_setup_start", "button_quiz_setup_cancel", "button_quiz_setup_start"};
inline constexpr DialogButtonRoles session_summary_button_roles{"button_continue", "button_continue",
                                                                "button_continue"};

// Download while the list has entries, else Find by ID, as affirmative and default; Close as escape.
DialogButtonRoles sync_remote_decks_button_roles(bool list_has_entries);

}  // namespace brelin
