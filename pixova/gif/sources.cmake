# GIF decoder sources, added to PIXOVA_PART_SOURCES.
set(GIF_DECODER_SOURCES
    pixova/gif/gif_decode.cpp
    pixova/gif/gif_rows.cpp
    pixova/gif/gif_screen.cpp
    pixova/gif/gif_state.cpp
)
list(APPEND PIXOVA_PART_SOURCES ${GIF_DECODER_SOURCES})
