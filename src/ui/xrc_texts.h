// The XRC texts of the main window and the dialogs, compiled into the program.
//
// Each text is the whole UTF-8 document of resources/xrc/<name>.xrc, byte for byte, including its final
// newline. The definitions are generated at build time from the names in src/ui/CMakeLists.txt; each dialog
// declares its own text beside it (BRELIN_DECLARE_XRC_DIALOG in ui/xrc_dialogs.h). The texts are constants
// that live for the whole run and may be read from any thread.
#pragma once

#include <string_view>

namespace brelin::xrc_texts {

extern const std::string_view main_window;

}  // namespace brelin::xrc_texts
