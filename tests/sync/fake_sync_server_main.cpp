// The loopback fake sync server as a program, for the end-to-end test of the real executable: it serves the
// fake sync API on 127.0.0.1, writes its address ("http://127.0.0.1:<port>/") and a line end to standard
// output, and serves until standard input ends. The login accepts the code "code-1"; the account's own deck
// list holds the decks uploaded so far. With "--never-answer" it accepts connections and answers none.
#include <iostream>
#include <string>
#include <string_view>

#include "sync/fake_sync_api.h"
#include "sync/fake_sync_server.h"
#include "sync/sync_records.h"

namespace {

// The status objects of the uploaded decks, as the account's deck list shows them.
std::string own_decks_json(const brelin::test::FakeSyncApi& api) {
  std::string json = "[";
  for (const auto& [uuid, deck] : api.bundles) {
    if (json.size() > 1) json += ",";
    // An upload with study history holds its one bundle there.
    const std::string& bundle = deck.content ? *deck.content : deck.study_history.value_or("");
    const std::string hash = brelin::sync_bundle_hash(bundle);
    json += R"({"deck_uuid":")" + uuid + R"(","revision":")" + deck.revision + R"(","visibility":")" +
            deck.visibility + R"(","owner_identity":"@me@example.org","content_bundle_hash":")" + hash +
            R"(","title":"deck"})";
  }
  return json + "]";
}

}  // namespace

// Prints the address, then waits for standard input to end.
template <class Server>
int serve_until_input_ends(const Server& server) {
  std::cout << server.url() << "/" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--never-answer") {
    const brelin::test::NeverAnsweringServer silent;
    return serve_until_input_ends(silent);
  }
  brelin::test::FakeSyncApi api;
  brelin::test::FakeSyncServer server([&api](const brelin::test::ReceivedRequest& request) {
    // One connection at a time: the handler never runs twice at once.
    if (request.target == "/api/v1/me/decks") api.own_decks_json = own_decks_json(api);
    return api.answer(request);
  });
  return serve_until_input_ends(server);
}
