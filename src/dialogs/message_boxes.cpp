#include "dialogs/message_boxes.h"

#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

MessageBoxRequest about_box(Language language) {
  return {MessageStyle::Information, translate_message(language, "About Brelin"),
          message_about_text(language)};
}

QuestionRequest create_missing_deck_question(Language language, const std::filesystem::path& deck_path) {
  return {translate_message(language, "Create Deck"),
          message_create_missing_deck_question(language, path_display_text(deck_path))};
}

}  // namespace brelin
