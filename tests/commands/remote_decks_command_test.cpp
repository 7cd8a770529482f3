/*
 * Runs the remote decks command against a fake server and a scripted dialog, and checks what the
 * user sees and what the server is asked. A test sets the server's answers, queues the dialog
 * answers in the order the command will ask for them, and calls run() last. The calls recorded in
 * ui_ pile up over a whole test, so positions run on across several runs.
 */
#include <gtest/gtest.h>

#include "commands/sync_flow_fixtures.h"

namespace brelin::test {
namespace {

constexpr char kOwnUuid[] = "123e4567-e89b-12d3-a456-426614174000";
constexpr char kPublicUuid[] = "223e4567-e89b-12d3-a456-426614174000";
constexpr char kHiddenUuid[] = "323e4567-e89b-12d3-a456-426614174000";

class RemoteDecksTest : public SyncFlowTest {
 protected:
  // One own deck (also public) and one public deck of someone else; a third deck answers its status but is
  // not in the public list.
  void serve_two_decks() {
    api_.own_decks_json = "[" + deck_json(kOwnUuid) + "]";
    const std::string public_list =
        "[" + deck_json(kOwnUuid) + "," + deck_json(kPublicUuid, "r3", "@you@example.net") + "]";
    api_.overrides["GET /api/v1/decks"] =
        http_answer(200, public_list, {{"Content-Type", "application/json"}});
    api_.decks[kOwnUuid] = deck_json(kOwnUuid);
    api_.decks[kHiddenUuid] = deck_json(kHiddenUuid, "r5", "@you@example.net", "unlisted");
  }
  // Takes one line break in the dialog's text as one row; `showing` counts from zero. A showing
  // that did not happen also gives 0, so only a count above zero proves that the dialog came up.
  std::size_t rows_shown(std::size_t showing) const {
    std::size_t seen = 0;
    for (const UiCall& call : ui_.calls()) {
      if (call.kind != UiCallKind::RemoteDecks) continue;
      if (seen++ == showing)
        return static_cast<std::size_t>(std::count(call.text.begin(), call.text.end(), '\n'));
    }
    return 0;
  }
};

TEST_F(RemoteDecksTest, DetailsCopyAndFindKeepTheDialogGoing) {
  log_in();
  serve_two_decks();
  ui_.answer_remote_decks({RemoteDecksButton::Details});
  ui_.answer_remote_decks({RemoteDecksButton::CopyId, 1});
  ui_.answer_remote_decks({RemoteDecksButton::FindById});
  // The ID has to be picked out of the brackets, address and query around it. The list lacks this
  // deck, so its status answer supplies the new third row.
  ui_.answer_text("<https://sync.example/decks/" + std::string(kHiddenUuid) + "?ref=1>");
  ui_.answer_remote_decks({RemoteDecksButton::FindById});
  // api_.decks has no status for this ID; the deck is already listed, so the search just moves the
  // selection to row 1.
  ui_.answer_text(kPublicUuid);
  ui_.answer_remote_decks({RemoteDecksButton::FindById});
  ui_.answer_text("not a deck");
  ui_.answer_remote_decks({RemoteDecksButton::Close});
  run(MenuCommandKind::SyncRemoteDecks);

  EXPECT_EQ(rows_shown(0), 2u);  // the own deck that is also public is listed once
  EXPECT_EQ(rows_shown(3), 3u);  // the found deck was appended
  // Six showings: 0 at first and after Details, 1 after the copy from row 1, 2 for the appended
  // deck, 1 for the listed one, and 0 after the text without an ID.
  EXPECT_EQ(ui_.remote_decks_selections(), (std::vector<std::optional<std::size_t>>{0, 0, 1, 2, 1, 0}));
  EXPECT_EQ(ui_.clipboard_texts(), std::vector<std::string>{std::string(kPublicUuid)});
  EXPECT_EQ(box_titles(), (std::vector<std::string>{"Deck ID Copied", "Could Not Sync Deck"}));
}

TEST_F(RemoteDecksTest, DeleteAsksAndActsOnlyOnTheServersAnswer) {
  log_in();
  serve_two_decks();
  remember_deck_state(kOwnUuid);
  const std::string delete_own = "DELETE /api/v1/decks/" + std::string(kOwnUuid);
  api_.overrides[delete_own] = http_answer(403, "deck is used by a class\n");
  ui_.answer_remote_decks({RemoteDecksButton::Delete});
  ui_.answer_yes_no(false);
  ui_.answer_remote_decks({RemoteDecksButton::Delete});
  ui_.answer_yes_no(true);
  ui_.answer_remote_decks({RemoteDecksButton::Close});
  run(MenuCommandKind::SyncRemoteDecks);

  EXPECT_EQ(requests_to("/api/v1/decks/" + std::string(kOwnUuid)), 1u);
  EXPECT_EQ(last_call().title, "Remote Sync Decks");
  EXPECT_EQ(box_titles(), std::vector<std::string>{"Could Not Sync Deck"});
  // The box comes just before the dialog returns, so it is the last call but one.
  EXPECT_NE(ui_.calls()[ui_.calls().size() - 2].text.find("deck is used by a class"), std::string::npos);
  EXPECT_EQ(rows_shown(2), 2u);
  EXPECT_EQ(stored().deck_sync_states.size(), 1u);

  api_.overrides.erase(delete_own);
  ui_.answer_remote_decks({RemoteDecksButton::Delete});
  ui_.answer_yes_no(true);
  ui_.answer_remote_decks({RemoteDecksButton::Close});
  run(MenuCommandKind::SyncRemoteDecks);
  EXPECT_EQ(box_titles().back(), "Synced Deck Deleted");
  // The first run made showings 0 to 2, so 4 follows this run's delete. The public list answer
  // still names the deleted deck: one row means the row was dropped, not that the list was read
  // again.
  EXPECT_EQ(rows_shown(4), 1u);
  EXPECT_TRUE(stored().deck_sync_states.empty());
}

TEST_F(RemoteDecksTest, WithoutALoginOnlyPublicDecksComeAndDownloadsHaveNoHistory) {
  configure_server();
  serve_two_decks();
  ui_.answer_remote_decks({RemoteDecksButton::Download, 0});
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncRemoteDecks);

