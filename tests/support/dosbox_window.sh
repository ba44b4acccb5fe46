# Sourced by the tests that drive a DOS program in a DOSBox window with
# xdotool: a scratch folder, a private Xvfb server, failing checks.
#
# After sourcing, $work is a scratch folder; on exit it is removed and the
# Xvfb server and a DOSBox session still running are ended.
# fail TEXT...       reports a failed check and ends the test (exit 1).
# window_display     starts the Xvfb server (1024x768) and exports DISPLAY;
#                    fails the test when it does not answer.
# dosbox_window MACHINE DRIVE RUN LIMIT COMMAND...
#   runs dosbox_session (20000 cycles) in the background in a window; sets
#   dosbox_pid and window (the window's id) once it is shown, then focuses
#   it. Fails the test when DOSBox ends or no window comes within 60 s.
# dosbox_ended       waits for the session to end; false when DOSBox ran past
#                    its limit.
here_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here_support/../dos/dosbox.sh"
. "$here_support/xvfb.sh"
work=$(mktemp -d)
xvfb_pid=""
dosbox_pid=""
window_cleanup() {
    [ -z "$dosbox_pid" ] || pkill -P "$dosbox_pid" 2>/dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap window_cleanup EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

window_display() {
    start_xvfb 1024x768x24 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

dosbox_window() {
    local machine=$1 drive=$2 run=$3 limit=$4
    shift 4
    DOSBOX_DISPLAY=$DISPLAY dosbox_session "$machine" 20000 "$drive" "$run" "$limit" "$@" &
    dosbox_pid=$!
    window=""
    for _ in $(seq 600); do
        window=$(xdotool search --onlyvisible --class dosbox 2>/dev/null | head -1)
        [ -n "$window" ] || ! kill -0 "$dosbox_pid" 2>/dev/null && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "$machine: no DOSBox window: $(tail -2 "$run/dosbox.log")"
    xdotool windowfocus --sync "$window"
}

dosbox_ended() {
    local pid=$dosbox_pid
    dosbox_pid=""
    wait "$pid"
}
