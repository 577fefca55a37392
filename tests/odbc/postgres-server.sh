#!/usr/bin/env bash
# A private PostgreSQL server for the tests that reach a real server through ODBC.
#
#   postgres-server.sh start DIR   initialise DIR (first time only) and start the server
#   postgres-server.sh stop DIR    stop it (succeeds when nothing runs)
#
# The server listens on a Unix socket in DIR/socket only (no TCP port is opened; the port number
# only names the socket file). The first start creates the cluster in DIR/data, a login role
# with a random password checked by SCRAM on the socket, and the database "erp" with orafce and
# the ERP's schemas (postgres/erp-schema.sql). Every start writes
#   DIR/connection.txt   the ODBC connection string (psqlODBC, "PostgreSQL Unicode")
#   DIR/credentials.txt  the role's user name and password, one a line (mode 600)
# A later start on an initialised DIR only starts the server again; a server left running by an
# interrupted run (its postmaster.pid) is stopped first, a stale pid file is cleared.
#
# initdb and postgres refuse to run as root: run as root, the script runs them as the system
# user "postgres" and gives DIR to that user; otherwise they run as the current user.
set -euo pipefail

PG_BIN=${NORVA_PG_BIN:-/usr/lib/postgresql/15/bin}
PORT=54329
ROLE=norva_test
DATABASE=erp
SCHEMA_SQL="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/postgres/erp-schema.sql"

die() { echo "postgres-server: $*" >&2; exit 1; }

[[ $# -eq 2 ]] || die "usage: $0 start|stop DIR"
command=$1
if [[ $command == stop && ! -d $2 ]]; then
    exit 0
fi
mkdir -p "$2"
DIR=$(cd "$2" && pwd)

[[ -x $PG_BIN/pg_ctl ]] || die "PostgreSQL not found in $PG_BIN (./norva installs it)"

if [[ $(id -u) -eq 0 ]]; then
    OWNER=postgres
    as_owner() { runuser -u "$OWNER" -- "$@"; }
else
    OWNER=$(id -un)
    as_owner() { "$@"; }
fi

# The server's own files go in DIR, unless the server's user cannot reach DIR (a checkout in a
# home folder closed to others) or DIR's path is too long for a Unix socket (107 bytes at most):
# then in a folder of its own under /tmp named after DIR.
SERVER_HOME=$DIR
if ! as_owner test -x "$DIR" 2>/dev/null || (( ${#DIR} + 7 + 16 >= 107 )); then
    SERVER_HOME=/tmp/norva-postgres-$(printf '%s' "$DIR" | md5sum | cut -c1-12)
    mkdir -p "$SERVER_HOME"
    chown "$OWNER" "$SERVER_HOME"
    chmod 700 "$SERVER_HOME"
fi
DATA=$SERVER_HOME/data
SOCKET=$SERVER_HOME/socket
LOG=$SERVER_HOME/server.log

pg_ctl() { as_owner "$PG_BIN/pg_ctl" -D "$DATA" "$@"; }

# The processes of this folder's server: a server process works in its data folder. A killed
# server's zombie has no working folder and is left out.
server_pids() {
    { find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "$DATA" 2>/dev/null || true; } | cut -d/ -f3
}

stop_server() {
    [[ -f $DATA/PG_VERSION ]] || return 0
    local pid="" i
    [[ -f $DATA/postmaster.pid ]] && pid=$(head -n 1 "$DATA/postmaster.pid")
    if [[ -n $pid && $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$DATA" ]]; then
        pg_ctl stop -m fast -w -t 20 >/dev/null || true
    fi
    # What is left of a server killed mid-run: its processes end when they notice; the few
    # that do not within ten seconds are ended.
    for ((i = 0; i < 50; ++i)); do
        [[ -z $(server_pids) ]] && break
        sleep 0.2
    done
    local left
    left=$(server_pids)
    if [[ -n $left ]]; then
        # shellcheck disable=SC2086
        kill -KILL $left 2>/dev/null || true
        sleep 0.5
    fi
    # Lock files of a server that is gone: a reused process id would keep the next one out.
    rm -f "$DATA/postmaster.pid" "$SOCKET/.s.PGSQL.$PORT" "$SOCKET/.s.PGSQL.$PORT.lock"
}

initialise() {
    rm -rf "$DATA" "$SOCKET"
    mkdir -p "$DATA" "$SOCKET"
    chown "$OWNER" "$SERVER_HOME" "$DATA" "$SOCKET"
    as_owner test -w "$SERVER_HOME" || die "$OWNER cannot write to $SERVER_HOME"
    chmod 700 "$DATA"
    as_owner "$PG_BIN/initdb" -D "$DATA" -U "$OWNER" -E UTF8 --locale=C.UTF-8 \
        --auth-local=peer --auth-host=reject >"$DIR/initdb.log" 2>&1 \
        || { cat "$DIR/initdb.log" >&2; die "initdb failed"; }
    cat >>"$DATA/postgresql.conf" <<EOF

# Private test server: a Unix socket only.
listen_addresses = ''
port = $PORT
unix_socket_directories = '$SOCKET'
unix_socket_permissions = 0777
password_encryption = 'scram-sha-256'
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
    # The owner by peer identity (set-up only); every other role by its password.
    cat >"$DATA/pg_hba.conf" <<EOF
local all $OWNER peer
local all all scram-sha-256
EOF
}

# The owner's psql on the socket, stopping at the first error.
owner_psql() {
    as_owner "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$SOCKET" -p "$PORT" "$@"
}

create_database() {
    local password
    password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
    # The password travels on psql's standard input, never on a command line.
    owner_psql -d postgres -v role="$ROLE" -v password="$password" -v database="$DATABASE" <<'EOF'
CREATE ROLE :"role" LOGIN PASSWORD :'password';
CREATE DATABASE :"database" OWNER :"role" ENCODING 'UTF8' TEMPLATE template0;
EOF
    owner_psql -d "$DATABASE" -v role="$ROLE" <<'EOF'
CREATE EXTENSION orafce;
GRANT USAGE ON SCHEMA oracle TO :"role";
EOF
    # The schema is loaded by the login role, which then owns every object of it.
    as_owner env PGPASSWORD="$password" "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 \
        -h "$SOCKET" -p "$PORT" -U "$ROLE" -d "$DATABASE" -f "$SCHEMA_SQL" >/dev/null
    printf '%s\n%s\n' "$ROLE" "$password" >"$DIR/credentials.new"
    chmod 600 "$DIR/credentials.new"
    mv "$DIR/credentials.new" "$DIR/credentials.txt"
}

start_server() {
    local fresh=0
    stop_server
    if [[ ! -f $DATA/PG_VERSION || ! -f $DIR/credentials.txt ]]; then
        initialise
        fresh=1
    fi
    pg_ctl start -w -t 60 -l "$LOG" >/dev/null || { tail -n 20 "$LOG" >&2; die "the server did not start"; }
    if (( fresh )); then
        create_database || { stop_server; rm -rf "$DATA"; die "creating the database failed"; }
    fi
    # UseDeclareFetch: a SELECT is read through a cursor, Fetch rows at a time, instead of
    # the whole result at once. CommLog and Debug off: no trace files with the statements.
    printf 'Driver=PostgreSQL Unicode;Servername=%s;Port=%s;Database=%s;UseDeclareFetch=1;Fetch=2000;CommLog=0;Debug=0\n' \
        "$SOCKET" "$PORT" "$DATABASE" >"$DIR/connection.txt"
}

case $command in
    start) start_server ;;
    stop) stop_server ;;
    *) die "usage: $0 start|stop DIR" ;;
esac
