/*
 * Checks and derives names by working on text and std::filesystem paths alone.
 * bundle_entry_name_problem judges the raw entry name, because splitting it drops leading, doubled
 * and trailing slashes that the checks or the caller may still need to see. A name that passes can
 * be split and joined into a relative path, which the other predicates then compare with the names
 * derive_bundle_names takes from the deck file.
 */
#include <algorithm>
#include <iterator>

#include "backups/deck_bundle_names.h"
#include "common/ascii_text.h"
#include "common/file_name_safe.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "engine/deck_paths.h"
#include "platform/file_ops.h"

namespace brelin {

namespace {

// Decodes without checking the bytes, so the caller must have passed the component through
// is_valid_utf8 first, as bundle_entry_name_problem does.
bool has_forbidden_character(std::string_view component) {
  for (std::size_t at = 0; at < component.size();) {
    auto decoded = decode_utf8_at(component, at);
    if (is_unsafe_in_file_name(decoded.code_point)) return true;
    at += decoded.length;
  }
  return false;
}

// A drive ("C:") or any other Windows path prefix.
bool has_windows_prefix(std::string_view name) {
  auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return name.size() >= 2 && is_letter(name[0]) && name[1] == ':';
}

// True when the components, taken in order, ever lead above the root ("a/../../b").
bool climbs_above_root(const std::vector<std::string>& components) {
  // Depth below the root after each component: "a/../../b" goes 1, 0, -1 and is refused, while
  // "a/../b" goes 1, 0, 1 and is left to the stricter check for ".." components.
  long depth = 0;
  for (const auto& component : components) {
    if (component == "..") {
      if (--depth < 0) return true;
    } else if (component != ".") {
      ++depth;
    }
  }
  return false;
}

}  // namespace

std::string ascii_lower_extension(const std::filesystem::path& path) {
  // A name that only starts with a dot has no extension for std::filesystem, so ".wav" gives an
  // empty text here, not ".wav".
  return ascii_lowercase(path.extension().native());
}

bool is_safe_relative_path(const std::filesystem::path& path) {
  if (path.empty() || path.has_root_path()) return false;
  // A trailing slash shows up as an empty last part when a path is iterated, so "a/" is refused
  // here although "a" passes.
  return std::none_of(path.begin(), path.end(),
                      [](const auto& part) { return part.empty() || part == "." || part == ".."; });
}

std::vector<std::string> entry_name_components(std::string_view name) {
  std::vector<std::string> components;
  std::size_t start = 0;
  // The bound includes name.size() so that the text after the last slash gets its turn; a missing
  // slash sets end to the size, and start then passes it and ends the loop.
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (end > start) components.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::filesystem::path path_of_components(const std::vector<std::string>& components) {
  std::filesystem::path path;
  // Appending an absolute path would replace what was built so far; components from
  // entry_name_components hold no slash, so they only extend it.
  for (const auto& component : components) path /= component;
  return path;
}

bool first_component_is(const std::filesystem::path& path, std::string_view name) {
  auto first = path.begin();
  return first != path.end() && !path.has_root_path() && first->native() == name && name != "." &&
         name != "..";
}

std::optional<DerivedNames> derive_bundle_names(std::string_view deck_file_name) {
  std::filesystem::path deck(deck_file_name);
  auto stem = deck.stem().native();
  // stem() removes just the last extension, so "a.b.brelin-deck" has the stem "a.b".
  if (stem.empty() || stem == "." || stem == ".." || !is_valid_utf8(stem)) return std::nullopt;
  return DerivedNames{std::string(deck_file_name), stem, review_db_path_for_deck(deck).filename().native()};
}

std::optional<std::string> bundle_entry_name_problem(std::string_view name) {
  if (name.empty()) return "archive entry names must not be empty";
  auto shown = outside_text_for_message(name);
  if (name.find('\\') != std::string_view::npos)
    return "archive entry uses a backslash path separator: " + shown;
  auto components = entry_name_components(name);
  if (name.find('\0') != std::string_view::npos || name.front() == '/' || has_windows_prefix(name) ||
      components.empty() || climbs_above_root(components)) {
    return "archive entry has an unsafe path: " + shown;
  }
  // These checks run in this order because has_forbidden_character needs valid UTF-8. Any "." or
  // ".." is refused, even where the whole path would stay below the root.
  for (const auto& component : components) {
    if (component == "." || component == "..") return "archive entry has an unsafe path: " + shown;
    if (!is_valid_utf8(component)) return "archive entry is not valid Unicode: " + shown;
    if (has_forbidden_character(component))
      return "archive entry contains an unsupported path component: " + shown;
  }
  return std::nullopt;
}

bool is_root_deck_entry(const std::filesystem::path& path) {
  // A path that keeps its trailing slash counts two parts and fails, but one rebuilt from
  // components has lost the slash, so the caller must check for directories itself.
  if (std::distance(path.begin(), path.end()) != 1 || path.has_root_path()) return false;
  return ascii_lower_extension(path) == ".brelin-deck";
}

bool is_bundle_sidecar_audio_entry(const std::filesystem::path& entry, std::string_view sidecar_folder_name) {
  auto first = entry.begin();
  if (first == entry.end() || first->native() != sidecar_folder_name || sidecar_folder_name.empty() ||
      sidecar_folder_name == "." || sidecar_folder_name == "..") {
    return false;
  }
  // Depth is not looked at: with the folder "Spanish", both "Spanish/a.WAV" and
  // "Spanish/unit1/a.opus" count.
  const std::string extension = ascii_lower_extension(entry);
  return extension == ".wav" || extension == ".opus";
}

std::string deck_file_slug(const std::filesystem::path& deck) {
  auto stem = path_file_stem_text(deck).value_or("deck");
  std::string slug;
  push_file_name_safe_chars(trim_white_space(stem), slug);
  return slug.empty() ? std::string("deck") : slug;
}

}  // namespace brelin
