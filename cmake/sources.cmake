# Source lists shared by the host build and the DOS build. Paths are relative
# to the project root; each build prefixes its own root variable.

# PIXOVA's Parts, everything but the program entry.
set(PIXOVA_PART_SOURCES
    pixova/core/container.cpp
    pixova/core/fatal.cpp
    pixova/graphics/palette.cpp
    pixova/graphics/dissolve.cpp
    pixova/graphics/text_mode.cpp
    pixova/maker/output_writer.cpp
    pixova/maker/command_line.cpp
    pixova/maker/information.cpp
    pixova/maker/list_file.cpp
    pixova/maker/text_helpers.cpp
    pixova/options/options.cpp
    pixova/viewer/show_picture.cpp
    pixova/viewer/slideshow.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/../pixova/graphics/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../pixova/gif/sources.cmake)

# PIXOVA's Parts on Linux and the web only: the causes of refusals and the
# pictures the maker converted.
set(PIXOVA_HOST_PART_SOURCES
    pixova/core/causes.cpp
    pixova/maker/converted.cpp
)

# The program entry of PIXOVA.
set(PIXOVA_MAIN_SOURCES
    pixova/main.cpp
)

# The entry's additions on Linux and the web: the options Linux users expect,
# --show, and the maker's look at its pictures.
set(PIXOVA_HOST_MAIN_SOURCES
    pixova/host_options.cpp
    pixova/host_pictures.cpp
)

# The native maker's conversion of pictures of today (PNG, JPEG, WebP, BMP,
# animated GIF) into GIFs for the VGA modes; on the page, in the converting
# maker's module (pixova-convert). The steps, which need the picture
# libraries, are a library of their own on Linux (pixova-convert.so).
set(PIXOVA_CONVERT_SOURCES
    pixova/host_convert.cpp
    pixova/convert/picture_kind.cpp
    pixova/convert/convert_library.cpp
)
set(PIXOVA_CONVERT_STEP_SOURCES
    pixova/convert/picture_read.cpp
    pixova/convert/picture_fit.cpp
    pixova/convert/picture_palette.cpp
    pixova/convert/picture_write.cpp
    pixova/convert/convert_steps.cpp
)

# Folders the Parts include from (the project root holds "pc/pc.h").
set(PART_INCLUDE_DIRS . pixova pixova/core pixova/graphics pixova/gif pixova/maker pixova/options
    pixova/viewer)

# VELMORA's Parts (VELMORA_PART_SOURCES) and, once it exists, its entry.
include(${CMAKE_CURRENT_LIST_DIR}/../velmora/sources.cmake)

# The renderer's art formats (VELMORA_RENDER_SOURCES), host only.
include(${CMAKE_CURRENT_LIST_DIR}/../velmora_render/sources.cmake)
