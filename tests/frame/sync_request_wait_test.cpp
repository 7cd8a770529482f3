// The wired main frame under a real X server while the Sync menu's requests wait on a server that never
// answers: the window keeps handling its timers and paints, Quit is refused, the login's Cancel ends the
// wait at once and stores nothing (not even when the answer comes later), and every request ends with the
// time limit's text. The flows answer their boxes from a script; their waits are the real port's.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "commands/menu_dispatch.h"
#include "frame/frame_fixture.h"
#include "settings/credential_store.h"
#include "sync/fake_sync_api.h"
#include "sync/fake_sync_server.h"
#include "test_support/modal_dialogs.h"
#include "ui/post_to_gui.h"

namespace brelin::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kDeck = "Alpha\n---\nA\n===\nBravo\n---\nB\n";
constexpr char kOwner[] = "@me@example.org";
constexpr char kTimedOut[] = "sync HTTP connection failed: could not read response: timed out";
constexpr char kRefusal[] =
    "Brelin cannot quit while a background task is running. Wait until it has finished.";

// Counts the paints of a window and of everything inside it. The counter is shared, so a paint after the
// test has ended counts into nothing that is gone.
void count_paints(wxWindow& window, const std::shared_ptr<int>& paints) {
  window.Bind(wxEVT_PAINT, [paints](wxPaintEvent& event) {
    ++*paints;
    event.Skip();
  });
  for (wxWindow* child : window.GetChildren()) count_paints(*child, paints);
}

// Watches the login's second wait from a timer: once it is up, asks the frame to repaint, starts a timer
// whose events go to the frame, and tries Quit and the close box; once the frame has painted and taken a few
// timer events, presses Cancel.
class LoginWaitProbe : public wxTimer {
 public:
  LoginWaitProbe(const FrameContextRef& context, std::function<bool()> exchanging)
      : context_(context), exchanging_(std::move(exchanging)), frame_timer_(context->frame.frame.get()) {
    wxFrame* frame = context_->frame.frame.get();
    count_paints(*frame, paints_);
    frame->Bind(
        wxEVT_TIMER, [ticks = frame_ticks_](wxTimerEvent&) { ++*ticks; }, frame_timer_.GetId());
    Start(5);
  }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    if (dialog == nullptr || cancelled_at || !exchanging_()) return;
    if (!looked_) first_look(*dialog);
    if (*frame_ticks_ < 3 || *paints_ == paints_before_) return;
    frame_ticks_while_waiting = *frame_ticks_;
    painted_while_waiting = true;
    if (auto* cancel = wxDynamicCast(dialog->FindWindow(wxID_CANCEL), wxButton)) {
      cancelled_at = Clock::now();
      wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
      press.SetEventObject(cancel);
      cancel->GetEventHandler()->ProcessEvent(press);
    }
  }

  int frame_ticks_while_waiting = 0;
  bool painted_while_waiting = false;
  std::string dialog_title;
  std::string dialog_text;
  std::string status_after_quit;
  bool close_box_closed = true;
  std::optional<Clock::time_point> cancelled_at;

 private:
  void first_look(wxDialog& dialog) {
    looked_ = true;
    dialog_title = dialog.GetTitle().utf8_string();
    for (wxWindow* child : dialog.GetChildren()) {
      if (auto* label = wxDynamicCast(child, wxStaticText)) dialog_text = label->GetLabel().utf8_string();
    }
    wxFrame* frame = context_->frame.frame.get();
    wxCommandEvent quit(wxEVT_MENU, context_->frame.menu_item("menu_quit").id());
    quit.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(quit);
    status_after_quit = context_->cell->borrow()->status_text;
    close_box_closed = frame->Close(false);
    paints_before_ = *paints_;
    frame->Refresh();
    frame_timer_.Start(10);
  }

  FrameContextRef context_;
  std::function<bool()> exchanging_;
  wxTimer frame_timer_;
  std::shared_ptr<int> paints_ = std::make_shared<int>(0);
  std::shared_ptr<int> frame_ticks_ = std::make_shared<int>(0);
  int paints_before_ = 0;
  bool looked_ = false;
};

