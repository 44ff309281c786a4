#!/usr/bin/env bash
# Runs every command of the README's fenced code blocks as written, so that a
# command that no longer works fails the suite.
#
#   tests/readme/readme_commands.sh [README]         (default: README.md of this checkout)
#   tests/readme/readme_commands.sh --list [README]  only print the command lines found
#
# The commands run from a repository root of their own: a scratch folder whose
# entries point at this checkout's, with build/ pointing at the build in use
# (POMINI_BUILD_DIR, else build/) and an empty var/ of its own, so the demo stack
# they start lives apart from any demo of the developer and from other tests.
# The stack gets free ports (POMINI_DEMO_*PORT), a home and settings folder of
# its own, and is stopped and removed at the end.
#
# Two commands cannot run here as written:
#   ./run demo      starts the client; runs as scripts/demo.sh --no-client (the
#                   build is the one in use, so nothing is built either; with
#                   arguments, such as --stop, as scripts/demo.sh with them);
#   ./run test ...  is the suite this check belongs to; skipped, with the reason.
# Every other line must exit 0. Lines of a block that start with # are comments;
# a line ending in \ goes on on the next one. Blocks with a language other than
# sh, bash or shell are not commands.
#
# Exit 0 when every command passed; 1 naming each failed command with its output.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
list=0
if [ "${1:-}" = --list ]; then list=1; shift; fi
README=$(readlink -f "${1:-$ROOT/README.md}")
BUILD=$(readlink -f "${POMINI_BUILD_DIR:-$ROOT/build}")
TIMEOUT=${POMINI_README_TIMEOUT:-300}

say() { echo "readme: $*"; }

[ -r "$README" ] || { say "cannot read $README"; exit 1; }

# The command lines of the fenced blocks, one a line (continuations joined).
commands() {
    awk '
    /^[ \t]*```/ {
        if (!fenced) {
            info = $0; sub(/^[ \t]*```[ \t]*/, "", info); sub(/[ \t].*$/, "", info)
            fenced = 1; shell = (info == "" || info == "sh" || info == "bash" || info == "shell")
        } else {
            if (pending != "") print pending
            fenced = 0; pending = ""
        }
        next
    }
    !fenced || !shell { next }
    {
        line = $0
        if (pending == "") {
            if (line ~ /^[ \t]*(#|$)/) next
            sub(/^[ \t]+/, "", line)
        } else {
            sub(/^[ \t]+/, " ", line)
        }
        if (line ~ /\\$/) { sub(/\\$/, "", line); pending = pending line; next }
        print pending line
        pending = ""
    }' "$README"
}

mapfile -t CMDS < <(commands)
if [ "$list" = 1 ]; then
    [ ${#CMDS[@]} = 0 ] || printf '%s\n' "${CMDS[@]}"
    exit 0
fi
[ ${#CMDS[@]} -gt 0 ] || { say "no commands found in the fenced blocks of $README"; exit 1; }
for f in src/tools/pomini-tool src/server/pomini-server; do
    [ -x "$BUILD/$f" ] || { say "$BUILD/$f is not built"; exit 1; }
done

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Ports below the system's range for outgoing connections: a port of that range
# can be taken by any connection of the suite between the choice and the bind.
read -r EPHEMERAL_LOW _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || EPHEMERAL_LOW=32768
PORT_LOW=10000
PORT_SPAN=$((EPHEMERAL_LOW - PORT_LOW - 8))
TAKEN=" "
free_port() {  # free_port VAR [SPAN]: VAR set to a port with SPAN-1 free ports after it
    local var=$1 span=${2:-1} p i ok
    while :; do
        p=$((PORT_LOW + (RANDOM * 32768 + RANDOM) % PORT_SPAN))
        ok=1
        for ((i = 0; i < span; i++)); do
            case "$TAKEN" in *" $((p + i)) "*) ok=0 ;; esac
            port_busy $((p + i)) && ok=0
        done
        if [ "$ok" = 1 ]; then
            for ((i = 0; i < span; i++)); do TAKEN+="$((p + i)) "; done
            printf -v "$var" '%s' "$p"
            return
        fi
    done
}

HERE=$(mktemp -d /tmp/pomini-readme.XXXXXX)
# The cluster's owner (postgres, when this runs as root) walks through it.
chmod 755 "$HERE"
for entry in "$ROOT"/* "$ROOT"/.[!.]*; do
    [ -e "$entry" ] || continue
    case "$(basename "$entry")" in var | build) continue ;; esac
    ln -s "$entry" "$HERE/$(basename "$entry")"
done
ln -s "$BUILD" "$HERE/build"
mkdir -p "$HERE/home" "$HERE/config"

export POMINI_BUILD_DIR=$BUILD HOME=$HERE/home XDG_CONFIG_HOME=$HERE/config
export QT_QPA_PLATFORM=offscreen
export POMINI_DEMO_PGPORT POMINI_DEMO_BASE_PORT POMINI_DEMO_APP_PORT
export POMINI_DEMO_SERVICES_PORT POMINI_DEMO_TLS_PORT
free_port POMINI_DEMO_PGPORT
free_port POMINI_DEMO_BASE_PORT
free_port POMINI_DEMO_APP_PORT 2
free_port POMINI_DEMO_SERVICES_PORT
free_port POMINI_DEMO_TLS_PORT

started=0
cleanup() {
    if [ "$started" = 1 ]; then
        local start=$SECONDS
        if (cd "$HERE" && scripts/demo.sh --stop >"$HERE/stop.log" 2>&1); then
            say "demo stack stopped ($((SECONDS - start)) s)"
        else
            say "stopping the demo stack failed:"
            cat "$HERE/stop.log"
        fi
    fi
    rm -rf -- "$HERE"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

ran=0 skipped=0 failed=()
for cmd in "${CMDS[@]}"; do
    run=$cmd note=""
    # The first two words, comments aside: what the line asks ./run for.
    read -r w1 w2 rest <<<"${cmd%%#*}"
    if [ "$w1" = ./run ] && [ "$w2" = test ]; then
        say "skipped: $cmd"
        say "  (the suite itself: this check is one of its tests)"
        skipped=$((skipped + 1))
        continue
    fi
    if [ "$w1" = ./run ] && [ "$w2" = demo ]; then
        if [ -z "$rest" ]; then
            run="scripts/demo.sh --no-client"
            note=" (as $run: the client stays closed)"
        else
            run="scripts/demo.sh $rest"
            note=" (as $run)"
        fi
        started=1
    fi
    say "run: $cmd$note"
    start=$SECONDS
    set +e
    (cd "$HERE" && timeout "$TIMEOUT" bash -c "$run") </dev/null >"$HERE/out.log" 2>&1
    code=$?
    set -e
    ran=$((ran + 1))
    if [ "$code" = 0 ]; then
        say "  ok ($((SECONDS - start)) s)"
    else
        [ "$code" = 124 ] && say "  timed out after $TIMEOUT s"
        say "FAILED (exit $code): $cmd"
        sed 's/^/    | /' "$HERE/out.log"
        failed+=("$cmd")
    fi
done

say "$ran commands ran, $skipped skipped, ${#failed[@]} failed ($README)"
if [ ${#failed[@]} -gt 0 ]; then
    for c in "${failed[@]}"; do say "failed: $c"; done
    exit 1
fi
