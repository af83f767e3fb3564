#!/usr/bin/env bash
# The real program under its own Xvfb server with the demo helper of
# scripts/run.sh: the versions file is fetched and the sign-in window is
# mapped (screenshot); with the update host unreachable, Enter on the error
# dialog ends the program with a non-zero exit code; a versions file 30,000
# elements deep still leads to the sign-in window, which signs the remembered
# key operator in.
#   smoke.sh SOURCE_DIR BIN_DIR SCREENSHOT_DIR
# Exit code 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail
root="$1" bin="$2" screenshots="$3"
for tool in Xvfb xdotool import curl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
xvfb_pid= program_pid=
finish() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    demo_stop_server
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
trap finish EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset XAUTHORITY

# shellcheck source=../../../scripts/demo.sh
source "$root/scripts/demo.sh"
export DEMO_BIN="$bin"
demo_start_server "$root" "$work/demo" || fail "the dealer server did not start"
control="http://127.0.0.1:$DEMO_CONTROL_PORT"

# Waits up to a minute for a visible window of the program; its id.
program_window() {
    timeout 60 xdotool search --sync --onlyvisible --pid "$program_pid" 2>/dev/null | head -n 1
}

# Waits up to a minute for the server to have answered a sign-in of the key
# operator (the first of this test); the update check's dialogs never send one.
signed_in() {
    for _ in $(seq 1 600); do
        curl -s "$control/requests" | /usr/bin/python3 -c '
import json, sys
sys.exit(not any(entry.get("path", "").lower().endswith("/session") and entry.get("status") == 200
                 and entry.get("operator") == sys.argv[1] for entry in json.load(sys.stdin)["requests"]))
' "$DEMO_NUMBER/$DEMO_KEY_LOGIN" && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# 1. The update check passes and the sign-in window comes.
demo_prepare_home "$root" "$work/demo"
"$bin/stallwick" {DEMO_SERVER_STDIN}>&- > "$work/program.log" 2>&1 &
program_pid=$!
window="$(program_window)"
[ -n "$window" ] || fail "no window of the program was mapped"
sleep 1
mkdir -p "$screenshots"
import -window root "$screenshots/program_signin_xvfb.png" || fail "no screenshot"
curl -s "$control/requests" | grep -q '"listener": "update".*versions.xml.*"status": 200' \
    || fail "the versions file was not fetched"
kill "$program_pid"
wait "$program_pid" 2>/dev/null
program_pid=

# 2. No update server: the error dialog, Enter, a failed exit.
demo_prepare_home "$root" "$work/demo" 127.0.0.1:1
"$bin/stallwick" {DEMO_SERVER_STDIN}>&- > "$work/program.log" 2>&1 &
program_pid=$!
window="$(program_window)"
[ -n "$window" ] || fail "no error dialog was mapped"
sleep 1
import -window root "$screenshots/program_update_error_xvfb.png" || fail "no screenshot"
xdotool windowfocus --sync "$window" key Return
status=0
for _ in $(seq 1 300); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    fail "the program did not end after Enter on the error dialog"
fi
wait "$program_pid" || status=$?
program_pid=
[ "$status" -ne 0 ] || fail "the program ended with exit code 0 after a failed update check"

# 3. A versions file nested 30,000 elements deep: no crash, the sign-in window.
demo_prepare_home "$root" "$work/demo"
curl -s -X POST "$control/faults" \
    -d '{"listener": "update", "action": {"type": "deep", "depth": 30000}}' | grep -q '"ids"' \
    || fail "the deep versions file could not be set up"
"$bin/stallwick" {DEMO_SERVER_STDIN}>&- > "$work/program.log" 2>&1 &
program_pid=$!
window="$(program_window)"
[ -n "$window" ] || fail "no window of the program was mapped after a deep versions file"
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after a deep versions file"
import -window root "$screenshots/program_deep_versions_xvfb.png" || fail "no screenshot"
curl -s "$control/requests" | grep -q '"listener": "update".*"type": "deep"' \
    || fail "the deep versions file was not fetched"
# The window is the sign-in window itself: with the key operator remembered,
# the password and Enter sign in.
xdotool windowfocus --sync "$window" type --delay 20 "$DEMO_KEY_PASSWORD"
xdotool key Return
signed_in || fail "the window after a deep versions file is not the sign-in window:" \
    "the password and Enter signed nobody in"
kill "$program_pid"
wait "$program_pid" 2>/dev/null
program_pid=
echo "PASS: sign-in window after the update check; exit code $status after a failed one;" \
    "sign-in window, and a sign-in from it, after a versions file 30,000 elements deep"
