/*
 * Turns loose texts and bundles into sync records, refusing bad input with an error that names the
 * field. Each constructor passes its texts through optional_field or required_field, returns at
 * the first refusal, and moves the accepted values into the record only at the end. Bundles are
 * checked against their hash when they are built, so the constructors that take a finished bundle
 * do not hash it again. The display helpers at the end shorten server texts for showing and leave
 * the records untouched.
 */
#include "sync/sync_remote_records.h"

#include <algorithm>
#include <utility>

#include "common/ascii_text.h"
#include "common/single_line_text.h"
#include "common/text.h"
#include "sync/sync_records.h"

namespace brelin {

namespace {

Result<void, SyncBundleError> check_no_control_character(std::string_view field, std::string_view text) {
  if (has_control_character(text)) return Err{SyncBundleError::control_character_field(std::string(field))};
  return Ok{};
}

// Two levels of absence meet here: the Result says whether the text was acceptable, the optional
// inside it whether there was any. A blank text is a success holding nothing, and skips the
// control character check.
Result<OptionalText, SyncBundleError> optional_field(std::string_view field, OptionalText text) {
  auto checked = optional_single_line_field(field, std::move(text));
  if (!checked) return Err{SyncBundleError::multi_line_field(checked.error().field)};
  if (*checked) {
    if (auto plain = check_no_control_character(field, **checked); !plain) return Err{plain.error()};
  }
  return std::move(*checked);
}

// The single-line rule and presence, but no look at control characters yet (the caller checks them).
Result<std::string, SyncBundleError> required_line(std::string_view field, OptionalText text) {
  auto checked = optional_single_line_field(field, std::move(text));
  if (!checked) return Err{SyncBundleError::multi_line_field(checked.error().field)};
  if (!*checked) return Err{SyncBundleError::empty_field(std::string(field))};
  return std::move(**checked);
}

// The refusals have a fixed order: a line break first, then a missing or blank text, then any
// other control character.
Result<std::string, SyncBundleError> required_field(std::string_view field, OptionalText text) {
  auto line = required_line(field, std::move(text));
  if (!line) return line;
  if (auto plain = check_no_control_character(field, *line); !plain) return Err{plain.error()};
  return line;
}

// A fixed list, independent of the locale. Vertical tab is not in it, so in a token it is left to
// the control character check and gets that error instead.
bool is_ascii_token_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// One audio format entry: none when skipped, the refusal when it holds a line break.
Result<OptionalText, SyncBundleError> normalize_audio_format(OptionalText entry) {
  auto checked = optional_field("audio_format", std::move(entry));
  // Passes on both a refusal and an absent entry; past this line there is a text to work on.
  if (!checked || !*checked) return checked;
  std::string format = **checked;
  // A text of full stops alone makes find_first_not_of return npos, which erases everything; the
  // empty rest then matches no format and is skipped.
  format.erase(0, format.find_first_not_of('.'));
  std::transform(format.begin(), format.end(), format.begin(), ascii_lower);
  // An unknown format is dropped without an error: "..WAV" is kept as "wav", while ".mp3" vanishes
  // from the list.
  if (format != "wav" && format != "opus") return OptionalText{};
  return OptionalText{std::move(format)};
}

// A single refused entry refuses the whole list, whereas skipped entries just leave no trace.
Result<std::vector<std::string>, SyncBundleError> normalize_audio_formats(std::vector<OptionalText> entries) {
  std::vector<std::string> formats;
  for (auto& entry : entries) {
    auto format = normalize_audio_format(std::move(entry));
    if (!format) return Err{std::move(format.error())};
    if (*format) formats.push_back(std::move(**format));
  }
  // unique removes only neighbouring repeats, so the sort has to come first: "wav", "Opus",
  // ".opus" become opus, opus, wav and then opus, wav.
  std::sort(formats.begin(), formats.end());
  formats.erase(std::unique(formats.begin(), formats.end()), formats.end());
  return formats;
}

}  // namespace

Result<SyncBundle, SyncBundleError> new_sync_bundle(std::string bytes, OptionalText declared_hash,
                                                    bool includes_review_database) {
  if (bytes.empty()) return Err{SyncBundleError::empty_field("bytes")};
  // Checked before hashing, so a missing declaration is refused without a pass over the bytes.
  auto declared = required_field("bundle_hash", std::move(declared_hash));
  if (!declared) return Err{std::move(declared.error())};
  std::string actual = sync_bundle_hash(bytes);
  // The comparison is exact, so a declared hash with upper-case digits or without the "sha256:"
  // prefix does not match. The error carries the declared hash first, then the computed one.
  if (*declared != actual)
    return Err{SyncBundleError::hash_mismatch(std::move(*declared), std::move(actual))};
  return SyncBundle{std::move(bytes), std::move(actual), includes_review_database};
}

Result<SyncUploadRequest, SyncBundleError> new_sync_upload_request(
    std::string deck_uuid, OptionalText owner_identity, DeckVisibility visibility,
    OptionalText expected_revision, OptionalText device_name, std::optional<SyncBundle> content_bundle,
    std::optional<SyncBundle> study_history_bundle) {
  using Kind = SyncBundleError::Kind;
  // Either bundle may be sent alone. The two tests after this one keep the kinds apart, so that
  // review data cannot travel in the content bundle and a study-history bundle cannot come without
  // it.
  if (!content_bundle && !study_history_bundle) return Err{SyncBundleError::of(Kind::NoBundle)};
  if (content_bundle && content_bundle->includes_review_database)
    return Err{SyncBundleError::of(Kind::ContentBundleHasReviewDatabase)};
  if (study_history_bundle && !study_history_bundle->includes_review_database)
    return Err{SyncBundleError::of(Kind::StudyHistoryBundleLacksReviewDatabase)};
  auto owner = required_field("owner_identity", std::move(owner_identity));
  if (!owner) return Err{std::move(owner.error())};
  auto expected = optional_field("expected_revision", std::move(expected_revision));
  if (!expected) return Err{std::move(expected.error())};
  // The values are matched to the members by position. The last two have the same type, so
  // swapping them would still compile and would send each bundle as the other kind.
  return SyncUploadRequest{std::move(deck_uuid),           std::move(*owner),      visibility,
                           std::move(*expected),           std::move(device_name), std::move(content_bundle),
                           std::move(study_history_bundle)};
}

// Both texts must be present, but the hash is taken as given: comparing it with the hash of the
// uploaded bundle is left to the caller.
Result<SyncUploadReceipt, SyncBundleError> new_sync_upload_receipt(OptionalText revision,
                                                                   OptionalText bundle_hash) {
  auto checked_revision = required_field("revision", std::move(revision));
  if (!checked_revision) return Err{std::move(checked_revision.error())};
  auto checked_hash = required_field("bundle_hash", std::move(bundle_hash));
  if (!checked_hash) return Err{std::move(checked_hash.error())};
  return SyncUploadReceipt{std::move(*checked_revision), std::move(*checked_hash)};
}

Result<DownloadedDeckBundle, SyncBundleError> new_downloaded_deck_bundle(
    OptionalText revision, DeckVisibility visibility, SyncBundle bundle,
    OptionalText last_upload_device_name) {
  auto checked_revision = required_field("revision", std::move(revision));
  if (!checked_revision) return Err{std::move(checked_revision.error())};
  // Optional, so a blank device name is stored as absent and does not refuse the download.
  auto device = optional_field("last_upload_device_name", std::move(last_upload_device_name));
  if (!device) return Err{std::move(device.error())};
  return DownloadedDeckBundle{std::move(*checked_revision), visibility, std::move(bundle),
                              std::move(*device)};
}

Result<FediLoginStart, SyncBundleError> new_fedi_login_start(OptionalText login_token,
                                                             OptionalText authorization_url) {
  auto token = required_field("login_token", std::move(login_token));
  if (!token) return Err{std::move(token.error())};
  auto url = required_field("authorization_url", std::move(authorization_url));
  if (!url) return Err{std::move(url.error())};
  return FediLoginStart{std::move(*token), std::move(*url)};
}

Result<FediLoginResult, SyncAuthError> new_fedi_login_result(OptionalText bearer_token,
                                                             OptionalText owner_identity) {
  // Inner white space is the token rule's own refusal, so it is looked for before other control characters.
  auto token = required_line("bearer_token", std::move(bearer_token));
  if (!token) return Err{SyncAuthError{SyncAuthError::Kind::Field, std::move(token.error())}};
  // Moved into SecretText before the remaining checks, so that the refusals below also leave the
  // token in its care.
  SecretText secret(std::move(*token));
  // Outer white space has already been trimmed and line breaks refused, so this catches spaces and
  // tabs inside: "ab cd" is refused as WhitespaceInToken, " abcd " passes as "abcd".
  if (std::any_of(secret.reveal().begin(), secret.reveal().end(), is_ascii_token_space))
    return Err{SyncAuthError{SyncAuthError::Kind::WhitespaceInToken, std::nullopt}};
  // The error holds the field name and not the token text.
  if (auto plain = check_no_control_character("bearer_token", secret.reveal()); !plain)
    return Err{SyncAuthError{SyncAuthError::Kind::Field, plain.error()}};
  auto owner = required_field("owner_identity", std::move(owner_identity));
  if (!owner) return Err{SyncAuthError{SyncAuthError::Kind::Field, std::move(owner.error())}};
  return FediLoginResult{std::move(secret), std::move(*owner)};
}

Result<RemoteDeckDetails, SyncBundleError> new_remote_deck_details(
    OptionalText title, OptionalText deck_name, std::optional<std::uint64_t> card_count,
    std::optional<std::uint64_t> audio_file_count, std::optional<std::uint64_t> managed_audio_file_count,
    std::vector<OptionalText> audio_formats) {
  auto checked_title = optional_field("title", std::move(title));
  if (!checked_title) return Err{std::move(checked_title.error())};
  auto checked_name = optional_field("deck_name", std::move(deck_name));
  if (!checked_name) return Err{std::move(checked_name.error())};
  auto formats = normalize_audio_formats(std::move(audio_formats));
  if (!formats) return Err{std::move(formats.error())};
  // Managed files are counted as part of all audio files, so the smaller number wins: 12 managed
  // of 10 in all becomes 10. With either count unknown there is nothing to compare, and both stay
  // as they came.
  if (audio_file_count && managed_audio_file_count)
    managed_audio_file_count = std::min(*managed_audio_file_count, *audio_file_count);
  return RemoteDeckDetails{std::move(*checked_title), std::move(*checked_name), card_count,
                           audio_file_count,          managed_audio_file_count, std::move(*formats)};
}

// new_remote_deck_details stores a blank title as absent, so such a deck falls back to its deck
// name here.
OptionalText remote_deck_display_name(const RemoteDeckDetails& details) {
  return details.title ? details.title : details.deck_name;
}

// Unlike the study-history hash added by remote_deck_with_study_history, the content hash is
// required. The details are taken as already checked by their own constructor.
Result<RemoteDeck, SyncBundleError> new_remote_deck(std::string deck_uuid, OptionalText revision,
                                                    DeckVisibility visibility, OptionalText owner_identity,
                                                    OptionalText content_bundle_hash,
                                                    RemoteDeckDetails details) {
  auto checked_revision = required_field("revision", std::move(revision));
  if (!checked_revision) return Err{std::move(checked_revision.error())};
  auto owner = required_field("owner_identity", std::move(owner_identity));
  if (!owner) return Err{std::move(owner.error())};
  auto content_hash = required_field("content_bundle_hash", std::move(content_bundle_hash));
  if (!content_hash) return Err{std::move(content_hash.error())};
  return RemoteDeck{std::move(deck_uuid), std::move(*checked_revision), visibility,
                    std::move(*owner),    std::move(*content_hash),     std::move(details)};
}

// Both added texts are optional, so a deck without study history still gives a record, with no
// hash in it.
Result<RemoteDeckWithHistory, SyncBundleError> remote_deck_with_study_history(
    RemoteDeck deck, OptionalText study_history_bundle_hash, OptionalText last_upload_device_name) {
  auto history_hash = optional_field("study_history_bundle_hash", std::move(study_history_bundle_hash));
  if (!history_hash) return Err{std::move(history_hash.error())};
  auto device = optional_field("last_upload_device_name", std::move(last_upload_device_name));
  if (!device) return Err{std::move(device.error())};
  return RemoteDeckWithHistory{std::move(deck), std::move(*history_hash), std::move(*device)};
}

std::string server_text_for_display(std::string_view text) {
  return shorten_text(text, kServerTextDisplayLimit);
}

std::string account_display_label(std::string_view identity) {
  constexpr std::string_view kPrefix = "acct:";
  if (!identity.starts_with(kPrefix)) return server_text_for_display(identity);
  const std::string_view rest = identity.substr(kPrefix.size());
  // Each of these cases would give a misleading handle: "acct:" would become a lone "@",
  // "acct:@name" would start with two, and "acct:name" has no instance.
  if (rest.empty() || rest.front() == '@' || rest.find('@') == std::string_view::npos)
    return server_text_for_display(identity);
  // The "@" is added before shortening, so it counts towards the display limit.
  return server_text_for_display("@" + std::string(rest));
}

}  // namespace brelin
