#include "frame/app_init.h"

#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/frame.h>

#include "backups/backup_keys.h"
#include "commands/command_table.h"
#include "commands/deck_files.h"
#include "commands/startup.h"
#include "commands/window_texts.h"
#include "common/text.h"
#include "engine/sqlite_db.h"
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

// brelin.ini read and the deck's opening started, for a start holding `lock` (or a lock that holds nothing).
std::unique_ptr<StartupAhead> start_ahead(const ProgramFolderLock& lock) {
  StartupServices services;
  services.folder_not_locked = lock.why_not_held();
  return std::make_unique<StartupAhead>(std::move(services));
}

// Whether the environment names a display for the toolkit to open. Without one the toolkit ends the program
// as it starts, so nothing is opened ahead of it.
bool names_a_display(const Environment& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::optional<std::string> value = environment.variable(name);
    if (value && !value->empty()) return true;
  }
  return false;
}

class BrelinApp final : public wxApp {
 public:
  // `folder_lock` is none when another start holds the program folder; `started` is the start made ahead of
  // the toolkit, or none to make it once the toolkit runs.
  BrelinApp(bool gl_probe_skipped, std::optional<ProgramFolderLock> folder_lock,
            std::unique_ptr<StartupAhead> started)
      : gl_probe_skipped_(gl_probe_skipped),
        folder_lock_(std::move(folder_lock)),
        started_(std::move(started)) {}

  bool OnInit() override {
    posting_ = std::make_unique<GuiPostingScope>();
    if (!folder_lock_) {
      end_toolkit_gl_probe_skip(gl_probe_skipped_);
      say_already_running();
      return false;  // the toolkit then ends the program with status 0
    }
    if (!started_) started_ = start_ahead(*folder_lock_);
    (void)run_app_init(*started_);
    started_.reset();
    // The toolkit has opened the display, and no thread of the start reads the environment any more.
    end_toolkit_gl_probe_skip(gl_probe_skipped_);
    return true;
  }
  int OnExit() override {
    posting_.reset();
    return wxApp::OnExit();
  }

 private:
  static void say_already_running() {
    const ProgramLocation& program = system_program_location();
    WxUiPort ui(nullptr, BorrowProbe{}, [&program] {
      return choose_language(app_relative_path(kSettingsFileName, program), system_environment())
          .language.value_or(Language::English);
    });
    say_program_already_running(ui, program, system_environment(), system_file_system());
  }

  bool gl_probe_skipped_;
  std::unique_ptr<GuiPostingScope> posting_;
  // Taken before anything in the program folder is read; kept until the program ends.
  std::optional<ProgramFolderLock> folder_lock_;
  std::unique_ptr<StartupAhead> started_;
};

// The settings as the start read and changed them; null when brelin.ini could not be read.
const AppConfig* settings_read(const StartupContext& context) {
  return context.config ? &*context.config : nullptr;
}

CredentialStore& credentials_of(const StartupServices& services) {
  return services.credentials != nullptr ? *services.credentials : system_credential_store();
}

const Environment& environment_of(const StartupServices& services) {
  return services.environment != nullptr ? *services.environment : system_environment();
}

// brelin.ini as start-up needs it (the language, the recent decks, the deck and its view), read once for the
// whole start without asking the credential store.
StartupSettingsRead read_startup_settings(const SettingsStorage& settings, const ProgramLocation& program) {
  return read_settings_at_startup(settings, app_relative_path(kLegacySettingsFileName, program),
                                  app_relative_path(kLegacyLastDeckFileName, program));
}

StartupContext startup_context(const StartupServices& services, const SettingsStorage& settings,
                               StartupSettingsRead& read, OpeningAhead* ahead) {
  const SettingsSection options =
      choose_language(read.config ? read.config->settings : SettingsSection{}, environment_of(services));
  return StartupContext{settings,
                        services.app,
                        options.language.value_or(Language::English),
                        options,
                        std::move(read.config),
                        read.migrated ? ahead : nullptr,
                        read.unreadable_lines,
                        services.folder_not_locked,
                        std::move(read.not_read),
                        std::move(read.not_locked)};
}

}  // namespace

