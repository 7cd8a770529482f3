// The read-only report dialog and the session summary dialog as plain values: what they are given, the
// texts they show and how they raise small fonts. The wx dialogs are in dialogs/report_dialogs.h.
// wx-free; the functions are pure and any thread may call them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/language.h"
#include "settings/study_summaries.h"

namespace brelin {

// A read-only text in a dialog of its own (card details, deck properties, deck sync status). Every text
// comes translated from the caller.
struct TextReport {
  std::string title{};
  std::string heading{};
  std::string close_label{};
  std::string text{};

  friend bool operator==(const TextReport&, const TextReport&) = default;
};

// "Card Details", "Details for the selected card.", "Close" with `text`.
TextReport card_details_report(Language language, std::string text);

// Writes the study session report of the pass for the summary dialog's Save Report button and returns the
// status line to show ("Saved study session report: {path}" or the failure text), translated. Called once
// per click, on the GUI thread, with the summary text as the dialog shows it.
using SaveSessionReport = std::function<std::string(std::string_view shown_text)>;

struct SessionSummaryInput {
  Language language = Language::English;
  SessionSummary summary{};
  // Set when storing the pass failed; shown above the summary.
  std::optional<std::string> warning{};
  SaveSessionReport save_report{};
};

// The summary text of the pass; with a warning, the warning, one empty line, then the summary.
std::string session_summary_dialog_text(const SessionSummaryInput& input);

// Every fixed text of the summary dialog, translated.
struct SessionSummaryTexts {
  std::string title{};        // "Study Session Summary"
  std::string status{};       // "Study session summary."
  std::string continue_{};    // "Continue"
  std::string save_report{};  // "Save &Report"
};

SessionSummaryTexts session_summary_texts(Language language);

// The controls whose small fonts the two report dialogs raise.
enum class ReportFontRole { StatusLabel, Text, Button };

// The point size a control of `role` gets: status labels and buttons from 1 to 10 points become 11, texts
// from 1 to 11 become 12; other sizes (larger, zero, negative) are left alone (none).
std::optional<int> enlarged_report_point_size(ReportFontRole role, int point_size);

}  // namespace brelin