  EXPECT_EQ(requests_to("/api/v1/me/decks"), 0u);
  EXPECT_EQ(requests_to("/api/v1/decks/" + std::string(kOwnUuid) + "/download?kind=shared"), 1u);
  EXPECT_EQ(last_call().title, "Could Not Sync Deck");  // the fake server holds no bundle for it
  EXPECT_FALSE(cell_->borrow_mut()->review_store_is_placeholder);
}

TEST_F(RemoteDecksTest, BrokenListAnswersAreReportedAndNoDialogOpens) {
  log_in();
  // A web page, an empty body, a server error, a redirect, and a body that stops after 14 of its
  // 100 announced bytes must end alike.
  const std::vector<ScriptedAnswer> answers = {
      http_answer(200, "<html><body>Welcome</body></html>", {{"Content-Type", "text/html"}}),
      http_answer(200, ""),
      http_answer(500, "internal error"),
      http_answer(302, "", {{"Location", "https://elsewhere.example/"}}),
      ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[{\"deck_uuid\":"}},
  };
  for (const ScriptedAnswer& answer : answers) {
    api_.overrides["GET /api/v1/decks"] = answer;
    run(MenuCommandKind::SyncRemoteDecks);
    EXPECT_EQ(last_call().title, "Could Not Sync Deck") << answer.pieces.front();
  }
  EXPECT_EQ(ui_.calls().size(), 2 * answers.size());  // each a wait and a box, no dialog
}

}  // namespace
}  // namespace brelin::test
