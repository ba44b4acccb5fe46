# Assembles the static site in SITE_DIR: the page (SITE_SOURCE, its scripts
# shortened by TERSER), the programs (PROGRAM_DIR), the DOS maker (MAKER)
# and the examples made by MAKE_SAMPLES and MAKE_ART_PACK, listed in
# examples.json for the page. Run with cmake -P and those variables.
file(REMOVE_RECURSE ${SITE_DIR}/examples)
file(MAKE_DIRECTORY ${SITE_DIR}/examples/demo)
file(COPY ${SITE_SOURCE}/ DESTINATION ${SITE_DIR})
# Without their comments and with short local names: what the page's
# scripts define for each other and for the HTML (Board, page) keeps its name.
foreach(script board.js page.js)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
                            ${TERSER} ${SITE_SOURCE}/${script} --compress --mangle
                            -o ${SITE_DIR}/${script}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${TERSER} ${script}: failed")
    endif()
endforeach()
foreach(program pixova pixova-convert velmora)
    file(COPY ${PROGRAM_DIR}/${program}.js ${PROGRAM_DIR}/${program}.wasm DESTINATION ${SITE_DIR})
endforeach()
file(COPY ${MAKER} DESTINATION ${SITE_DIR})

foreach(step "${MAKE_SAMPLES};${SITE_DIR}/examples/demo" "${MAKE_ART_PACK};${SITE_DIR}/examples/art")
    execute_process(COMMAND ${step} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${step}: failed")
    endif()
endforeach()

# examples.json: each example folder's files, paths below the folder.
set(json "{")
foreach(folder demo art)
    file(GLOB_RECURSE files RELATIVE ${SITE_DIR}/examples/${folder} ${SITE_DIR}/examples/${folder}/*)
    list(SORT files)
    list(TRANSFORM files REPLACE "(.+)" "\"\\1\"")
    list(JOIN files ", " names)
    if(NOT folder STREQUAL demo)
        string(APPEND json ",")
    endif()
    string(APPEND json "\n  \"${folder}\": [${names}]")
endforeach()
file(WRITE ${SITE_DIR}/examples.json "${json}\n}\n")
