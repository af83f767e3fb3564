# Sourced by scripts/run.sh and by the whole-program smoke test: the local
# dealer server and a home of the program's own under a demo folder.
#
#   demo_lock DEMO                takes DEMO/dealersim/lock for this shell (file descriptor
#                                 DEMO_LOCK) and the server it starts; refuses, with a
#                                 message, while another demo holds it, or when the lock
#                                 is not a plain file.
#   demo_start_server ROOT DEMO   takes the lock, then starts tools/dealersim with its state
#                                 in DEMO/dealersim, its store kept there from run to run;
#                                 sets DEMO_API_PORT, DEMO_UPDATE_HOST, DEMO_CONTROL_PORT,
#                                 DEMO_CA_FILE, DEMO_CONSOLE and DEMO_SERVER_PID. The server
#                                 stops when this shell ends (its standard input closes);
#                                 demo_stop_server stops it at once. A kept store that the
#                                 server cannot use is refused with how to start afresh.
#   demo_prepare_home ROOT DEMO [UPDATE_HOST]
#                                 HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_DATA_HOME
#                                 under DEMO (XAUTHORITY stays on the user's file);
#                                 owner-only settings that point at the server (written by
#                                 DEMO_BIN/demosettings, DEMO_BIN being ROOT/build/bin unless
#                                 set), the first time a remembered key operator with the
#                                 demo key, and the virtual test card's codes.
#   demo_print_credentials DEMO   what to type into the sign-in window.

DEMO_NUMBER=1000001001
DEMO_KEY_LOGIN=oper1
DEMO_KEY_PASSWORD=demo-oper1
DEMO_SMS_LOGIN=smsoper
DEMO_SMS_PASSWORD=demo-sms
# The exit status of tools/dealersim when its kept store cannot be used.
DEMO_BROKEN_STORE=3

demo_lock() {
    local demo="$1"
    [ -n "${DEMO_LOCK:-}" ] && return 0
    local state="$demo/dealersim"
    local lock="$state/lock"
    mkdir -p "$state"
    chmod 700 "$demo" "$state"
    if [ -L "$lock" ] || { [ -e "$lock" ] && [ ! -f "$lock" ]; }; then
        echo "The demo's lock $lock is not a plain file (a folder or a link): remove it and" \
            "start again." >&2
        return 1
    fi
    if ! { exec {DEMO_LOCK}>>"$lock"; } 2>/dev/null; then
        DEMO_LOCK=
        echo "The demo's lock $lock cannot be opened for writing: check its owner and" \
            "permissions, or remove it, and start again." >&2
        return 1
    fi
    if ! flock -n "$DEMO_LOCK"; then
        exec {DEMO_LOCK}>&-
        DEMO_LOCK=
        echo "The demo in $demo is already running, with its local dealer server" \
            "(another scripts/run.sh). Close that Stallwick first: one demo folder serves" \
            "one run at a time." >&2
        return 1
    fi
}

demo_start_server() {
    local root="$1" demo="$2"
    local state="$demo/dealersim"
    demo_lock "$demo" || return 1
    local fifo="$state/stdin"
    rm -f "$fifo" "$state/server.json"
    mkfifo -m 600 "$fifo"
    DEMO_CONSOLE="$state/console.log"
    PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$root/tools/dealersim/dealersim.py" \
        --state "$state" --persist --port 0 --control-port 0 --update-port 0 --watch-stdin \
        < "$fifo" > "$state/server.json" 2> "$DEMO_CONSOLE" &
    DEMO_SERVER_PID=$!
    # The server reads this end; it stops when this shell goes, however it goes.
    exec {DEMO_SERVER_STDIN}> "$fifo"
    rm -f "$fifo"
    local waited=0
    until [ -n "$(sed -n '1{/}$/p}' "$state/server.json" 2>/dev/null)" ]; do
        if ! kill -0 "$DEMO_SERVER_PID" 2>/dev/null || [ "$waited" -ge 300 ]; then
            echo "The local dealer server did not start; its console:" >&2
            cat "$DEMO_CONSOLE" >&2
            demo_explain_exit "$demo" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    local status
    status="$(head -n 1 "$state/server.json")"
    DEMO_API_PORT="$(demo_status_field "$status" port)"
    DEMO_CONTROL_PORT="$(demo_status_field "$status" controlPort)"
    DEMO_UPDATE_HOST="127.0.0.1:$(demo_status_field "$status" updatePort)"
    DEMO_CA_FILE="$(demo_status_field "$status" caFile)"
}

