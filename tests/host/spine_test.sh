#!/usr/bin/env bash
# The start-up path of the host pixova: the container read from its own file,
# the role test and the failure messages with their exit codes.
# Usage: spine_test.sh PIXOVA APPEND_CONTAINER
set -u
pixova=$(realpath "$1")
append=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PCBOARD="display=none"
passed=0
failed=0

head -c 4710 /dev/zero > logo.gif
head -c 4709 /dev/zero > short.gif

# expect NAME EXPECTED_MESSAGE EXPECTED_CODE COMMAND...: the command must print
# the banner, then the message, and end with the code. The maker given a
# missing picture answers with its input message, and showing the zero-filled
# stand-in picture ends with the decoder's message: the two tell the roles apart.
expect() {
    local name=$1 message=$2 code=$3
    shift 3
    local out status
    out=$("$@" 2>stderr.txt; echo "=$?")
    status=${out##*=}
    out=${out%=*}
    local banner_line
    banner_line=$(printf '%s' "$out" | sed -n 2p)
    if [ "$status" = "$code" ] && [ "$(printf '%s' "$out" | sed -n 1p)" = "" ] &&
       [ "${banner_line#PIXOVA 4.4  }" != "$banner_line" ] &&
       [ "$(printf '%s' "$out" | sed -n 3p)" = "" ] &&
       [ "$(printf '%s' "$out" | sed -n '4,$p')" = "$message" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name: exit $status, output:"
        printf '%s\n' "$out" | sed 's/^/  | /'
        sed 's/^/  stderr| /' stderr.txt
    fi
}

make_program() { "$append" "$pixova" "$@" || exit 1; }

no_make="Can't open input file PIC.GIF"
no_show="Not a GIF type file!  Corrupted program."

expect "no container" "Corrupt EXE file!" 1 "$pixova"
make_program zero.exe --count 0 logo.gif
expect "count zero" "Out of memory!" 1 ./zero.exe
make_program badmagic.exe --magic PIXOVA2 logo.gif
expect "wrong magic" "Corrupt EXE file!" 1 ./badmagic.exe
make_program maker.exe --mode 0 --name TORVELUN.MKR logo.gif
expect "maker with arguments" "$no_make" 1 ./maker.exe PIC.GIF
expect "maker without arguments" "$no_show" 1 ./maker.exe
make_program short.exe --name TORVELUN.MKR short.gif
expect "length 4709 is a produced program" "$no_show" 1 ./short.exe
make_program lower.exe --name torvelun.mkr logo.gif
expect "lower-case name is a produced program" "$no_show" 1 ./lower.exe
mkdir -p bin elsewhere
cp maker.exe bin/pixmaker
expect "own file found through PATH" "$no_make" 1 env PATH="$work/bin:$PATH" sh -c 'cd elsewhere && pixmaker PIC.GIF'

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
