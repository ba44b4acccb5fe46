# Libraries the web programs compile in, from Debian's sources that the top
# build unpacked into WEB_SOURCES (tools/web-sources.sh). Each is a static
# library of the sources the programs need, compiled as the library's own
# build would, without its tests and tools.
enable_language(C)
if(NOT IS_DIRECTORY "${WEB_SOURCES}/zlib")
    message(FATAL_ERROR "WEB_SOURCES (Debian's sources for the web build) is missing: ${WEB_SOURCES}")
endif()

# zlib: inflate and deflate with their checksums; the gz file calls are left out.
set(WEB_ZLIB_DIR ${WEB_SOURCES}/zlib)
add_library(web_zlib STATIC
    ${WEB_ZLIB_DIR}/adler32.c ${WEB_ZLIB_DIR}/compress.c ${WEB_ZLIB_DIR}/crc32.c
    ${WEB_ZLIB_DIR}/deflate.c ${WEB_ZLIB_DIR}/infback.c ${WEB_ZLIB_DIR}/inffast.c
    ${WEB_ZLIB_DIR}/inflate.c ${WEB_ZLIB_DIR}/inftrees.c ${WEB_ZLIB_DIR}/trees.c
    ${WEB_ZLIB_DIR}/uncompr.c ${WEB_ZLIB_DIR}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${WEB_ZLIB_DIR})
target_compile_options(web_zlib PRIVATE -O2 -w)
