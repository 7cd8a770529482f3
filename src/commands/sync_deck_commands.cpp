/*
 * Runs the sync commands of the open deck: the status report, the upload and the download. Each
 * copies what it needs from the state under a short borrow, reads the settings and asks the server
 * behind a wait with no borrow held; an empty answer from that wait means Cancel and ends the
 * command without a message. The upload compares the server's revision with the last one seen here
 * before it sends anything. It can turn into a download, which goes through the same
 * sync_download_step as the download command.
 */
#include "commands/sync_deck_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "app/deck_uuid_assignment.h"
#include "commands/sync_command_support.h"
#include "commands/sync_download_flow.h"
#include "common/single_line_text.h"
#include "platform/file_ops.h"
#include "settings/messages.h"
#include "settings/translations.h"
#include "sync/sync_endpoints.h"

namespace brelin {
namespace {

void show_sync_failure(UiPort& ui, Language language, std::string text) {
  show_error_message(ui, translated_text(language, "Could Not Sync Deck"), std::move(text));
}

void show_settings_missing(UiPort& ui, Language language, std::string text) {
  show_error_message(ui, translated_text(language, "Deck Sync Settings Missing"), std::move(text));
}

RemoteSyncState public_remote_state(const SyncRequestExecutor& executor, const std::string& server_url,
                                    const std::string& deck_uuid) {
  // No token goes into this client, so the status is asked for as someone without a login would
  // ask.
  auto client = sync_client_for(server_url);
  if (!client) return RemoteSyncState::failed(client.error());
  auto status = fetch_remote_deck_status(executor, *client, deck_uuid);
  if (!status) {
    const SyncError& error = status.error();
    // A Download error that is not forbidden counts as "not found", which lets an upload go on. A
    // forbidden one and the other kinds stay failures, and settle_remote_revision stops on those.
    if (error.kind == SyncError::Kind::Download && !error.forbidden) return RemoteSyncState::not_found();
    return RemoteSyncState::failed(sync_error_text(error));
  }
  auto deck = remote_deck_with_study_history(std::move(*status), std::nullopt, std::nullopt);
  if (!deck) return RemoteSyncState::failed(sync_bundle_error_text(deck.error()));
  return RemoteSyncState::found(std::move(*deck));
}

RemoteQuotaState fetch_quota(const SyncRequestExecutor& executor, const AppConfig& config) {
  if (!config.sync_server_url) return RemoteQuotaState::not_asked();
  // The token is passed on as it is, so the quota is asked for even without one. A failure stays
  // inside the quota's own state, and the report can still show what was found of the deck.
  auto client = sync_client_for(*config.sync_server_url, config.sync_bearer_token);
  if (!client) return RemoteQuotaState::failed(client.error());
  auto quota = fetch_sync_quota(executor, *client);
  if (!quota) return RemoteQuotaState::failed(sync_error_text(quota.error()));
  return RemoteQuotaState::known(*quota);
}

// What the server holds of the deck, read behind the wait of the configured server; none after Cancel.
std::optional<RemoteSyncState> read_remote_sync_state(const AppStateCell& cell, UiPort& ui,
                                                      const DeckHeader& metadata, const AppConfig& config) {
  if (!config.sync_server_url) return RemoteSyncState::not_asked();
  // The request holds copies of the metadata and the settings: after Cancel it may still be
  // running when this function and its caller have returned, and references would dangle.
  return wait_for_sync_request(contact_sync_server(cell, ui, *config.sync_server_url),
                               [metadata, config](const SyncRequestExecutor& executor) {
                                 return fetch_remote_sync_state(executor, metadata, config);
                               });
}

// The server's copy of the deck and the account's quota, none asked without a server; none after Cancel.
std::optional<std::pair<RemoteSyncState, RemoteQuotaState>> read_remote_status(const AppStateCell& cell,
                                                                               UiPort& ui,
                                                                               const DeckHeader& metadata,
                                                                               const AppConfig& config) {
  if (!config.sync_server_url) return std::pair{RemoteSyncState::not_asked(), RemoteQuotaState::not_asked()};
  return wait_for_sync_request(
      contact_sync_server(cell, ui, *config.sync_server_url),
      [metadata, config](const SyncRequestExecutor& executor) {
        // Both requests run on one worker, the deck first and then the quota, so the user sees a
        // single wait and one Cancel drops both answers.
        return std::pair{fetch_remote_sync_state(executor, metadata, config), fetch_quota(executor, config)};
      });
}

// The revision this installation last saw on the server for the deck, login and server.
std::optional<std::string> last_seen_revision(const SettingsStorage& settings, const std::string& deck_uuid,
                                              const std::string& server_url, const std::string& owner) {
  auto state = load_deck_sync_state(settings, deck_uuid, server_url, owner);
  // A record that cannot be read is treated like a missing one. With no revision to match the
  // server's copy, settle_remote_revision asks the user instead of uploading without a question.
  if (!state || !*state) return std::nullopt;
  return (*state)->last_seen_remote_revision;
}

// The job of the open deck, with a deck UUID given first when it has none; the failure's text otherwise.
Result<std::pair<SyncUploadJob, DeckHeader>, std::string> prepare_upload(const AppStateCell& cell,
                                                                         const SettingsStorage& settings,
                                                                         const AppConfig& config,
                                                                         const SyncLogin& login) {
  // Mutable because ensure_deck_uuid may change the state. The borrow is held until the job is
  // complete, so that the UUID, the paths and the metadata belong to the same deck, and it ends on
  // return, before a box or a wait opens.
  auto state = cell->borrow_mut();
  auto deck_uuid = ensure_deck_uuid(*state);
  if (!deck_uuid) return Err{std::move(deck_uuid).error()};
  const ProgramLocation& program = *state->services.program;
  // The server URL is dereferenced unchecked: sync_upload_command has already returned when there
  // is none. The expected revision starts as last_seen and is replaced only when the user answers
  // a conflict with Yes.
  SyncUploadJob job{
      .settings = settings,
      .sync_server_url = *config.sync_server_url,
      .temp_folder = app_relative_path("sync-temp", program),
      .deck_path = state->deck_path,
      .review_db_path = state->review_db_path,
      .deck_uuid = std::move(*deck_uuid),
      .owner_identity = login.owner_identity,
      .bearer_token = login.bearer_token,
      .device_name = into_trimmed_single_line(config.device_name),
      .expected_revision = UploadExpectedRevision::last_seen(),
      .include_study_history = true,
      .visibility = get_deck_visibility(state->deck_metadata),
      .language = state->language,
  };
  // The metadata is copied after ensure_deck_uuid, so that a change made there is in the copy.
  // Without a UUID in it fetch_remote_sync_state answers "not asked", and the upload would go on
  // with no revision compared.
  return std::pair{std::move(job), state->deck_metadata};
}

SyncDownloadRequest own_download_request(const SyncUploadJob& job) {
  // The fields are positional, in the order sync_download_command uses too. An upload job has a
  // login, so the identity and the token are both given and the last field is true, as for a deck
  // of one's own there.
  return {job.deck_uuid,       job.owner_identity, job.sync_server_url,
          job.sync_server_url, job.bearer_token,   true};
}

enum class ConflictStep { Upload, Stop };

// Decides the upload against the server's copy: Upload (the job's expected revision set), or Stop after a
// refusal, a cancelled question, or a download chosen instead.
ConflictStep settle_remote_revision(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                                    const SettingsStorage& settings, SyncUploadJob& job,
                                    const RemoteSyncState& remote, Language language) {
  // A failed read must stop the upload, since the server may hold a newer copy or another
  // account's deck that nobody has seen.
  if (remote.kind == RemoteSyncState::Kind::Failed) {
    show_sync_failure(ui, language, message_could_not_read_remote_sync_state(language, remote.error));
    return ConflictStep::Stop;
  }
  // Not found or not asked leaves nothing to compare, so the job keeps its last_seen expectation.
  if (remote.kind != RemoteSyncState::Kind::Found) return ConflictStep::Upload;
  const RemoteDeck& deck = remote.deck->deck;
  // Another account's deck can turn up here through the public status, after the account's own
  // list did not contain it. This comes before the revision check, so that no overwrite is offered
  // for it.
  if (deck.owner_identity != job.owner_identity) {
    show_sync_failure(
        ui, language,
        message_deck_owned_by_other_account(language, account_display_label(deck.owner_identity),
                                            account_display_label(job.owner_identity)));
    return ConflictStep::Stop;
  }
  const auto local = last_seen_revision(settings, job.deck_uuid, job.sync_server_url, job.owner_identity);
  // With "r7" last seen here and "r7" on the server the upload goes on without a question. With
  // "r8" on the server, or nothing recorded here, the user decides.
  if (local == deck.revision) return ConflictStep::Upload;
  const std::optional<std::string_view> local_view =
      local ? std::optional<std::string_view>(*local) : std::nullopt;
  switch (ui.ask_yes_no_cancel(
      question_box(Question::SyncUploadConflict, translated_text(language, "Sync Upload Conflict"),
                   message_sync_revision_conflict_question(language, local_view, deck.revision)))) {
    case YesNoCancel::Yes:
      // Yes ties the upload to the revision named in the question: in the case of "r7" here and
      // "r8" there, the job now expects "r8".
      job.expected_revision = UploadExpectedRevision::given(deck.revision);
      return ConflictStep::Upload;
    case YesNoCancel::No:
      sync_download_step(cell, ui, screen, settings, own_download_request(job));
      // Stop also after the download, or the caller would go on to upload the deck the user has
      // just chosen to replace.
      return ConflictStep::Stop;
    case YesNoCancel::Cancel:
      break;
  }
  return ConflictStep::Stop;
}

}  // namespace

RemoteSyncState fetch_remote_sync_state(const SyncRequestExecutor& executor, const DeckHeader& metadata,
                                        const AppConfig& config) {
  const auto deck_uuid = get_deck_uuid(metadata);
  if (!deck_uuid || !config.sync_server_url) return RemoteSyncState::not_asked();
  const std::string& server_url = *config.sync_server_url;
  // With a login the account's own list is searched first. A deck missing from it falls through to
  // the public status, but a list that could not be read is a failure at once, with no second try
  // there.
  if (auto login = stored_sync_login(config)) {
    auto client = sync_client_for(server_url, std::move(login->bearer_token));
    if (!client) return RemoteSyncState::failed(client.error());
    auto own = list_own_remote_decks(executor, *client);
    if (!own) return RemoteSyncState::failed(sync_error_text(own.error()));
    for (RemoteDeckWithHistory& deck : *own) {
      if (deck.deck.deck_uuid == *deck_uuid) return RemoteSyncState::found(std::move(deck));
    }
  }
  return public_remote_state(executor, server_url, *deck_uuid);
}

void sync_status_command(const AppStateCell& cell, UiPort& ui, ScreenPort&, const SettingsStorage& settings) {
  Deck deck;
  Language language = Language::English;
  {
    auto state = cell->borrow();
    // Only the header part of the deck is filled and the rest stays as constructed, which spares
    // copying the whole deck for a report.
    static_cast<DeckHeader&>(deck) = state->deck_metadata;
    language = state->language;
  }
  auto loaded = load_settings(settings);
  // Unreadable settings do not stop the report; it is made with the defaults instead.
  const AppConfig config = loaded ? std::move(*loaded) : default_app_config();
  const auto status = read_remote_status(cell, ui, deck, config);
  if (!status) return;
  const auto& [remote, quota] = *status;
  ui.show_text_report({translated_text(language, "Deck Sync Status"),
                       translated_text(language, "Deck sync status."), translated_text(language, "Close"),
                       sync_status_table(language, deck, config, remote, quota)});
}

void sync_upload_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                         const SettingsStorage& settings) {
  const Language language = state_language(cell);
  const auto config = load_settings(settings);
  if (!config) return show_settings_missing(ui, language, settings_error_text(config.error()));
  if (!config->sync_server_url)
    return show_settings_missing(ui, language, translated_text(language, kSetSyncServerHint));
  const auto login = stored_sync_login(*config);
  if (!login) return show_settings_missing(ui, language, translated_text(language, kLogInToSyncHint));
  auto prepared = prepare_upload(cell, settings, *config, *login);
  if (!prepared) return show_sync_failure(ui, language, std::move(prepared).error());
  // Both names refer into `prepared`, so settle_remote_revision changes the very job that is
  // uploaded below.
  auto& [job, metadata] = *prepared;
  // The settings read again serve only the query of the server's copy; the job keeps the server
  // and login of the first read.
  const auto reloaded = load_settings(settings);
  if (!reloaded) return show_sync_failure(ui, language, settings_error_text(reloaded.error()));
  const auto remote = read_remote_sync_state(cell, ui, metadata, *reloaded);
  if (!remote) return;
  if (settle_remote_revision(cell, ui, screen, settings, job, *remote, language) == ConflictStep::Stop)
    return;
  // Copied before the job is moved into the upload, because the closing message still names the
  // server.
  const std::string server_url = job.sync_server_url;
  auto uploaded = upload_deck_behind_wait(ui, std::move(job));
  if (!uploaded) return show_sync_failure(ui, language, std::move(uploaded).error());
  show_info_message(ui, translated_text(language, "Deck Uploaded"),
                    message_uploaded_deck(language, uploaded->deck_uuid, uploaded->revision, server_url));
}

