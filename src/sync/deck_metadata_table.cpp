/*
 * Builds the deck's properties text by appending rows to one string in a fixed order: version,
 * UUID and visibility, then the entries of kMetadataRows, then the audio setting.
 */
#include "sync/deck_metadata_table.h"

#include <array>
#include <string_view>

#include "sync/sync_report_rows.h"

namespace brelin {

namespace {

struct MetadataRow {
  std::string_view label;
  std::string_view key;
};

// The array order is the order of the rows in the text. A size larger than the list would still
// compile and add rows with empty labels.
constexpr std::array<MetadataRow, 8> kMetadataRows{{
    {"Title", "title"},
    {"Author", "author"},
    {"Description", "description"},
    {"URL", "url"},
    {"Prompt voice", "prompt_voice"},
    {"Prompt voice engine", "prompt_voice_engine"},
    {"Response voice", "response_voice"},
    {"Response voice engine", "response_voice_engine"},
}};

}  // namespace

std::string deck_metadata_table(Language language, const Deck& deck) {
  const std::string_view none = sync_report::translated(language, "None");
  std::string out;
  // The version is derived, not read: a deck without the metadata header counts as version 1.
  sync_report::row(out, language, "Deck version", deck.has_metadata_header ? "2" : "1");
  sync_report::row(out, language, "Deck UUID", get_deck_uuid(deck).value_or(std::string(none)));
  sync_report::row(out, language, "Visibility",
                   sync_report::visibility_word(language, get_deck_visibility(deck)));
  for (const MetadataRow& metadata : kMetadataRows) {
    // An absent key keeps its row, so the row count never changes.
    sync_report::row(out, language, metadata.label,
                     get_deck_metadata_value(deck, metadata.key).value_or(none));
  }
  sync_report::fixed_row(out, language, "Audio generation",
                         is_deck_audio_generation_disabled(deck) ? "Disabled" : "Allowed");
  return out;
}

}  // namespace brelin
