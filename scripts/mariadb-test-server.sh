#!/usr/bin/env bash
# Starts or stops a throwaway MariaDB server for the tests: a unix socket in
# a temporary folder plus 127.0.0.1 on a free port, the user quorvane with
# every privilege and no password, and quorvane_login, which needs the
# password "secret". "start DIR" writes DIR/info (socket, port, user, pid,
# root); "stop DIR" stops the server by its pid and removes its folder.
set -euo pipefail

action=${1:?start or stop}
state=${2:?state folder}

find_bin() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return; fi
    [ -x "/usr/sbin/$name" ] && { echo "/usr/sbin/$name"; return; }
  done
  echo "MariaDB's $1 is not installed (Debian package mariadb-server)" >&2
  exit 1
}

stop_server() {
  [ -f "$state/info" ] || return 0
  local pid root
  pid=$(sed -n 's/^pid=//p' "$state/info")
  root=$(sed -n 's/^root=//p' "$state/info")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  [ -n "$root" ] && rm -rf "$root"
  rm -f "$state/info"
}

case "$action" in
start)
  stop_server
  mkdir -p "$state"
  install_db=$(find_bin mariadb-install-db mysql_install_db)
  server=$(find_bin mariadbd mysqld)
  client=$(find_bin mariadb mysql)
  root=$(mktemp -d /tmp/quorvane-mariadb.XXXXXX)
  chmod 755 "$root"
  # The server's temporary tables live in a folder of its own: they are
  # named after the server's process id, which another server on the
  # machine (in another process namespace, sharing /tmp) may have too.
  mkdir -p "$root/tmp"
  # The server refuses to run as root; it runs as the mysql user then.
  run_as=()
  if [ "$(id -u)" -eq 0 ]; then
    run_as=(--user=mysql)
    mkdir -p "$root/data"
    chown mysql: "$root" "$root/data" "$root/tmp"
  fi
  "$install_db" --no-defaults "${run_as[@]}" --datadir="$root/data" --auth-root-authentication-method=normal \
    --skip-test-db --skip-name-resolve >"$root/install.log" 2>&1 \
    || { cat "$root/install.log" >&2; exit 1; }
  port=""
  for p in $(seq $((33060 + RANDOM % 500)) 34100); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  socket="$root/mariadb.sock"
  # Durability is worth nothing to a server that lives for one test run.
  "$server" --no-defaults "${run_as[@]}" --datadir="$root/data" --socket="$socket" --port="$port" \
    --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$root/mariadb.pid" --log-error="$root/server.log" --tmpdir="$root/tmp" \
    --innodb-buffer-pool-size=32M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=0 \
    --innodb-doublewrite=0 --skip-log-bin --max-connections=200 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci >/dev/null 2>&1 &
  for _ in $(seq 1 300); do
    [ -S "$socket" ] && [ -s "$root/mariadb.pid" ] && break
    sleep 0.1
  done
  [ -S "$socket" ] || { cat "$root/server.log" >&2; exit 1; }
  pid=$(head -n 1 "$root/mariadb.pid")
  printf 'socket=%s\nport=%s\nuser=quorvane\npid=%s\nroot=%s\n' "$socket" "$port" "$pid" "$root" >"$state/info"
  "$client" --no-defaults --socket="$socket" -uroot <<SQL || { cat "$root/server.log" >&2; stop_server; exit 1; }
DELETE FROM mysql.global_priv WHERE User = '';
FLUSH PRIVILEGES;
CREATE USER quorvane@localhost, quorvane@'127.0.0.1';
GRANT ALL ON *.* TO quorvane@localhost WITH GRANT OPTION;
GRANT ALL ON *.* TO quorvane@'127.0.0.1' WITH GRANT OPTION;
CREATE USER quorvane_login@localhost IDENTIFIED BY 'secret', quorvane_login@'127.0.0.1' IDENTIFIED BY 'secret';
GRANT ALL ON *.* TO quorvane_login@localhost;
GRANT ALL ON *.* TO quorvane_login@'127.0.0.1';
SQL
  echo "MariaDB test server on $socket, port $port, pid $pid"
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
