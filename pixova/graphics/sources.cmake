# Graphics-layer sources added to PIXOVA_PART_SOURCES. The layer's own list
# also builds the DOS diagnostic in tools/graphics.
set(GRAPHICS_LAYER_SOURCES
    pixova/graphics/graphics_state.cpp
    pixova/graphics/detect_adapter.cpp
    pixova/graphics/set_graphics_mode.cpp
    pixova/graphics/put_row.cpp
    pixova/graphics/window_routines.cpp
)
list(APPEND PIXOVA_PART_SOURCES ${GRAPHICS_LAYER_SOURCES})
