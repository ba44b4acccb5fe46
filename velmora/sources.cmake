# VELMORA sources.
# The loaders and the virtual screen (the art tools use these alone).
set(VELMORA_LOADER_SOURCES
    textart/text_core.cpp
    velmora/virtual_screen.cpp
    velmora/art_reader.cpp
    velmora/ansi_loader.cpp
    velmora/plain_loader.cpp
    velmora/runtime_error.cpp
    velmora/art_kind.cpp
)
# Everything but the program entry.
set(VELMORA_PART_SOURCES
    ${VELMORA_LOADER_SOURCES}
    velmora/text_screen.cpp
    velmora/file_list.cpp
    velmora/browser.cpp
    velmora/keyboard_handler.cpp
    velmora/view_scroll.cpp
    velmora/text_view.cpp
    velmora/miniature_view.cpp
    velmora/main_loop.cpp
)
set(VELMORA_MAIN_SOURCES
    velmora/velmora_main.cpp
)
set(VELMORA_INCLUDE_DIRS . velmora)

# velmora_title_source(OUT): writes the title screen's cells
# (velmora/assets/title.cells, 3680 bytes) as a C++ array into the build tree
# and sets OUT to that file, an absolute path.
function(velmora_title_source out)
    set(cells ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/assets/title.cells)
    set(source ${CMAKE_BINARY_DIR}/velmora_title_screen.cpp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cells})
    file(READ ${cells} hex HEX)
    string(LENGTH "${hex}" digits)
    if(NOT digits EQUAL 7360)
        message(FATAL_ERROR "${cells}: expected 3680 bytes")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    file(CONFIGURE OUTPUT ${source} CONTENT
"// Made by the build from velmora/assets/title.cells.
#include \"text_screen.h\"

const uint8_t title_screen[TITLE_BYTES] = {@bytes@};
" @ONLY)
    set(${out} ${source} PARENT_SCOPE)
endfunction()
