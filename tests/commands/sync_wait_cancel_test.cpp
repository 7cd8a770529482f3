// Cancel on every wait of the Sync menu: the flow stops where it waited, its request never reaches the
// server, no box follows, and neither brelin.ini nor the credential store changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/sync_flow_fixtures.h"

namespace brelin::test {
namespace {

constexpr char kOwnUuid[] = "123e4567-e89b-12d3-a456-426614174000";
constexpr char kHiddenUuid[] = "323e4567-e89b-12d3-a456-426614174000";

class SyncWaitCancelTest : public SyncFlowTest {
 protected:
  // Prepares two decks: the user's own one, which the remote list shows, and an unlisted one of
  // another owner, which is left out of the lists and so has to be looked up by its id.
  void serve_own_deck() {
    api_.own_decks_json = "[" + deck_json(kOwnUuid) + "]";
    api_.overrides["GET /api/v1/decks"] = http_answer(200, "[]", {{"Content-Type", "application/json"}});
    api_.decks[kHiddenUuid] = deck_json(kHiddenUuid, "r5", "@you@example.net", "unlisted");
    remember_deck_state(kOwnUuid);
  }
  std::size_t stored_tokens() const { return credentials_.size(); }
  // Counts from an index, because the port keeps the calls of earlier rows. Each comparison adds 0
  // or 1.
  std::size_t calls_of(UiCallKind kind, std::size_t from) const {
    std::size_t count = 0;
    for (std::size_t at = from; at < ui_.calls().size(); ++at) count += ui_.calls()[at].kind == kind;
    return count;
  }
};

TEST_F(SyncWaitCancelTest, EveryWaitOfTheSyncMenuStopsWhereItWasCancelled) {
  // In the rows with one answered wait, that wait loads the deck list with two requests. The list
  // is then shown, the chosen action starts the second wait, and cancelling that one brings the
  // list back for its Close answer: two waits, two requests, two lists shown.
  const struct {
    const char* name;
    std::size_t waits_before;  // waits answered before the one cancelled
    std::size_t requests;      // the requests those waits sent
    std::function<void(ScriptedUiPort&)> script;
    MenuCommandKind command;
    std::size_t remote_decks_shown;
  } cases[] = {
      {"sync status", 0, 0, [](ScriptedUiPort&) {}, MenuCommandKind::SyncStatus, 0},
      {"remote decks", 0, 0, [](ScriptedUiPort&) {}, MenuCommandKind::SyncRemoteDecks, 0},
      {"find by id", 1, 2,
       [](ScriptedUiPort& ui) {
         ui.answer_remote_decks({RemoteDecksButton::FindById});
         ui.answer_text(kHiddenUuid);
         ui.answer_remote_decks({RemoteDecksButton::Close});
       },
       MenuCommandKind::SyncRemoteDecks, 2},
      {"delete", 1, 2,
       [](ScriptedUiPort& ui) {
         ui.answer_remote_decks({RemoteDecksButton::Delete});
         ui.answer_yes_no(true);
         ui.answer_remote_decks({RemoteDecksButton::Close});
       },
       MenuCommandKind::SyncRemoteDecks, 2},
      {"invalidate this token", 0, 0, [](ScriptedUiPort&) {}, MenuCommandKind::SyncInvalidateToken, 0},
      {"invalidate all tokens", 0, 0, [](ScriptedUiPort& ui) { ui.answer_yes_no(true); },
       MenuCommandKind::SyncInvalidateAllTokens, 0},
      {"upload", 0, 0, [](ScriptedUiPort&) {}, MenuCommandKind::SyncUpload, 0},
      {"download", 0, 0, [](ScriptedUiPort&) {}, MenuCommandKind::SyncDownload, 0},
  };
  log_in();
  serve_own_deck();
  // The deck gets its sync UUID, which the download asks for.
  run(MenuCommandKind::SyncUpload);
  // Stop here on failure, since without the UUID the download row would end before reaching its
  // wait.
  ASSERT_EQ(last_call().title, "Deck Uploaded");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(ui_);
    // Wait answers are used in order: false lets a wait finish, true cancels it. With waits_before
    // 1 the queue is false, true.
    for (std::size_t wait = 0; wait < c.waits_before; ++wait) ui_.answer_cancellable_wait(false);
    ui_.answer_cancellable_wait(true);
    // The rows share one session, so each takes its own starting values and compares against
    // those. A row that changed the login or the settings would spoil the rows after it.
    const std::string settings_before = read_file_bytes(settings_path());
    const std::size_t calls_before = ui_.calls().size();
    const std::size_t requests_before = server_.requests().size();
    run(c.command);

    // Equality checks both sides: the answered waits sent all their requests, and the cancelled
    // one added none.
    EXPECT_EQ(server_.requests().size(), requests_before + c.requests);
    EXPECT_EQ(calls_of(UiCallKind::Wait, calls_before), c.waits_before + 1);
    EXPECT_EQ(calls_of(UiCallKind::RemoteDecks, calls_before), c.remote_decks_shown);
    EXPECT_EQ(calls_of(UiCallKind::Message, calls_before), 0u);
    EXPECT_EQ(calls_of(UiCallKind::TextReport, calls_before), 0u);
    EXPECT_EQ(read_file_bytes(settings_path()), settings_before);
    // The one token is the one from log_in(). It has to survive the two invalidate rows as well,
    // because the server was never told to drop it.
    EXPECT_EQ(stored_tokens(), 1u);
    // A cancelled upload or download must not leave the session holding a placeholder in place of
    // its review store.
    EXPECT_FALSE(cell_->borrow()->review_store_is_placeholder);
  }
}

}  // namespace
}  // namespace brelin::test
