// The learning dashboard dialog as plain values: its input, its texts, how its sections fill the eight
// panels and what Copy does. The wx dialog (dialogs/learning_dashboard_dialog.h) and the scripted UiPort of
// the tests both follow these functions. wx-free; any thread may call the pure ones.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/message_boxes.h"
#include "exams/learning_dashboard_texts.h"
#include "platform/clipboard.h"
#include "settings/language.h"

namespace brelin {

// What one press of Save Report gives: the status line, and an error box to show when the report could not
// be saved.
struct DashboardSaveOutcome {
  std::string status{};
  std::optional<MessageBoxRequest> error_box{};
};

// Saves the report; called on the GUI thread once per press while the dialog is open.
using SaveDashboardReport = std::function<DashboardSaveOutcome()>;

struct DashboardDialogInput {
  Language language = Language::English;
  std::vector<DashboardSection> sections{};  // 7 or 8
  SaveDashboardReport save_report{};
};

// The eight section panels of the dialog.
inline constexpr std::size_t kDashboardPanelCount = 8;

struct LearningDashboardTexts {
  std::string title{};        // "Learning Dashboard"
  std::string status{};       // "Deck learning summary."
  std::string save_report{};  // "Save &Report"
  std::string copy_report{};  // "&Copy to Clipboard"
  std::string close{};        // "Close"
};

LearningDashboardTexts learning_dashboard_texts(Language language);

// Puts the report body (the joined sections, without the saved file's header lines) on the clipboard and
// returns the status line: "Copied learning dashboard report to the clipboard." or "Could not copy learning
// dashboard report to the clipboard.", translated.
std::string copy_learning_dashboard_report(Language language, Clipboard& clipboard,
                                           const std::vector<DashboardSection>& sections);

}  // namespace brelin
