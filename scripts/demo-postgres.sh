#!/usr/bin/env bash
# The demo's PostgreSQL side: "start" runs a throwaway cluster with its socket
# in demo/pg, makes a live and a development database whose functions and
# procedures differ in every way the stored procedure comparison reports, and
# adds aliases for them to the demo's alias file; "stop" ends the cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
demo="$PWD/demo"
aliases="$demo/config/quorvane/aliases.ini"

case "${1:-}" in
start)
  scripts/pg-test-cluster.sh start "$demo/pg-state" "$demo/pg" >/dev/null
  socket=$(sed -n 's/^socket=//p' "$demo/pg-state/info")
  port=$(sed -n 's/^port=//p' "$demo/pg-state/info")
  psql() { command psql -q -v ON_ERROR_STOP=1 -h "$socket" -p "$port" -U quorvane "$@"; }
  psql -d postgres -c "CREATE DATABASE shop_live" -c "CREATE DATABASE shop_dev"
  common='
    CREATE TABLE customers (customer_id SERIAL PRIMARY KEY, name VARCHAR(40) NOT NULL, phone VARCHAR(20), created DATE);
    INSERT INTO customers (name, phone, created) VALUES
      ($$Ada Lovelace$$, $$020 7946 0001$$, $$2023-01-15$$), ($$Grace Hopper$$, $$020 7946 0003$$, $$2023-03-09$$);
    CREATE FUNCTION find_customer(p_name text, p_city text) RETURNS integer LANGUAGE sql AS $$SELECT 1$$;
    CREATE FUNCTION format_price(amount numeric) RETURNS text LANGUAGE sql AS $$SELECT amount::text$$;
    CREATE PROCEDURE archive_orders(IN older_than date) LANGUAGE sql AS $$SELECT 1$$;'
  psql -d shop_live -c "$common" -c '
    CREATE FUNCTION format_price(amount numeric, currency text) RETURNS text LANGUAGE sql AS $$SELECT amount::text || currency$$;
    CREATE FUNCTION calc_total(order_id integer, discount numeric) RETURNS numeric LANGUAGE sql AS $$SELECT 0::numeric$$;
    CREATE FUNCTION ship_order(order_id integer, carrier text) RETURNS void LANGUAGE sql AS $$$$;
    CREATE FUNCTION audit_customer(customer_id integer) RETURNS void LANGUAGE sql AS $$$$;'
  psql -d shop_dev -c "${common/find_customer(p_name text, p_city text)/FIND_CUSTOMER(P_CITY text, P_NAME text)}" -c '
    CREATE FUNCTION calc_total(order_id integer, discount numeric, tax_rate numeric) RETURNS numeric LANGUAGE sql AS $$SELECT 0::numeric$$;
    CREATE FUNCTION ship_order(order_id integer) RETURNS void LANGUAGE sql AS $$$$;
    CREATE FUNCTION feature_enabled(flag text) RETURNS boolean LANGUAGE sql AS $$SELECT true$$;
    ALTER TABLE customers ADD COLUMN loyalty integer;'
  # The cluster's port changes from run to run, so its aliases are written anew.
  sed -i '/^; PostgreSQL demo/,$d' "$aliases"
  cat >>"$aliases" <<INI
; PostgreSQL demo (made by scripts/demo-postgres.sh while the demo runs)
[Procs Live]
DRIVER=POSTGRESQL
SERVER NAME=$socket
PORT=$port
DATABASE NAME=shop_live
USER NAME=quorvane

[Procs Dev]
DRIVER=POSTGRESQL
SERVER NAME=$socket
PORT=$port
DATABASE NAME=shop_dev
USER NAME=quorvane
INI
  echo "PostgreSQL demo databases shop_live and shop_dev on $socket (aliases \"Procs Live\", \"Procs Dev\")"
  ;;
stop)
  scripts/pg-test-cluster.sh stop "$demo/pg-state"
  [ -f "$aliases" ] && sed -i '/^; PostgreSQL demo/,$d' "$aliases"
  ;;
*)
  echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
