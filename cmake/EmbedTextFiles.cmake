# Script mode: writes a C++ source that defines a table of {name, text} for files of the source tree, so the
# program carries them without reading anything at run time.
#   cmake -DOUTPUT=<file.cpp> -DHEADER=<include> -DTABLE=<qualified name> -DENTRY=<qualified type>
#         -DROOT=<dir> -DNAMES=<name,name,...> [-DEXTENSION=.js] -P EmbedTextFiles.cmake
# Each name is a path below ROOT without its extension (.svg unless EXTENSION says otherwise); the entries keep the
# order of NAMES.
if(NOT DEFINED EXTENSION)
  set(EXTENSION .svg)
endif()
string(REPLACE "," ";" NAMES "${NAMES}")
list(LENGTH NAMES count)
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS NAMES)
  file(READ "${ROOT}/${name}${EXTENSION}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "constexpr char kText${index}[] = {${bytes}'\\0'};\n")
  string(APPEND entries "    ${ENTRY}{\"${name}\", std::string_view(kText${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from files of resources/; do not edit.
#include \"${HEADER}\"

#include <array>
#include <string_view>

namespace {
${arrays}}  // namespace

const std::array<${ENTRY}, ${count}> ${TABLE} = {{
${entries}}};
")
# Rewritten only when the text changes, so an unchanged table is not compiled again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
