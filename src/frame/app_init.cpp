#include "frame/app_init.h"
#include "frame/wx_web_browser.h"

#include <memory>

#include <wx/app.h>
#include <wx/frame.h>

#include "frame/main_frame_events.h"
#include "frame/main_frame_labels.h"
#include "frame/startup.h"
#include "platform/file_ops.h"
#include "settings/secret_service_store.h"
#include "ui/main_window_xrc.h"
#include "ui/post_to_gui.h"

namespace brelin {
namespace {

class BrelinApp final : public wxApp {
 public:
  bool OnInit() override {
    posting_ = std::make_unique<GuiPostingScope>();
    (void)run_app_init();
    return true;
  }
  int OnExit() override {
    posting_.reset();
    return wxApp::OnExit();
  }

 private:
  std::unique_ptr<GuiPostingScope> posting_;
};

}  // namespace

std::optional<FrameContextRef> run_app_init(const StartupServices& services) {
  const MainWindowXrc window = load_xrc_main_window(nullptr, false);
  const MainFrame frame = build_main_frame(window);
  const ProgramLocation& program = *services.app.program;
  CredentialStore& credentials =
      services.credentials != nullptr ? *services.credentials : system_credential_store();
  const SettingsStorage settings(app_relative_path(kSettingsFileName, program), credentials,
                                 *services.app.fs);

  auto migrated = migrate_legacy_settings(settings, app_relative_path(kLegacySettingsFileName, program),
                                          app_relative_path(kLegacyLastDeckFileName, program));
  const Environment& environment =
      services.environment != nullptr ? *services.environment : system_environment();
  const SettingsSection options = choose_language(settings.path, environment, *services.app.fs);
  const Language language = options.language.value_or(Language::English);
  apply_main_frame_labels(frame, language, program);

  AppServices app_services = services.app;
  if (app_services.browser == nullptr) app_services.browser = &wx_web_browser();
  const StartupContext context{settings, app_services, language, options};
  // The questions of the start get a port of their own, gone before the wired frame makes its port.
  std::unique_ptr<WxUiPort> own_ui;
  UiPort* ui = services.startup_ui;
  if (ui == nullptr) {
    own_ui = std::make_unique<WxUiPort>(frame.frame.get(), BorrowProbe{});
    ui = own_ui.get();
  }
  std::optional<AppState> state =
      migrated ? open_startup_state(frame, *ui, context)
               : open_startup_deck(frame, *ui, context, settings_error_text(migrated.error()));
  own_ui.reset();
  if (!state) {
    if (wxFrame* unwired = frame.frame.get()) unwired->Destroy();
    return std::nullopt;
  }
  FrameContextRef wired = init_main_frame(frame, std::move(*state), settings);
  show_frame_centred(frame);
  return wired;
}

int start_gui_application(int argc, char** argv) {
  wxApp::SetInstance(new BrelinApp);
  (void)wxEntry(argc, argv);
  return 0;
}

}  // namespace brelin
