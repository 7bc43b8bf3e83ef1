#!/usr/bin/env bash
# The database comparison against the row comparisons it replaces: two
# copies of a database of 20 tables (1,000,000 rows in all, three tables
# without a primary key, 1% of the rows changed: updated, deleted and
# inserted), made on SQLite or on a throwaway PostgreSQL cluster; then
# `quorvane-cli database --jobs 2` timed against the separate `rows` runs
# of the tables that have keys, one after the other, and the JSON report
# checked against the text one line for line.
#
#   bench/database-bench.sh sqlite|postgres [BUILD_DIR] [WORK_DIR]
#
# KEEP_CLUSTER=1 leaves the PostgreSQL cluster running, for timing the
# commands again (WORK_DIR/rows.sh, and database with the aliases of
# WORK_DIR/config); scripts/pg-test-cluster.sh stop WORK_DIR/pg stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
engine=${1:?sqlite or postgres}
build=$(realpath "${2:-build}")
work=$(realpath -m "${3:-$build/database-bench-$engine}")
cli="$build/app/cli/quorvane-cli"
tables=20
keyless=3
per_table=50000
rm -rf "$work"
mkdir -p "$work/config/quorvane"

# The statements that make one copy; dev changes 1% of every table's rows.
make_sql() {
  local side=$1 series
  for i in $(seq -w 1 $tables); do
    local key="PRIMARY KEY"
    [ "$i" -gt $((tables - keyless)) ] && key=""
    echo "CREATE TABLE t$i (id integer $key, a integer, b varchar(20), c double precision);"
    if [ "$engine" = sqlite ]; then
      series="WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < $per_table) SELECT n"
      echo "INSERT INTO t$i $series, n * 7, 'row ' || n, n / 3.0 FROM s;"
    else
      echo "INSERT INTO t$i SELECT n, n * 7, 'row ' || n, n / 3.0 FROM generate_series(1, $per_table) AS s(n);"
    fi
    if [ "$side" = dev ]; then
      # 0.5% updated, 0.25% deleted, 0.25% new.
      echo "UPDATE t$i SET a = a + 1 WHERE id % 200 = 0;"
      echo "DELETE FROM t$i WHERE id % 400 = 1;"
      echo "INSERT INTO t$i SELECT id + $per_table, a, b, c FROM t$i WHERE id % 400 = 2;"
    fi
  done
}

if [ "$engine" = sqlite ]; then
  for side in live dev; do
    { echo "BEGIN;"; make_sql $side; echo "COMMIT;"; } | sqlite3 "$work/$side.db"
  done
  printf '[Live]\nDRIVER=SQLITE\nDATABASE NAME=%s\n\n[Dev]\nDRIVER=SQLITE\nDATABASE NAME=%s\n' \
    "$work/live.db" "$work/dev.db" >"$work/config/quorvane/aliases.ini"
else
  scripts/pg-test-cluster.sh start "$work/pg" >/dev/null
  [ "${KEEP_CLUSTER:-}" = 1 ] || trap 'scripts/pg-test-cluster.sh stop "$work/pg" >/dev/null' EXIT
  socket=$(sed -n 's/^socket=//p' "$work/pg/info")
  port=$(sed -n 's/^port=//p' "$work/pg/info")
  for side in live dev; do
    psql -q -h "$socket" -p "$port" -U quorvane -d postgres -c "CREATE DATABASE bench_$side" >/dev/null
    { echo "BEGIN;"; make_sql $side; echo "COMMIT;"; } |
      psql -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" -U quorvane -d "bench_$side" >/dev/null
  done
  for side in Live Dev; do
    printf '[%s]\nDRIVER=POSTGRESQL\nSERVER NAME=%s\nPORT=%s\nUSER NAME=quorvane\nDATABASE NAME=bench_%s\n\n' \
      "$side" "$socket" "$port" "${side,,}"
  done >"$work/config/quorvane/aliases.ini"
fi

config=(--config "$work/config/quorvane")
# The separate runs, one process a table pair with keys.
cat >"$work/rows.sh" <<SCRIPT
#!/usr/bin/env bash
for i in \$(seq -w 1 $((tables - keyless))); do
  "$cli" rows Live t\$i Dev t\$i ${config[*]} >/dev/null
done
exit 0
SCRIPT
chmod +x "$work/rows.sh"

elapsed() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
echo "$engine: database --jobs 2: $(elapsed "$cli" database Live Dev --jobs 2 "${config[@]}") s"
echo "$engine: database --jobs 1: $(elapsed "$cli" database Live Dev --jobs 1 "${config[@]}") s"
echo "$engine: $((tables - keyless)) rows runs: $(elapsed "$work/rows.sh") s"

# The JSON report holds a record for every line of the text report's
# sections, in the same order.
"$cli" database Live Dev "${config[@]}" >"$work/report.txt" || true
"$cli" database Live Dev --format json "${config[@]}" >"$work/report.json" || true
jq -r 'select(.kind != "summary") | .line' "$work/report.json" >"$work/json-lines.txt"
grep -v -e '^Tables :$' -e '^Table : ' -e '^Stored Procedures :$' "$work/report.txt" |
  sed '/^Summary :$/,$d' >"$work/text-lines.txt"
if cmp -s "$work/json-lines.txt" "$work/text-lines.txt"; then
  echo "$engine: JSON and text reports agree line for line ($(wc -l <"$work/text-lines.txt") lines)"
else
  echo "$engine: JSON and text reports differ:"; diff "$work/json-lines.txt" "$work/text-lines.txt" | head
fi
