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
  add_custom_target(corvane_cli_man ALL DEPENDS ${cli_man})
  install(FILES ${cli_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
else()
  message(STATUS "help2man not found: the corvane-cli(1) man page is not made")
endif()

install(FILES ${CORVANE_GENERATED_DIR}/copyright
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
  install(FILES ${PROJECT_SOURCE_DIR}/docs/corvane.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
  install(FILES ${CORVANE_GENERATED_DIR}/copyright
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
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Code generator for the event handling of PureBasic programs")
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
set(CPACK_DEBIAN_CLI_PACKAGE_NAME corvane-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION
  "Code generator for the event handling of PureBasic programs (command line)
 corvane-cli reads the forms of a PureBasic project and writes the event-handling
 code around them, without a window, for build scripts and CI.")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS corvane-cli)
set(CPACK_COMPONENT_GUI_DESCRIPTION
  "Code generator for the event handling of PureBasic programs
 corvane reads the forms of a PureBasic project and writes the event-handling
 code around them: constants, dispatcher, handler procedures and main program.")
include(CPack)
