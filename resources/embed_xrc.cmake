# Writes a C++ source that carries the XRC texts as string literals, so the program never reads them from disk.
#
#   cmake -DXRC_DIR=<folder> -DNAMES=<name,name,...> -DOUTPUT=<file.cpp> -P embed_xrc.cmake
#
# Each <name>.xrc in XRC_DIR becomes `const std::string_view <name>` in namespace brelin::xrc_texts, declared
# (and so given external linkage) here too: the main window's in ui/xrc_texts.h, each dialog's beside the dialog.
# The output is only rewritten when its content changes, so an untouched build stays untouched.
cmake_minimum_required(VERSION 3.25)

foreach(required XRC_DIR NAMES OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_xrc.cmake needs -D${required}=...")
  endif()
endforeach()

set(delimiter "brelin_xrc")
string(REPLACE "," ";" names "${NAMES}")
set(source "// Generated at build time from resources/xrc by resources/embed_xrc.cmake; do not edit.\n")
string(APPEND source "#include \"ui/xrc_texts.h\"\n\nnamespace brelin::xrc_texts {\n")
foreach(name IN LISTS names)
  file(READ "${XRC_DIR}/${name}.xrc" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${name}.xrc contains the raw-string delimiter )${delimiter}\"")
  endif()
  string(APPEND source "\nextern const std::string_view ${name};\n")
  string(APPEND source "const std::string_view ${name} = R\"${delimiter}(${text})${delimiter}\";\n")
endforeach()
string(APPEND source "\n}  // namespace brelin::xrc_texts\n")

file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
