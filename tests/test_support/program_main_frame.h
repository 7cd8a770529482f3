// The main frame record as the program builds it: with the command table's enable-state items, so tests of
// the menus see the items the program switches. For GUI tests only (needs wx).
#pragma once

#include "commands/command_table.h"
#include "ui/main_frame.h"

namespace brelin::test {

inline MainFrame build_program_main_frame(const MainWindowXrc& window) {
  return build_main_frame(window, menu_flag_items());
}

}  // namespace brelin::test
