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

# The picture libraries of PIXOVA's converting maker (pixova-convert): the
# decoders and giflib's encoder. Their configuration headers
# are written into the build tree. Each compiles as Debian builds it on the
# host, so that the page's conversion gives the host's bytes.
set(WEB_CONFIG_DIR ${CMAKE_CURRENT_BINARY_DIR}/web-config)

# libjpeg-turbo: the decompressor with DCT scaling and arithmetic decoding,
# in the C code its SIMD routines match (islow IDCT, the default).
function(web_jpeg_config)
    set(JPEG_LIB_VERSION 62)  # Debian's libjpeg62-turbo
    set(VERSION 2.1.5)
    set(LIBJPEG_TURBO_VERSION_NUMBER 2001005)
    set(C_ARITH_CODING_SUPPORTED ON)
    set(D_ARITH_CODING_SUPPORTED ON)
    set(MEM_SRCDST_SUPPORTED ON)
    set(BITS_IN_JSAMPLE 8)
    set(BUILD web)
    set(INLINE "__inline__ __attribute__((always_inline))")
    set(THREAD_LOCAL __thread)
    set(CMAKE_PROJECT_NAME libjpeg-turbo)
    set(SIZE_T 4)
    set(HAVE_BUILTIN_CTZL ON)
    set(COPYRIGHT_YEAR 1991-2023)
    foreach(header jconfig.h jconfigint.h jversion.h)
        configure_file(${WEB_SOURCES}/libjpeg-turbo/${header}.in ${WEB_CONFIG_DIR}/jpeg/${header})
    endforeach()
endfunction()
web_jpeg_config()
set(WEB_JPEG_DIR ${WEB_SOURCES}/libjpeg-turbo)
set(web_jpeg_sources
    jaricom jcomapi jdapimin jdapistd jdarith jdatasrc jdcoefct jdcolor jddctmgr jdhuff
    jdicc jdinput jdmainct jdmarker jdmaster jdmerge jdphuff jdpostct jdsample jerror
    jidctflt jidctfst jidctint jidctred jmemmgr jmemnobs jquant1 jquant2 jsimd_none jutils)
list(TRANSFORM web_jpeg_sources REPLACE "(.+)" "${WEB_JPEG_DIR}/\\1.c")
add_library(web_jpeg STATIC ${web_jpeg_sources})
target_include_directories(web_jpeg SYSTEM PUBLIC ${WEB_CONFIG_DIR}/jpeg ${WEB_JPEG_DIR})
target_compile_options(web_jpeg PRIVATE -O2 -w)

# libpng: reading, with the configuration the library ships prebuilt (its
# default options, which Debian's build keeps).
configure_file(${WEB_SOURCES}/libpng1.6/scripts/pnglibconf.h.prebuilt
               ${WEB_CONFIG_DIR}/png/pnglibconf.h COPYONLY)
set(WEB_PNG_DIR ${WEB_SOURCES}/libpng1.6)
set(web_png_sources png pngerror pngget pngmem pngread pngrio pngrtran pngrutil pngset pngtrans)
list(TRANSFORM web_png_sources REPLACE "(.+)" "${WEB_PNG_DIR}/\\1.c")
add_library(web_png STATIC ${web_png_sources})
target_include_directories(web_png SYSTEM PUBLIC ${WEB_CONFIG_DIR}/png ${WEB_PNG_DIR})
target_link_libraries(web_png PUBLIC web_zlib)
target_compile_options(web_png PRIVATE -O2 -w)

# libwebp: the decoder (lossy, lossless, alpha, the rescaler), one thread.
set(WEB_WEBP_DIR ${WEB_SOURCES}/libwebp/src)
set(web_webp_sources)
foreach(dec alpha buffer frame idec io quant tree vp8 vp8l webp)
    list(APPEND web_webp_sources ${WEB_WEBP_DIR}/dec/${dec}_dec.c)
endforeach()
foreach(dsp alpha_processing cpu dec dec_clip_tables filters lossless rescaler upsampling yuv)
    list(APPEND web_webp_sources ${WEB_WEBP_DIR}/dsp/${dsp}.c)
endforeach()
foreach(util bit_reader color_cache filters huffman quant_levels_dec random rescaler thread)
    list(APPEND web_webp_sources ${WEB_WEBP_DIR}/utils/${util}_utils.c)
endforeach()
list(APPEND web_webp_sources ${WEB_WEBP_DIR}/utils/utils.c)
add_library(web_webp STATIC ${web_webp_sources})
target_include_directories(web_webp SYSTEM PUBLIC ${WEB_WEBP_DIR})
target_include_directories(web_webp PRIVATE ${WEB_SOURCES}/libwebp)
target_compile_options(web_webp PRIVATE -O2 -w)

# giflib: reading and writing GIF streams.
set(WEB_GIF_DIR ${WEB_SOURCES}/giflib)
set(web_gif_sources dgif_lib egif_lib gif_err gif_hash gifalloc openbsd-reallocarray)
list(TRANSFORM web_gif_sources REPLACE "(.+)" "${WEB_GIF_DIR}/\\1.c")
add_library(web_gif STATIC ${web_gif_sources})
target_include_directories(web_gif SYSTEM PUBLIC ${WEB_GIF_DIR})
target_compile_options(web_gif PRIVATE -O2 -w)

add_library(web_picture_libraries INTERFACE)
target_link_libraries(web_picture_libraries INTERFACE web_jpeg web_png web_webp web_gif)
