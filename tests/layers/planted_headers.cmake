# Plants one forbidden include at a time into a copy of src/ and expects the layer check to name it:
# the OS's and other libraries' headers outside platform/, the wx toolkit outside the desktop
# program's start.
# Usage: cmake -DSOURCE_DIR=<repository>/src -DWORK_DIR=<scratch> -P planted_headers.cmake
cmake_minimum_required(VERSION 3.20)
set(CHECK "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")
# Each case: the file that gets the line | the line | a word the fault must name.
set(CASES
    "generate/backup.cpp|#include <unistd.h>|<unistd.h>"
    "generate/backup.cpp|#include <windows.h>|<windows.h>"
    "generate/backup.cpp|#include <gtk/gtk.h>|<gtk/gtk.h>"
    "analysis/scan.cpp|#include <sys/stat.h>|<sys/stat.h>"
    "collect/images_fonts.cpp|  #  include <png.h>|<png.h>"
    "app/settings.cpp|#include <dlfcn.h>|<dlfcn.h>"
    "app/settings.cpp|#include \"platform/toolkit/wx/wx_toolkit.h\"|wx toolkit")
set(FAILED "")
foreach(case IN LISTS CASES)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 word)
  set(copy "${WORK_DIR}/planted_src")
  file(REMOVE_RECURSE "${copy}")
  file(COPY "${SOURCE_DIR}/" DESTINATION "${copy}")
  if(NOT EXISTS "${copy}/${file}")
    message(FATAL_ERROR "planted_headers: no ${file} to plant into")
  endif()
  file(APPEND "${copy}/${file}" "\n${line}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${out}${err}" "${word}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    string(APPEND FAILED "  ${line} in ${file} was not named (exit ${result})\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}/planted_src")
if(FAILED)
  message(FATAL_ERROR "The layer check let planted includes pass:\n${FAILED}")
endif()
