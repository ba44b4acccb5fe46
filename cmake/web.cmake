# The web site build/web: PIXOVA and VELMORA compiled with emscripten (the
# sub-build in pc/web), the page, the DOS maker whose stub the programs made
# on the page get, and the examples. Made by the default build when
# emscripten and terser (which shortens the programs' JavaScript) are
# installed; skipped with a message otherwise.
find_program(WEB_EMXX em++)
find_program(WEB_TERSER terser)
set(WEB_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT WEB_EMXX OR NOT EXISTS ${WEB_TOOLCHAIN} OR NOT WEB_TERSER)
    message(STATUS "emscripten or terser not found: the web site (build/web) is not built")
    return()
endif()
if(NOT TARGET pixova_dos_maker)
    message(STATUS "The web site needs the DOS build (PC_BUILD_DOS): not built")
    return()
endif()

include(GNUInstallDirs)
set(WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(WEB_TREE ${CMAKE_BINARY_DIR}/web-tree)
# Debian's emscripten finds its JavaScript modules there even when another
# node comes first on the PATH.
set(WEB_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
get_target_property(font_dir pcimage BINARY_DIR)

# Under make the sub-build's make takes its jobs from the top make's pool
# ($(MAKE) in a rule makes it a recursive make); otherwise CMake builds it.
if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(WEB_BUILD ${WEB_ENV} $(MAKE) -C ${WEB_TREE})
else()
    set(WEB_BUILD ${WEB_ENV} ${CMAKE_COMMAND} --build ${WEB_TREE})
endif()

# Debian's sources of the libraries the web programs compile in (inflating
# packs, reading pictures), unpacked once into build/web-sources.
set(WEB_SOURCES ${CMAKE_BINARY_DIR}/web-sources)
set(WEB_SOURCE_PACKAGES zlib libpng1.6 libjpeg-turbo libwebp giflib)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/web-sources.sh ${WEB_SOURCES} ${WEB_SOURCE_PACKAGES}
                RESULT_VARIABLE web_sources_result)
if(NOT web_sources_result EQUAL 0)
    message(FATAL_ERROR "Debian's sources for the web build could not be fetched (tools/web-sources.sh)")
endif()

include(ExternalProject)
ExternalProject_Add(web_programs
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/pc/web
    BINARY_DIR ${WEB_TREE}
    CONFIGURE_COMMAND ${WEB_ENV} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/pc/web -B ${WEB_TREE}
        -DCMAKE_TOOLCHAIN_FILE=${WEB_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
        -DPROJECT_ROOT=${CMAKE_SOURCE_DIR} -DWEB_OUTPUT_DIR=${WEB_TREE}/out
        -DPACKAGE_VERSION=${PROJECT_VERSION} -DPC_WERROR=${PC_WERROR} -DWEB_SOURCES=${WEB_SOURCES}
        -DFONT_SOURCE=${font_dir}/cp437_font_8x16.cpp
        -DTITLE_SOURCE=${CMAKE_BINARY_DIR}/velmora_title_screen.cpp
    BUILD_COMMAND ${WEB_BUILD}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")

add_custom_target(web_site ALL
    COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${WEB_DIR} -DSITE_SOURCE=${CMAKE_SOURCE_DIR}/pc/web/site
        -DPROGRAM_DIR=${WEB_TREE}/out -DMAKER=${DOS_OUTPUT_DIR}/PIXOVA.EXE
        -DMAKE_SAMPLES=$<TARGET_FILE:make_samples> -DMAKE_ART_PACK=$<TARGET_FILE:make_art_pack>
        -DTERSER=${WEB_TERSER} -P ${CMAKE_SOURCE_DIR}/pc/web/make_site.cmake
    DEPENDS web_programs pixova_dos_maker make_samples make_art_pack
    COMMENT "Assembling the web site in ${WEB_DIR}")

install(DIRECTORY ${WEB_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pixova/web)
