/*
 * Loads the sync settings, fetches the deck lists once and runs a dialog loop over the merged
 * rows. A session object carries the rows, the login and the server contact from step to step, and
 * the actions that keep the loop going give the row to select at the next showing. Row numbers are
 * positions in that vector, which a search can lengthen and a deletion shorten, so the loop checks
 * the dialog's number before an action uses it. A request's result has two layers: no outer value
 * ends the step silently, while an inner error is shown.
 */
#include "commands/remote_decks_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/sync_command_support.h"
#include "commands/sync_download_flow.h"
#include "settings/messages.h"
#include "settings/translations.h"
#include "sync/remote_deck_texts.h"
#include "sync/sync_endpoints.h"

namespace brelin {
namespace {

// Everything the loop works with; the rows live as long as the command.
struct RemoteDecksSession {
  // The four references belong to the command's caller, so a session must not outlive the call
  // that builds it.
  const AppStateCell& cell;
  UiPort& ui;
  ScreenPort& screen;
  const SettingsStorage& settings;
  Language language;
  std::string server_url;
  // Without a login only the public list is fetched, and a deletion is refused.
  std::optional<SyncLogin> login;
  SyncServerContact server;
  // An append leaves the earlier row numbers valid; an erase moves each later row down by one.
  std::vector<RemoteDeckEntry> rows;

