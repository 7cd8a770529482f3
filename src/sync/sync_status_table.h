// The Deck Sync Status text: what the user can do with sync for the open deck, what the server holds, the
// local sync settings and the technical identifiers, in four sections of "Label: value" rows.
//
// The command gathers the remote state and the quota on the GUI thread and hands them in as values; the
// table itself reads nothing and never fails. The stored bearer token only decides whether the upload is
// available; its text never appears. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/deck_format.h"
#include "settings/app_config.h"
#include "settings/language.h"
#include "sync/sync_remote_records.h"
#include "sync/sync_response_readers.h"

namespace brelin {

// What the server said about the open deck.
struct RemoteSyncState {
  enum class Kind {
    NotAsked,  // the deck has no UUID or no sync server URL is configured
    NotFound,
    Found,
    Failed,
  };
  Kind kind = Kind::NotAsked;
  std::optional<RemoteDeckWithHistory> deck;  // Found
  std::string error;                          // Failed: the error text

  static RemoteSyncState not_asked() { return {}; }
  static RemoteSyncState not_found() { return {Kind::NotFound, std::nullopt, {}}; }
  static RemoteSyncState found(RemoteDeckWithHistory deck) { return {Kind::Found, std::move(deck), {}}; }
  static RemoteSyncState failed(std::string error) { return {Kind::Failed, std::nullopt, std::move(error)}; }
};

// What the server said about the account's quota.
struct RemoteQuotaState {
  enum class Kind {
    NotAsked,  // no sync server URL is configured
    Failed,
    Known,
  };
  Kind kind = Kind::NotAsked;
  SyncQuota quota;    // Known
  std::string error;  // Failed: the URL check's or the request's error text

  static RemoteQuotaState not_asked() { return {}; }
  static RemoteQuotaState failed(std::string error) { return {Kind::Failed, {}, std::move(error)}; }
  static RemoteQuotaState known(SyncQuota quota) { return {Kind::Known, quota, {}}; }
};

// The four sections "Available actions", "Remote copy", "Local sync settings" and "Technical details",
// separated by an empty line, each a heading and "Label: value" rows ending in a line feed, every fixed
// text translated.
std::string sync_status_table(Language language, const Deck& deck, const AppConfig& settings,
                              const RemoteSyncState& remote, const RemoteQuotaState& quota);

// "1 byte", "{n} bytes" below 1024; otherwise KiB, MiB or GiB (from 1024, 1048576, 1073741824), with one
// decimal below 10 units and none from 10 on, rounded to nearest with ties to even: 1280 gives "1.2 KiB",
// 11776 gives "12 KiB". The decimal mark is the language's ("1,2 KiB" in Spanish and Galician); the units are
// the same in every language.
std::string format_byte_size(Language language, std::uint64_t bytes);

}  // namespace brelin
