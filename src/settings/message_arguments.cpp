#include "settings/message_arguments.h"

#include "common/text.h"

namespace brelin::message_detail {

MessageArgument outside_arg(std::string_view name, std::string_view value) {
  return {name, shorten_outside_value(value)};
}

MessageArgument path_arg(std::string_view name, const std::filesystem::path& value) {
  return {name, shorten_outside_value(to_valid_utf8_lossy(value.native()))};
}

}  // namespace brelin::message_detail
