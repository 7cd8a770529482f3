/*
 * Runs one audio generation behind a modal progress dialog and returns its result. The dialog's
 * controls are wrapped in a view, which is handed with the run to a relay function; that function
 * feeds the view while the GUI thread waits in the dialog.
 */
#include "dialogs/audio_generation_progress_dialog.h"

#include <memory>
#include <string>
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

// Fills in the dialog that the caller default-constructed, which has no native window until then.
// The view is made afterwards because it needs the finished controls.
std::shared_ptr<QueuedAudioProgressView> build_dialog(wxDialog& dialog, wxWindow* parent, Language language) {
  const ProgressDialogControls controls =
      build_progress_dialog(dialog, parent, language, "Generate Audio", "Preparing audio generation.");
  return std::make_shared<QueuedAudioProgressView>(QueuedProgressControls(dialog, controls));
}

}  // namespace

AudioGenerationProgressResult show_audio_generation_progress_dialog(wxWindow* parent, Language language,
                                                                    AudioGenerationRun run) {
  wxDialog dialog;
  std::shared_ptr<AudioGenerationProgressView> view = build_dialog(dialog, parent, language);
  // The text is needed twice, by run_relayed_progress and by the relay. The capture below
  // therefore copies it: argument evaluation order is unspecified, so a move could empty the
  // string before the other use.
  std::string fallback = audio_generation_missing_result_text(language);
  return run_relayed_progress<AudioGenerationProgressResult>(
      dialog, fallback,
      [run = std::move(run), fallback,
       view = std::move(view)](ChannelSender<AudioGenerationProgressResult> result_sender) mutable {
        // Moves the run out of the closure, which is why the lambda is mutable and can do its work
        // only once.
        audio_generation_progress_relay(std::move(run), std::move(result_sender), std::move(fallback), view);
      });
}

}  // namespace brelin
