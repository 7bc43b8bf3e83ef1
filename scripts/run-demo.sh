#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its demo
# databases (made in demo/ when missing; the user's own settings are never
# touched).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target quorvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display: set DISPLAY (or run under xvfb-run) to see the program's windows." >&2
  exit 1
fi
scripts/make-demo.sh
export XDG_CONFIG_HOME="$PWD/demo/config"
# The stored procedure demo needs PostgreSQL; without it the demo runs on
# SQLite alone.
if command -v initdb >/dev/null 2>&1 || ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  trap 'scripts/demo-postgres.sh stop' EXIT
  scripts/demo-postgres.sh start
else
  echo "PostgreSQL is not installed: the demo runs on its SQLite databases only." >&2
fi
build/app/quorvane
