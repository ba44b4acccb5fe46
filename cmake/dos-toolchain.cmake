# Real-mode DOS toolchain: the host g++ in -m16 mode (386 or later), small
# memory model (code at CS:0, one 64 KiB segment for data, heap and stack),
# linked by ld into an MZ executable with the linker script in pc/dos.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -mregparm=3: arguments in EAX, EDX, ECX; the assembly routines follow it.
set(DOS_CODE_FLAGS "-m16 -march=i386 -Os -mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${DOS_CODE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${DOS_CODE_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit")
set(CMAKE_ASM_FLAGS_INIT "-m16")

# Only our own headers and gcc's freestanding ones (stdint.h, stdarg.h, stddef.h).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m16 -print-file-name=include
                OUTPUT_VARIABLE DOS_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${DOS_GCC_INCLUDE})
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${DOS_GCC_INCLUDE})
string(APPEND CMAKE_C_FLAGS_INIT " -nostdinc")
string(APPEND CMAKE_CXX_FLAGS_INIT " -nostdinc -nostdinc++")

set(CMAKE_LINKER ld)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${CMAKE_LINKER} -m elf_i386 --orphan-handling=error --gc-sections <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_C_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
