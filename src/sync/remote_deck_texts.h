// The model behind the remote decks dialog: the merged list of the server's decks, each entry's one-line
// label and details report, and the reading of a typed deck reference (a UUID or a shared deck URL).
// Pure functions over values; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/language.h"
#include "sync/sync_remote_records.h"

namespace brelin {

// One row of the dialog: one of the account's own decks, or a deck of the public list (or found by UUID).
struct RemoteDeckEntry {
  enum class Kind { Owned, Shared };
  Kind kind = Kind::Shared;
  RemoteDeckWithHistory deck;  // Shared: the study-history fields are absent

  static RemoteDeckEntry owned(RemoteDeckWithHistory deck) { return {Kind::Owned, std::move(deck)}; }
  static RemoteDeckEntry shared(RemoteDeck deck) { return {Kind::Shared, {std::move(deck), {}, {}}}; }
};

// Every own deck first, in the account's order, then every public deck whose UUID is not an own deck's,
// in the public order (repeats among the public decks kept).
std::vector<RemoteDeckEntry> merge_remote_deck_lists(std::vector<RemoteDeckWithHistory> own_decks,
                                                     std::vector<RemoteDeck> public_decks);

// "Owned" or the visibility word; the display name or the UUID; "Cards: n" and "Audio formats: a, b" when
// known; for an own deck its visibility word; the owner's handle. Joined with "; ".
std::string remote_deck_list_label(const RemoteDeckEntry& entry, Language language);

// The details report: "Remote deck", the details rows (else the deck UUID), visibility, owner, study
// history, for an own deck the last upload device, then "Technical details" with the server URL, UUID,
// revision and bundle hashes. Every row ends in a line feed.
std::string remote_deck_status_text(const RemoteDeckEntry& entry, Language language,
                                    std::string_view sync_server_url);

// Appends the rows of the details that are known (title, deck name, counts, audio formats); true when it
// appended any.
bool remote_deck_details_text(Language language, std::string& report, const RemoteDeckDetails& details);

// The canonical deck UUID that a typed text names: the text itself (trimmed of white space and of
// surrounding quotes and angle brackets) when it is a UUID, else the last path piece of it (before any
// "?" or "#") that is one; none otherwise.
std::optional<std::string> parse_shared_deck_reference(std::string_view text);

}  // namespace brelin
