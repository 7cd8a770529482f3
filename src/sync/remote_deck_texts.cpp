/*
 * Builds the remote decks dialog's list, its labels and its report text, and reads the deck UUID
 * out of a typed reference. Merged entries carry a kind, and that kind decides later which wording
 * and which history rows an entry gets. The report functions append rows to one string passed by
 * reference, so the order of calls is the order of the printed rows. Counts and formats that are
 * absent or empty are left out, while a missing name falls back to the UUID. Reference parsing
 * shares nothing with the rest but the file.
 */
#include "sync/remote_deck_texts.h"

#include <set>
#include <utility>

#include "common/text.h"
#include "engine/deck_uuid.h"
#include "sync/sync_report_rows.h"

namespace brelin {

namespace {

using sync_report::row;
using sync_report::translated;

// A separator goes in only once out holds text, so empty parts at the front leave no trace: "",
// "a", "b" gives "a; b". An empty part further on still gets its separator, and "a", "", "b" gives
// "a; ; b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out.append(separator);
    out.append(part);
  }
  return out;
}

// Strips every leading and trailing quotation mark, apostrophe and angle bracket.
std::string_view strip_reference_marks(std::string_view text) {
  constexpr std::string_view kMarks = "\"'<>";
  const std::size_t first = text.find_first_not_of(kMarks);
  // Text made up of marks alone ends here; past this point both searches find a character, so the
  // length below cannot underflow.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kMarks) - first + 1);
}

// A shared entry gets one fixed row and returns early, because its history fields are empty by
// construction and "None" would wrongly suggest that the owner has no history. An owned entry gets
// two rows: whether a history bundle exists, judged by its hash being present, and the device of
// the last upload.
void remote_study_history_rows(std::string& report, const RemoteDeckEntry& entry, Language language) {
  const std::string_view none = translated(language, "None");
  if (entry.kind == RemoteDeckEntry::Kind::Shared) {
    sync_report::fixed_row(report, language, "Remote study history",
                           "Not available: owner-only information.");
    return;
  }
  sync_report::fixed_row(report, language, "Remote study history",
                         entry.deck.study_history_bundle_hash ? "Available" : "None");
  sync_report::server_row(report, language, "Remote last upload device",
                          entry.deck.last_upload_device_name.value_or(std::string(none)));
}

}  // namespace

std::vector<RemoteDeckEntry> merge_remote_deck_lists(std::vector<RemoteDeckWithHistory> own_decks,
                                                     std::vector<RemoteDeck> public_decks) {
  // Holds the UUIDs of own decks only. Public decks are looked up in it but not added, which is
  // why repeats among them survive the merge.
  std::set<std::string, std::less<>> own_uuids;
  std::vector<RemoteDeckEntry> entries;
  entries.reserve(own_decks.size() + public_decks.size());
  for (auto& deck : own_decks) {
    // The UUID is copied before the next line moves the deck away; swapping the two would record a
    // moved-from string.
    own_uuids.insert(deck.deck.deck_uuid);
    entries.push_back(RemoteDeckEntry::owned(std::move(deck)));
  }
  for (auto& deck : public_decks) {
    if (!own_uuids.contains(deck.deck_uuid)) entries.push_back(RemoteDeckEntry::shared(std::move(deck)));
  }
  return entries;
}

std::string remote_deck_list_label(const RemoteDeckEntry& entry, Language language) {
  const RemoteDeck& deck = entry.deck.deck;
  const bool owned = entry.kind == RemoteDeckEntry::Kind::Owned;
  std::vector<std::string> parts;
  // An owned deck starts with "Owned" and shows its visibility further on; a shared deck shows its
  // visibility here, so both kinds carry that word exactly once.
  parts.emplace_back(owned ? translated(language, "Owned")
                           : sync_report::visibility_word(language, deck.visibility));
  // The UUID stands in when the details yield no display name, and either text goes through the
  // display conversion for server text before it reaches the label.
  parts.push_back(server_text_for_display(remote_deck_display_name(deck.details).value_or(deck.deck_uuid)));
  if (deck.details.card_count) {
    parts.push_back(std::string(translated(language, "Cards")) + ": " +
                    std::to_string(*deck.details.card_count));
  }
  if (!deck.details.audio_formats.empty()) {
    parts.push_back(std::string(translated(language, "Audio formats")) + ": " +
                    joined(deck.details.audio_formats, ", "));
  }
  if (owned) parts.emplace_back(sync_report::visibility_word(language, deck.visibility));
  parts.push_back(account_display_label(deck.owner_identity));
  return joined(parts, "; ");
}

