// The "Label: value" rows of the sync text reports. Internal to the sync module.
#pragma once

#include <string>
#include <string_view>

#include "engine/deck_format.h"
#include "settings/language.h"
#include "settings/translations.h"
#include "sync/sync_remote_records.h"

namespace brelin::sync_report {

inline std::string_view translated(Language language, std::string_view english) {
  return lookup_translation(language_code(language), english);
}

// A line of its own: the translated text and a line feed.
inline void line(std::string& out, Language language, std::string_view english) {
  out.append(translated(language, english)).push_back('\n');
}

// The translated label, ": ", the value as given and a line feed.
inline void row(std::string& out, Language language, std::string_view label, std::string_view value) {
  out.append(translated(language, label)).append(": ").append(value).push_back('\n');
}

// A row whose value came from the server, shortened for display.
inline void server_row(std::string& out, Language language, std::string_view label, std::string_view value) {
  row(out, language, label, server_text_for_display(value));
}

// A row whose value is a fixed text, translated too.
inline void fixed_row(std::string& out, Language language, std::string_view label, std::string_view value) {
  row(out, language, label, translated(language, value));
}

// The visibility word: "Public", "Unlisted" or "Private", translated.
inline std::string_view visibility_word(Language language, DeckVisibility visibility) {
  switch (visibility) {
    case DeckVisibility::Public:
      return translated(language, "Public");
    case DeckVisibility::Unlisted:
      return translated(language, "Unlisted");
    case DeckVisibility::Private:
      break;
  }
  return translated(language, "Private");
}

}  // namespace brelin::sync_report
