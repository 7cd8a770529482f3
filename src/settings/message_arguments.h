// Small helpers the message builders share: rendering values by kind and choosing counted templates.
// Internal to the settings texts; not meant for callers outside src/settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/language.h"
#include "settings/translations.h"

namespace brelin::message_detail {

inline MessageArgument text_arg(std::string_view name, std::string_view value) {
  return {name, std::string(value)};
}

inline MessageArgument count_arg(std::string_view name, std::uint64_t value) {
  return {name, std::to_string(value)};
}

inline MessageArgument signed_arg(std::string_view name, std::int64_t value) {
  return {name, std::to_string(value)};
}

// A value from outside the program (a path, a title, a server's text), shortened
// (shorten_outside_value) so that it never pushes the message's own words out of its box.
MessageArgument outside_arg(std::string_view name, std::string_view value);

// A path's text as boxes and labels show it: a long one keeps its start and its file name around "…"
// (shorten_path_for_display), so the box stays on the screen. Messages written to files take text_arg.
MessageArgument shown_path_arg(std::string_view name, std::string_view path_text);

// shown_path_arg of the path's bytes as UTF-8, each invalid sequence shown as U+FFFD.
MessageArgument path_arg(std::string_view name, const std::filesystem::path& value);

inline std::string_view translated(Language language, std::string_view key) {
  return lookup_translation(language_code(language), key);
}

// The singular for exactly 1, the plural otherwise, already in `language`.
inline std::string_view counted(Language language, std::string_view singular, std::string_view plural,
                                std::uint64_t count) {
  return lookup_plural_translation(language_code(language), singular, plural, count);
}

// A template with a single text value.
inline std::string fill_text(Language language, std::string_view message_template, std::string_view name,
                             std::string_view value) {
  return translate_message(language, message_template, {text_arg(name, value)});
}

// A template with a single value from outside the program.
inline std::string fill_outside(Language language, std::string_view message_template, std::string_view name,
                                std::string_view value) {
  return translate_message(language, message_template, {outside_arg(name, value)});
}

// A template with a single path's text (shown_path_arg).
inline std::string fill_shown_path(Language language, std::string_view message_template,
                                   std::string_view name, std::string_view path_text) {
  return translate_message(language, message_template, {shown_path_arg(name, path_text)});
}

// A counted template pair whose count both chooses the form and fills the placeholder `name`.
inline std::string fill_counted(Language language, std::string_view singular, std::string_view plural,
                                std::string_view name, std::uint64_t count) {
  return translate_counted_message(language, singular, plural, count, {count_arg(name, count)});
}

}  // namespace brelin::message_detail
