# Sourced by the tests that drive windows: a private Xvfb server.
#
# start_xvfb SCREEN LOG
#   starts Xvfb with one screen of SCREEN (e.g. 1280x1024x24), its messages
#   in LOG; sets xvfb_pid and exports DISPLAY once the server answers.
#   Returns 1 (the log says why) when it does not answer within 30 s.
#
# Xvfb picks a free display number itself (-displayfd) and names it only
# once it accepts connections: a number chosen by looking for lock files
# races with other tests starting a server at the same moment, and the one
# that loses would go on talking to the winner's server until that ends.
start_xvfb() {
    local screen=$1 log=$2 number=""
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$log.display" >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        number=$(head -1 "$log.display" 2>/dev/null)
        [ -n "$number" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$number" ] || return 1
    export DISPLAY=":$number"
    xdotool getdisplaygeometry >/dev/null 2>&1
}
