/*
 * Builds the requests for opening a deck, exporting a bundle and restoring one, and prepares
 * filter and folder texts for the toolkit. Each builder translates its filter first and then
 * adapts the patterns for Linux. The functions keep no state.
 */
#include "dialogs/file_choosers.h"

#include <utility>

#include "common/text.h"
#include "settings/translations.h"

namespace brelin {
namespace {

constexpr std::string_view kDeckFilter = "Brelin deck (*.brelin-deck)|*.brelin-deck|All files (*.*)|*.*";
constexpr std::string_view kBundleFilter = "Brelin deck bundle (*.zip)|*.zip|All files (*.*)|*.*";

// Translation comes first because the message is looked up by its original text, which still
// contains "*.*".
std::string translated_filter(Language language, std::string_view filter) {
  return all_files_pattern_for_linux(translate_message(language, filter));
}

}  // namespace

FileChooserRequest deck_file_to_open_chooser(Language language, const std::filesystem::path& start_folder,
                                             std::string file_name) {
  return {FileChooserMode::OpenOrNew,
          translate_message(language, "Open a deck file"),
          translated_filter(language, kDeckFilter),
          start_folder,
          std::move(file_name),
          translate_message(language, "Open"),
          translate_message(language, "Cancel")};
}

FileChooserRequest bundle_export_chooser(Language language, const std::filesystem::path& start_folder,
                                         std::string file_name, std::string title) {
  return {FileChooserMode::SaveWithOverwritePrompt,
          std::move(title),
          translated_filter(language, kBundleFilter),
          start_folder,
          std::move(file_name),
          translate_message(language, "Save"),
          translate_message(language, "Cancel")};
}

FileChooserRequest bundle_to_restore_chooser(Language language, const std::filesystem::path& start_folder) {
  return {FileChooserMode::Open,
          translate_message(language, "Restore full deck"),
          translated_filter(language, kBundleFilter),
          start_folder,
          "",
          translate_message(language, "Open"),
          translate_message(language, "Cancel")};
}

std::string all_files_pattern_for_linux(std::string_view filter) {
  // Fields alternate description, pattern; only the patterns (odd fields) change.
  std::string result;
  // "All files (*.*)|*.*" becomes "All files (*.*)|*": field 0 is a description and stays, field 1
  // is a pattern and changes.
  std::size_t field = 0;
  for (std::size_t start = 0;; ++field) {
    const std::size_t bar = filter.find('|', start);
    // Without a further bar the count is npos, which takes the rest of the text.
    const std::string_view text = filter.substr(start, bar == std::string_view::npos ? bar : bar - start);
    // Only a field that is exactly "*.*" changes; "*.zip" is copied as it is.
    result += (field % 2 == 1 && text == "*.*") ? std::string_view("*") : text;
    if (bar == std::string_view::npos) break;
    // Bars are copied only between fields, so the number of fields stays the same, empty ones
    // included.
    result += '|';
    start = bar + 1;
  }
  return result;
}

std::optional<std::string> start_folder_text(const std::filesystem::path& start_folder) {
  // native() gives the path's own bytes, which on Linux need not be UTF-8, hence the check.
  const std::string& text = start_folder.native();
  if (text.empty() || !is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace brelin
