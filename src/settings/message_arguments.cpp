/*
 * Builds message arguments whose values are shortened for display before they are stored.
 */
#include "settings/message_arguments.h"

#include "common/text.h"

namespace brelin::message_detail {

MessageArgument outside_arg(std::string_view name, std::string_view value) {
  return {name, shorten_outside_value(value)};
}

MessageArgument shown_path_arg(std::string_view name, std::string_view path_text) {
  return {name, shorten_path_for_display(path_text)};
}

MessageArgument path_arg(std::string_view name, const std::filesystem::path& value) {
  // Conversion comes before shortening, so the shortening works on valid UTF-8.
  return shown_path_arg(name, to_valid_utf8_lossy(value.native()));
}

}  // namespace brelin::message_detail
