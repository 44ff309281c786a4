#!/usr/bin/env bash
# The local demo stack, kept under var/:
#   PostgreSQL 15 (var/pgdata, created on first use, owned by a non-root user),
#   migrations and demo members, the base server (8000), application server 1
#   (8110) and its backup host (8111), the stand-ins for the outside services
#   when built (8090, https 8072), and the client configuration var/pomini.ini
#   naming them. POMINI_DEMO_PGPORT, POMINI_DEMO_BASE_PORT, POMINI_DEMO_APP_PORT
#   (the backup host takes the next port) and POMINI_DEMO_SERVICES_PORT (https
#   on POMINI_DEMO_TLS_PORT) move them.
#
#   scripts/demo.sh               start what is not running, then the client
#   scripts/demo.sh --no-client   start the stack only (for scripts)
#   scripts/demo.sh --stop        stop everything it started
#
# Safe to repeat: running parts are left as they are, data is kept.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${POMINI_BUILD_DIR:-$ROOT/build}
VAR=$ROOT/var
# shellcheck source=pg_cluster.sh
. "$ROOT/scripts/pg_cluster.sh"
PGPORT=${POMINI_DEMO_PGPORT:-5439}
BASE_PORT=${POMINI_DEMO_BASE_PORT:-8000}
APP_PORT=${POMINI_DEMO_APP_PORT:-8110}
SERVICES_PORT=${POMINI_DEMO_SERVICES_PORT:-8090}
TLS_PORT=${POMINI_DEMO_TLS_PORT:-8072}
PGDATA=$VAR/pgdata
PGSOCK=$VAR/pgsock
SECRET=$VAR/server.secret
RUNDIR=$VAR/run
LOGDIR=$VAR/log
TOOL=$BUILD/src/tools/pomini-tool
SERVER=$BUILD/src/server/pomini-server
DEVSERVICES=$BUILD/src/tools/devservices/pomini-devservices
CLIENT=$BUILD/src/client/app/pelmoramini
HELPER=$BUILD/src/upgrader/pominiup
PUBKEY=$VAR/publisher.pub.pem
ADMIN_DSN="host=$PGSOCK port=$PGPORT user=$ADMIN dbname=postgres"

# name role port
SERVERS=("base base $BASE_PORT" "app1 app $APP_PORT" "app2 app $((APP_PORT + 1))")

say() { echo "demo: $*"; }
die() { echo "demo: $*" >&2; exit 1; }


port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