// Presses Escape in the wait once the request it shows is held by the server, noting when the wait was seen
// and when Escape was pressed.
class EscapeProbe : public wxTimer {
 public:
  explicit EscapeProbe(std::function<bool()> held) : held_(std::move(held)) { Start(5); }

  void Notify() override {
    wxDialog* dialog = open_modal_dialog();
    if (dialog == nullptr || escaped_at || !held_()) return;
    seen_at = Clock::now();
    dialog_title = dialog->GetTitle().utf8_string();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(escape);
    escaped_at = Clock::now();
  }

  std::optional<Clock::time_point> seen_at;
  std::optional<Clock::time_point> escaped_at;
  std::string dialog_title;

 private:
  std::function<bool()> held_;
};

// A server that lists one own deck and holds every other request unanswered until it goes away.
class ListsOnlyServer {
 public:
  ListsOnlyServer()
      : server_([this](const ReceivedRequest& request) {
          if (request.method == "GET" && request.target == "/api/v1/me/decks") {
            return http_answer(200, R"([{"deck_uuid":"0e3c2a55-9f7d-4c1e-8f8a-2b6d5e4c3b2a","revision":"r1",)"
                                    R"("visibility":"public","owner_identity":"@me@example.org",)"
                                    R"("content_bundle_hash":"sha256:aa","title":"Verbs"}])");
          }
          if (request.method == "GET" && request.target == "/api/v1/decks") return http_answer(200, "[]");
          ++held_;
          gate_.wait();
          return http_answer(500, "");
        }) {}
  ~ListsOnlyServer() { gate_.open(); }
  ListsOnlyServer(const ListsOnlyServer&) = delete;
  ListsOnlyServer& operator=(const ListsOnlyServer&) = delete;

  std::string url() const { return server_.url(); }
  // The requests held so far; any thread.
  std::size_t held() const { return held_; }

 private:
  std::atomic<std::size_t> held_{0};
  Gate gate_;
  FakeSyncServer server_;
};

// One wait of the Sync menu: what the user answers before it, and the box its time limit ends in.
struct SyncMenuWait {
  const char* name;
  bool lists_answered;  // the remote decks list comes, then the server falls silent
  std::function<void(ScriptedUiPort&)> script;
  MenuCommandKind command;
  const char* timed_out_title;
};

// Every wait of the Sync menu but the login's, which has tests of its own.
std::vector<SyncMenuWait> sync_menu_waits() {
  return {
      {"sync status", false, [](ScriptedUiPort&) {}, MenuCommandKind::SyncStatus, "Deck Sync Status"},
      {"remote decks", false, [](ScriptedUiPort&) {}, MenuCommandKind::SyncRemoteDecks,
       "Could Not Sync Deck"},
      {"find by id", true,
       [](ScriptedUiPort& ui) {
         ui.answer_remote_decks({RemoteDecksButton::FindById});
         ui.answer_text("1f4d3b66-0a8e-4d2f-9a9b-3c7e6f5d4c3b");
         ui.answer_remote_decks({RemoteDecksButton::Close});
       },
       MenuCommandKind::SyncRemoteDecks, "Could Not Sync Deck"},
      {"delete", true,
       [](ScriptedUiPort& ui) {
         ui.answer_remote_decks({RemoteDecksButton::Delete});
         ui.answer_yes_no(true);
         ui.answer_remote_decks({RemoteDecksButton::Close});
       },
       MenuCommandKind::SyncRemoteDecks, "Could Not Sync Deck"},
      {"invalidate this token", false, [](ScriptedUiPort&) {}, MenuCommandKind::SyncInvalidateToken,
       "Sync Logout Finished"},
      {"invalidate all tokens", false, [](ScriptedUiPort& ui) { ui.answer_yes_no(true); },
       MenuCommandKind::SyncInvalidateAllTokens, "Could Not Invalidate Sync Tokens"},
      // The upload gives the deck the sync UUID that the download then asks for, before its wait.
      {"upload", false, [](ScriptedUiPort&) {}, MenuCommandKind::SyncUpload, "Could Not Sync Deck"},
      {"download", false, [](ScriptedUiPort&) {}, MenuCommandKind::SyncDownload, "Could Not Sync Deck"},
  };
}

