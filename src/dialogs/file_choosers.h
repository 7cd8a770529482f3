// The file choosers of the deck and bundle commands, as plain values.
//
// A flow builds a request with one of the builders and hands it to the UiPort (commands/ui_port.h), which
// shows the toolkit's file dialog and returns the chosen path. Filters are in the toolkit's wildcard form
// ("description|pattern|description|pattern"), descriptions translated. Everything here is wx-free and pure;
// any thread may call it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/language.h"

namespace brelin {

enum class FileChooserMode {
  // An existing file or a new name. GTK's open chooser cannot return a file that does not exist, and a new
  // name is how a new deck is made, so this is shown as a save chooser without the overwrite question.
  OpenOrNew,
  // An existing file.
  Open,
  // A file to write; the toolkit asks before an existing file is chosen.
  SaveWithOverwritePrompt,
};

struct FileChooserRequest {
  FileChooserMode mode = FileChooserMode::Open;
  std::string title{};
  std::string filter{};
  // Not set on the dialog when its text is not valid UTF-8 (the toolkit's default folder applies).
  std::filesystem::path start_folder{};
  // Empty leaves the name field empty.
  std::string file_name{};
  // The accept and cancel buttons' labels, translated; empty keeps the toolkit's. The deck chooser runs as a
  // save chooser, so the toolkit would label it "Save".
  std::string accept_label{};
  std::string cancel_label{};

  friend bool operator==(const FileChooserRequest&, const FileChooserRequest&) = default;
};

// "Open a deck file", deck files or all files, an existing deck or a new name.
FileChooserRequest deck_file_to_open_chooser(Language language, const std::filesystem::path& start_folder,
                                             std::string file_name);

// The export chooser; `title` comes translated from the caller ("Export full deck", "Export full deck with
// study history").
FileChooserRequest bundle_export_chooser(Language language, const std::filesystem::path& start_folder,
                                         std::string file_name, std::string title);

// "Restore full deck", bundles or all files, an existing file, no suggested name.
FileChooserRequest bundle_to_restore_chooser(Language language, const std::filesystem::path& start_folder);

// The filter with every pattern "*.*" written "*": on Linux "*.*" would hide files without an extension.
// Descriptions are left as they are.
std::string all_files_pattern_for_linux(std::string_view filter);

// The start folder as the text the dialog is given, or none when it is not valid UTF-8 or empty.
std::optional<std::string> start_folder_text(const std::filesystem::path& start_folder);

}  // namespace brelin