  void fail(std::string text) const {
    show_error_message(ui, translated_text(language, "Could Not Sync Deck"), std::move(text));
  }
};

// The row to show selected next; none shows the first row.
using NextSelection = std::optional<std::size_t>;

// Blocks the calling thread for the requests.
Result<std::vector<RemoteDeckEntry>, std::string> fetch_rows(const SyncRequestExecutor& executor,
                                                             const std::string& server_url,
                                                             const std::optional<SyncLogin>& login) {
  auto client = sync_client_for(server_url);
  if (!client) return Err{client.error()};
  auto shared = list_public_remote_decks(executor, *client);
  // The public list is asked for without the bearer token; only the account's own list below gets
  // a client that carries it.
  if (!shared) return Err{sync_error_text(shared.error())};
  std::vector<RemoteDeckWithHistory> own;
  if (login) {
    auto own_list = list_own_remote_decks(executor, with_sync_bearer_token(*client, login->bearer_token));
    // A failure here drops the public list already received, so the user sees an error instead of
    // a list that lacks the account's decks.
    if (!own_list) return Err{sync_error_text(own_list.error())};
    own = std::move(*own_list);
  }
  return merge_remote_deck_lists(std::move(own), std::move(*shared));
}

// Needs a valid `row`, which the loop checks. The same row comes back whether or not the clipboard
// took the text, so the selection stays.
NextSelection copy_deck_id(const RemoteDecksSession& session, std::size_t row) {
  const Language language = session.language;
  if (session.ui.copy_text_to_clipboard(session.rows[row].deck.deck.deck_uuid)) {
    show_info_message(session.ui, translated_text(language, "Deck ID Copied"),
                      translated_text(language, "Copied deck UUID to the clipboard."));
  } else {
    show_error_message(session.ui, translated_text(language, "Could Not Copy Deck ID"),
                       translated_text(language, "Could not copy deck UUID to the clipboard."));
  }
  return row;
}

NextSelection find_by_id(RemoteDecksSession& session) {
  const Language language = session.language;
  const auto typed = session.ui.ask_text({translated_text(language, "Find Remote Deck"),
                                          translated_text(language, "Enter a shared deck UUID or URL.")});
  // Cancelling, like each failure below, returns none, so the next showing selects the first row
  // and not the one selected before.
  if (!typed) return std::nullopt;
  const auto uuid = parse_shared_deck_reference(*typed);
  if (!uuid) {
    session.fail(translated_text(language, "Enter a valid sync deck UUID or shared deck URL."));
    return std::nullopt;
  }
  // A deck already in the list is selected where it stands, without a request and without a second
  // row for the same UUID. A match on the third row gives 2.
  const auto listed = std::find_if(session.rows.begin(), session.rows.end(), [&](const RemoteDeckEntry& row) {
    return row.deck.deck.deck_uuid == *uuid;
  });
  if (listed != session.rows.end()) return static_cast<std::size_t>(listed - session.rows.begin());
  auto client = sync_client_for(session.server_url);
  if (!client) {
    session.fail(client.error());
    return std::nullopt;
  }
  // The lambda owns its client and UUID, so the request refers to none of this function's locals.
  auto deck = wait_for_sync_request(
      session.server, [client = std::move(*client), uuid = *uuid](const SyncRequestExecutor& executor) {
        return fetch_remote_deck_status(executor, client, uuid);
      });
  if (!deck) return std::nullopt;
  if (!*deck) {
    session.fail(sync_error_text(deck->error()));
    return std::nullopt;
  }
  // Appending keeps the present row numbers; with 5 rows before, the new one gets number 5, which
  // is size() - 1 afterwards.
  session.rows.push_back(RemoteDeckEntry::shared(std::move(**deck)));
  return session.rows.size() - 1;
}

// Deletes the row's deck on the server after a question; the row goes only when the server accepted.
NextSelection delete_row(RemoteDecksSession& session, std::size_t row) {
  const Language language = session.language;
  // Both refusals come before the question, so the user is never asked to confirm a deletion that
  // cannot be sent.
  if (session.rows[row].kind != RemoteDeckEntry::Kind::Owned) {
    session.fail(translated_text(language, "Only decks owned by the logged-in sync account can be deleted."));
    return row;
  }
  if (!session.login) {
    show_error_message(session.ui, translated_text(language, "Deck Sync Settings Missing"),
                       translated_text(language, kLogInToSyncHint));
    return row;
  }
  const std::string label = remote_deck_list_label(session.rows[row], language);
  if (!ask_yes_no(session.ui, Question::DeleteSyncedDeck, translated_text(language, "Delete Synced Deck?"),
                  message_delete_synced_deck_question(language, label))) {
    return row;
  }
  auto client = sync_client_for(session.server_url, session.login->bearer_token);
  if (!client) {
    session.fail(client.error());
    return row;
  }
  // A copy, because the request captures it and the local sync state is looked up by it after the
  // server has answered.
  const std::string uuid = session.rows[row].deck.deck.deck_uuid;
  auto deleted = wait_for_sync_request(
      session.server, [client = std::move(*client), uuid](const SyncRequestExecutor& executor) {
        return delete_remote_deck(executor, client, uuid);
      });
  if (!deleted) return row;
  if (!*deleted) {
    session.fail(sync_error_text(deleted->error()));
    return row;
  }
  // The server has already deleted the deck at this point, so a failure to clear the local state
  // is reported but stops neither the success message nor the removal of the row.
  if (auto forgotten = forget_sync_deck_state(session.settings, uuid, language); !forgotten) {
    show_error_message(session.ui, translated_text(language, "Could Not Clear Local Sync State"),
                       settings_error_text(forgotten.error()));
  }
  show_info_message(session.ui, translated_text(language, "Synced Deck Deleted"),
                    message_deleted_synced_deck(language, label));
  session.rows.erase(session.rows.begin() + static_cast<std::ptrdiff_t>(row));
  // Tested first because size() - 1 would wrap around on an empty list.
  if (session.rows.empty()) return std::nullopt;
  // The selection stays at the same position, now held by the row that followed, or moves to the
  // new last row. Deleting row 1 of 5 gives min(1, 3) = 1; deleting row 4 gives min(4, 3) = 3.
  return std::min(row, session.rows.size() - 1);
}

void download_row(RemoteDecksSession& session, std::size_t row) {
  const RemoteDeckEntry& entry = session.rows[row];
  // The owner identity goes along only for an owned row with a login, whereas the bearer token
  // below is passed for a shared row too when there is a login.
  const bool own = entry.kind == RemoteDeckEntry::Kind::Owned && session.login.has_value();
  sync_download_step(
      session.cell, session.ui, session.screen, session.settings,
      {entry.deck.deck.deck_uuid, own ? std::optional(session.login->owner_identity) : std::nullopt,
       session.server_url, session.server_url,
       session.login ? std::optional(session.login->bearer_token) : std::nullopt,
       entry.kind == RemoteDeckEntry::Kind::Owned});
}

void run_dialog_loop(RemoteDecksSession& session) {
  NextSelection selection;
  for (;;) {
    const RemoteDecksChoice choice =
        session.ui.show_remote_decks({session.language, &session.rows, selection});
    // The dialog may return a number that names no row, for instance when the list is empty.
    // Actions that index the rows run only when this is true.
    const bool names_row = choice.row < session.rows.size();
    switch (choice.action) {
      case RemoteDecksAction::Close:
        return;
      case RemoteDecksAction::Details:
        if (names_row) {
          show_card_details_dialog(
              session.ui, session.language,
              remote_deck_status_text(session.rows[choice.row], session.language, session.server_url));
        }
        selection = choice.row;
        break;
      case RemoteDecksAction::CopyId:
        // A number that names no row is handed back to the dialog as it came.
        selection = names_row ? copy_deck_id(session, choice.row) : NextSelection(choice.row);
        break;
      case RemoteDecksAction::FindById:
        selection = find_by_id(session);
        break;
      case RemoteDecksAction::Download:
        // The command ends after this choice even when no row was named, so the rows are not shown
        // again after a download.
        if (names_row) download_row(session, choice.row);
        return;
      case RemoteDecksAction::Delete:
        selection = names_row ? delete_row(session, choice.row) : NextSelection(choice.row);
        break;
    }
  }
}

}  // namespace

void sync_remote_decks_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                               const SettingsStorage& settings) {
  const Language language = state_language(cell);
  const auto config = load_settings(settings);
  const std::string missing_title = translated_text(language, "Deck Sync Settings Missing");
  if (!config) return show_error_message(ui, missing_title, settings_error_text(config.error()));
  if (!config->sync_server_url)
    return show_error_message(ui, missing_title, translated_text(language, kSetSyncServerHint));
  // The initialisers follow the member order of RemoteDecksSession, so a member added there needs
  // its value at the same position here. The rows start empty and are filled after the fetch.
  RemoteDecksSession session{cell,
                             ui,
                             screen,
                             settings,
                             language,
                             *config->sync_server_url,
                             stored_sync_login(*config),
                             contact_sync_server(cell, ui, *config->sync_server_url),
                             {}};
  // The request works on copies of the URL and the login and returns the rows as a value; the
  // session takes them only once the wait is over.
  auto rows = wait_for_sync_request(session.server, [server_url = session.server_url, login = session.login](
                                                        const SyncRequestExecutor& executor) {
    return fetch_rows(executor, server_url, login);
  });
  if (!rows) return;
  if (!*rows) return session.fail(std::move(*rows).error());
  session.rows = std::move(**rows);
  run_dialog_loop(session);
}

}  // namespace brelin
