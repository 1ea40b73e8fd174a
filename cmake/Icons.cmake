# corvane_icns(OUTPUT): a custom command that makes the macOS icon file OUTPUT from the program
# icon's PNGs under packaging/icons/ (iconutil on macOS, png2icns from icnsutils elsewhere).
# Sets CORVANE_ICNS_MADE to TRUE when a tool was found.
set(CORVANE_ICON_DIR ${PROJECT_SOURCE_DIR}/packaging/icons)

function(corvane_icns output)
  set(CORVANE_ICNS_MADE FALSE PARENT_SCOPE)
  if(APPLE)
    find_program(ICONUTIL iconutil)
    if(NOT ICONUTIL)
      return()
    endif()
    set(iconset ${CMAKE_CURRENT_BINARY_DIR}/corvane.iconset)
    set(copies)
    # iconutil's names: icon_NxN.png, and icon_NxN@2x.png for twice the pixels.
    foreach(pair "16x16;16x16" "32x32;16x16@2x" "32x32;32x32" "64x64;32x32@2x"
                 "128x128;128x128" "256x256;128x128@2x" "256x256;256x256")
      list(GET pair 0 size)
      list(GET pair 1 name)
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy
           ${CORVANE_ICON_DIR}/${size}/corvane.png ${iconset}/icon_${name}.png)
    endforeach()
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${iconset}
      ${copies}
      COMMAND ${ICONUTIL} -c icns -o ${output} ${iconset}
      DEPENDS ${CORVANE_ICON_DIR}/16x16/corvane.png ${CORVANE_ICON_DIR}/256x256/corvane.png
      VERBATIM)
  else()
    find_program(PNG2ICNS png2icns)
    if(NOT PNG2ICNS)
      return()
    endif()
    # The sizes the icns format holds.
    set(pngs)
    foreach(size 16 32 48 128 256)
      list(APPEND pngs ${CORVANE_ICON_DIR}/${size}x${size}/corvane.png)
    endforeach()
    add_custom_command(OUTPUT ${output}
      COMMAND ${PNG2ICNS} ${output} ${pngs}
      DEPENDS ${pngs}
      VERBATIM)
  endif()
  set(CORVANE_ICNS_MADE TRUE PARENT_SCOPE)
endfunction()
