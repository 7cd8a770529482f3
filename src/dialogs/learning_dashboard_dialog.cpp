/*
 * Builds the learning dashboard from plain values and runs it modally.
 * show_learning_dashboard_dialog loads the controls, sets the texts, fills the section panels,
 * binds the buttons and sizes the window before it enters the modal loop. The helpers share the
 * `Xrc` record of control pointers, and the handlers that need it copy it, so they do not depend
 * on the stack frame that bound them. Sections are filled and the window is fitted to the display
 * before the text boxes are measured, because their heights depend on which panels show and on the
 * present width.
 */
#include "dialogs/learning_dashboard_dialog.h"

#include <array>

#include <wx/msgdlg.h>

#include "dialogs/learning_dashboard_dialog_xrc.h"
#include "dialogs/report_dialogs.h"
#include "dialogs/toolkit_boxes.h"
#include "dialogs/wx_dialog_support.h"
#include "ui/window_fit.h"
#include "ui/wrapping_label.h"

namespace brelin {

// Takes the same object list as the declaration in the header, so the record and its loader cannot
// name different controls.
BRELIN_DEFINE_XRC_DIALOG_LOADER(DialogLearningDashboardXrc, dialog_learning_dashboard,
                                BRELIN_DIALOG_LEARNING_DASHBOARD_OBJECTS)

namespace {

using Xrc = DialogLearningDashboardXrc;

// The three controls of one section, borrowed from the loaded dialog; nothing here deletes them.
struct SectionPanel {
  wxPanel* panel;
  wxStaticText* label;
  wxTextCtrl* text;
};

// Pastes the number into the control names, so entry 0 holds the `_1` controls and entry 7 the
// `_8` ones. This turns the separately named members into an array that can be walked beside the
// sections.
std::array<SectionPanel, kDashboardPanelCount> section_panels(const Xrc& xrc) {
#define BRELIN_SECTION_PANEL(n)                                                         \
  SectionPanel {                                                                        \
    xrc.panel_learning_dashboard_section_##n, xrc.label_learning_dashboard_section_##n, \
        xrc.text_learning_dashboard_section_##n                                         \
  }
  return {BRELIN_SECTION_PANEL(1), BRELIN_SECTION_PANEL(2), BRELIN_SECTION_PANEL(3), BRELIN_SECTION_PANEL(4),
          BRELIN_SECTION_PANEL(5), BRELIN_SECTION_PANEL(6), BRELIN_SECTION_PANEL(7), BRELIN_SECTION_PANEL(8)};
#undef BRELIN_SECTION_PANEL
}

void label_dashboard(const Xrc& xrc, Language language) {
  const LearningDashboardTexts texts = learning_dashboard_texts(language);
  xrc.dialog->SetTitle(wx_text(texts.title));
  xrc.label_learning_dashboard_status->SetLabel(wx_text(texts.status));
  xrc.button_learning_dashboard_save_report->SetLabel(wx_text(texts.save_report));
  xrc.button_learning_dashboard_copy_report->SetLabel(wx_text(texts.copy_report));
  xrc.button_learning_dashboard_close->SetLabel(wx_text(texts.close));
  enlarge_report_dialog_fonts(xrc.label_learning_dashboard_status, nullptr,
                              xrc.button_learning_dashboard_save_report,
                              xrc.button_learning_dashboard_copy_report);
  // The first call already fills both button places, so Close needs a second one; null stands for
  // a place not used.
  enlarge_report_dialog_fonts(nullptr, nullptr, xrc.button_learning_dashboard_close, nullptr);
  for (wxButton* button : {xrc.button_learning_dashboard_save_report,
                           xrc.button_learning_dashboard_copy_report, xrc.button_learning_dashboard_close}) {
    keep_least_size(*button, wxSize(140, 40));
  }
}

// Panel i shows section i; panels without a section are hidden and emptied.
void fill_sections(const Xrc& xrc, const std::vector<DashboardSection>& sections) {
  const auto panels = section_panels(xrc);
  for (std::size_t index = 0; index < panels.size(); ++index) {
    const SectionPanel& panel = panels[index];
    // With 7 sections, index 7 reaches this branch and the eighth panel disappears.
    if (index >= sections.size()) {
      panel.panel->Show(false);
      panel.text->ChangeValue(wxString());
      continue;
    }
    panel.panel->Show(true);
    panel.label->SetLabel(wx_text(sections[index].title));
    enlarge_report_dialog_fonts(panel.label, panel.text, nullptr, nullptr);
    // ChangeValue, unlike SetValue, sends no text event.
    panel.text->ChangeValue(wx_text(sections[index].body));
    panel.text->SetInsertionPoint(0);
    panel.text->Bind(wxEVT_KEY_DOWN, [dialog = xrc.dialog](wxKeyEvent& event) {
      close_report_dialog_on_enter(*dialog, event);
    });
  }
}

// Each shown section is as tall as its text at the present width, so only the page scrolls and no section
// hides lines inside a box of its own.
void fit_sections_to_their_text(const Xrc& xrc) {
  // More lines than any section holds; a longer text would scroll inside its box rather than grow the page.
  constexpr int kMostSectionLines = 200;
  bool changed = false;
  for (const SectionPanel& panel : section_panels(xrc)) {
    // `|=` does not short-circuit, so each shown panel is fitted even after an earlier one has
    // changed.
    if (panel.panel->IsShown()) changed |= fit_text_to_lines(*panel.text, kMostSectionLines);
  }
  // Stopping here when no height changed also ends the chain in which a new layout resizes the
  // page and its size handler queues another fit.
  if (!changed) return;
  xrc.scroll_learning_dashboard_sections->FitInside();
  xrc.panel_learning_dashboard_root->Layout();
}

// The sections show their whole text, so the wheel over one moves the page instead of the section's own box.
void scroll_page_from_sections(const Xrc& xrc) {
  wxScrolledWindow* page = xrc.scroll_learning_dashboard_sections;
  for (const SectionPanel& panel : section_panels(xrc)) {
    panel.text->Bind(wxEVT_MOUSEWHEEL, [page](wxMouseEvent& event) {
      // A sideways wheel is passed on untouched, and a zero delta must not reach the division
      // below.
      if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0) return event.Skip();
      int column = 0;
      int row = 0;
      page->GetViewStart(&column, &row);
      // Turning the wheel up gives a positive rotation and a smaller row: from row 10, rotation
      // 120 with delta 120 and 3 lines per action goes to row 7, and rotation -120 to row 13.
      page->Scroll(column, row - event.GetWheelRotation() * event.GetLinesPerAction() / event.GetWheelDelta());
    });
  }
}

void lay_out_dashboard(const Xrc& xrc) {
  // The root panel takes the client size and is laid out first, so that the texts are measured at
  // the width they will really have.
  xrc.panel_learning_dashboard_root->SetSize(xrc.dialog->GetClientSize());
  xrc.panel_learning_dashboard_root->Layout();
  fit_sections_to_their_text(xrc);
  // A new width wraps the texts anew; refit once the sizers have settled.
  xrc.scroll_learning_dashboard_sections->Bind(wxEVT_SIZE, [xrc](wxSizeEvent& event) {
    // Lets the scrolled window's own size handling run too.
    event.Skip();
    xrc.dialog->CallAfter([xrc] { fit_sections_to_their_text(xrc); });
  });
}

// The handlers keep copies of the callback, the language and the sections, but only a reference to
// the clipboard, which must therefore outlive the dialog.
void bind_dashboard_buttons(const Xrc& xrc, const DashboardDialogInput& input, Clipboard& clipboard) {
  xrc.button_learning_dashboard_save_report->Bind(
      wxEVT_BUTTON, [xrc, save = input.save_report, language = input.language](wxCommandEvent&) {
        if (!save) return;
        const DashboardSaveOutcome outcome = save();
        // Set before the error box opens, because that box blocks until it is dismissed.
        xrc.label_learning_dashboard_status->SetLabel(wx_text(outcome.status));
        if (outcome.error_box) {
          show_translated_message_box(xrc.dialog, language, outcome.error_box->title, outcome.error_box->text,
                                      wxOK | wxICON_ERROR);
        }
      });
  xrc.button_learning_dashboard_copy_report->Bind(
      wxEVT_BUTTON, [xrc, language = input.language, sections = input.sections, &clipboard](wxCommandEvent&) {
        xrc.label_learning_dashboard_status->SetLabel(
            wx_text(copy_learning_dashboard_report(language, clipboard, sections)));
      });
  xrc.button_learning_dashboard_close->Bind(wxEVT_BUTTON,
                                            [xrc](wxCommandEvent&) { xrc.dialog->EndModal(wxID_OK); });
}

}  // namespace

void show_learning_dashboard_dialog(wxWindow* parent, const DashboardDialogInput& input,
                                    Clipboard& clipboard) {
  const Xrc xrc = load_xrc_dialog_learning_dashboard(parent);
  // Owns the dialog for the rest of the function, so it goes away after ShowModal has returned.
  const ScopedDialog owner(xrc.dialog);
  scroll_rows_visibly(*xrc.scroll_learning_dashboard_sections, 20);
  label_dashboard(xrc, input.language);
  fill_sections(xrc, input.sections);
  bind_dashboard_buttons(xrc, input, clipboard);
  apply_dialog_button_roles(*xrc.dialog, learning_dashboard_button_roles);
  fit_to_display(*xrc.dialog, *xrc.panel_learning_dashboard_root);
  lay_out_dashboard(xrc);
  scroll_page_from_sections(xrc);
  xrc.text_learning_dashboard_section_1->SetFocus();
  xrc.dialog->ShowModal();
}

}  // namespace brelin