class SyncRequestWaitTest : public testing::Test {
 protected:
  void SetUp() override {
    auto started = folder_.start_with_deck(kDeck);
    ASSERT_TRUE(started);
    context_ = *started;
    // The boxes are scripted; the waits are the real port's, over the real frame.
    ui_.wait_runner = [this](const WorkWait& wait, WorkJob job) {
      return context_->ui.run_beside_window(wait, std::move(job));
    };
  }

  void TearDown() override {
    gate_.open();
    if (context_) destroy_frame(context_);
  }

  void use_executor(const SyncRequestExecutor& executor) {
    context_->cell->borrow_mut()->services.sync_executor = &executor;
  }
  void configure_server(const std::string& url) {
    folder_.write("brelin.ini", "[sync]\nsync_server_url=" + url + "/\n");
  }
  void run(MenuCommandKind kind) {
    frame_menu(context_->cell, ui_, context_->screen, context_->settings, {kind});
  }
  std::size_t stored_tokens() { return dynamic_cast<InMemoryCredentialStore&>(folder_.credentials()).size(); }
  // Points brelin.ini at the server the wait needs (one answering the deck lists, started in `lists`, else
  // `silent`) and logs in there unless the wait's command is the log-in itself; false when that fails.
  bool serve_wait(const SyncMenuWait& wait, std::optional<ListsOnlyServer>& lists,
                  const NeverAnsweringServer& silent) {
    if (wait.lists_answered) lists.emplace();
    const std::string server = lists ? lists->url() : silent.url();
    configure_server(server);
    if (wait.command == MenuCommandKind::SyncLogIn) return true;
    const SettingsStorage settings(folder_ / "brelin.ini", folder_.credentials());
    return save_sync_login(settings, server + "/", kOwner, SecretText("token-1"), Language::English)
        .has_value();
  }

  // The last box or report the flow showed.
  const UiCall* last_shown() const {
    for (auto call = ui_.calls().rbegin(); call != ui_.calls().rend(); ++call) {
      if (call->kind == UiCallKind::Message || call->kind == UiCallKind::TextReport) return &*call;
    }
    return nullptr;
  }

  GuiPostingScope posting_;  // the program opens it at start
  ProgramFolder folder_;
  FrameContextRef context_;
  ScriptedUiPort ui_;
  Gate gate_;
};

TEST_F(SyncRequestWaitTest, TheWindowLivesWhileALoginWaitsAndCancelEndsItAtOnceStoringNothing) {
  // The registration is answered; the code exchange waits at the gate, far below the time limit.
  const SyncRequestExecutor patient(SyncTrustAnchors{}, SyncTransportLimits{std::chrono::seconds(20)});
  use_executor(patient);
  FakeSyncApi api;
  std::atomic<bool> exchanging = false;
  std::atomic<bool> answered_late = false;
  FakeSyncServer server([&](const ReceivedRequest& request) {
    if (request.target.ends_with("/fedi/complete")) {
      exchanging = true;
      gate_.wait();
      answered_late = true;
    }
    return api.answer(request);
  });
  configure_server(server.url());
  const std::string settings_before = folder_.read("brelin.ini");
  ui_.answer_text("mastodon.example");
  ui_.answer_text("code-1");

  LoginWaitProbe probe(context_, [&] { return exchanging.load(); });
  run(MenuCommandKind::SyncLogIn);
  const Clock::time_point returned = Clock::now();
  probe.Stop();

  EXPECT_EQ(probe.dialog_title, "Contacting Sync Server");
  EXPECT_EQ(probe.dialog_text, "Contacting " + server.url() + "/...");
  EXPECT_GE(probe.frame_ticks_while_waiting, 3);
  EXPECT_TRUE(probe.painted_while_waiting);
  EXPECT_EQ(probe.status_after_quit, kRefusal);
  EXPECT_FALSE(probe.close_box_closed);
  ASSERT_TRUE(probe.cancelled_at) << "the wait showed no Cancel";
  EXPECT_LT(returned - *probe.cancelled_at, std::chrono::milliseconds(500));
  EXPECT_EQ(ui_.calls().back().kind, UiCallKind::Wait);  // no box after Cancel
  EXPECT_EQ(folder_.read("brelin.ini"), settings_before);
  EXPECT_EQ(stored_tokens(), 0u);
  EXPECT_FALSE(context_->ui.workers().running());

  // The answer that arrives after Cancel is dropped.
  gate_.open();
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (!answered_late && Clock::now() < deadline) wxMilliSleep(10);
  for (int round = 0; round < 20; ++round) {
    wxMilliSleep(10);
    wxTheApp->ProcessPendingEvents();
  }
  EXPECT_TRUE(answered_late);
  EXPECT_EQ(folder_.read("brelin.ini"), settings_before);
  EXPECT_EQ(stored_tokens(), 0u);
}

