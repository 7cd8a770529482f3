/*
 * Runs the Sync menu's login, logout and token invalidation commands against the fake server. A
 * login asks for an instance, registers with the server, opens the authorization page, asks for
 * the code and exchanges it for a token, and the tests stop this chain at its different points.
 * They then compare the dialogs shown, the requests sent, the login kept in brelin.ini and the
 * credential store, and the menu texts. Answers are queued before run() in the order the flow asks
 * for them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "commands/sync_flow_fixtures.h"

namespace brelin::test {
namespace {

class SyncLoginTest : public SyncFlowTest {};

TEST_F(SyncLoginTest, LogInOpensTheCheckedPageAndStoresTheTrimmedCodesLogin) {
  configure_server();
  // The blanks and line breaks around both answers imitate pasted text. The instance must reach
  // the server as "mastodon.example", which the header check below confirms.
  ui_.answer_text("  mastodon.example \n");
  ui_.answer_text(" code-1\n");
  run(MenuCommandKind::SyncLogIn);

  // The first wait covers the registration and the second the exchange of the code. The browser
  // must come between them, since its page supplies the code.
  ASSERT_EQ(ui_kinds(),
            (std::vector{UiCallKind::TextEntry, UiCallKind::Wait, UiCallKind::Browser,
                         UiCallKind::TextEntry, UiCallKind::Wait, UiCallKind::Message}));
  EXPECT_EQ(ui_.calls()[0].title, "Sync Server Log In");
  for (const std::size_t wait : {1, 4}) {
    EXPECT_EQ(ui_.calls()[wait].title, "Contacting Sync Server");
    EXPECT_EQ(ui_.calls()[wait].text, "Contacting " + server_url() + "...");
  }
  EXPECT_TRUE(ui_.calls()[2].text.starts_with("https://mastodon.example/oauth/authorize?"));
  // The code dialog repeats the address given to the browser, so the user can still open the page
  // by hand.
  EXPECT_NE(ui_.calls()[3].text.find(ui_.calls()[2].text), std::string::npos);
  EXPECT_EQ(last_call().title, "Sync Login Finished");
  EXPECT_NE(last_call().text.find("@me@example.org"), std::string::npos);
  const ReceivedRequest start = server_.requests().front();
  EXPECT_EQ(start.header("X-Brelin-Fedi-Instance"), "mastodon.example");
  const AppConfig config = stored();
  EXPECT_EQ(config.sync_owner_identity, kSyncOwner);
  ASSERT_TRUE(config.sync_bearer_token);
  // log_in() in the fixture stores token-1, so token-2 shows that this token came from the
  // server's exchange.
  EXPECT_EQ(config.sync_bearer_token->reveal(), "token-2");
}

TEST_F(SyncLoginTest, WithoutABrowserTheBoxShowsTheUrlAndTheCodeIsStillAskedFor) {
  configure_server();
  ui_.browser_starts = false;
  ui_.answer_text("mastodon.example");
  // No value means that the code dialog was cancelled. The flow then ends without a second wait,
  // so no exchange is tried.
  ui_.answer_text(std::nullopt);
  run(MenuCommandKind::SyncLogIn);

  ASSERT_EQ(ui_kinds(), (std::vector{UiCallKind::TextEntry, UiCallKind::Wait, UiCallKind::Browser,
                                     UiCallKind::Message, UiCallKind::TextEntry}));
  EXPECT_EQ(ui_.calls()[3].title, "Sync Authorization Code");
  EXPECT_NE(ui_.calls()[3].text.find(ui_.calls()[2].text), std::string::npos);
  EXPECT_FALSE(stored().sync_owner_identity);
}

TEST_F(SyncLoginTest, RefusedInstancesAreReportedBeforeAnythingIsSent) {
  configure_server();
  // The first entry is only blanks and is empty once trimmed, so it gets its own message. The
  // others are a local name, a plain http address, an IP address and a host with a path, which all
  // count as invalid instances.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"   ", "The sync login value cannot be empty."},
      {"localhost", "invalid federated instance URL"},
      {"http://mastodon.example", "invalid federated instance URL"},
      {"10.0.0.1", "invalid federated instance URL"},
      {"mastodon.example/path", "invalid federated instance URL"},
  };
  for (const auto& [typed, expected] : cases) {
    ui_.answer_text(typed);
    run(MenuCommandKind::SyncLogIn);
    EXPECT_EQ(last_call().title, "Could Not Log In to Sync Server") << typed;
    EXPECT_NE(last_call().text.find(expected), std::string::npos) << typed << ": " << last_call().text;
  }
  // Checked after all five entries: the instance is judged locally, before the server is
  // contacted.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SyncLoginTest, AnUnsafeAuthorizationUrlIsNeverOpened) {
  configure_server();
  // The address has the form of an authorization page, but its host is not the instance the user
  // typed.
  api_.authorization_url =
      "https://evil.example/oauth/authorize?response_type=code&client_id=brelin"
      "&redirect_uri=urn:ietf:wg:oauth:2.0:oob&scope=read:accounts";
  ui_.answer_text("mastodon.example");
  run(MenuCommandKind::SyncLogIn);

  // Neither a browser call nor a code dialog may appear: the flow stops right after the first
  // wait.
  EXPECT_EQ(ui_kinds(),
            (std::vector{UiCallKind::TextEntry, UiCallKind::Wait, UiCallKind::Message}));
  EXPECT_EQ(last_call().title, "Could Not Log In to Sync Server");
  EXPECT_NE(last_call().text.find("unsafe OAuth authorization URL"), std::string::npos);
}

// Cancel in either wait of the login ends it there, silently, with nothing stored.
TEST_F(SyncLoginTest, CancelInEitherWaitEndsTheLoginWithNothingStored) {
  configure_server();
  const std::string settings_before = read_file_bytes(settings_path());
  const struct {
    const char* name;
    std::vector<bool> cancels;
    std::vector<UiCallKind> kinds;
    std::size_t requests;
  } cases[] = {
      {"while registering", {true}, {UiCallKind::TextEntry, UiCallKind::Wait}, 0},
      {"while exchanging the code",
       {false, true},
       {UiCallKind::TextEntry, UiCallKind::Wait, UiCallKind::Browser, UiCallKind::TextEntry,
        UiCallKind::Wait},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.answer_text("mastodon.example");
    // The code is queued only for the case that gets as far as asking for it, so that no unused
    // answer is left for a later dialog.
    if (c.cancels.size() > 1) ui_.answer_text("code-1");
    for (const bool cancel : c.cancels) ui_.answer_cancellable_wait(cancel);
    server_.forget_requests();
    // The recorded calls pile up over the cases, so only those after this index belong to the
    // current one.
    const std::size_t calls_before = ui_.calls().size();
    run(MenuCommandKind::SyncLogIn);

    std::vector<UiCallKind> kinds;
    for (std::size_t index = calls_before; index < ui_.calls().size(); ++index)
      kinds.push_back(ui_.calls()[index].kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(server_.requests().size(), c.requests);
    EXPECT_EQ(read_file_bytes(settings_path()), settings_before);
    EXPECT_EQ(credentials_.size(), 0u);
  }
}

TEST_F(SyncLoginTest, BadCodesStoreNothing) {
  configure_server();
  // Trimming helps only at the ends. A line break or a space inside the code is refused, and a
  // code of blanks alone is empty after trimming.
  for (const std::string code : {"code\n-1", "code 1", " \n "}) {
    ui_.answer_text("mastodon.example");
    ui_.answer_text(code);
    run(MenuCommandKind::SyncLogIn);
    EXPECT_EQ(last_call().title, "Could Not Log In to Sync Server") << code;
  }
  EXPECT_FALSE(stored().sync_owner_identity);
  EXPECT_EQ(credentials_.size(), 0u);
}

TEST_F(SyncLoginTest, WithoutAServerTheLoginPointsToTheOptions) {
  write_settings("[sync]\nsync_server_url=off\n");
  run(MenuCommandKind::SyncLogIn);
  // The only message is the one about the settings. No answers are queued, as the flow must stop
  // before it asks for an instance.
  EXPECT_EQ(box_titles(), std::vector<std::string>{"Deck Sync Settings Missing"});
}

// The menus draw the login from the texts each flow leaves behind, never from brelin.ini, so every flow that
// can change the login draws them; one that leaves the login as it was may leave them alone.
TEST_F(SyncLoginTest, EachLoginFlowLeavesTheMenusShowingTheLoginItStored) {
  const SyncLoginItem logged_in{"Log &Out", true};
  const SyncLoginItem logged_out{"&Log In...", false};
  const auto log_in_answers = [this] {
    ui_.answer_text("mastodon.example");
    ui_.answer_text("code-1");
  };
  // The steps build on each other, each starting from the login the one before left behind. The
  // refused invalidation comes while logged in and must change nothing, and its scripted error
  // stays in place until the last step clears it.
  const struct {
    const char* name;
    MenuCommandKind command;
    std::function<void()> answers;
    SyncLoginItem shown;
  } steps[] = {
      {"log in", MenuCommandKind::SyncLogIn, log_in_answers, logged_in},
      {"refused invalidate all", MenuCommandKind::SyncInvalidateAllTokens,
       [this] {
         api_.overrides["POST /api/v1/auth/logout-all"] = http_answer(500, "storage down");
         ui_.answer_yes_no(true);
       },
       logged_in},
      {"log out", MenuCommandKind::SyncLogOut, [] {}, logged_out},
      {"log in again", MenuCommandKind::SyncLogIn, log_in_answers, logged_in},
      {"invalidate this token", MenuCommandKind::SyncInvalidateToken, [] {}, logged_out},
      {"log in once more", MenuCommandKind::SyncLogIn, log_in_answers, logged_in},
      {"invalidate all", MenuCommandKind::SyncInvalidateAllTokens,
       [this] {
         api_.overrides.clear();
         ui_.answer_yes_no(true);
       },
       logged_out},
  };
  configure_server();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.answers();
    run(step.command);
    ASSERT_TRUE(screen_.texts);
    // The menu and brelin.ini are checked together, so a flow that changes the stored login
    // without redrawing the menu fails here.
    EXPECT_EQ(screen_.texts->login, step.shown);
    EXPECT_EQ(stored().sync_owner_identity.has_value(), step.shown == logged_in);
  }
}

TEST_F(SyncLoginTest, LogOutForgetsTheLoginLocallyAndRelabelsTheMenu) {
  log_in();
  run(MenuCommandKind::SyncLogOut);
  EXPECT_EQ(last_call().title, "Sync Token Invalidated");
  EXPECT_FALSE(stored().sync_owner_identity);
  // Log Out works on the stored login alone and sends nothing, unlike the two invalidating
  // commands.
  EXPECT_TRUE(server_.requests().empty());
  ASSERT_EQ(screen_kinds(), std::vector{ScreenCallKind::WindowTexts});
  EXPECT_EQ(screen_.texts->login, (SyncLoginItem{"&Log In...", false}));

  // A second logout finds nothing to forget and says so in an ordinary message.
  run(MenuCommandKind::SyncLogOut);
  EXPECT_EQ(last_call().text, "No sync login was stored.");
}

TEST_F(SyncLoginTest, InvalidateTokenRevokesOnTheServerAndAlwaysClearsLocally) {
  log_in();
  run(MenuCommandKind::SyncInvalidateToken);
  EXPECT_EQ(last_call().title, "Sync Logout Finished");
  EXPECT_EQ(api_.valid_tokens.count(kSyncToken), 0u);
  EXPECT_FALSE(stored().sync_owner_identity);

  run(MenuCommandKind::SyncInvalidateToken);  // nothing stored any more
  EXPECT_EQ(last_call().title, "Sync Logout Finished");
  // Without a stored login the same title is used, but the text starts by saying that there was
  // none.
  EXPECT_TRUE(last_call().text.starts_with("No sync login was stored.\n\n"));
  EXPECT_NE(last_call().text.find("Use Deck -> Sync -> Log In"), std::string::npos);
}

TEST_F(SyncLoginTest, InvalidateAllAsksAndKeepsTheLoginWhenTheServerRefuses) {
  log_in();
  ui_.answer_yes_no(false);
  run(MenuCommandKind::SyncInvalidateAllTokens);
  // Answering No ends the command before any request.
  EXPECT_TRUE(server_.requests().empty());

  api_.overrides["POST /api/v1/auth/logout-all"] = http_answer(500, "storage down");
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncInvalidateAllTokens);
  EXPECT_EQ(last_call().title, "Could Not Invalidate Sync Tokens");
  EXPECT_NE(last_call().text.find("storage down"), std::string::npos);
  // After the refusal the tokens are still valid on the server, so the login is kept and the
  // command can be tried again, as the next step does.
  EXPECT_TRUE(stored().sync_owner_identity);

  api_.overrides.clear();
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncInvalidateAllTokens);
  EXPECT_EQ(last_call().title, "Sync Tokens Invalidated");
  // No valid token is left for the account, and only after this success is the local login removed
  // too.
  EXPECT_TRUE(api_.valid_tokens.empty());
  EXPECT_FALSE(stored().sync_owner_identity);
}

}  // namespace
}  // namespace brelin::test
