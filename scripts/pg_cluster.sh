# Shared by scripts/demo.sh and tests/fixtures/pgcluster.sh (sourced, not run):
# how a cluster of ours is created and owned.

PGBIN=${POMINI_PGBIN:-/usr/lib/postgresql/15/bin}
ADMIN=pomini_admin

# Runs a command as the cluster's owner: the postgres system user when we are root.
as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# pomini_initdb DATA_DIR OPENSSL_CNF LOG_FILE: a new cluster in DATA_DIR (which
# exists, owned by the owner). The owner logs in through the private socket
# only; every other role by password, which is also what lets member roles use
# their database links. The resident-number cipher (cast5) lives in OpenSSL's
# legacy provider, so OPENSSL_CNF activates it for the server (start it with
# OPENSSL_CONF pointing there). Returns non-zero after printing initdb's log.
pomini_initdb() {
    local data=$1 cnf=$2 log=$3
    as_owner "$PGBIN/initdb" -D "$data" -U "$ADMIN" -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$log" 2>&1 ||
        { cat "$log" >&2; return 1; }
    as_owner tee "$data/pg_hba.conf" >/dev/null <<HBA
local all $ADMIN trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
HBA
    as_owner tee "$cnf" >/dev/null <<'CNF'
openssl_conf = openssl_init
[openssl_init]
providers = provider_sect
[provider_sect]
default = default_sect
legacy = legacy_sect
[default_sect]
activate = 1
[legacy_sect]
activate = 1
CNF
}

# pomini_init_once DATA_DIR LOG_FILE: the cluster of DATA_DIR made once, whole.
# A cluster counts as made when its folder exists, and it exists only whole:
# initdb runs in a temporary folder beside it, every configuration file
# (pg_hba.conf, openssl.cnf) is written there, and only then is the folder
# renamed into place. A lock beside the folder (DATA_DIR.lock) makes a second
# set-up started at the same moment wait for the first and use its cluster,
# so that no server ever reads a configuration half written.
pomini_init_once() {
    local data=$1 log=$2 parent tmp
    parent=$(dirname "$data")
    mkdir -p "$parent"
    (
        flock 9
        if [ -f "$data/PG_VERSION" ] && [ -f "$data/openssl.cnf" ]; then exit 0; fi
        if [ -e "$data" ] && [ -n "$(ls -A "$data" 2>/dev/null)" ]; then
            echo "pomini_init_once: $data exists but is no whole cluster; remove it" >&2
            exit 1
        fi
        tmp=$(mktemp -d "$data.new.XXXXXX")
        trap 'rm -rf -- "$tmp"' EXIT
        if [ "$(id -u)" = 0 ]; then chown postgres "$tmp"; fi
        chmod 700 "$tmp"
        pomini_initdb "$tmp" "$tmp/openssl.cnf" "$log" || exit 1
        rmdir "$data" 2>/dev/null || true
        mv -T -- "$tmp" "$data"
        trap - EXIT
    ) 9>>"$data.lock"
}
