// The naming rules of full-deck bundles, shared by the writer (which stores only names a restore accepts),
// the reader and the restore: which entry names are safe, which names a deck entry implies, and the slug
// that names files made from a deck.
//
// Pure functions of their arguments: no state, no file access, any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelin {

// The names a bundle's deck entry implies: the deck file name, its stem (the sidecar folder's name) and the
// review database's file name.
struct DerivedNames {
  std::string deck_file_name;
  std::string stem;
  std::string review_db_name;
};

// None when the stem is empty, "." or "..", or not UTF-8.
std::optional<DerivedNames> derive_bundle_names(std::string_view deck_file_name);

// The last extension with its dot, ASCII letters lower-cased (".WAV" gives ".wav"); other bytes unchanged.
std::string ascii_lower_extension(const std::filesystem::path& path);

// The non-empty parts of an entry name between slashes ("a//b/" gives a, b).
std::vector<std::string> entry_name_components(std::string_view name);
std::filesystem::path path_of_components(const std::vector<std::string>& components);

// True when the path is relative, not empty and has no empty, "." or ".." component: joined to a folder, it
// stays below it.
bool is_safe_relative_path(const std::filesystem::path& path);

// True when the relative path's first component is `name` (and `name` is a normal component).
bool first_component_is(const std::filesystem::path& path, std::string_view name);

// True when `path` has one component and the extension "brelin-deck" in any ASCII case.
bool is_root_deck_entry(const std::filesystem::path& path);

// True when the first component of `entry` is exactly `sidecar_folder_name` and the extension is "wav" or
// "opus" in any ASCII case.
bool is_bundle_sidecar_audio_entry(const std::filesystem::path& entry, std::string_view sidecar_folder_name);

// The deck's stem ("deck" when missing or not UTF-8), trimmed of white space and made safe for file names;
// "deck" when nothing remains.
std::string deck_file_slug(const std::filesystem::path& deck);

// Why a restore would refuse the entry name `name` (the checks of its characters and components, in order),
// or none when it is acceptable. The text names the entry, e.g. "archive entry has an unsafe path: ../a".
std::optional<std::string> bundle_entry_name_problem(std::string_view name);

}  // namespace brelin
