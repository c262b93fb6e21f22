# Writes every file under ROOT/*/assets/ into OUT as a C++ string constant,
# and the list of their paths relative to ROOT (for example
# "render/assets/page.css") into NAMES, in the same order, so that a name can
# be checked and looked up while compiling.
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*/assets/*)
list(SORT files)
set(body "// Generated from the asset files; do not edit.\n#include <cstddef>\n#include <string_view>\nnamespace borvane::assets {\n")
set(table "")
set(names "")
set(i 0)
foreach(f IN LISTS files)
  file(READ ${ROOT}/${f} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR n "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "static const char a${i}[] = {${bytes}'\\0'};\n")
  string(APPEND table "  std::string_view(a${i}, ${n}),\n")
  string(APPEND names "  \"${f}\",\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "static const std::string_view table[] = {\n${table}};\n")
string(APPEND body "std::string_view content(std::size_t index) { return table[index]; }\n}\n")
file(WRITE ${OUT} "${body}")
set(header "// Generated from the asset files; do not edit.\n#pragma once\n#include <string_view>\nnamespace borvane::assets {\ninline constexpr std::string_view kNames[] = {\n${names}};\n}\n")
# Rewritten only when the list changes, so editing an asset's text does not
# recompile every page.
if(EXISTS ${NAMES})
  file(READ ${NAMES} old_header)
endif()
if(NOT old_header STREQUAL header)
  file(WRITE ${NAMES} "${header}")
endif()