bool remote_deck_details_text(Language language, std::string& report, const RemoteDeckDetails& details) {
  // The size before appending is the only record of whether a row was added; the status report
  // relies on the answer to decide on its fallback row.
  const std::size_t before = report.size();
  if (details.title) sync_report::server_row(report, language, "Title", *details.title);
  if (details.deck_name) sync_report::server_row(report, language, "Deck name", *details.deck_name);
  if (details.card_count) row(report, language, "Cards", std::to_string(*details.card_count));
  if (details.audio_file_count)
    row(report, language, "Audio files", std::to_string(*details.audio_file_count));
  if (details.managed_audio_file_count) {
    row(report, language, "Generated audio files", std::to_string(*details.managed_audio_file_count));
    if (details.audio_file_count) {
      // The counts are unsigned and come from the server, so a generated count above the total is
      // clamped: 10 files with 4 generated gives 6, while 3 files with 5 generated gives 0 instead
      // of wrapping to a huge number.
      const std::uint64_t manual = *details.audio_file_count >= *details.managed_audio_file_count
                                       ? *details.audio_file_count - *details.managed_audio_file_count
                                       : 0;
      row(report, language, "Manual or untracked audio files", std::to_string(manual));
    }
  }
  if (!details.audio_formats.empty())
    row(report, language, "Audio formats", joined(details.audio_formats, ", "));
  return report.size() != before;
}

std::string remote_deck_status_text(const RemoteDeckEntry& entry, Language language,
                                    std::string_view sync_server_url) {
  const RemoteDeck& deck = entry.deck.deck;
  std::string report;
  sync_report::line(report, language, "Remote deck");
  // The call appends its rows even though it sits in a condition. Only when it adds none does the
  // UUID take their place here; the technical part below lists the UUID in either case.
  if (!remote_deck_details_text(language, report, deck.details))
    row(report, language, "Deck UUID", deck.deck_uuid);
  row(report, language, "Remote visibility", sync_report::visibility_word(language, deck.visibility));
  row(report, language, "Remote owner", account_display_label(deck.owner_identity));
  remote_study_history_rows(report, entry, language);
  report.push_back('\n');
  sync_report::line(report, language, "Technical details");
  row(report, language, "Sync server URL", sync_server_url);
  row(report, language, "Deck UUID", deck.deck_uuid);
  sync_report::server_row(report, language, "Remote revision", deck.revision);
  sync_report::server_row(report, language, "Content bundle hash", deck.content_bundle_hash);
  if (entry.kind == RemoteDeckEntry::Kind::Owned && entry.deck.study_history_bundle_hash) {
    sync_report::server_row(report, language, "Study-history bundle hash",
                            *entry.deck.study_history_bundle_hash);
  }
  return report;
}

std::optional<std::string> parse_shared_deck_reference(std::string_view text) {
  // White space must go first, because stripping marks stops at the first character that is not a
  // mark, and an outer space would shield the quotes.
  const std::string_view reference = strip_reference_marks(trim_white_space(text));
  if (reference.empty()) return std::nullopt;
  if (auto uuid = parse_uuid(reference)) return std::move(*uuid);
  // Query and fragment are cut before the path is split, so a slash or UUID inside them is not
  // considered. Without either sign the search gives npos and substr keeps the whole text.
  std::string_view rest = reference.substr(0, reference.find_first_of("#?"));
  // Walks the path from its end, one piece a turn. For "host/decks/UUID/download" the piece
  // "download" is tried and dropped, then UUID matches. Each turn cuts rest at its last slash, so
  // the loop ends at the latest with the piece that has no slash before it.
  while (true) {
    const std::size_t slash = rest.rfind('/');
    const std::string_view piece = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (auto uuid = parse_uuid(strip_reference_marks(piece))) return std::move(*uuid);
    if (slash == std::string_view::npos) return std::nullopt;
    rest = rest.substr(0, slash);
  }
}

}  // namespace brelin
