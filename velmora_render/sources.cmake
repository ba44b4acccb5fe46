# The renderer's canvas and art formats (host only), on nothing of the board's.
set(VELMORA_RENDER_SOURCES
    textart/text_core.cpp
    velmora_render/canvas.cpp
    velmora_render/sauce.cpp
    velmora_render/art_load.cpp
    velmora_render/text_art.cpp
    velmora_render/utf8_text.cpp
    velmora_render/art_frames.cpp
    velmora_render/binary_art.cpp
    velmora_render/xbin_art.cpp
    velmora_render/adf_art.cpp
    velmora_render/idf_art.cpp
    velmora_render/tundra_art.cpp
)
set(VELMORA_RENDER_INCLUDE_DIRS velmora_render)
