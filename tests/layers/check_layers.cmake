# Keeps the layers of src/ apart, by reading the includes and the library source lists:
#  - the engine (what corvane-cli links) includes nothing of the desktop program or the command line;
#  - inside analysis/, only the generation run reaches into the other subsystems; the other files
#    include analysis/, platform/ (without the toolkit) and the templates only;
#  - platform/ is the bottom: it includes nothing above it;
#  - the scanning primitives and the PureBasic reader (analysis/scan.h, analysis/pb_reader.h) may be
#    included by every layer above platform/;
#  - migrate/ (the #PB_Any conversion, beyond the generation) is of the engine and stands beside
#    the generation: it includes analysis/, project/, platform/, itself, the backup with history
#    (generate/backup.h, so a conversion backs files up as a run does) and the replacing of files
#    as one unit (generate/replace_unit.h, which a run recovers), and none of the
#    generation's folders includes it;
#  - report/ (what corvane-cli report finds, beyond the generation) is of the engine and stands
#    beside it too: it includes analysis/, generate/, platform/ and itself, and none of the
#    generation's folders includes it;
#  - each library of src/CMakeLists.txt holds only files of its own side;
#  - nothing outside platform/toolkit/wx/ includes a wx header.
# Usage: cmake -DSOURCE_DIR=<repository>/src -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<repository>/src")
endif()

# Paths relative to src/ that belong to the desktop program or the command-line front end.
set(DESKTOP_PATTERN
    "^(app/|dialogs/|cli/|resources/|platform/toolkit/|platform/image/|rename/replace_dialog\\.|project/project_commands\\.)")
# The generation run: the one file of analysis/ that calls every subsystem.
set(RUN_PATTERN "^analysis/generation_run\\.(h|cpp)$")
set(ANALYSIS_MAY_INCLUDE "^(analysis/|platform/|generate/templates\\.h$)")
# What every layer above platform/ may include to read PureBasic source.
set(READER_PATTERN "^analysis/(scan|pb_reader)\\.h$")
# The folders of the generation itself, which know nothing of the migration.
set(GENERATION_PATTERN "^(analysis/|collect/|generate/|rename/|project/)")
set(MIGRATE_MAY_INCLUDE "^(analysis/|project/|platform/|migrate/|generate/(backup|replace_unit)\\.h$)")
set(REPORT_MAY_INCLUDE "^(analysis/|generate/|platform/|report/)")

set(FAULTS "")
macro(fault text)
  string(APPEND FAULTS "  ${text}\n")
endmacro()

function(quoted_includes file out)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" target "${line}")
    list(APPEND result "${target}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE FILES RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT FILES)
if(NOT FILES)
  message(FATAL_ERROR "check_layers: no sources under ${SOURCE_DIR}")
endif()

foreach(file IN LISTS FILES)
  if(NOT file MATCHES "^platform/toolkit/wx/")
    file(STRINGS "${SOURCE_DIR}/${file}" wx_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]wx/")
    if(wx_lines)
      fault("${file} includes a wx header")
    endif()
  endif()
  if(file MATCHES "${DESKTOP_PATTERN}")
    continue()
  endif()
  quoted_includes("${file}" includes)
  foreach(target IN LISTS includes)
    if(file MATCHES "^platform/" AND NOT target MATCHES "^platform/")
      fault("${file} (platform) includes ${target}; platform/ is the bottom layer")
    elseif(target MATCHES "${READER_PATTERN}")
      # The reader of PureBasic source is for every layer above platform/.
    elseif(target MATCHES "${DESKTOP_PATTERN}")
      fault("${file} (engine) includes ${target}")
    elseif(file MATCHES "^analysis/" AND NOT file MATCHES "${RUN_PATTERN}"
           AND NOT target MATCHES "${ANALYSIS_MAY_INCLUDE}")
      fault("${file} (analysis) includes ${target}; only the generation run reaches that far")
    elseif(target MATCHES "^platform/toolkit/")
      fault("${file} includes the toolkit ${target}")
    elseif(file MATCHES "^migrate/" AND NOT target MATCHES "${MIGRATE_MAY_INCLUDE}")
      fault("${file} (migrate) includes ${target}; the migration stands beside the generation")
    elseif(file MATCHES "${GENERATION_PATTERN}" AND target MATCHES "^migrate/")
      fault("${file} includes ${target}; only the front ends use the migration")
    elseif(file MATCHES "^report/" AND NOT target MATCHES "${REPORT_MAY_INCLUDE}")
      fault("${file} (report) includes ${target}; the report stands beside the generation")
    elseif(file MATCHES "${GENERATION_PATTERN}|^migrate/" AND target MATCHES "^report/")
      fault("${file} includes ${target}; only the front ends use the report")
    endif()
  endforeach()
endforeach()

# The side each library of src/CMakeLists.txt may hold: engine, run, command line or desktop.
file(READ "${SOURCE_DIR}/CMakeLists.txt" LISTS_TEXT)
string(REGEX MATCHALL "add_library\\([^)]*\\)" LIBRARIES "${LISTS_TEXT}")
set(SEEN "")
foreach(library IN LISTS LIBRARIES)
  string(REGEX REPLACE "^add_library\\([ \t\n]*([A-Za-z0-9_]+).*$" "\\1" name "${library}")
  list(APPEND SEEN "${name}")
  string(REGEX MATCHALL "[A-Za-z0-9_/.]+\\.cpp" sources "${library}")
  foreach(source IN LISTS sources)
    if(name STREQUAL "corvane_engine")
      if(source MATCHES "${DESKTOP_PATTERN}" OR source MATCHES "${RUN_PATTERN}")
        fault("library ${name} holds ${source}, which is not of the engine")
      endif()
    elseif(name STREQUAL "corvane_run")
      if(NOT source MATCHES "${RUN_PATTERN}")
        fault("library ${name} holds ${source}, which is not the generation run")
      endif()
    elseif(name STREQUAL "corvane_cli_lib")
      if(NOT source MATCHES "^cli/")
        fault("library ${name} holds ${source}, which is not of the command line")
      endif()
    elseif(source MATCHES "^cli/" OR NOT source MATCHES "${DESKTOP_PATTERN}")
      fault("library ${name} holds ${source}, which is not of the desktop program")
    endif()
  endforeach()
endforeach()
foreach(name corvane_engine corvane_run corvane_cli_lib corvane_app)
  if(NOT name IN_LIST SEEN)
    fault("src/CMakeLists.txt defines no library ${name}")
  endif()
endforeach()

if(FAULTS)
  message(FATAL_ERROR "Layer rules broken:\n${FAULTS}")
endif()
list(LENGTH FILES count)
message(STATUS "check_layers: ${count} files keep the layer rules")
