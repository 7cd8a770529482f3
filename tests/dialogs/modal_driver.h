// ModalDriver: plays the user in the modal dialogs a test opens, one scripted step per dialog, in order.
//
// A step either drives the dialog from inside its running modal loop (drive: the script runs from the event
// queue once the loop has started and must end the dialog), or answers it without showing it (answer: the
// function inspects the dialog and returns the id ShowModal gives back). A dialog without a step fails the
// test and is answered wxID_CANCEL, so a test never hangs on a window nobody closes. wx asks the hook
// registered last first, and an answer skips the hooks after it: create the driver before a WxUiPort so the
// port's borrow check still sees every dialog. GUI thread only.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "ui/xrc_resource.h"

namespace brelin::test {

class ModalDriver final : public wxModalDialogHook {
 public:
  using Script = std::function<void(wxDialog&)>;
  using Answer = std::function<int(wxDialog&)>;

  ModalDriver() { Register(); }
  ~ModalDriver() override {
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted dialog step(s) never ran";
  }

  void drive(Script script) { steps_.push_back({std::move(script), nullptr}); }
  void answer(Answer answer) { steps_.push_back({nullptr, std::move(answer)}); }

  int dialogs_seen() const { return seen_; }

 protected:
  int Enter(wxDialog* dialog) override {
    // Some dialogs (GTK's file chooser) pass the hook twice on their way into one modal loop.
    if (std::find(open_.begin(), open_.end(), dialog) != open_.end()) {
      open_.push_back(dialog);
      return wxID_NONE;
    }
    ++seen_;
    if (steps_.empty()) {
      ADD_FAILURE() << "unscripted modal dialog: " << dialog->GetTitle().utf8_string();
      return wxID_CANCEL;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.answer) return step.answer(*dialog);
    open_.push_back(dialog);
    wxWeakRef<wxDialog> weak(dialog);
    wxTheApp->CallAfter([weak, script = std::move(step.script)] {
      if (!weak) return;
      script(*weak);
      if (weak && weak->IsModal()) {
        ADD_FAILURE() << "the script left the dialog open: " << weak->GetTitle().utf8_string();
        weak->EndModal(wxID_CANCEL);
      }
    });
    return wxID_NONE;
  }

  void Exit(wxDialog* dialog) override {
    const auto found = std::find(open_.begin(), open_.end(), dialog);
    if (found != open_.end()) open_.erase(found);
  }

 private:
  struct Step {
    Script script;
    Answer answer;
  };
  std::deque<Step> steps_;
  std::vector<wxDialog*> open_;  // dialogs in their modal loop, once per pass of the hook
  int seen_ = 0;
};

// A click on the dialog's button `name`, as the button sends it.
inline void click(wxWindow& dialog, const char* name) {
  wxButton* button = require_xrc_child<wxButton>(dialog, name);
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

// A key-down on `target`; true when a handler consumed it (did not skip it).
inline bool press_key(wxWindow& target, int key_code, int unicode, bool ctrl = false, bool shift = false) {
  wxKeyEvent event(wxEVT_KEY_DOWN);
  event.m_keyCode = key_code;
  event.m_uniChar = static_cast<wxChar>(unicode);
  event.SetControlDown(ctrl);
  event.SetShiftDown(shift);
  event.SetId(target.GetId());
  event.SetEventObject(&target);
  return target.GetEventHandler()->ProcessEvent(event);
}

// Escape as the dialog sees it before any control does.
inline void press_escape(wxDialog& dialog) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = WXK_ESCAPE;
  event.SetEventObject(&dialog);
  dialog.GetEventHandler()->ProcessEvent(event);
}

template <class T>
T& child(wxWindow& dialog, const char* name) {
  return *require_xrc_child<T>(dialog, name);
}

// The control with the XRC id of `name`, for controls whose window name the dialog changes.
template <class T>
T& child_by_xrc_id(wxWindow& dialog, const char* name) {
  T* found = wxDynamicCast(wxWindow::FindWindowById(wxXmlResource::GetXRCID(name), &dialog), T);
  EXPECT_NE(found, nullptr) << name;
  return *found;
}

// wx texts compared as the program's UTF-8, whatever the C library's locale.
inline std::string utf8(const wxString& text) { return text.utf8_string(); }

// What the control `name` shows: a text field's value, any other control's label.
inline std::string shown_text(wxWindow& dialog, const char* name) {
  wxWindow& control = child<wxWindow>(dialog, name);
  if (auto* field = wxDynamicCast(&control, wxTextCtrl)) return utf8(field->GetValue());
  return utf8(control.GetLabel());
}

// A frame as the dialogs' parent, destroyed after each test, and the driver that plays the user.
class DialogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    parent_->Destroy();
    wxTheApp->ProcessIdle();
  }

  wxFrame* parent_ = new wxFrame(nullptr, wxID_ANY, "Brelin");
  ModalDriver user_;
};

}  // namespace brelin::test