pid_alive() {
    local pidfile=$1 pid
    [ -f "$pidfile" ] || return 1
    pid=$(cat "$pidfile")
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

# Stops the process of a pid file with SIGTERM (it finishes running requests).
stop_pidfile() {
    local name=$1 pidfile=$RUNDIR/$1.pid pid
    if pid_alive "$pidfile"; then
        pid=$(cat "$pidfile")
        kill -TERM "$pid"
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            say "$name did not stop in 10 s; killing it"
            kill -KILL "$pid" 2>/dev/null || true
        fi
        say "stopped $name"
    fi
    rm -f -- "$pidfile"
}

pg_running() {
    [ -f "$PGDATA/PG_VERSION" ] && as_owner "$PGBIN/pg_ctl" -D "$PGDATA" status >/dev/null 2>&1
}

stop_all() {
    local entry name
    for entry in "${SERVERS[@]}"; do
        read -r name _ _ <<<"$entry"
        stop_pidfile "server-$name"
    done
    stop_pidfile devservices
    if pg_running; then
        as_owner "$PGBIN/pg_ctl" -D "$PGDATA" -m fast -w stop >/dev/null
        say "stopped PostgreSQL"
    fi
}

# The cluster appears whole or not at all (pomini_init_once): a second start at
# the same moment waits for it rather than taking a half-made folder for ready.
init_cluster() {
    mkdir -p "$PGSOCK"
    if [ "$(id -u)" = 0 ]; then chown postgres "$PGSOCK"; fi
    chmod 700 "$PGSOCK"
    [ -f "$PGDATA/PG_VERSION" ] && [ -f "$PGDATA/openssl.cnf" ] && return 0
    say "creating the PostgreSQL cluster in $PGDATA"
    pomini_init_once "$PGDATA" "$LOGDIR/initdb.log" || die "initdb failed"
}

start_cluster() {
    if pg_running; then
        say "PostgreSQL already running (port $PGPORT)"
        return 0
    fi
    if port_open "$PGPORT"; then
        die "port $PGPORT is taken by another program; set POMINI_DEMO_PGPORT"
    fi
    as_owner env OPENSSL_CONF="$PGDATA/openssl.cnf" "$PGBIN/pg_ctl" -D "$PGDATA" -w -t 60 \
        -l "$PGDATA/postgres.log" \
        -o "-p $PGPORT -k $PGSOCK -c listen_addresses=127.0.0.1 -c log_min_error_statement=panic" \
        start >/dev/null 9>&- ||
        { tail -20 "$PGDATA/postgres.log" >&2 || true; die "PostgreSQL did not start"; }
    say "PostgreSQL running (port $PGPORT)"
}

make_secret() {
    [ -s "$SECRET" ] && return 0
    (umask 077 && head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$SECRET")
    say "server secret written to $SECRET"
}

migrate_and_seed() {
    export POMINI_ADMIN_DSN=$ADMIN_DSN POMINI_SECRET_FILE=$SECRET
    "$TOOL" db migrate >"$LOGDIR/migrate.log" 2>&1 ||
        { cat "$LOGDIR/migrate.log" >&2; die "migration failed"; }
    # Demo data: the full demo when the tool has it, else one member.
    if "$TOOL" demo seed >"$LOGDIR/seed.log" 2>&1; then
        sed 's/^/demo: /' "$LOGDIR/seed.log"
    elif ! "$TOOL" member add DEMO --company "펠모라건설" --password demo1234 \
        --admin-password admin1234 --eno "214-86-01238" >"$LOGDIR/seed.log" 2>&1; then
        grep -q -i 'already\|in use' "$LOGDIR/seed.log" ||
            { cat "$LOGDIR/seed.log" >&2; die "seeding failed"; }
    fi
    unset POMINI_ADMIN_DSN POMINI_SECRET_FILE
}

write_server_config() {
    local name=$1 role=$2 port=$3 db
    db=pomini_member
    [ "$role" = base ] && db=pomini_base
    cat >"$VAR/server/$name.conf" <<CONF
# pomini-server $role ($name), written by scripts/demo.sh
listen = 127.0.0.1
port = $port
database = host=127.0.0.1 port=$PGPORT dbname=$db user=pomini_server
secret_file = $SECRET
signup_host = localhost
# three servers share the cluster's 100 connections
pool_total = 30
CONF
}

start_server() {
    local name=$1 role=$2 port=$3 pidfile=$RUNDIR/server-$1.pid
    if pid_alive "$pidfile"; then
        say "$name already running (port $port)"
        return 0
    fi
    port_open "$port" && die "port $port is taken by another program"
    write_server_config "$name" "$role" "$port"
    nohup "$SERVER" --role "$role" --config "$VAR/server/$name.conf" \
        >>"$LOGDIR/server-$name.log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 1 50); do
        port_open "$port" && { say "$name ($role) listening on 127.0.0.1:$port"; return 0; }
        pid_alive "$pidfile" || break
        sleep 0.1
    done
    tail -5 "$LOGDIR/server-$name.log" >&2 || true
    die "$name did not start"
}

start_devservices() {
    [ -x "$DEVSERVICES" ] || return 0
    local pidfile=$RUNDIR/devservices.pid
    if pid_alive "$pidfile"; then
        say "outside-service stand-ins already running"
        return 0
    fi
    if port_open "$SERVICES_PORT"; then
        say "port $SERVICES_PORT is taken; outside-service stand-ins not started"
        return 0
    fi
    nohup "$DEVSERVICES" --port "$SERVICES_PORT" --tls-port "$TLS_PORT" --data "$VAR/devservices" \
        --app-server "http://127.0.0.1:$APP_PORT" \
        >>"$LOGDIR/devservices.log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 1 50); do
        port_open "$SERVICES_PORT" &&
            { say "outside-service stand-ins on 127.0.0.1:$SERVICES_PORT (https $TLS_PORT)"; return 0; }
        pid_alive "$pidfile" || break
        sleep 0.1
    done
    say "outside-service stand-ins did not start (see $LOGDIR/devservices.log)"
}

# The publisher's key pair of the demo: downloaded programs run only when
# signed by it.  The private part stays owner-only in var/.
make_publisher_key() {
    [ -s "$VAR/publisher.pem" ] && [ -s "$PUBKEY" ] && return 0
    (umask 077 && "$TOOL" publish key "$VAR/publisher.pem" "$PUBKEY" >/dev/null) ||
        die "publisher key could not be made"
    say "publisher key: $VAR/publisher.pem (public part $PUBKEY)"
}

# The update folder of the stand-ins: the helper and a demo installer, signed.
# The demo installer puts the moved-aside client back and records the
# version it "installed", as a real installer would.
publish_demo_files() {
    local dir=$VAR/devservices/update
    [ -x "$HELPER" ] || return 0
    mkdir -p "$dir"
    cp -f "$HELPER" "$dir/pominiup.exe"
    cat >"$dir/pelmoramini-setup.exe" <<SETUP
#!/bin/sh
# Demo installer: the client back in place, the published version recorded.
[ -f "$CLIENT.OLD" ] && cp -f "$CLIENT.OLD" "$CLIENT" && chmod +x "$CLIENT"
ver=\$(sed -n 's/^VER=//p' "\${POMINI_HOME:-\$HOME/Documents}/pomini/newpomini.ini" 2>/dev/null | tr -d '\r')
conf=\${XDG_CONFIG_HOME:-\$HOME/.config}/pomini/pomini.conf
[ -n "\$ver" ] && [ -f "\$conf" ] && sed -i "s/^Ver=.*/Ver=\$ver/" "\$conf"
echo "pelmoramini \$ver installed"
SETUP
    "$TOOL" publish sign "$VAR/publisher.pem" "$dir/pominiup.exe" "$dir/pelmoramini-setup.exe" \
        >/dev/null || die "demo files could not be signed"
}

# "Ver", "ServerDir" and "InfoFName" as an installation writes them (kept
# when already there).
write_user_settings() {
    [ -x "$DEVSERVICES" ] || return 0
    local conf=${XDG_CONFIG_HOME:-$HOME/.config}/pomini/pomini.conf
    mkdir -p "$(dirname "$conf")"
    [ -f "$conf" ] || printf '[General]\n' >"$conf"
    grep -q '^\[General\]' "$conf" || printf '\n[General]\n' >>"$conf"
    local key value
    for entry in "Ver=1.0" "ServerDir=http://127.0.0.1:$SERVICES_PORT/update/" "InfoFName=newpomini.ini"; do
        key=${entry%%=*}
        grep -q "^$key=" "$conf" && continue
        sed -i "/^\[General\]/a $entry" "$conf"
    done
    say "installed version settings: $conf"
}

write_client_config() {
    local services=""
    if [ -x "$DEVSERVICES" ]; then
        services="UpdateServer=http://127.0.0.1:$SERVICES_PORT/update/
ExternalIpUrl=http://127.0.0.1:$SERVICES_PORT/myip
AddressSearchUrl=http://127.0.0.1:$SERVICES_PORT/address/search
FileServerUrl=http://127.0.0.1:$SERVICES_PORT
FaceServiceUrl=https://127.0.0.1:$TLS_PORT
FaceServiceCaFile=$VAR/devservices/tls/devservices-cert.pem
PublisherKey=$PUBKEY"
    fi
    cat >"$VAR/pomini.ini.tmp" <<INI
; Client configuration of the local demo stack, written by scripts/demo.sh.
; Start the client with POMINI_CONFIG pointing here.
[servers]
BaseServer=localhost
BaseBkServer=127.0.0.1
SignUpServer=localhost
Olu1Prefix=localhost
Olu1BkServer=127.0.0.1:$((APP_PORT + 1))
Olu2Prefix=
Olu2BkServer=
BasePort=$BASE_PORT
AppPort=$APP_PORT

[links]
Base=pomini_base
Term=pomini_term
Face=pomini_face
Member=pomini_member

[services]
SupportTel=02-555-0100
; the face database's host as the base directory names it (serverinfo)
FaceDbHost=localhost
$services
INI
    mv -f "$VAR/pomini.ini.tmp" "$VAR/pomini.ini"
    say "client configuration: $VAR/pomini.ini"
}

start_all() {
    [ -x "$PGBIN/initdb" ] || die "PostgreSQL 15 not found in $PGBIN"
    [ -x "$TOOL" ] || die "pomini-tool not built ($TOOL)"
    [ -x "$SERVER" ] || die "pomini-server not built ($SERVER)"
    mkdir -p "$VAR" "$RUNDIR" "$LOGDIR" "$VAR/server"
    # The logs are for the stack's owner and group only.
    chmod 750 "$LOGDIR"
    chmod o-rwx "$LOGDIR"/* 2>/dev/null || true
    # Two starts at the same moment take turns to make, start and migrate the
    # cluster: the second finds it running. The lock is let go before the
    # servers start, which must not hold it.
    exec 9>>"$VAR/.setup.lock"
    flock 9
    init_cluster
    start_cluster
    make_secret
    migrate_and_seed
    flock -u 9
    exec 9>&-
    local entry name role port
    for entry in "${SERVERS[@]}"; do
        read -r name role port <<<"$entry"
        start_server "$name" "$role" "$port"
    done
    make_publisher_key
    start_devservices
    publish_demo_files
    write_user_settings
    write_client_config
}

client=1
case "${1:-}" in
    --stop) stop_all; exit 0 ;;
    --no-client) client=0 ;;
    "") ;;
    *) echo "usage: scripts/demo.sh [--no-client | --stop]" >&2; exit 2 ;;
esac

start_all
say "log in as DEMO / demo1234, administrator ADMIN / admin1234"
say "stop with: ./run demo --stop"
if [ "$client" = 1 ]; then
    if [ -x "$CLIENT" ]; then
        say "starting pelmoramini"
        POMINI_CONFIG=$VAR/pomini.ini exec "$CLIENT"
    fi
    say "pelmoramini is not built; the stack keeps running"
fi
