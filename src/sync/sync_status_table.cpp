/*
 * Writes the sync status of one deck as translated text in four blocks: available actions, the
 * remote copy with its quota, local settings and technical details. The remote and quota states
 * are handed in by the caller, whether known, failed or not asked for. derive_facts first settles
 * what several blocks share, such as which server applies and whether the account owns the remote
 * deck. The block writers then append to one string, so their call order is the order of the
 * report.
 */
#include "sync/sync_status_table.h"

#include <array>
#include <utility>

#include "settings/messages.h"
#include "settings/number_format.h"
#include "settings/translations.h"
#include "sync/sync_report_rows.h"
#include "sync/sync_upload_job.h"

namespace brelin {

namespace {

using sync_report::fixed_row;
using sync_report::row;
using sync_report::translated;

// The English text is also the key of the translation lookup, so a change of wording here changes
// the key that is looked up.
constexpr std::string_view kLogInFirst = "Not available: log in to the sync server first.";
constexpr std::string_view kNoDeckUuid = "Not available: this deck has no deck UUID.";
constexpr std::string_view kOwnerOnly = "Not available: owner-only information.";

// The values every section reads, derived once.
struct StatusFacts {
  Language language;
  std::optional<std::string> deck_uuid;
  DeckVisibility visibility;
  std::optional<std::string> server_url;  // the configured one, none while sync is off
  // These three are borrowed from the caller, so the facts must not outlive the arguments of
  // sync_status_table.
  const AppConfig& settings;
  const RemoteSyncState& remote;
  const RemoteQuotaState& quota;
  std::optional<DeckSyncState> record;
  bool owner_matches = false;

