#!/usr/bin/env bash
# Makes the demo: two SQLite databases that look like a production database
# and its development copy, with every kind of difference the comparisons
# report, and an alias file naming them, all inside demo/ (the user's own
# alias file and settings are never touched). Run again with --force to
# make it anew.
set -euo pipefail
cd "$(dirname "$0")/.."
# QUORVANE_DEMO_DIR puts it elsewhere (the tests make one in the build folder).
demo="${QUORVANE_DEMO_DIR:-$PWD/demo}"
config="$demo/config/quorvane"

if [ -f "$demo/live.db" ] && [ "${1:-}" != --force ]; then
  exit 0
fi
rm -rf "$demo"
mkdir -p "$config"

sqlite3 "$demo/live.db" <<'SQL'
CREATE TABLE Customers (
  CustomerID INTEGER PRIMARY KEY,
  Name VARCHAR(40) NOT NULL,
  Phone VARCHAR(20),
  Fax VARCHAR(20),
  email VARCHAR(60),
  Created DATE,
  Balance MONEY
);
INSERT INTO Customers VALUES
  (1, 'Ada Lovelace', '020 7946 0001', NULL, 'ada@example.org', '2023-01-15', 120.5),
  (2, 'Charles Babbage', '020 7946 0002', '020 7946 0099', 'cb@example.org', '2023-02-01', 0),
  (3, 'Grace Hopper', '020 7946 0003', NULL, 'grace@example.org', '2023-03-09', 75.25),
  (4, 'Alan Turing', '020 7946 0004', NULL, NULL, '2023-04-23', 10),
  (5, 'Edsger Dijkstra', '020 7946 0005', NULL, 'ewd@example.org', '2023-05-11', 42);

CREATE TABLE Products (
  ProductID INTEGER PRIMARY KEY,
  Code CHAR(6),
  Title VARCHAR(60),
  Price DOUBLE,
  InStock BOOLEAN,
  Added DATETIME
);
INSERT INTO Products VALUES
  (10, 'PEN001', 'Fountain pen', 24.5, 1, '2024-01-02 09:00:00'),
  (11, 'INK002', 'Blue ink', 6.25, 1, '2024-01-02 09:05:00'),
  (12, 'PAD003', 'Writing pad', 3.5, 0, '2024-01-03 14:30:00'),
  (13, 'NIB004', 'Spare nib', 2.75, 1, '2024-01-04 11:00:00'),
  (14, 'CASE05', 'Pen case', NULL, 1, '2024-01-05 16:45:00');

CREATE TABLE OrderLines (
  OrderID INTEGER NOT NULL,
  LineNo INTEGER NOT NULL,
  ProductID INTEGER,
  Quantity INTEGER,
  PRIMARY KEY (OrderID, LineNo)
);
INSERT INTO OrderLines VALUES (1, 1, 10, 2), (1, 2, 11, 5), (2, 1, 12, 1), (3, 1, 13, 10);

CREATE TABLE Audit_Log (Stamp DATETIME, Message TEXT);
INSERT INTO Audit_Log VALUES ('2024-02-01 08:00:00', 'nightly load');

CREATE VIEW Customer_Names AS SELECT CustomerID, Name FROM Customers;
SQL

sqlite3 "$demo/dev.db" <<'SQL'
CREATE TABLE customers (
  CustomerID INTEGER PRIMARY KEY,
  Name VARCHAR(40) NOT NULL,
  Phone VARCHAR(30),
  Email VARCHAR(60),
  Created DATETIME,
  Balance MONEY,
  Loyalty INTEGER
);
INSERT INTO customers VALUES
  (1, 'Ada Lovelace', '020 7946 0001', 'ada@example.org', '2023-01-15 00:00:00', 120.5, 3),
  (2, 'Charles Babbage', '020 7946 0002', 'cb@example.org', '2023-02-01 00:00:00', 0, 1),
  (3, 'Grace Hopper', '020 7946 0333', 'grace@example.org', '2023-03-09 00:00:00', 75.25, 2),
  (4, 'Alan Turing', '020 7946 0004', NULL, '2023-04-23 00:00:00', 10, 0);

CREATE TABLE Products (
  ProductID INTEGER PRIMARY KEY,
  Code CHAR(6),
  Title VARCHAR(60),
  Price DOUBLE,
  InStock BOOLEAN,
  Added DATETIME
);
INSERT INTO Products VALUES
  (10, 'PEN001', 'Fountain pen', 24.5, 1, '2024-01-02 09:00:00'),
  (11, 'INK002', 'Blue Ink', 6.25, 1, '2024-01-02 09:05:00'),
  (12, 'PAD003', 'Writing pad', 3.75, 0, '2024-01-03 14:30:00'),
  (14, 'CASE05', 'Pen case', 9.99, 0, '2024-01-05 16:45:00'),
  (15, 'CLIP06', 'Paper clips', 1.2, 1, '2024-01-06 10:10:00');

CREATE TABLE ORDERLINES (
  OrderID INTEGER NOT NULL,
  LineNo INTEGER NOT NULL,
  ProductID INTEGER,
  Quantity INTEGER,
  PRIMARY KEY (OrderID, LineNo)
);
INSERT INTO ORDERLINES VALUES (1, 1, 10, 2), (1, 2, 11, 6), (2, 1, 12, 1), (4, 1, 15, 100);

CREATE TABLE Feature_Flags (Name VARCHAR(40) PRIMARY KEY, Enabled BOOLEAN);
INSERT INTO Feature_Flags VALUES ('new_checkout', 1);

CREATE VIEW Customer_Names AS SELECT CustomerID, Name FROM customers;
SQL

cat >"$config/aliases.ini" <<INI
; The demo's databases: a production database and its development copy.
[Shop Live]
DRIVER=SQLITE
DATABASE NAME=$demo/live.db

[Shop Dev]
DRIVER=SQLITE
DATABASE NAME=$demo/dev.db
INI

# Both demo databases start chosen, so Connect is all the login needs.
cat >"$config/settings.reg" <<'REG'
; Quorvane per-user settings

[\Software\Harrowfen\Quorvane\Shop Dev]
"Connect"=dword:00000001

[\Software\Harrowfen\Quorvane\Shop Live]
"Connect"=dword:00000001
REG
echo "Demo databases made in $demo"
