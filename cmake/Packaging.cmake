# Installing and packaging: corvane-cli and the desktop program with their man pages, the desktop
# entry, the icons, the AppStream metainfo and the copyright file; `cpack` in the build directory
# makes the Debian packages corvane-cli (no GUI libraries) and corvane.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/Icons.cmake)

set(CORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CORVANE_GENERATED_DIR ${PROJECT_BINARY_DIR}/packaging)
set(CORVANE_HAS_GUI FALSE)
if(TARGET corvane)
  set(CORVANE_HAS_GUI TRUE)
endif()

# --- The copyright file: its header, then LICENSE as the text of the program's licence.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${CORVANE_PACKAGING_DIR}/copyright.in)
file(READ ${CORVANE_PACKAGING_DIR}/copyright.in copyright_header)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence_text)
string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
# Continuation lines start with a blank; an empty line is written as " .".
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
file(CONFIGURE OUTPUT ${CORVANE_GENERATED_DIR}/copyright
  CONTENT "${copyright_header} ${licence_text}\n" @ONLY)

# --- Man pages and changelogs are installed compressed, as Debian wants them: gzip -9n leaves
# no name or time in the file, so the same input gives the same bytes.
find_program(GZIP gzip)
# corvane_gzip(SOURCE OUTPUT DEPENDS...): OUTPUT made from SOURCE at build time.
function(corvane_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} ${ARGN}
    VERBATIM)
endfunction()
if(NOT GZIP)
  message(STATUS "gzip not found: man pages and changelogs are installed uncompressed")
endif()

# The changelog of both packages.
set(changelog ${CORVANE_PACKAGING_DIR}/changelog)
if(GZIP)
  corvane_gzip(${changelog} ${CORVANE_GENERATED_DIR}/changelog.gz)
  add_custom_target(corvane_changelog ALL DEPENDS ${CORVANE_GENERATED_DIR}/changelog.gz)
  set(changelog ${CORVANE_GENERATED_DIR}/changelog.gz)
endif()

# --- corvane-cli(1), made from the program's own --help and --version.
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(cli_man ${CORVANE_GENERATED_DIR}/corvane-cli.1)
  # A section per command, from each command's --help.
  set(cli_man_commands ${CORVANE_GENERATED_DIR}/corvane-cli-commands.h2m)
  add_custom_command(OUTPUT ${cli_man}
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:corvane-cli> -DOUTPUT=${cli_man_commands}
            -P ${PROJECT_SOURCE_DIR}/src/cli/man_commands.cmake
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr
            --name "write the event handling of PureBasic forms, without a window"
            --include ${cli_man_commands}
            --output ${cli_man} $<TARGET_FILE:corvane-cli>
    DEPENDS corvane-cli ${PROJECT_SOURCE_DIR}/src/cli/man_commands.cmake
    VERBATIM)
  if(GZIP)
    corvane_gzip(${cli_man} ${cli_man}.gz)
    set(cli_man ${cli_man}.gz)
  endif()
  add_custom_target(corvane_cli_man ALL DEPENDS ${cli_man})
  install(FILES ${cli_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
else()
  message(STATUS "help2man not found: the corvane-cli(1) man page is not made")
endif()

install(FILES ${CORVANE_GENERATED_DIR}/copyright ${changelog}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane-cli COMPONENT cli)

# --- The desktop program's files.
if(CORVANE_HAS_GUI AND NOT APPLE)
  install(FILES ${CORVANE_PACKAGING_DIR}/corvane.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT gui)
  install(FILES ${CORVANE_PACKAGING_DIR}/org.corvane.corvane.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT gui)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CORVANE_PACKAGING_DIR}/icons/${size}x${size}/corvane.png
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps COMPONENT gui)
  endforeach()
  set(gui_man ${PROJECT_SOURCE_DIR}/docs/corvane.1)
  if(GZIP)
    corvane_gzip(${gui_man} ${CORVANE_GENERATED_DIR}/corvane.1.gz)
    set(gui_man ${CORVANE_GENERATED_DIR}/corvane.1.gz)
    add_custom_target(corvane_gui_man ALL DEPENDS ${gui_man})
  endif()
  install(FILES ${gui_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
  install(FILES ${CORVANE_GENERATED_DIR}/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane COMPONENT gui)
endif()

# The macOS bundle's icon is made inside the bundle's target; elsewhere it is made here, so that the
# drawing and the tool are checked on every build.
if(NOT APPLE)
  corvane_icns(${CORVANE_GENERATED_DIR}/corvane.icns)
  if(CORVANE_ICNS_MADE)
    add_custom_target(corvane_icns ALL DEPENDS ${CORVANE_GENERATED_DIR}/corvane.icns)
  endif()
endif()

# --- Debian packages, one per component.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Corvane developers <developers@corvane.org>")
# Each package has its own synopsis, the first line of its description; CPack would put a
# CPACK_PACKAGE_DESCRIPTION_SUMMARY before both, so it is left unset.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL cli)
if(CORVANE_HAS_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE corvane)
# The description's lines are written without a leading blank: CPack adds the one Debian wants,
# and a line that has one already would be shown verbatim.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME corvane-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION
  "event-handling code generator for PureBasic forms, command line
corvane-cli reads the form code of a PureBasic project and writes the
event-handling side of the program around it: constants, dispatcher, handler
procedures and main program. It runs without a window, for build scripts, CI
and IDE tools, and can check that the generated code is up to date.")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS corvane-cli)
set(CPACK_COMPONENT_GUI_DESCRIPTION
  "event-handling code generator for PureBasic forms, desktop program
corvane reads the form code of a PureBasic project and writes the
event-handling side of the program around it: constants, dispatcher, handler
procedures and main program. Its window lists the project's forms and the log
of each run, and asks how renamed windows and gadgets are bound.")
include(CPack)
