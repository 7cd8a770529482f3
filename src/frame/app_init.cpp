#include "frame/app_init.h"

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/frame.h>

#include "commands/command_table.h"
#include "commands/startup.h"
#include "commands/window_texts.h"
#include "frame/main_frame_events.h"
#include "frame/toolkit_gl_probe.h"
#include "frame/wx_ui_port.h"
#include "platform/file_ops.h"
#include "settings/credential_store.h"
#include "settings/secret_service_store.h"
#include "ui/main_window_xrc.h"
#include "ui/post_to_gui.h"

namespace brelin {
namespace {

class BrelinApp final : public wxApp {
 public:
  explicit BrelinApp(bool gl_probe_skipped) : gl_probe_skipped_(gl_probe_skipped) {}

  bool OnInit() override {
    // The toolkit has opened the display by now.
    end_toolkit_gl_probe_skip(gl_probe_skipped_);
    posting_ = std::make_unique<GuiPostingScope>();
    if (!claim_folder()) return false;  // the toolkit then ends the program with status 0
    StartupServices services;
    services.folder_not_locked = folder_lock_->why_not_held();
    (void)run_app_init(services);
    return true;
  }
  int OnExit() override {
    posting_.reset();
    return wxApp::OnExit();
  }

 private:
  // Taken before anything in the program folder is read; kept until the program ends.
  bool claim_folder() {
    const ProgramLocation& program = system_program_location();
    WxUiPort ui(nullptr, BorrowProbe{}, [&program] {
      return choose_language(app_relative_path(kSettingsFileName, program), system_environment())
          .language.value_or(Language::English);
    });
    folder_lock_ = claim_program_folder(ui, program, system_environment(), system_file_system());
    return folder_lock_.has_value();
  }

  bool gl_probe_skipped_;
  std::unique_ptr<GuiPostingScope> posting_;
  std::optional<ProgramFolderLock> folder_lock_;
};

// The settings as the start read and changed them; null when brelin.ini could not be read.
const AppConfig* settings_read(const StartupContext& context) {
  return context.config ? &*context.config : nullptr;
}

}  // namespace

std::optional<FrameContextRef> run_app_init(const StartupServices& services) {
  const ProgramLocation& program = *services.app.program;
  CredentialStore& credentials =
      services.credentials != nullptr ? *services.credentials : system_credential_store();
  const SettingsStorage settings(app_relative_path(kSettingsFileName, program), credentials,
                                 *services.app.fs);

  // brelin.ini as start-up needs it (the language, the recent decks, the deck and its view), read once for
  // the whole start without asking the credential store.
  StartupSettingsRead read =
      read_settings_at_startup(settings, app_relative_path(kLegacySettingsFileName, program),
                               app_relative_path(kLegacyLastDeckFileName, program));
  const auto& migrated = read.migrated;
  const Environment& environment =
      services.environment != nullptr ? *services.environment : system_environment();
  std::optional<AppConfig> config = std::move(read.config);
  const SettingsSection options = choose_language(config ? config->settings : SettingsSection{}, environment);
  const Language language = options.language.value_or(Language::English);
  // The start's time line (OpeningAhead): the review database's quick check reads every page on a thread of
  // its own, and the opening, with a copy of the context, runs on another while the window loads.
  OpeningAhead ahead;
  if (migrated) (void)start_configured_deck_check(ahead, config, services.app);
  StartupContext context{settings,
                         services.app,
                         language,
                         options,
                         std::move(config),
                         migrated ? &ahead : nullptr,
                         read.unreadable_lines,
                         services.folder_not_locked};
  if (migrated) start_configured_deck_opening(context);

  const MainWindowXrc window = load_xrc_main_window(nullptr, false, menu_item_names());
  const MainFrame frame = build_main_frame(window, menu_flag_items());
  // The start-up screen has no deck to draw: it shows the window's texts while the deck opens (the recent
  // decks come once one is open), and the no-deck look and the frame.
  WxScreenPort startup_screen(frame, AppStateCell{});
  const MainWindowTexts texts_without_deck = main_window_texts(language, settings_read(context), {});
  startup_screen.draw_window_texts(texts_without_deck);
  // The questions of the start get a port of their own, gone before the wired frame makes its port.
  std::unique_ptr<WxUiPort> own_ui;
  UiPort* ui = services.startup_ui;
  if (ui == nullptr) {
    own_ui = std::make_unique<WxUiPort>(frame.frame.get(), BorrowProbe{}, [language] { return language; });
    ui = own_ui.get();
  }
  std::optional<AppState> state =
      migrated ? open_startup_state(startup_screen, *ui, context, ahead.take_opened())
               : open_startup_deck(startup_screen, *ui, context, settings_error_text(migrated.error()));
  own_ui.reset();
  if (!state) {
    if (wxFrame* unwired = frame.frame.get()) unwired->Destroy();
    return std::nullopt;
  }
  const MainWindowTexts texts = main_window_texts(language, settings_read(context), state->deck_path);
  FrameContextRef wired = init_main_frame(frame, std::move(*state), settings, texts_without_deck, texts);
  wired->screen.show_main_frame();
  return wired;
}

int start_gui_application(int argc, char** argv) {
  wxApp::SetInstance(new BrelinApp(skip_toolkit_gl_probe()));
  (void)wxEntry(argc, argv);
  return 0;
}

}  // namespace brelin