// Every request of the Sync menu against a server that takes connections and never answers: each flow ends
// with the time limit's text in its box or report.
TEST_F(SyncRequestWaitTest, EveryRequestEndsWithTheTimeLimitsText) {
  const SyncRequestExecutor quick(SyncTrustAnchors{}, SyncTransportLimits{std::chrono::milliseconds(300)});
  use_executor(quick);
  const NeverAnsweringServer silent;
  std::vector<SyncMenuWait> cases = sync_menu_waits();
  cases.insert(cases.begin(),
               {"log in", false, [](ScriptedUiPort& ui) { ui.answer_text("mastodon.example"); },
                MenuCommandKind::SyncLogIn, "Could Not Log In to Sync Server"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ListsOnlyServer> lists;
    ASSERT_TRUE(serve_wait(c, lists, silent));
    c.script(ui_);
    const std::size_t calls_before = ui_.calls().size();
    run(c.command);

    const UiCall* shown = last_shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, c.timed_out_title);
    EXPECT_NE(shown->text.find(kTimedOut), std::string::npos) << shown->text;
    bool waited = false;
    for (std::size_t index = calls_before; index < ui_.calls().size(); ++index)
      waited = waited || ui_.calls()[index].kind == UiCallKind::Wait;
    EXPECT_TRUE(waited);
  }
}

// Every wait of the Sync menu on a server that never answers: the wait is up within a second, Escape ends it
// at once, and the flow stops there with no box, brelin.ini and the credential store as they were.
TEST_F(SyncRequestWaitTest, EscapeEndsEveryWaitAtOnceStoringNothing) {
  const SyncRequestExecutor patient(SyncTrustAnchors{}, SyncTransportLimits{std::chrono::seconds(5)});
  use_executor(patient);
  const NeverAnsweringServer silent;
  for (const SyncMenuWait& c : sync_menu_waits()) {
    SCOPED_TRACE(c.name);
    std::optional<ListsOnlyServer> lists;
    ASSERT_TRUE(serve_wait(c, lists, silent));
    const std::string settings_before = folder_.read("brelin.ini");
    const std::size_t tokens_before = stored_tokens();
    c.script(ui_);
    const std::size_t connections_before = silent.connections();
    EscapeProbe probe([&] { return lists ? lists->held() > 0 : silent.connections() > connections_before; });
    const std::size_t calls_before = ui_.calls().size();
    const Clock::time_point started = Clock::now();
    run(c.command);
    const Clock::time_point returned = Clock::now();
    probe.Stop();

    ASSERT_TRUE(probe.escaped_at) << "no wait was seen";
    EXPECT_EQ(probe.dialog_title, "Contacting Sync Server");
    EXPECT_LT(*probe.seen_at - started, std::chrono::seconds(1));
    EXPECT_LT(returned - *probe.escaped_at, std::chrono::milliseconds(500));
    for (std::size_t index = calls_before; index < ui_.calls().size(); ++index) {
      EXPECT_NE(ui_.calls()[index].kind, UiCallKind::Message) << ui_.calls()[index].text;
      EXPECT_NE(ui_.calls()[index].kind, UiCallKind::TextReport) << ui_.calls()[index].text;
    }
    EXPECT_EQ(folder_.read("brelin.ini"), settings_before);
    EXPECT_EQ(stored_tokens(), tokens_before);
    EXPECT_FALSE(context_->ui.workers().running());
  }
}

}  // namespace
}  // namespace brelin::test