# What a server that ended at its start asks of the demo in DEMO. Its kept
# store goes with the program's home: a renewed operator key lives in both.
demo_explain_exit() {
    local demo="$1" status=0
    kill -0 "$DEMO_SERVER_PID" 2>/dev/null && return 0
    wait "$DEMO_SERVER_PID" || status=$?
    DEMO_SERVER_PID=
    [ "$status" = "$DEMO_BROKEN_STORE" ] || return 0
    echo "To start the demo afresh, delete $demo: its server's store and the program's home" \
        "go together."
}

demo_status_field() {
    /usr/bin/python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"
}

demo_stop_server() {
    if [ -n "${DEMO_SERVER_PID:-}" ] && kill -0 "$DEMO_SERVER_PID" 2>/dev/null; then
        kill "$DEMO_SERVER_PID"
        wait "$DEMO_SERVER_PID" 2>/dev/null || true
    fi
    DEMO_SERVER_PID=
}

demo_prepare_home() {
    local root="$1" demo="$2" update_host="${3:-$DEMO_UPDATE_HOST}"
    if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
        export XAUTHORITY="$HOME/.Xauthority"
    fi
    export HOME="$demo/home"
    export XDG_CONFIG_HOME="$demo/config"
    export XDG_CACHE_HOME="$demo/cache"
    export XDG_DATA_HOME="$demo/share"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    chmod 700 "$HOME" "$XDG_CONFIG_HOME"

    # The key operator's key, where the program keeps operator keys.
    local keys="$HOME/Stallwick/keys"
    local key="$keys/agent_$DEMO_KEY_LOGIN.private.key"
    if [ ! -f "$key" ]; then
        mkdir -p -m 700 "$HOME/Stallwick" "$keys"
        install -m 600 "$root/tools/dealersim/demo-operator.private.key" "$key"
    fi
    "${DEMO_BIN:-$root/build/bin}/demosettings" --api-host 127.0.0.1 --api-port "$DEMO_API_PORT" \
        --update-host "$update_host" --ca-certificates "$DEMO_CA_FILE" \
        --operator "$DEMO_NUMBER" --login "$DEMO_KEY_LOGIN" --key "$key" > /dev/null

    # The card codes of the virtual test card, for the smart-card window
    # (a real card's codes are never in the repository).
    install -m 600 "$root/tools/acos3sim/test-card-profile.conf" \
        "$XDG_CONFIG_HOME/Fenwary/cardprofile.conf"
}

demo_print_credentials() {
    local demo="$1"
    cat <<EOF
Stallwick runs against the local dealer server (https://127.0.0.1:$DEMO_API_PORT/api/v2).
Its home for this demo is $demo/home; your own settings are not touched.

Sign in with the operator's key (already filled in):
    Unique agent number  $DEMO_NUMBER
    Operator login       $DEMO_KEY_LOGIN
    Operator password    $DEMO_KEY_PASSWORD
    Verification type    Key ($demo/home/Stallwick/keys/agent_$DEMO_KEY_LOGIN.private.key)

Or with a one-time code:
    Unique agent number  $DEMO_NUMBER
    Operator login       $DEMO_SMS_LOGIN
    Operator password    $DEMO_SMS_PASSWORD
    Verification type    SMS
The one-time code, which a real server sends by SMS, appears in
    $DEMO_CONSOLE
(look for "one-time code"; also: curl -s http://127.0.0.1:$DEMO_CONTROL_PORT/otp).

EOF
}
