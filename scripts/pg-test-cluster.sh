#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster for the tests and the
# benchmarks: a unix socket in a temporary folder plus 127.0.0.1 on a free
# port, trust for everyone but the role quorvane_login, which needs its
# password. "start DIR" writes DIR/info (socket, port, user, pid); "stop DIR"
# stops the server by its pid and removes the cluster. "start DIR ROOT" keeps
# the cluster and its socket in ROOT instead of a new temporary folder.
set -euo pipefail

action=${1:?start or stop}
state=${2:?state folder}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

find_bin() {
  local name=$1
  if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return; fi
  local found
  found=$(ls -d /usr/lib/postgresql/*/bin/"$name" 2>/dev/null | sort -V | tail -n 1)
  [ -n "$found" ] || { echo "PostgreSQL's $name is not installed" >&2; exit 1; }
  echo "$found"
}

stop_cluster() {
  [ -f "$state/info" ] || return 0
  local pid root
  pid=$(sed -n 's/^pid=//p' "$state/info")
  root=$(sed -n 's/^root=//p' "$state/info")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -INT "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  [ -n "$root" ] && rm -rf "$root"
  rm -f "$state/info"
}

case "$action" in
start)
  stop_cluster
  mkdir -p "$state"
  initdb=$(find_bin initdb)
  postgres=$(find_bin postgres)
  if [ -n "${3:-}" ]; then
    root=$3
    rm -rf "$root"
    mkdir -p "$root"
  else
    root=$(mktemp -d /tmp/quorvane-pg.XXXXXX)
  fi
  chmod 755 "$root"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$root"
  as_owner "$initdb" -D "$root/data" -U quorvane -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$root/initdb.log" 2>&1 \
    || { cat "$root/initdb.log" >&2; exit 1; }
  cat >"$root/data/pg_hba.conf" <<HBA
local all quorvane_login scram-sha-256
host  all quorvane_login 127.0.0.1/32 scram-sha-256
local all all trust
host  all all 127.0.0.1/32 trust
HBA
  [ "$(id -u)" -eq 0 ] && chown postgres: "$root/data/pg_hba.conf"
  port=""
  for p in $(seq $((54320 + RANDOM % 500)) 55400); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  as_owner "$postgres" -D "$root/data" -k "$root" -p "$port" -c listen_addresses=127.0.0.1 \
    -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 \
    >"$root/server.log" 2>&1 &
  for _ in $(seq 1 150); do
    [ -S "$root/.s.PGSQL.$port" ] && [ -f "$root/data/postmaster.pid" ] && break
    sleep 0.1
  done
  [ -S "$root/.s.PGSQL.$port" ] || { cat "$root/server.log" >&2; exit 1; }
  # The socket is there before the server takes connections ("the database
  # system is starting up"), longer so on a busy machine.
  isready=$(find_bin pg_isready)
  for _ in $(seq 1 300); do
    "$isready" -q -h "$root" -p "$port" -U quorvane && break
    sleep 0.1
  done
  "$isready" -q -h "$root" -p "$port" -U quorvane || { cat "$root/server.log" >&2; exit 1; }
  pid=$(head -n 1 "$root/data/postmaster.pid")
  printf 'socket=%s\nport=%s\nuser=quorvane\npid=%s\nroot=%s\n' "$root" "$port" "$pid" "$root" >"$state/info"
  echo "PostgreSQL test cluster on $root, port $port, pid $pid"
  ;;
stop)
  stop_cluster
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
