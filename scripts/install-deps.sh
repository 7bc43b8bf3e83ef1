#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a Debian machine.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc
  libsqlite3-dev sqlite3 sqlite3-tools libpq-dev libmariadb-dev
  libgtest-dev libgmock-dev
  postgresql-15
  mariadb-server unixodbc unixodbc-dev odbc-postgresql libsqliteodbc
  xvfb xauth x11-utils openbox xdotool
  dpkg-dev desktop-file-utils lintian mandoc
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
