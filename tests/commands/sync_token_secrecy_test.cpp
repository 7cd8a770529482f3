/*
 * Drives one scripted session through login, upload, status, the remote deck list, a failing
 * download and logout, then searches what the session produced for the token the server issued.
 * Answers are queued on the scripted port before each run, so they must stand in the order in
 * which the flows ask for them. Overrides on the fake server turn some requests into errors, which
 * brings error texts into the search as well.
 */
#include <gtest/gtest.h>

#include "commands/sync_flow_fixtures.h"

namespace brelin::test {
namespace {

constexpr char kIssuedToken[] = "tok-7Qz9-unique-secret";

class SyncTokenSecrecyTest : public SyncFlowTest {
 protected:
  // Every text the session showed or wrote outside the credential store.
  std::vector<std::string> produced_texts() const {
    std::vector<std::string> texts;
    for (const UiCall& call : ui_.calls()) {
      texts.push_back(call.title);
      texts.push_back(call.text);
    }
    for (const std::string& status : ui_.shown_statuses()) texts.push_back(status);
    for (const ScreenCall& call : screen_.calls()) texts.push_back(call.text);
    texts.push_back(cell_->borrow()->status_text);
    texts.push_back(read_file_bytes(settings_path()));
    return texts;
  }
};

TEST_F(SyncTokenSecrecyTest, TheTokenAppearsInNoTextOfAWholeSession) {
  configure_server();
  api_.issued_token = kIssuedToken;
  ui_.answer_text("mastodon.example");
  ui_.answer_text("code-1");
  run(MenuCommandKind::SyncLogIn);
  ASSERT_EQ(last_call().title, "Sync Login Finished");

  run(MenuCommandKind::SyncUpload);
  ASSERT_EQ(last_call().title, "Deck Uploaded");
  const std::string uuid = open_deck_uuid();
  // The listed deck must carry the UUID that the upload has just given the open deck, so this has
  // to follow the upload.
  api_.own_decks_json = "[" + deck_json(uuid) + "]";
  run(MenuCommandKind::SyncStatus);

  // One run takes all of these answers: the list comes back after Details, CopyId and the refused
  // Delete, and Download ends it.
  ui_.answer_remote_decks({RemoteDecksButton::Details});
  ui_.answer_remote_decks({RemoteDecksButton::CopyId});
  ui_.answer_remote_decks({RemoteDecksButton::Delete});
  ui_.answer_yes_no(true);
  api_.overrides["DELETE /api/v1/decks/" + uuid] = http_answer(403, "refused");
  ui_.answer_remote_decks({RemoteDecksButton::Download});
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncRemoteDecks);
  ASSERT_EQ(last_call().title, "Deck Downloaded");

  // Failing just the study history request makes the download end in an error box, whose text is
  // searched too.
  api_.overrides["GET /api/v1/decks/" + uuid + "/download?kind=owner-study-history"] =
      http_answer(500, "down");
  ui_.answer_yes_no(true);
  run(MenuCommandKind::SyncDownload);
  ASSERT_EQ(last_call().title, "Could Not Sync Deck");
  run(MenuCommandKind::SyncInvalidateToken);
  ASSERT_EQ(last_call().title, "Sync Logout Finished");

  for (const std::string& text : produced_texts())
    EXPECT_EQ(text.find(kIssuedToken), std::string::npos) << text;
  bool token_was_sent = false;
  for (const ReceivedRequest& request : server_.requests())
    token_was_sent |= request.header("Authorization") == "Bearer " + std::string(kIssuedToken);
  EXPECT_TRUE(token_was_sent);  // the search above looked for a token that was really in use
}

}  // namespace
}  // namespace brelin::test
