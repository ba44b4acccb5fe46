# Prints one line with a DOS program's code and data use against the 64 KiB
# segments: cmake -DELF=FILE.elf -DNAME=NAME -DSIZE_TOOL=size -P report_size.cmake
# (NAME is the program's name as shipped: PIXOVA for the stub PIXSTUB.elf).
execute_process(COMMAND ${SIZE_TOOL} -A -d ${ELF} OUTPUT_VARIABLE sections)
foreach(section text data bss)
    string(REGEX MATCH "\n\\.${section} +([0-9]+)" found "${sections}")
    set(${section} ${CMAKE_MATCH_1})
endforeach()
math(EXPR segment_data "${data} + ${bss}")
message("${NAME}.EXE: code ${text} of 65536 bytes, data ${data} + bss ${bss} = ${segment_data} of 65536 bytes (the rest is heap and stack)")