void sync_download_command(const AppStateCell& cell, UiPort& ui, ScreenPort& screen,
                           const SettingsStorage& settings) {
  DeckHeader metadata;
  Language language = Language::English;
  {
    auto state = cell->borrow();
    metadata = state->deck_metadata;
    language = state->language;
  }
  // Checked before the settings and the server, since without a UUID there is nothing to look up.
  const auto deck_uuid = get_deck_uuid(metadata);
  if (!deck_uuid) {
    return show_sync_failure(
        ui, language,
        translated_text(language,
                        "This deck has no sync UUID yet. Upload it first, or open a deck that "
                        "was downloaded from sync."));
  }
  const auto config = load_settings(settings);
  if (!config) return show_settings_missing(ui, language, settings_error_text(config.error()));
  if (!config->sync_server_url)
    return show_settings_missing(ui, language, translated_text(language, kSetSyncServerHint));
  // Unlike the upload, a download goes on without a login, because the deck may be found through
  // the public status.
  const auto login = stored_sync_login(*config);
  const auto read = read_remote_sync_state(cell, ui, metadata, *config);
  if (!read) return;
  const RemoteSyncState& remote = *read;
  // Every kind but Found returns here, so remote.deck may be dereferenced below.
  switch (remote.kind) {
    case RemoteSyncState::Kind::NotAsked:
      return show_sync_failure(ui, language, translated_text(language, kSetSyncServerHint));
    case RemoteSyncState::Kind::NotFound:
      return show_sync_failure(ui, language, translated_text(language, "Not found"));
    case RemoteSyncState::Kind::Failed:
      return show_sync_failure(ui, language,
                               message_could_not_read_remote_sync_state(language, remote.error));
    case RemoteSyncState::Kind::Found:
      break;
  }
  // The identity is passed on only for an own deck, the token whenever there is a login. Logged in
  // as A with a deck owned by B, the request carries no identity, A's token and false.
  const bool own = login && login->owner_identity == remote.deck->deck.owner_identity;
  const std::string& server_url = *config->sync_server_url;
  sync_download_step(cell, ui, screen, settings,
                     {*deck_uuid, own ? std::optional(login->owner_identity) : std::nullopt, server_url,
                      server_url, login ? std::optional(login->bearer_token) : std::nullopt, own});
}

}  // namespace brelin
