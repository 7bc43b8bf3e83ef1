#!/usr/bin/env bash
# Run inside scripts/x11-session.sh: starts the desktop program itself on the
# demo databases and drives it with real X input. Escape in the login
# dialog must leave it open; closing the dialog from the window manager
# must end the program. Every wait is bounded.
# Usage: scripts/x11-program-check.sh PATH-TO-quorvane
set -uo pipefail
program=$1
command -v xdotool >/dev/null || { echo "skipped: xdotool is not installed"; exit 77; }
[ -f "${QUORVANE_DEMO:-}/config/quorvane/aliases.ini" ] || { echo "skipped: no demo databases"; exit 77; }

fail() { echo "x11-program-check: $*" >&2; exit 1; }

XDG_CONFIG_HOME="$QUORVANE_DEMO/config" "$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT

login=$(timeout 20 xdotool search --sync --onlyvisible --name '^Login$' 2>/dev/null | head -n 1)
[ -n "$login" ] || fail "no login dialog showed up"
timeout 10 xdotool windowactivate --sync "$login" || fail "the login dialog could not be activated"
xdotool key --clearmodifiers Escape
sleep 1
kill -0 "$pid" 2>/dev/null || fail "Escape in the login dialog ended the program"
[ -n "$(xdotool search --onlyvisible --name '^Login$' 2>/dev/null)" ] || fail "Escape closed the login dialog"
# The windows carry the program's icon for the window manager and taskbars.
# On a busy machine the property may come a moment after the window, so
# look again for up to ten seconds.
iconed=""
for _ in $(seq 20); do
  for window in $(xdotool search --onlyvisible --name '^(Quorvane|Login)$' 2>/dev/null); do
    xprop -id "$window" _NET_WM_ICON 2>/dev/null | head -c 40 | grep -q "_NET_WM_ICON(CARDINAL)" && iconed=yes
  done
  [ -n "$iconed" ] && break
  sleep 0.5
done
[ -n "$iconed" ] || fail "no window of the program has an icon"

# The window manager's close (openbox: Alt+F4) cancels the login.
timeout 10 xdotool windowactivate --sync "$login" || true
xdotool key --clearmodifiers alt+F4
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "closing the login dialog did not end the program"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "x11-program-check: the login ignores Escape and its close box ends the program"
