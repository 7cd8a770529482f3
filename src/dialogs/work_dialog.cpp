#include "dialogs/work_dialog.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "common/channel.h"
#include "common/fork_join.h"
#include "dialogs/wx_dialog_support.h"
#include "settings/translations.h"
#include "ui/post_to_gui.h"

namespace brelin {
namespace {

constexpr int kGaugeWidth = 420;
constexpr int kBorder = 12;
constexpr int kPulseMilliseconds = 100;

struct WorkControls {
  wxStaticText* label = nullptr;
  wxGauge* gauge = nullptr;
};

// The label over the gauge, with Cancel under them when the wait is cancellable; laid out and centred.
WorkControls build_dialog(wxDialog& dialog, wxWindow* parent, const WorkWait& wait) {
  const wxString title = wx_text(wait.title);
  // The close box, like Escape, presses Cancel; a wait without Cancel has none and ignores every close, even
  // one it may not refuse: its job may use what the caller holds until it returns.
  dialog.Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                wait.cancellable ? wxCAPTION | wxCLOSE_BOX : wxCAPTION);
  dialog.SetEscapeId(wait.cancellable ? wxID_CANCEL : wxID_NONE);
  dialog.Bind(wxEVT_CLOSE_WINDOW, [cancellable = wait.cancellable](wxCloseEvent& event) {
    if (cancellable) return event.Skip();
    if (event.CanVeto()) event.Veto();
  });
  auto* label = new wxStaticText(&dialog, wxID_ANY, wx_text(wait.text));
  auto* gauge = new wxGauge(&dialog, wxID_ANY, static_cast<int>(kProgressComplete), wxDefaultPosition,
                            wxSize(kGaugeWidth, -1), wxGA_PROGRESS | wxGA_SMOOTH);
  gauge->SetName(title);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(label, 0, wxALL | wxEXPAND, kBorder);
  sizer->Add(gauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
  if (wait.cancellable) {
    auto* cancel = new wxButton(&dialog, wxID_CANCEL, wx_text(translated_text(wait.language, "Cancel")));
    sizer->Add(cancel, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, kBorder);
  }
  dialog.SetSizerAndFit(sizer);
  dialog.CentreOnParent(wxBOTH);
  return {label, gauge};
}

// The work's display: each call is queued onto the GUI thread and finds its control there, or nothing once
// the control has gone. A gauge value is queued only when it changed: a job of many small steps would
// otherwise flood the GUI thread's queue.
WorkDisplay queued_display(const WorkControls& controls) {
  auto last_value = std::make_shared<std::optional<std::uint32_t>>();
  return {[label = WeakWindow<wxStaticText>(controls.label)](std::string text) {
            post_to_gui<wxStaticText>(
                label, [text = wxString::FromUTF8(text)](wxStaticText& shown) { shown.SetLabel(text); });
          },
          [gauge = WeakWindow<wxGauge>(controls.gauge), last_value](std::uint32_t per_mille) {
            if (*last_value == per_mille) return;
            *last_value = per_mille;
            post_to_gui<wxGauge>(
                gauge, [per_mille](wxGauge& shown) { shown.SetValue(static_cast<int>(per_mille)); });
          }};
}

}  // namespace

WorkEnd run_work_dialog(wxWindow* parent, const WorkWait& wait, WorkJob job) {
  wxDialog dialog;
  const WorkControls controls = build_dialog(dialog, parent, wait);
  wxTimer pulse(&dialog);
  if (wait.gauge == WorkGauge::Pulses) {
    dialog.Bind(wxEVT_TIMER, [gauge = controls.gauge](wxTimerEvent&) { gauge->Pulse(); });
    pulse.Start(kPulseMilliseconds);
  }
  auto [sender, receiver] = make_channel<WorkEnd>();
  auto work = [job = std::move(job), display = queued_display(controls), ended = std::move(sender),
               shown = WeakWindow<wxDialog>(&dialog)] {
    try {
      job(display);
    } catch (...) {
      // A job keeps its own failures; one that escapes still ends the wait, and its caller sees no answer.
    }
    (void)ended.send(WorkEnd::Finished);
    post_to_gui<wxDialog>(shown, [](wxDialog& dialog) {
      if (dialog.IsModal()) dialog.EndModal(wxID_OK);
    });
  };
  if (!start_unjoined(work)) work();
  dialog.ShowModal();
  return receiver.try_receive() ? WorkEnd::Finished : WorkEnd::Cancelled;
}

}  // namespace brelin
