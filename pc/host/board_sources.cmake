# The board's source files, relative to pc/host, shared by the host build and
# the web build. BOARD_CORE_SOURCES is the machine and its display core,
# without the displays themselves, snapshot files, ZIP folders and Linux
# console; BOARD_PACK_SOURCES are the ZIP folders (they need the pack reader,
# pc/packs); BOARD_HOST_SOURCES adds what only Linux has (the window and the
# terminal among them; the page brings its own display).
set(BOARD_CORE_SOURCES
    board.cpp
    board_state.cpp
    dos_services.cpp
    drives.cpp
    files.cpp
    folder_listings.cpp
    interrupts.cpp
    keyboard.cpp
    long_paths.cpp
    memory_map.cpp
    ports.cpp
    screen_view.cpp
    settings.cpp
    short_names.cpp
    timer.cpp
    vga_memory.cpp
    vga_ports.cpp
    video_bios.cpp
    video_modes.cpp
    adapters/chipset_unit.cpp
    adapters/chipsets.cpp
    adapters/vesa_bios.cpp
    display/display.cpp)
set(BOARD_PACK_SOURCES
    archive_folders.cpp)
set(BOARD_HOST_SOURCES
    console.cpp
    snapshot_png.cpp
    snapshots.cpp
    display/displays.cpp
    display/sdl_display.cpp
    display/term_display.cpp
    display/term_keys.cpp
    display/term_picture.cpp)
# The font units the text screen needs on every machine.
set(BOARD_FONT_SOURCES
    image/code_pages.cpp
    image/cp437_font.cpp
    image/text_picture.cpp)
# Names in the host's messages, escaped for the terminal: the board's, and
# the renderer's without the board.
set(BOARD_MESSAGE_SOURCES
    message_text.cpp)