StartupAhead::StartupAhead(StartupServices services)
    : services_(std::move(services)),
      settings_(app_relative_path(kSettingsFileName, *services_.app.program), credentials_of(services_),
                *services_.app.fs) {
  StartupSettingsRead read = read_startup_settings(settings_, *services_.app.program);
  const StartupContext& context = context_.emplace(startup_context(services_, settings_, read, &ahead_));
  migrated_ = std::move(read.migrated);
  if (context.ahead == nullptr) return;
  // The start's time line (OpeningAhead): the review database's quick check reads every page on a thread of
  // its own, and the opening, with a copy of the context, runs on another while the toolkit starts and the
  // window loads (only while the window loads when it reads the environment).
  (void)start_configured_deck_check(ahead_, context.config, services_.app);
  opening_waits_for_toolkit_ = configured_opening_uses_zip(context);
  if (!opening_waits_for_toolkit_) start_configured_deck_opening(context);
}

std::optional<FrameContextRef> run_app_init(const StartupServices& services) {
  StartupAhead started(services);
  return run_app_init(started);
}

std::optional<FrameContextRef> run_app_init(StartupAhead& started) {
  StartupContext& context = *started.context_;
  if (started.opening_waits_for_toolkit_) start_configured_deck_opening(context);
  // The keyring is asked over D-Bus, whose client reads the environment: only once the toolkit has started.
  started.login_.emplace(started.settings_, context.config);
  const Language language = context.language;
  const SettingsStorage& settings = started.settings_;
  const Result<void, SettingsError>& migrated = started.migrated_;
  const MainWindowXrc window = load_xrc_main_window(nullptr, false, menu_item_names());
  const MainFrame frame = build_main_frame(window, menu_flag_items());
  // The start-up screen has no deck to draw: it shows the window's texts while the deck opens (the recent
  // decks come once one is open), and the no-deck look and the frame.
  WxScreenPort startup_screen(frame, AppStateCell{});
  const MainWindowTexts texts_without_deck = main_window_texts(language, settings_read(context), {});
  startup_screen.draw_window_texts(texts_without_deck);
  // The questions of the start get a port of their own, gone before the wired frame makes its port.
  std::unique_ptr<WxUiPort> own_ui;
  UiPort* ui = started.services_.startup_ui;
  if (ui == nullptr) {
    own_ui = std::make_unique<WxUiPort>(frame.frame.get(), BorrowProbe{}, [language] { return language; });
    ui = own_ui.get();
  }
  std::optional<AppState> state =
      migrated ? open_startup_state(startup_screen, *ui, context, started.ahead_.take_opened())
               : open_startup_deck(startup_screen, *ui, context, settings_error_text(migrated.error()));
  own_ui.reset();
  if (!state) {
    if (wxFrame* unwired = frame.frame.get()) unwired->Destroy();
    return std::nullopt;
  }
  const MainWindowTexts texts =
      main_window_texts(language, settings_read(context), state->deck_path, started.login_->logged_in());
  FrameContextRef wired = init_main_frame(frame, std::move(*state), settings, texts_without_deck, texts);
  wired->screen.show_main_frame();
  // Over the wired window with its ready screen drawn, never over the look of the start.
  show_opening_notice(wired->cell, started.services_.startup_ui != nullptr ? *started.services_.startup_ui
                                                                           : static_cast<UiPort&>(wired->ui));
  return wired;
}

int start_gui_application(int argc, char** argv) {
  // The environment is read and set before any thread starts: the toolkit changes it as it starts, beside
  // the start's threads, which then must not read it.
  const bool gl_probe_skipped = skip_toolkit_gl_probe();
  initialize_sqlite();
  ready_unicode_lower();
  ready_path_text_hash();
  // The folder's lock, brelin.ini and the deck's opening come before the toolkit, which takes a while to open
  // the display, so that the deck opens meanwhile.
  std::optional<ProgramFolderLock> folder_lock = lock_program_folder_for_start(system_program_location());
  std::unique_ptr<StartupAhead> started;
  if (folder_lock && names_a_display(system_environment())) started = start_ahead(*folder_lock);
  wxApp::SetInstance(new BrelinApp(gl_probe_skipped, std::move(folder_lock), std::move(started)));
  (void)wxEntry(argc, argv);
  return 0;
}

}  // namespace brelin
