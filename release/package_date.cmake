# Read by cpack before it builds a package: the package's dates (file times in
# the archives, the changelog's date) come from SOURCE_DATE_EPOCH, so that two
# builds of one commit give the same bytes. Without it in the environment, the
# date is that of the last commit of the source tree; outside a git checkout
# cpack's own clock stays.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND git -c safe.directory=* -C ${CPACK_PIXOVA_SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result
        ERROR_QUIET)
    if(git_result EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
endif()
