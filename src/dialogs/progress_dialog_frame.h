// The shape every worker progress dialog shares: a caption-only modal dialog (no close box, Escape and the
// window manager's close requests refused, since the worker must not be left running) with a label over a
// gauge of 0 to kProgressGaugeRange, and the relay thread that feeds it. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "common/channel.h"
#include "common/result.h"
#include "settings/language.h"
#include "ui/post_to_gui.h"

namespace brelin {

inline constexpr int kProgressGaugeRange = 1000;

struct ProgressDialogControls {
  wxStaticText* label = nullptr;
  wxGauge* gauge = nullptr;
};

// Creates `dialog` on `parent` with the translated `english_title` and the translated `english_first_text`
// on its label, laid out and centred; the controls belong to the dialog.
ProgressDialogControls build_progress_dialog(wxDialog& dialog, wxWindow* parent, Language language,
                                             std::string_view english_title,
                                             std::string_view english_first_text);

// The dialog as a worker or relay thread reaches it: each call is queued onto the GUI thread (post_to_gui)
// and does nothing there once its control has gone. Made on the GUI thread; called from any thread.
class QueuedProgressControls {
 public:
  QueuedProgressControls(wxDialog& dialog, const ProgressDialogControls& controls);

  void show_text(std::string text) const;
  void show_gauge(std::uint32_t per_mille) const;
  // Ends the dialog's modal loop with wxID_OK.
  void end() const;

 private:
  WeakWindow<wxDialog> dialog_;
  WeakWindow<wxStaticText> label_;
  WeakWindow<wxGauge> gauge_;
};

// Runs `relay(ChannelSender<Outcome>)` on a thread of its own, shows `dialog` modally until the relay ends it
// (through post_to_gui), and gives the outcome the relay sent, or Err{fallback} when it sent none. Without a
// thread the relay runs here first: the window stays frozen until the work ends, but the queued updates and
// the end still run in the modal loop. Posting (GuiPostingScope) must be open.
template <class Outcome, class Relay>
Outcome run_relayed_progress(wxDialog& dialog, std::string fallback, Relay relay) {
  auto [sender, receiver] = make_channel<Outcome>();
  struct Pending {
    Relay relay;
    ChannelSender<Outcome> sender;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(relay), std::move(sender)});
  const auto run = [pending] { std::move(pending->relay)(std::move(pending->sender)); };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    run();
  }
  dialog.ShowModal();
  if (auto outcome = receiver.try_receive()) return std::move(*outcome);
  return Err{std::move(fallback)};
}

}  // namespace brelin
