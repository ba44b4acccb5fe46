# Sourced by the DOS test scripts: one headless DOSBox session.
#
# dosbox_session MACHINE CYCLES DRIVE WORK LIMIT COMMAND...
#   mounts the folder DRIVE as C:, runs each COMMAND (one DOS command line)
#   on C: and exits; WORK holds the conf and the log. Returns 0 when DOSBox
#   ended by itself, 3 when it ran past LIMIT seconds (it is then killed).
#   With DOSBOX_DISPLAY set DOSBox opens its window on that X display (for
#   key events from xdotool) and writes its screenshots (Ctrl+F5) to WORK.
dosbox_session() {
    local machine=$1 cycles=$2 drive=$3 work=$4 limit=$5
    shift 5
    {
        cat <<CONF
[sdl]
output=surface
[dosbox]
machine=$machine
memsize=16
captures=$work
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=normal
cputype=auto
cycles=fixed $cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[dos]
keyboardlayout=none
[autoexec]
@echo off
mount c "$drive"
c:
CONF
        printf '%s\n' "$@"
        echo exit
    } > "$work/run.conf"
    # timeout in the foreground keeps DOSBox in the test's process group:
    # what ends the group (Ctrl-C, a kill of the group) ends DOSBox too.
    local video=dummy
    [ -z "${DOSBOX_DISPLAY:-}" ] || video=x11
    DISPLAY=${DOSBOX_DISPLAY:-${DISPLAY:-}} SDL_VIDEODRIVER=$video SDL_AUDIODRIVER=dummy HOME=$work \
        timeout --foreground -k 2 "$limit" dosbox -conf "$work/run.conf" -noconsole > "$work/dosbox.log" 2>&1
    local status=$?
    [ $status -ne 124 ] && [ $status -ne 137 ] || return 3
    return 0
}
