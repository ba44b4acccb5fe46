# The simulated board and the programs' Parts as libraries, for every host
# tree that builds them (the main build, the fuzz build, the benchmarks).
# Needs PROJECT_ROOT; defines pcboard (with pcimage), pixova_parts,
# velmora_parts and velmora_render_formats.
if(NOT TARGET pcboard)
    add_subdirectory(${PROJECT_ROOT}/pc/host ${CMAKE_BINARY_DIR}/pc_host)
endif()
include(${PROJECT_ROOT}/cmake/sources.cmake)

# add_parts_library(NAME SOURCES_VARIABLE INCLUDES_VARIABLE)
function(add_parts_library name sources includes)
    list(TRANSFORM ${sources} PREPEND ${PROJECT_ROOT}/ OUTPUT_VARIABLE source_paths)
    list(TRANSFORM ${includes} PREPEND ${PROJECT_ROOT}/ OUTPUT_VARIABLE include_paths)
    add_library(${name} STATIC ${source_paths})
    target_include_directories(${name} PUBLIC ${include_paths})
    target_link_libraries(${name} PUBLIC pcboard)
endfunction()

set(pixova_host_parts ${PIXOVA_PART_SOURCES} ${PIXOVA_HOST_PART_SOURCES})
add_parts_library(pixova_parts pixova_host_parts PART_INCLUDE_DIRS)
add_parts_library(velmora_parts VELMORA_PART_SOURCES VELMORA_INCLUDE_DIRS)
# The renderer's formats stand on nothing of the board's or VELMORA's.
list(TRANSFORM VELMORA_RENDER_SOURCES PREPEND ${PROJECT_ROOT}/ OUTPUT_VARIABLE render_sources)
add_library(velmora_render_formats STATIC ${render_sources})
target_include_directories(velmora_render_formats PUBLIC ${PROJECT_ROOT} ${PROJECT_ROOT}/velmora_render)
velmora_title_source(velmora_title)
target_sources(velmora_parts PRIVATE ${velmora_title})
