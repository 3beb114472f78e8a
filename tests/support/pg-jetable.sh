#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests.
#   pg-jetable.sh start [OWNER_PID]   makes and starts a cluster in a new folder of /tmp
#                                     (not TMPDIR: the server's user must enter it),
#                                     prints its libpq connection string
#   pg-jetable.sh stop CONNINFO       stops that cluster and removes its folder
#   pg-jetable.sh start-file FILE     start, the connection string written to FILE, owned by
#   pg-jetable.sh stop-file FILE      the caller's parent (ctest); stop, FILE removed
#   pg-jetable.sh sweep               stops the clusters whose owner process is gone
# Each start first sweeps what a killed run left.
# The cluster listens on a Unix socket in FOLDER and on 127.0.0.1, on a free port, with
# fsync off and trust authentication for its one superuser "vadu". As root, the
# server runs as the user "nobody" (PostgreSQL refuses to run as root).
# Exit code 77: no PostgreSQL server programs here (scripts/setup installs them).
set -euo pipefail

fail() { echo "pg-jetable: $*" >&2; exit 1; }

bindir() {
  local d
  if [ -n "${VADU_PG_BIN:-}" ]; then
    [ -x "$VADU_PG_BIN/initdb" ] && { echo "$VADU_PG_BIN"; return; }
    echo "SKIPPED: no initdb in VADU_PG_BIN ($VADU_PG_BIN)" >&2
    exit 77
  fi
  d="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [ -n "$d" ] && [ -x "$d/initdb" ] && { echo "$d"; return; }
  d="$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/x)")"
  [ -x "$d/initdb" ] && { echo "$d"; return; }
  echo "SKIPPED: no PostgreSQL server programs (initdb, pg_ctl); scripts/setup installs postgresql" >&2
  exit 77
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

# A port at random; a taken one makes the start fail, and the next try takes another.
free_port() {
  shuf -i 20000-60000 -n 1
}

# The cluster's folder from a connection string (host=FOLDER/sock) or a folder.
folder_of() {
  local a="$1"
  if [[ "$a" == *host=* ]]; then
    a="${a#*host=}"
    a="${a%% *}"
    a="${a%/sock}"
  fi
  case "$a" in /tmp/vadu-pg.*) echo "$a" ;; *) fail "not a throwaway cluster: $1" ;; esac
}

stop() {
  local dir bin
  dir="$(folder_of "$1")"
  bin="$(bindir)"
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start)
    owner="${2:-$PPID}"
    bin="$(bindir)"
    "$0" sweep
    dir="$(mktemp -d /tmp/vadu-pg.XXXXXX)"
    chmod 755 "$dir"
    mkdir "$dir/sock"
    echo "$owner" >"$dir/owner"
    if [ "$(id -u)" -eq 0 ]; then
      chown -R nobody "$dir"
      # Every folder above must let the server's user through.
      p="$(dirname "$(readlink -f "$dir")")"
      while [ "$p" != / ]; do
        runuser -u nobody -- test -x "$p" || fail "the user nobody cannot enter $p"
        p="$(dirname "$p")"
      done
    fi
    as_owner "$bin/initdb" -D "$dir/data" -U vadu -A trust -E UTF8 --locale=C.UTF-8 -N \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; fail "initdb failed"; }
    for attempt in 1 2 3 4 5 6 7 8; do
      port="$(free_port)"
      cat >>"$dir/data/postgresql.conf" <<EOF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/sock'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 60
shared_buffers = 32MB
log_min_messages = warning
EOF
      if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null 2>&1; then
        echo "$port" >"$dir/port"
        echo "host=$dir/sock port=$port user=vadu dbname=postgres"
        exit 0
      fi
      # The port was taken between the choice and the start: another one.
      sed -i '/^port = /,$d' "$dir/data/postgresql.conf"
    done
    cat "$dir/server.log" >&2 || true
    fail "the server did not start"
    ;;
  stop)
    stop "${2:?connection string}"
    ;;
  start-file)
    file="${2:?file}"
    [ -f "$file" ] && { stop "$(cat "$file")" || true; rm -f "$file"; }
    code=0
    conninfo="$("$0" start "$PPID")" || code=$?
    if [ "$code" -eq 77 ]; then echo "SKIPPED: no PostgreSQL server programs here; scripts/setup installs postgresql" >"$file"; exit 0; fi
    [ "$code" -eq 0 ] || exit "$code"
    echo "$conninfo" >"$file"
    echo "$conninfo"
    ;;
  stop-file)
    file="${2:?file}"
    if [ -f "$file" ] && ! grep -q "^SKIPPED" "$file"; then stop "$(cat "$file")"; fi
    rm -f "$file"
    ;;
  sweep)
    for dir in /tmp/vadu-pg.*; do
      [ -f "$dir/owner" ] || continue
      kill -0 "$(cat "$dir/owner")" 2>/dev/null || stop "$dir" || true
    done
    ;;
  *)
    echo "usage: pg-jetable.sh start [OWNER_PID] | stop CONNINFO | start-file FILE | stop-file FILE | sweep" >&2
    exit 2
    ;;
esac
