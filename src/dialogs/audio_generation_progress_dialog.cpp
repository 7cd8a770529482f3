#include "dialogs/audio_generation_progress_dialog.h"

#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "dialogs/progress_dialog_frame.h"
#include "ui/post_to_gui.h"

namespace brelin {

namespace {

// The relay's view of the dialog: each update is queued onto the GUI thread and finds its control there,
// or nothing when the control has gone.
class QueuedAudioProgressView final : public AudioGenerationProgressView {
 public:
  explicit QueuedAudioProgressView(QueuedProgressControls controls) : controls_(std::move(controls)) {}

  void show_progress(std::uint32_t per_mille) override { controls_.show_gauge(per_mille); }
  void end() override { controls_.end(); }

 private:
  QueuedProgressControls controls_;
};

std::shared_ptr<QueuedAudioProgressView> build_dialog(wxDialog& dialog, wxWindow* parent, Language language) {
  const ProgressDialogControls controls =
      build_progress_dialog(dialog, parent, language, "Generate Audio", "Preparing audio generation.");
  return std::make_shared<QueuedAudioProgressView>(QueuedProgressControls(dialog, controls));
}

struct RelayContext {
  AudioGenerationRun run;
  ChannelSender<AudioGenerationProgressResult> result_sender;
  std::string fallback;
  std::shared_ptr<AudioGenerationProgressView> view;
};

void relay(RelayContext& context) {
  audio_generation_progress_relay(std::move(context.run), std::move(context.result_sender),
                                  std::move(context.fallback), context.view);
}

}  // namespace

AudioGenerationProgressResult show_audio_generation_progress_dialog(wxWindow* parent, Language language,
                                                                    AudioGenerationRun run) {
  wxDialog dialog;
  std::shared_ptr<AudioGenerationProgressView> view = build_dialog(dialog, parent, language);
  auto [result_sender, result_receiver] = make_channel<AudioGenerationProgressResult>();
  const std::string fallback = audio_generation_missing_result_text(language);
  auto context = std::make_shared<RelayContext>(
      RelayContext{std::move(run), std::move(result_sender), fallback, std::move(view)});
  try {
    std::thread([context] { relay(*context); }).detach();
  } catch (const std::system_error&) {
    // No thread for the relay: relay here; the window stays frozen until the run ends, but the queued
    // updates and the end still run in the modal loop below.
    relay(*context);
  }
  dialog.ShowModal();
  if (auto result = result_receiver.try_receive()) return std::move(*result);
  return Err{fallback};
}

}  // namespace brelin
