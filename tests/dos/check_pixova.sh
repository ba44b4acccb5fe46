#!/usr/bin/env bash
# PIXOVA under DOSBox against the host pixova: the bare program (no
# container) and with a container whose count is 0 must print the banner and
# the expected message, end with exit code 1, and print the same bytes as the
# host program given the same container (but the banner's notice).
# Usage: check_pixova.sh DOS_OUTPUT_DIR HOST_PIXOVA APPEND_CONTAINER
set -u
here=$(cd "$(dirname "$0")" && pwd)
dos=$1
host=$(realpath "$2")
append=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCBOARD="display=none"
head -c 4710 /dev/zero > logo.gif
status=0

# check NAME MESSAGE DOS_PROGRAM HOST_PROGRAM
check() {
    local name=$1 message=$2 dos_program=$3 host_program=$4
    if ! "$here/run_dos.sh" -o "dos_$name" -T "$dos" "$dos_program"; then
        echo "FAIL $name: the DOS run failed"
        status=1
        return
    fi
    "$host_program" > "host_$name.txt" 2>/dev/null
    local host_code=$? dos_code
    dos_code=$(cat "dos_$name/exitcode")
    if [ "$dos_code" != 1 ] || [ "$host_code" != 1 ]; then
        echo "FAIL $name: exit codes DOS $dos_code, host $host_code, expected 1"
        status=1
    fi
    if [ "$(sed -n 2p "dos_$name/stdout.txt" | cut -c1-12)" != "PIXOVA 4.4  " ] ||
       [ "$(tail -n 1 "dos_$name/stdout.txt")" != "$message" ]; then
        echo "FAIL $name: no banner or not \"$message\""
        status=1
    fi
    # The banner's notice is the machine's own (the host's maker reads more
    # than GIFs); every other byte is the same.
    if ! cmp -s <(sed 2d "dos_$name/stdout.txt") <(sed 2d "host_$name.txt"); then
        echo "FAIL $name: DOS and host output differ"
        diff -u <(sed 2d "host_$name.txt") <(sed 2d "dos_$name/stdout.txt") | sed 's/^/  /'
        status=1
    fi
}

check plain "Corrupt EXE file!" "$dos/PIXSTUB.EXE" "$host"
"$append" "$dos/PIXSTUB.EXE" ZERO.EXE --count 0 logo.gif || exit 1
"$append" "$host" zero --count 0 logo.gif || exit 1
check count_zero "Out of memory!" ZERO.EXE ./zero
exit $status
