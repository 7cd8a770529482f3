// The audio generation progress dialog under a real X server, over the stand-in voice program reporting its
// steps slowly.
#include "dialogs/audio_generation_progress_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/timer.h>

#include "audio/audio_test_support.h"
#include "test_support/modal_dialogs.h"
#include "test_support/temp_dir.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

// Looks at the open dialog every few milliseconds: notes each gauge value it sees, the dialog's look, and
// whether Escape and a close request leave it open; keeps a weak handle of the gauge for later.
class GaugeWatcher : public wxTimer {
 public:
  GaugeWatcher() { Start(2); }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    if (dialog == nullptr) return;
    wxGauge* gauge = nullptr;
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* bar = wxDynamicCast(child, wxGauge)) gauge = bar;
    }
    if (gauge == nullptr) return;
    if (!gauge_) check_dialog(*dialog, *gauge);
    if (values.empty() || values.back() != gauge->GetValue()) values.push_back(gauge->GetValue());
  }

  std::vector<int> values;
  std::optional<WeakWindow<wxGauge>> gauge_;
  std::string title;
  long style = 0;
  int escape_id = 0;
  bool modal_after_escape_and_close = false;

 private:
  void check_dialog(wxDialog& dialog, wxGauge& gauge) {
    gauge_.emplace(&gauge);
    title = dialog.GetTitle().utf8_string();
    style = dialog.GetWindowStyleFlag();
    escape_id = dialog.GetEscapeId();
    modal_after_escape_and_close = still_modal_after_escape_and_close(dialog);
  }
};

class AudioGenerationProgressDialogTest : public ::testing::Test {
 protected:
  AudioGenerationProgressDialogTest() {
    install_voice_program(fake_voice_program(), dir_.path() / "program");
    write_file_in_new_folders(deck(), "Hello\n---\nHola\n=1=\n");
    ::setenv("BRELIN_TEST_VOICE_SCENARIO", (dir_.path() / "scenario.txt").c_str(), 1);
  }
  ~AudioGenerationProgressDialogTest() override { ::unsetenv("BRELIN_TEST_VOICE_SCENARIO"); }

  std::filesystem::path deck() const { return dir_.path() / "decks" / "deck.brelin-deck"; }

  AudioGenerationProgressResult run(const std::string& scenario) {
    write_file_bytes(dir_.path() / "scenario.txt", scenario);
    const AudioGenerationJob job{dir_.path() / "program" / "voice", deck(),
                                 dir_.path() / "program" / "reports" / "report.txt",
                                 AudioGenerationFormat::Opus};
    auto launched = launch_voice_helper(job);
    if (!launched) return Err{audio_generation_error_text(launched.error())};
    return show_audio_generation_progress_dialog(nullptr, Language::English, std::move(*launched));
  }

  TempDir dir_;
  GuiPostingScope posting_;
  GaugeWatcher watcher_;
};

TEST_F(AudioGenerationProgressDialogTest, TheGaugeFillsStepByStepAndTheDialogClosesWithTheSummary) {
  auto result =
      run("out brelin-progress-total\\t4\\n\nsleep 600\n"
          "out brelin-progress-step\\t1\\t4\\n\nsleep 600\n"
          "out brelin-progress-step\\t2\\t4\\n\nsleep 600\n"
          "out brelin-progress-summary\\t1\\t2\\t0\\t0\\t0\\t0\\t0\\t0\\t0\\n\n");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->generated_new_files, 2u);
  // Each step shows for a while; a watcher slowed down by a busy machine may still miss one, and the
  // filled gauge shows only between the run's end and the dialog's.
  const std::vector<int> steps{0, 250, 500, 1000};
  EXPECT_TRUE(std::includes(steps.begin(), steps.end(), watcher_.values.begin(), watcher_.values.end()))
      << ::testing::PrintToString(watcher_.values);
  EXPECT_TRUE(std::is_sorted(watcher_.values.begin(), watcher_.values.end()));
  EXPECT_TRUE(std::find(watcher_.values.begin(), watcher_.values.end(), 250) != watcher_.values.end() ||
              std::find(watcher_.values.begin(), watcher_.values.end(), 500) != watcher_.values.end());
  EXPECT_EQ(watcher_.title, "Generate Audio");
  EXPECT_EQ(watcher_.style & (wxCLOSE_BOX | wxSYSTEM_MENU), 0);
  EXPECT_EQ(watcher_.escape_id, wxID_NONE);
  EXPECT_TRUE(watcher_.modal_after_escape_and_close);
}

TEST_F(AudioGenerationProgressDialogTest, AnUpdateQueuedAfterTheEndDoesNothing) {
  auto result = run("out brelin-progress-total\\t2\\n\nsleep 100\nexit 4\n");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "voice helper exited with exit code: 4");
  ASSERT_TRUE(watcher_.gauge_);
  bool ran = false;
  post_to_gui<wxGauge>(*watcher_.gauge_, [&ran](wxGauge&) { ran = true; });
  wxTheApp->ProcessPendingEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace brelin::test
