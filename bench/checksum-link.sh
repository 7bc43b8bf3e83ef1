#!/bin/bash
# Times the checksum walk against the merge on a PostgreSQL server reached
# over a slow link: the server runs in a network namespace of its own,
# reached through a veth pair whose two ends are each limited to 100 Mbit/s
# by tc's token bucket filter (tbf), and the same server reached over the
# namespace's own loopback. Two tables of N rows (default 10,000,000), one
# of them with 0.01% of its rows changed, and another with 10% changed.
# For each run: the time, the bytes quorvane-cli received over the link (the
# host end's rx_bytes; over loopback, the loopback's bytes both ways), the
# bytes it counted itself (its JSON summary's bytes_received, the payload
# without the packets' headers) and whether its records equal the merge's. Needs root (ip netns, tc); a bench,
# never a test.
#   bench/checksum-link.sh BUILD_DIR [N]
# LINKS="loopback" (or "link") runs over one of the two only, CHANGED="few"
# (or "many") with one of the two tables only.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [N]}" && pwd)
rows=${2:-10000000}
cli="$build/app/cli/quorvane-cli"
ns=qvbench$$
host_if=qvh$$
ns_if=qvn$$
work=$(mktemp -d /tmp/quorvane-checksum-bench.XXXXXX)
chmod 755 "$work"
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
port=5544

cleanup() {
  if [ -f "$work/data/postmaster.pid" ]; then
    ip netns exec "$ns" runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  ip link del "$host_if" 2>/dev/null || true
  ip netns del "$ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The link: 10.77.0.1 here, 10.77.0.2 in the namespace, both ends at 100 Mbit/s.
ip netns add "$ns"
ip link add "$host_if" type veth peer name "$ns_if"
ip link set "$ns_if" netns "$ns"
ip addr add 10.77.0.1/24 dev "$host_if"
ip link set "$host_if" up
ip netns exec "$ns" ip addr add 10.77.0.2/24 dev "$ns_if"
ip netns exec "$ns" ip link set "$ns_if" up
ip netns exec "$ns" ip link set lo up
tc qdisc add dev "$host_if" root tbf rate 100mbit burst 64kb latency 50ms
ip netns exec "$ns" tc qdisc add dev "$ns_if" root tbf rate 100mbit burst 64kb latency 50ms

# The server, in the namespace.
chown postgres: "$work"
runuser -u postgres -- "$pgbin/initdb" -D "$work/data" -U quorvane -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
cat >"$work/data/pg_hba.conf" <<HBA
local all all trust
host  all all 127.0.0.1/32 trust
host  all all 10.77.0.0/24 trust
HBA
ip netns exec "$ns" runuser -u postgres -- "$pgbin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-k $work -p $port -c listen_addresses=10.77.0.2,127.0.0.1 -c fsync=off -c synchronous_commit=off \
      -c full_page_writes=off -c shared_buffers=1GB -c max_wal_size=8GB" start >/dev/null
psql() { ip netns exec "$ns" "$pgbin/psql" -h "$work" -p "$port" -U quorvane -v ON_ERROR_STOP=1 -q "$@"; }

echo "making the tables ($rows rows a side)..." >&2
psql -d postgres -c "CREATE DATABASE live"
psql -d live -c "CREATE TABLE t (id INTEGER, name VARCHAR(30), ratio DOUBLE PRECISION, amount NUMERIC(12,2),
    day DATE, stamp TIMESTAMP, flag BOOLEAN, note VARCHAR(40))" \
  -c "INSERT INTO t SELECT i, 'name ' || i, i * 0.25, (i % 100000) / 100.0, DATE '2020-01-01' + i % 3000,
    TIMESTAMP '2020-01-01' + i * INTERVAL '1 second', i % 2 = 1, lpad(i::text, 40, '0')
    FROM generate_series(1, $rows) AS i" \
  -c "ALTER TABLE t ADD PRIMARY KEY (id)" -c "VACUUM ANALYZE t"
psql -d postgres -c "CREATE DATABASE dev_few TEMPLATE live" -c "CREATE DATABASE dev_many TEMPLATE live"
psql -d dev_few -c "UPDATE t SET note = 'x' || lpad(id::text, 39, '0') WHERE id % 10000 = 3" -c "VACUUM ANALYZE t"
psql -d dev_many -c "UPDATE t SET note = 'x' || lpad(id::text, 39, '0') WHERE id % 10 = 3" -c "VACUUM FULL ANALYZE t"

mkdir -p "$work/config"
for server in 10.77.0.2 127.0.0.1; do
  for db in live dev_few dev_many; do
    cat >>"$work/config/aliases.ini" <<INI
[$db@$server]
DRIVER=POSTGRESQL
SERVER NAME=$server
PORT=$port
DATABASE NAME=$db
USER NAME=quorvane

INI
  done
done

# rx bytes of the counter, now.
bytes() {
  if [ "$1" = link ]; then cat "/sys/class/net/$host_if/statistics/rx_bytes"
  else ip netns exec "$ns" cat /sys/class/net/lo/statistics/rx_bytes; fi
}

printf '%-9s %-8s %-9s %9s %14s %14s %s\n' link changed walk seconds "bytes recv" "own count" records
for changed in ${CHANGED:-few many}; do
  for link in ${LINKS:-link loopback}; do
    server=10.77.0.2; run=()
    [ "$link" = loopback ] && { server=127.0.0.1; run=(ip netns exec "$ns"); }
    for walk in merge checksum; do
      flag=(); [ "$walk" = checksum ] && flag=(--checksum)
      before=$(bytes "$link")
      start=$(date +%s.%N)
      status=0
      "${run[@]}" "$cli" rows "live@$server" t "dev_$changed@$server" t --config "$work/config" "${flag[@]}" \
        --format json >"$work/$link-$changed-$walk.json" 2>"$work/$link-$changed-$walk.err" || status=$?
      end=$(date +%s.%N)
      after=$(bytes "$link")
      [ "$status" -le 1 ] || { cat "$work/$link-$changed-$walk.err" >&2; exit 1; }
      # The records apart from the summary, which ends the stream.
      head -n -1 "$work/$link-$changed-$walk.json" >"$work/$link-$changed-$walk.out"
      own=$(tail -n 1 "$work/$link-$changed-$walk.json" | grep -o '"bytes_received":[0-9a-z]*' | cut -d: -f2)
      same=$(cmp -s "$work/$link-$changed-$walk.out" "$work/$link-$changed-merge.out" && echo same || echo DIFFERENT)
      printf '%-9s %-8s %-9s %9.1f %14d %14s %s (%d)\n' "$link" "$([ $changed = few ] && echo 0.01% || echo 10%)" "$walk" \
        "$(echo "$end - $start" | bc)" "$((after - before))" "${own:-?}" "$same" "$(wc -l <"$work/$link-$changed-$walk.out")"
    done
  done
done
