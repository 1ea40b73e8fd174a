# Keeps the layers of src/ apart, by reading the includes and the library source lists:
#  - the engine (what corvane-cli links) includes nothing of the desktop program or the command line;
#  - inside analysis/, only the generation run reaches into the other subsystems; the other files
#    include analysis/, platform/ (without the toolkit) and the templates only;
#  - platform/ is the bottom: it includes nothing above it;
#  - the scanning primitives and the PureBasic reader (analysis/scan.h, analysis/pb_reader.h) may be
#    included by every layer above platform/;
#  - migrate/ (converting a project, beyond the generation) is of the engine and stands beside
#    the generation: it includes analysis/, pbany/, project/, platform/, itself, the backup with
#    history and the unit of replaced files (generate/backup.h, generate/replace_unit.h), and none
#    of the generation's folders includes it;
#  - pbany/ (what is known of #PB_Any objects) stands on analysis/ and platform/, for the run and
#    migrate/ alike;
#  - check/ (reading a written project as the compiler would, and what corvane-cli report finds)
#    includes analysis/, pbany/, generate/, platform/ and itself;
#  - outcome/ (how a finished run is told outside its log) includes analysis/ and itself, and only
#    the front ends include it;
#  - each library of src/CMakeLists.txt holds only files of its own side;
#  - nothing outside platform/toolkit/wx/ includes a wx header, and only the desktop program's start
#    (app/main_gui.cpp) includes the wx toolkit;
#  - outside platform/, a header in angle brackets is one of the C++ standard library's: the OS's
#    headers (<unistd.h>, <windows.h>, <sys/...>) and third-party ones (<gtk/...>, <png.h>) stay
#    below the platform's interfaces.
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
set(ANALYSIS_MAY_INCLUDE "^(analysis/|pbany/|platform/|generate/templates\\.h$)")
# What every layer above platform/ may include to read PureBasic source.
set(READER_PATTERN "^analysis/(scan|pb_reader)\\.h$")
# The folders of the generation itself, which know nothing of the migration.
set(GENERATION_PATTERN "^(analysis/|collect/|generate/|rename/|project/)")
set(MIGRATE_MAY_INCLUDE
    "^(analysis/|pbany/|project/|platform/|migrate/|generate/(backup|replace_unit)\\.h$)")
set(PBANY_MAY_INCLUDE "^(analysis/|platform/|pbany/)")
set(CHECK_MAY_INCLUDE "^(analysis/|pbany/|generate/|platform/|check/)")
set(OUTCOME_MAY_INCLUDE "^(analysis/|outcome/)")

# The one file outside platform/ that may create the wx toolkit.
set(WX_TOOLKIT_USER "^app/main_gui\\.cpp$")
# The headers of the C++ standard library (C++20), the only angle-bracket includes above platform/.
set(STANDARD_HEADERS
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
    cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
    csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
    exception execution filesystem format forward_list fstream functional future initializer_list
    iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
    mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
    string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version)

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
  if(NOT file MATCHES "^platform/")
    file(STRINGS "${SOURCE_DIR}/${file}" angle_lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS angle_lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*$" "\\1" header "${line}")
      if(NOT header IN_LIST STANDARD_HEADERS AND NOT header MATCHES "^wx/")
        fault("${file} includes <${header}>; the OS and other libraries are reached through platform/")
      endif()
    endforeach()
    quoted_includes("${file}" toolkit_includes)
    foreach(target IN LISTS toolkit_includes)
      if(target MATCHES "^platform/toolkit/wx/" AND NOT file MATCHES "${WX_TOOLKIT_USER}")
        fault("${file} includes the wx toolkit ${target}; only the desktop program's start does")
      endif()
    endforeach()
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
    elseif(file MATCHES "^pbany/" AND NOT target MATCHES "${PBANY_MAY_INCLUDE}")
      fault("${file} (pbany) includes ${target}; it stands on analysis/ and platform/ only")
    elseif(file MATCHES "^check/" AND NOT target MATCHES "${CHECK_MAY_INCLUDE}")
      fault("${file} (check) includes ${target}; the checks stand beside the generation")
    elseif(file MATCHES "^outcome/" AND NOT target MATCHES "${OUTCOME_MAY_INCLUDE}")
      fault("${file} (outcome) includes ${target}; it tells how a run ended, nothing more")
    elseif(target MATCHES "^outcome/" AND NOT file MATCHES "^outcome/")
      fault("${file} includes ${target}; only the front ends tell how a run ended")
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
