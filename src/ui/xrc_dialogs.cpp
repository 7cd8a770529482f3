#include "ui/xrc_dialogs.h"

#include "ui/xrc_resource.h"
#include "ui/xrc_texts.h"

namespace brelin {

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

BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogCardEditorXrc, dialog_card_editor, BRELIN_DIALOG_CARD_EDITOR_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogCardBatchXrc, dialog_card_batch, BRELIN_DIALOG_CARD_BATCH_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogDuplicatePromptXrc, dialog_duplicate_prompt,
                                BRELIN_DIALOG_DUPLICATE_PROMPT_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogCardDetailsXrc, dialog_card_details, BRELIN_DIALOG_CARD_DETAILS_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogLearningDashboardXrc, dialog_learning_dashboard,
                                BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogStatsXrc, dialog_stats, BRELIN_DIALOG_STATS_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogOptionsXrc, dialog_options, BRELIN_DIALOG_OPTIONS_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogDeckPropertiesEditorXrc, dialog_deck_properties_editor,
                                BRELIN_DIALOG_DECK_PROPERTIES_EDITOR_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamGradeXrc, dialog_exam_grade, BRELIN_DIALOG_EXAM_GRADE_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamSetupXrc, dialog_exam_setup, BRELIN_DIALOG_EXAM_SETUP_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamQuestionXrc, dialog_exam_question,
                                BRELIN_DIALOG_EXAM_QUESTION_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamSummaryXrc, dialog_exam_summary, BRELIN_DIALOG_EXAM_SUMMARY_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogExamTimeoutXrc, dialog_exam_timeout, BRELIN_DIALOG_EXAM_TIMEOUT_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogQuizSetupXrc, dialog_quiz_setup, BRELIN_DIALOG_QUIZ_SETUP_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogQuizQuestionXrc, dialog_quiz_question,
                                BRELIN_DIALOG_QUIZ_QUESTION_OBJECTS)
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogSyncRemoteDecksXrc, dialog_sync_remote_decks,
                                BRELIN_DIALOG_SYNC_REMOTE_DECKS_OBJECTS)

#undef BRELIN_DEFINE_XRC_DIALOG_LOADER
#undef BRELIN_XRC_FIND_CHILD

void apply_dialog_button_roles(wxDialog& dialog, const DialogButtonRoles& roles) {
  if (roles.affirmative != nullptr) {
    dialog.SetAffirmativeId(wxXmlResource::GetXRCID(roles.affirmative));
  }
  if (roles.escape != nullptr) {
    dialog.SetEscapeId(wxXmlResource::GetXRCID(roles.escape));
  }
  if (roles.default_button != nullptr) {
    require_xrc_child<wxButton>(dialog, roles.default_button)->SetDefault();
  }
}

DialogButtonRoles sync_remote_decks_button_roles(bool list_has_entries) {
  const char* confirm =
      list_has_entries ? "button_sync_remote_decks_download" : "button_sync_remote_decks_find_by_id";
  return DialogButtonRoles{confirm, "button_sync_remote_decks_close", confirm};
}

}  // namespace brelin
