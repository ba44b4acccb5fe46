#!/usr/bin/env bash
# A test killed outright leaves nothing running. CTest kills a test that runs
# out of time with SIGKILL (no trap runs) along with its child processes;
# here the test's whole process group is killed so. The tmux server of a
# terminal test (a daemon, no child of the test) and the program in it end
# by themselves, and DOSBox goes with the group. Exit 77 (skip) without tmux
# and DOSBox.
# Usage: killed_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
checked=0

# killed SCRIPT: runs the bash SCRIPT in a process group of its own until it
# touches $out/ready, then kills the whole group.
killed() {
    rm -f "$out/ready"
    setsid bash -c "$1" &
    local pid=$!
    for _ in $(seq 300); do
        [ -e "$out/ready" ] && break
        sleep 0.1
    done
    [ -e "$out/ready" ] || echo "FAIL: the killed test did not start"
    kill -KILL -- "-$pid"
    wait "$pid" 2>/dev/null
    checked=$((checked + 1))
}

# gone WHAT COMMAND...: true once COMMAND fails (what it finds is gone),
# within 10 s; else a failure naming WHAT.
gone() {
    local what=$1
    shift
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "FAIL: $what still running after its test was killed"
    failures=$((failures + 1))
}

if command -v tmux >/dev/null; then
    killed ". '$here/tmux.sh'; tmux_start killed 80 24 'sleep 600'
            echo \"\$tmux_socket\" > '$out/socket'; touch '$out/ready'; sleep 600"
    gone "the tmux server" tmux -L "$(cat "$out/socket")" has-session
fi

if command -v dosbox >/dev/null; then
    mkdir "$out/c" "$out/run"
    # PAUSE waits for a key that never comes.
    killed ". '$here/../dos/dosbox.sh'
            dosbox_session vgaonly 3000 '$out/c' '$out/run' 600 PAUSE &
            until pgrep -f '$out/run/run.conf' >/dev/null; do sleep 0.1; done
            touch '$out/ready'; wait"
    gone "DOSBox" pgrep -f "$out/run/run.conf"
fi

[ $checked -gt 0 ] || { echo "neither tmux nor DOSBox is installed: skipped"; exit 77; }
[ $failures -eq 0 ] && echo "killed tests: nothing left running ($checked cases)"
exit $((failures > 0))
