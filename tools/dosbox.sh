#!/usr/bin/env bash
# Runs DOSBox interactively with a folder as drive C: (default: the DOS
# build), for trying the DOS programs by hand, e.g.
#   tools/dosbox.sh build/demo/dos/drive      then type SHOW at the prompt
set -euo pipefail
folder=$(realpath "${1:-$(dirname "$0")/../build/dos}")
machine=${MACHINE:-svga_s3}
exec dosbox -c "mount c \"$folder\"" -c "c:" -machine "$machine"