  // Null unless the state says Found and a deck is actually there. The pointer refers into
  // `remote`, not to a copy.
  const RemoteDeckWithHistory* found() const {
    return remote.kind == RemoteSyncState::Kind::Found && remote.deck ? &*remote.deck : nullptr;
  }
  std::string_view none() const { return translated(language, "None"); }
};

// The lookup key is made of deck, server and account, so just these three fields are filled.
// Without a deck UUID or an active server there is nothing to look up.
std::optional<DeckSyncState> deck_sync_record(const StatusFacts& facts) {
  if (!facts.deck_uuid || !facts.server_url) return std::nullopt;
  DeckSyncState key;
  key.deck_uuid = *facts.deck_uuid;
  key.sync_server_url = *facts.server_url;
  key.owner_identity = facts.settings.sync_owner_identity;
  return find_sync_deck_settings_entry(facts.settings.deck_sync_states, key);
}

StatusFacts derive_facts(Language language, const Deck& deck, const AppConfig& settings,
                         const RemoteSyncState& remote, const RemoteQuotaState& quota) {
  StatusFacts facts{language,
                    get_deck_uuid(deck),
                    get_deck_visibility(deck),
                    settings.sync_disabled ? std::nullopt : settings.sync_server_url,
                    settings,
                    remote,
                    quota,
                    std::nullopt,
                    false};
  // Has to follow the construction above, because the lookup reads the deck UUID and the server
  // URL from the facts themselves.
  facts.record = deck_sync_record(facts);
  const RemoteDeckWithHistory* found = facts.found();
  // Needs a token and an account identity on this side as well as an equal owner on the remote
  // deck: a known account without a token is treated as not the owner.
  facts.owner_matches = found && settings.sync_bearer_token && settings.sync_owner_identity &&
                        found->deck.owner_identity == *settings.sync_owner_identity;
  return facts;
}

std::string_view download_availability(const StatusFacts& facts) {
  if (!facts.deck_uuid) return kNoDeckUuid;
  if (!facts.server_url) return "Not available: set a sync server URL first.";
  if (const RemoteDeckWithHistory* found = facts.found()) {
    // History is promised only if the account owns the deck and the remote record carries a
    // history hash; otherwise the download is deck content alone.
    return facts.owner_matches && found->study_history_bundle_hash ? "Available: deck and study history"
                                                                   : "Available: deck content only";
  }
  // No remote deck is at hand here, for example because it was not asked for or not found, so the
  // contents are left unnamed.
  return "Available";
}

void available_actions(std::string& out, const StatusFacts& facts) {
  const bool can_upload = facts.deck_uuid && facts.server_url && facts.settings.sync_owner_identity &&
                          facts.settings.sync_bearer_token;
  sync_report::line(out, facts.language, "Available actions");
  fixed_row(out, facts.language, "Upload with study history", can_upload ? "Available" : kLogInFirst);
  fixed_row(out, facts.language, "Download synced deck", download_availability(facts));
}

void found_remote_rows(std::string& out, const StatusFacts& facts, const RemoteDeckWithHistory& found) {
  const Language language = facts.language;
  fixed_row(out, language, "Remote deck", "Found");
  row(out, language, "Remote visibility", sync_report::visibility_word(language, found.deck.visibility));
  row(out, language, "Remote owner", account_display_label(found.deck.owner_identity));
  if (!facts.owner_matches) {
    fixed_row(out, language, "Remote study history", kOwnerOnly);
    fixed_row(out, language, "Remote last upload device", kOwnerOnly);
    return;
  }
  fixed_row(out, language, "Remote study history", found.study_history_bundle_hash ? "Available" : "None");
  sync_report::server_row(out, language, "Remote last upload device",
                          found.last_upload_device_name.value_or(std::string(facts.none())));
}

void remote_deck_rows(std::string& out, const StatusFacts& facts) {
  const Language language = facts.language;
  switch (facts.remote.kind) {
    case RemoteSyncState::Kind::NotAsked:
      fixed_row(out, language, "Remote deck", facts.deck_uuid ? kLogInFirst : kNoDeckUuid);
      return;
    case RemoteSyncState::Kind::NotFound:
      fixed_row(out, language, "Remote deck", "Not found");
      return;
    case RemoteSyncState::Kind::Failed:
      // The message is built in the chosen language already, so it goes through row; fixed_row
      // would look it up again as an English key.
      row(out, language, "Remote deck",
          message_could_not_read_remote_sync_state(language, facts.remote.error));
      return;
    case RemoteSyncState::Kind::Found:
      break;
  }
  if (const RemoteDeckWithHistory* found = facts.found()) found_remote_rows(out, facts, *found);
}

std::string deck_quota_text(Language language, const SyncQuota& quota) {
  // Each optional is tested for presence, not for being non-zero, so a limit of 0 is still shown
  // as a limit.
  if (quota.owner_deck_count && quota.max_decks_per_owner) {
    // The limit, not the used count, is passed as the deciding number for the two forms: with 1
    // used and a limit of 5 the text is "1 of 5 decks used".
    return translate_counted_message(language, "{used} of {limit} deck used", "{used} of {limit} decks used",
                                     *quota.max_decks_per_owner,
                                     {{"used", std::to_string(*quota.owner_deck_count)},
                                      {"limit", std::to_string(*quota.max_decks_per_owner)}});
  }
  if (quota.owner_deck_count) {
    return translate_counted_message(language, "{used} deck used; no deck-count limit announced",
                                     "{used} decks used; no deck-count limit announced", *quota.owner_deck_count,
                                     {{"used", std::to_string(*quota.owner_deck_count)}});
  }
  if (quota.max_decks_per_owner) {
    return translate_counted_message(language, "Limit: {limit} deck per owner", "Limit: {limit} decks per owner",
                                     *quota.max_decks_per_owner,
                                     {{"limit", std::to_string(*quota.max_decks_per_owner)}});
  }
  return std::string(translated(language, "No deck-count limit announced"));
}

// The same four cases as for decks, but without counted forms, since each size brings its own
// unit.
std::string storage_quota_text(Language language, const SyncQuota& quota) {
  if (quota.owner_storage_bytes && quota.max_storage_bytes_per_owner) {
    return translate_message(language, "{used} of {limit} used",
                             {{"used", format_byte_size(language, *quota.owner_storage_bytes)},
                              {"limit", format_byte_size(language, *quota.max_storage_bytes_per_owner)}});
  }
  if (quota.owner_storage_bytes) {
    return translate_message(language, "{used} used; no per-owner storage limit announced",
                             {{"used", format_byte_size(language, *quota.owner_storage_bytes)}});
  }
  if (quota.max_storage_bytes_per_owner) {
    return translate_message(language, "Limit: {limit} per owner",
                             {{"limit", format_byte_size(language, *quota.max_storage_bytes_per_owner)}});
  }
  return std::string(translated(language, "No per-owner storage limit announced"));
}

void quota_rows(std::string& out, const StatusFacts& facts) {
  const Language language = facts.language;
  switch (facts.quota.kind) {
    case RemoteQuotaState::Kind::NotAsked:
      // A quota that was not asked for adds no rows, while a failure gets one row that stands for
      // all of them.
      return;
    case RemoteQuotaState::Kind::Failed:
      row(out, language, "Remote deck quota",
          message_could_not_read_remote_sync_state(language, facts.quota.error));
      return;
    case RemoteQuotaState::Kind::Known:
      break;
  }
  const SyncQuota& quota = facts.quota.quota;
  row(out, language, "Remote deck quota", deck_quota_text(language, quota));
  row(out, language, "Remote storage quota", storage_quota_text(language, quota));
  if (quota.max_storage_bytes_total) {
    row(out, language, "Remote server storage limit",
        format_byte_size(language, *quota.max_storage_bytes_total));
  }
}

void local_settings(std::string& out, const StatusFacts& facts) {
  const Language language = facts.language;
  const AppConfig& settings = facts.settings;
  sync_report::line(out, language, "Local sync settings");
  row(out, language, "Visibility", sync_report::visibility_word(language, facts.visibility));
  // Taken from the facts, so this reads None while sync is disabled even if a URL is configured.
  row(out, language, "Sync server URL", facts.server_url.value_or(std::string(facts.none())));
  row(out, language, "Local device name", settings.device_name.value_or(std::string(facts.none())));
  row(out, language, "Sync account",
      settings.sync_owner_identity ? account_display_label(*settings.sync_owner_identity)
                                   : std::string(facts.none()));
}

void technical_details(std::string& out, const StatusFacts& facts) {
  const Language language = facts.language;
  const std::string none(facts.none());
  // Picks one field by member pointer and gives the None word both when there is no record and
  // when that field is unset.
  const auto recorded = [&](std::optional<std::string> DeckSyncState::*field) {
    return facts.record ? ((*facts.record).*field).value_or(none) : none;
  };
  sync_report::line(out, language, "Technical details");
  row(out, language, "Deck UUID", facts.deck_uuid.value_or(none));
  // Only this row depends on a found deck; the three below come from the local record and are
  // written in every case.
  if (const RemoteDeckWithHistory* found = facts.found())
    sync_report::server_row(out, language, "Remote revision", found->deck.revision);
  sync_report::server_row(out, language, "Last seen remote revision",
                          recorded(&DeckSyncState::last_seen_remote_revision));
  sync_report::server_row(out, language, "Last uploaded bundle hash",
                          recorded(&DeckSyncState::last_uploaded_local_bundle_hash));
  sync_report::server_row(out, language, "Last downloaded bundle hash",
                          recorded(&DeckSyncState::last_downloaded_remote_bundle_hash));
}

}  // namespace

std::string sync_status_table(Language language, const Deck& deck, const AppConfig& settings,
                              const RemoteSyncState& remote, const RemoteQuotaState& quota) {
  const StatusFacts facts = derive_facts(language, deck, settings, remote, quota);
  std::string out;
  available_actions(out, facts);
  out.push_back('\n');
  sync_report::line(out, language, "Remote copy");
  remote_deck_rows(out, facts);
  // Continues the "Remote copy" block, hence no blank line before it.
  quota_rows(out, facts);
  out.push_back('\n');
  local_settings(out, facts);
  out.push_back('\n');
  technical_details(out, facts);
  return out;
}

std::string format_byte_size(Language language, std::uint64_t bytes) {
  struct Unit {
    std::uint64_t divisor;
    std::string_view name;
  };
  // Largest first, so the loop stops at the biggest unit that fits: 1536 passes over GiB and MiB
  // and takes KiB.
  constexpr std::array<Unit, 3> kUnits{{{1073741824, "GiB"}, {1048576, "MiB"}, {1024, "KiB"}}};
  if (bytes == 1) return "1 byte";
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  Unit unit = kUnits.back();
  for (const Unit& candidate : kUnits) {
    if (bytes >= candidate.divisor) {
      unit = candidate;
      break;
    }
  }
  const double quotient = static_cast<double>(bytes) / static_cast<double>(unit.divisor);
  // Below 10 one decimal is asked for, from 10 on none: 1536 / 1024 gives 1.5 KiB, and 12582912 /
  // 1048576 gives 12 MiB.
  return format_decimal(language, quotient, quotient >= 10 ? 0 : 1) + " " + std::string(unit.name);
}

}  // namespace brelin
