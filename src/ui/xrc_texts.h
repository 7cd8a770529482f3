// The XRC texts of the main window and the sixteen dialogs, compiled into the program.
//
// Each text is the whole UTF-8 document of resources/xrc/<name>.xrc, byte for byte, including its final
// newline. The definitions are generated at build time; the texts are constants that live for the whole run
// and may be read from any thread.
#pragma once

#include <string_view>

namespace brelin::xrc_texts {

extern const std::string_view main_window;
extern const std::string_view dialog_card_editor;
extern const std::string_view dialog_card_batch;
extern const std::string_view dialog_duplicate_prompt;
extern const std::string_view dialog_card_details;
extern const std::string_view dialog_learning_dashboard;
extern const std::string_view dialog_stats;
extern const std::string_view dialog_options;
extern const std::string_view dialog_deck_properties_editor;
extern const std::string_view dialog_exam_grade;
extern const std::string_view dialog_exam_setup;
extern const std::string_view dialog_exam_question;
extern const std::string_view dialog_exam_summary;
extern const std::string_view dialog_exam_timeout;
extern const std::string_view dialog_quiz_setup;
extern const std::string_view dialog_quiz_question;
extern const std::string_view dialog_sync_remote_decks;

}  // namespace brelin::xrc_texts
