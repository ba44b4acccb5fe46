# VELMORA sources.
set(VELMORA_PART_SOURCES
    velmora/virtual_screen.cpp
    velmora/art_reader.cpp
    velmora/ansi_loader.cpp
    velmora/plain_loader.cpp
    velmora/runtime_error.cpp
    velmora/art_kind.cpp
)
set(VELMORA_MAIN_SOURCES
)
set(VELMORA_INCLUDE_DIRS . velmora)
