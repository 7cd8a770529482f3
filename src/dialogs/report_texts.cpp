/*
 * Builds the texts of the report dialogs through the translation functions and decides which font
 * sizes are raised. Results depend on the arguments and are returned by value.
 */
#include "dialogs/report_texts.h"

#include <utility>

#include "settings/messages.h"
#include "settings/translations.h"

namespace brelin {

TextReport card_details_report(Language language, std::string text) {
  return {translate_message(language, "Card Details"),
          translate_message(language, "Details for the selected card."), translate_message(language, "Close"),
          std::move(text)};
}

std::string session_summary_dialog_text(const SessionSummaryInput& input) {
  std::string summary = study_session_summary_text(input.language, input.summary);
  if (!input.warning) return summary;
  return *input.warning + "\n\n" + summary;
}

SessionSummaryTexts session_summary_texts(Language language) {
  // The values follow the field order of the struct; all four are strings, so a swapped pair would
  // still compile.
  return {translate_message(language, "Study Session Summary"),
          translate_message(language, "Study session summary."), translate_message(language, "Continue"),
          translate_message(language, "Save &Report")};
}

std::optional<int> enlarged_report_point_size(ReportFontRole role, int point_size) {
  const int largest_small = role == ReportFontRole::Text ? 11 : 10;
  if (point_size < 1 || point_size > largest_small) return std::nullopt;
  // A raised size lies above the limit, so a second pass changes nothing: a text goes from 8 to
  // 12, and 12 gives none.
  return largest_small + 1;
}

}  // namespace brelin
