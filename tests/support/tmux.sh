# Sourced by the tests that drive programs in a terminal (tmux): a scratch
# folder, private tmux servers and the count of failed checks.
#
# After sourcing, $work is a scratch folder and failures is 0; both the
# folder and every server started are gone on exit, and the servers (with the
# programs in them) within a second or two of the shell being killed.
# fail TEXT...           reports a failed check and counts it; after a wait
#                        that timed out, ends the test (exit 1).
# tmux_start NAME WIDTH HEIGHT COMMAND
#   starts a session NAME of WIDTH x HEIGHT running COMMAND (a shell line) on
#   a new private server (an earlier one may still be ending), with keys
#   passed on at once (escape-time 10 ms); ends the earlier server.
# pane COMMAND ARGS...   runs a tmux command on the last session started.
# poll SECONDS COMMAND...
#   runs COMMAND every 0.1 s until it succeeds, for up to SECONDS; false if
#   it never does. A program that missed such a wait is not where the script
#   expects it, and the waits after it would time out one by one: the next
#   failed check ends the test (it fails at once, never runs into its time
#   limit).
# wait_for_pane TEXT [SECONDS]
#   waits up to SECONDS (20: a loaded machine may be slow) for the pane to
#   show TEXT; false if it never does.
# tmux_finish WHAT       prints "WHAT: all checks passed" when none failed;
#                        exits 1 when any did, else 0.
work=$(mktemp -d)
failures=0
tmux_socket=""
tmux_session=""
tmux_runs=0
waited_in_vain=0

tmux_cleanup() {
    [ -n "$tmux_socket" ] && tmux -L "$tmux_socket" kill-server 2>/dev/null
    rm -rf "$work"
}
trap tmux_cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
    [ "$waited_in_vain" = 0 ] || exit 1
}

tmux_start() {
    local name=$1 width=$2 height=$3 command=$4
    [ -n "$tmux_socket" ] && tmux -L "$tmux_socket" kill-server 2>/dev/null
    tmux_runs=$((tmux_runs + 1))
    tmux_socket="test-$$-$tmux_runs"
    tmux_session=$name
    tmux -L "$tmux_socket" -f /dev/null new-session -d -s "$name" -x "$width" -y "$height" "$command"
    tmux -L "$tmux_socket" set -g escape-time 10 >/dev/null
    # The server is a daemon, none of the test's processes, which CTest
    # kills with SIGKILL when the test runs out of time (no trap runs): a
    # job of the server's own ends it once the test's shell is gone.
    tmux -L "$tmux_socket" run-shell -b \
        "while kill -0 $$ 2>/dev/null; do sleep 1; done; tmux -L $tmux_socket kill-server"
}

pane() {
    local command=$1
    shift
    tmux -L "$tmux_socket" "$command" -t "$tmux_session" "$@"
}

poll() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    waited_in_vain=1
    return 1
}

pane_shows() { pane capture-pane -p | grep -qF -- "$1"; }

wait_for_pane() { poll "${2:-20}" pane_shows "$1"; }

tmux_finish() {
    [ "$failures" -eq 0 ] && echo "$1: all checks passed"
    exit $((failures > 0))
}
