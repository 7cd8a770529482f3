#include "settings/message_arguments.h"

#include "common/text.h"

namespace brelin::message_detail {

MessageArgument path_arg(std::string_view name, const std::filesystem::path& value) {
  return {name, to_valid_utf8_lossy(value.native())};
}

}  // namespace brelin::message_detail
