#!/usr/bin/env bash
# Stops, or starts again, a cluster made by tests/fixtures/pgcluster.sh.
#   pg_restart.sh stop|start STATE_DIR
set -euo pipefail
PGBIN=${POMINI_PGBIN:-/usr/lib/postgresql/15/bin}
as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
[ $# -eq 2 ] || { echo "usage: $0 stop|start STATE_DIR" >&2; exit 2; }
state=$2
tmp=$(cat "$state/cluster")
case "$1" in
    stop)
        # The options the cluster was started with, to start it the same way.
        cp "$tmp/data/postmaster.opts" "$state/postmaster.opts"
        as_owner "$PGBIN/pg_ctl" -D "$tmp/data" -m fast -w stop >/dev/null
        ;;
    start)
        opts=$(cut -d' ' -f2- "$state/postmaster.opts" | tr -d '"')
        as_owner env OPENSSL_CONF="$tmp/openssl.cnf" "$PGBIN/pg_ctl" -D "$tmp/data" -w -t 60 \
            -l "$tmp/postgres.log" -o "$opts" start >/dev/null
        ;;
    *) echo "usage: $0 stop|start STATE_DIR" >&2; exit 2 ;;
esac
