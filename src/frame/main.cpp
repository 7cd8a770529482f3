/*
 * Passes the process arguments to the application's start and returns its result.
 */
#include "frame/app_init.h"

int main(int argc, char** argv) { return brelin::start_gui_application(argc, argv); }
