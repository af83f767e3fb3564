#!/usr/bin/env bash
# The demo's local dealer server (scripts/demo.sh) over a demo folder of its
# own: an operator key renewed, a point changed and a user created in one run
# are there after a restart, and a second start while the server runs is
# refused and leaves the running one's console log alone; a lock that is a
# folder and a broken kept store are refused with what is wrong.
#   demoserver.sh SOURCE_DIR
# Exit code 77 (skipped) when a tool it drives the server with is missing.
set -uo pipefail
root="$1"
for tool in curl openssl flock; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
finish() {
    demo_stop_server
    rm -rf "$work"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
trap finish EXIT

# shellcheck source=../../scripts/demo.sh
source "$root/scripts/demo.sh"
demo="$work/demo"

json_field() {
    /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"
}

# Signs the way the program does: MD5 with PKCS#1 v1.5 over the lower-cased
# path and query, then the body; the signature bytes reversed, in Base64.
signature() {
    local pem="$1" signed="$2"
    printf '%s' "$signed" | openssl dgst -md5 -sign "$pem" | /usr/bin/python3 -c \
        'import base64, sys; print(base64.b64encode(sys.stdin.buffer.read()[::-1]).decode())'
}

# A request to the dealer API; its status on standard output, its body in
# $work/reply.
dealer() {
    curl -s --cacert "$DEMO_CA_FILE" -o "$work/reply" -w '%{http_code}' "$@"
}

api() {
    echo "https://127.0.0.1:$DEMO_API_PORT/api/v2/$1"
}

sign_in() {
    local status
    status="$(dealer -H 'Content-Type: application/json' \
        -d "{\"Iden\":\"$DEMO_NUMBER\",\"Login\":\"$DEMO_KEY_LOGIN\",\"Password\":\"$DEMO_KEY_PASSWORD\"}" \
        "$(api session)")"
    [ "$status" = 200 ] || fail "the sign-in was answered $status: $(cat "$work/reply")"
    session="$(json_field SessionKey <"$work/reply")"
}

# METHOD PATH PEM [BODY]: a request signed with the key in PEM.
signed() {
    local method="$1" path="$2" pem="$3" body="${4:-}"
    local signed="api/v2/${path,,}$body" extra=()
    [ -n "$body" ] && extra=(-H 'Content-Type: application/json' --data-binary "$body")
    dealer -X "$method" -H "Authorization: Korvane $session, signature=$(signature "$pem" "$signed")" \
        "${extra[@]}" "$(api "$path")"
}

# A one-time code for the signed-in operator, which the server "sends by SMS"
# to its console log.
send_code() {
    local status
    status="$(dealer -X POST -H "Authorization: Korvane $session" "$(api otp)")"
    [ "$status" = 200 ] || fail "the one-time code request was answered $status"
}

# The operator's new public key goes up with a one-time code, as the
# program's key renewal sends it.
renew_key() {
    local public="$1" code status
    send_code
    code="$(curl -s "http://127.0.0.1:$DEMO_CONTROL_PORT/otp?login=$DEMO_KEY_LOGIN" | json_field code)"
    status="$(dealer -X PUT -H "Authorization: Korvane $session, otp=$code" \
        -H 'Content-Type: application/octet-stream' --data-binary "@$public" "$(api Me/PublicKey)")"
    [ "$status" = 200 ] || fail "the key upload was answered $status: $(cat "$work/reply")"
}

openssl rsa -inform MSBLOB -in "$root/tools/dealersim/demo-operator.private.key" \
    -out "$work/old.pem" 2>/dev/null || fail "the demo key cannot be read"
openssl genrsa -out "$work/new.pem" 1024 2>/dev/null || fail "no new key"
openssl rsa -in "$work/new.pem" -pubout -outform MSBLOB -out "$work/new.public.key" 2>/dev/null \
    || fail "no key BLOB of the new key"

title='Почта у моста'
point="{\"IsActive\":true,\"Title\":\"$title\"}"
user='{"Login":"kassa17","Name":"Касса 17","Password":"kassa-17","Signature":{"PublicKey":"","SignatureType":"pwd"}}'

# 1. The first run: the key renewed, then a point changed and a user created
#    with the new key.
demo_start_server "$root" "$demo" || fail "the dealer server did not start"
sign_in
renew_key "$work/new.public.key"
status="$(signed PUT Points/17 "$work/new.pem" "$point")"
[ "$status" = 200 ] || fail "the point change was answered $status: $(cat "$work/reply")"
status="$(signed POST Points/17/Users "$work/new.pem" "$user")"
[ "$status" = 200 ] || fail "the new user was answered $status: $(cat "$work/reply")"
demo_stop_server

# 2. The second run over the same folder: the new key signs, the old one no
#    longer does, and the point and its new user are there.
demo_start_server "$root" "$demo" || fail "the dealer server did not start again"
sign_in
status="$(signed GET 'Points/17?includeUsers=true' "$work/new.pem")"
[ "$status" = 200 ] || fail "a request signed with the renewed key was answered $status: $(cat "$work/reply")"
grep -q "\"Title\": *\"$title\"" "$work/reply" || fail "the point's title was lost: $(cat "$work/reply")"
grep -q '"Login": *"kassa17"' "$work/reply" || fail "the new user was lost: $(cat "$work/reply")"
status="$(signed GET Me "$work/old.pem")"
[ "$status" = 401 ] && grep -q SignatureInvalid "$work/reply" \
    || fail "a request signed with the replaced key was answered $status: $(cat "$work/reply")"

# 3. A second start while the server runs: refused, the running server and
#    its console log, with the one-time code just sent, untouched.
send_code
cp "$DEMO_CONSOLE" "$work/console.before"
grep -q 'one-time code' "$work/console.before" || fail "the console log has no one-time code"
if bash -c 'source "$1/scripts/demo.sh" && demo_start_server "$1" "$2"' _ "$root" "$demo" \
    2>"$work/second.err" >/dev/null; then
    fail "a second server was started on the running one's store"
fi
grep -q 'already' "$work/second.err" || fail "the refusal does not say why: $(cat "$work/second.err")"
cmp -s "$work/console.before" "$DEMO_CONSOLE" || fail "the second start changed the console log"
curl -sf "http://127.0.0.1:$DEMO_CONTROL_PORT/status" >/dev/null \
    || fail "the running server no longer answers"
# 4. A demo folder whose lock is a folder, and one whose kept store is cut
#    off: each start is refused with what is wrong and no shell or Python
#    error of its own.
start_refused() {
    local folder="$1" err="$2"
    if bash -c 'source "$1/scripts/demo.sh" && demo_start_server "$1" "$2"' _ "$root" "$folder" \
        2>"$err" >/dev/null; then
        fail "a server was started over $folder"
    fi
    ! grep -Eq 'Traceback|Is a directory|bad file descriptor|already running' "$err" \
        || fail "the refusal shows an error of its own: $(cat "$err")"
}
mkdir -p "$work/lockdemo/dealersim/lock"
start_refused "$work/lockdemo" "$work/lock.err"
grep -qF "The demo's lock $work/lockdemo/dealersim/lock is not a plain file" "$work/lock.err" \
    || fail "the refusal does not name the lock: $(cat "$work/lock.err")"
mkdir -p "$work/storedemo/dealersim"
head -c 100 "$root/tools/dealersim/seed.json" >"$work/storedemo/dealersim/store.json"
start_refused "$work/storedemo" "$work/store.err"
grep -qF "the kept store $work/storedemo/dealersim/store.json cannot be used" "$work/store.err" \
    && grep -qF "To start the demo afresh, delete $work/storedemo" "$work/store.err" \
    || fail "the refusal does not name the store and how to start afresh: $(cat "$work/store.err")"

echo "PASS: a renewed key, a changed point and a new user kept over a restart;" \
    "a second start refused: $(cat "$work/second.err");" \
    "a lock that is a folder refused: $(cat "$work/lock.err");" \
    "a broken store refused: $(cat "$work/store.err")"
