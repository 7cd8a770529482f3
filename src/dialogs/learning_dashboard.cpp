/*
 * Supplies the translated texts of the learning dashboard and copies its joined sections to the
 * clipboard, returning a message that tells how the copying went.
 */
#include "dialogs/learning_dashboard.h"

#include "settings/translations.h"

namespace brelin {

LearningDashboardTexts learning_dashboard_texts(Language language) {
  return {translate_message(language, "Learning Dashboard"),
          translate_message(language, "Deck learning summary."), translate_message(language, "Save &Report"),
          translate_message(language, "&Copy to Clipboard"), translate_message(language, "Close")};
}

std::string copy_learning_dashboard_report(Language language, Clipboard& clipboard,
                                           const std::vector<DashboardSection>& sections) {
  // The outcome of put_text picks the message, so a failed copy is reported to the caller as text.
  const bool copied = clipboard.put_text(join_dashboard_sections(sections));
  return translate_message(language, copied ? "Copied learning dashboard report to the clipboard."
                                            : "Could not copy learning dashboard report to the clipboard.");
}

}  // namespace brelin
