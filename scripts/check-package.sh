#!/usr/bin/env bash
# Makes the Debian package from a build folder and checks that it holds what
# an installed Quorvane needs, that lintian finds no error in it (its
# warnings are printed), and that its programs start from the installed
# tree: quorvane-cli --help and --version, and the desktop program on Qt's
# offscreen platform.
# Usage: scripts/check-package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"

fail() { echo "check-package: $*" >&2; exit 1; }

rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvane_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no package"
echo "package: $(basename "$deb")"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

for file in usr/bin/quorvane usr/bin/quorvane-cli \
            usr/share/applications/quorvane.desktop \
            usr/share/man/man1/quorvane-cli.1.gz usr/share/man/man1/quorvane.1.gz; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
for file in usr/share/doc/quorvane/copyright usr/share/doc/quorvane/changelog.gz \
            usr/share/doc/quorvane/README.md; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
for size in 16 24 32 48 64 128 256; do
  [ -e "$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png" ] || fail "the package lacks the ${size}px icon"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6sql6 qt6-qpa-plugins libqt6sql6-sqlite; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/quorvane.desktop"
fi
gzip -t "$root/usr/share/man/man1/quorvane-cli.1.gz"
# The long description is one paragraph of plain text: a list that CMake
# joined would show its ";".
description=$(dpkg-deb -f "$deb" Description)
if grep -q ';' <<<"$description"; then fail "the package description holds a ';': $description"; fi
if grep -q '^ \.$' <<<"$description"; then fail "the package description has more than one paragraph"; fi

if command -v lintian >/dev/null; then
  # Run as root, lintian says it would rather not; that is no finding.
  findings=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$findings" ] || echo "$findings"
  if grep -q '^E:' <<<"$findings"; then fail "lintian reports errors"; fi
else
  echo "check-package: lintian is not installed; the package was not linted"
fi

bin="$root/usr/bin"
"$bin/quorvane-cli" --help | grep -q "^Usage:" || fail "quorvane-cli --help from the installed tree"
version=$("$bin/quorvane-cli" --version)
grep -Eq '^quorvane-cli [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+' <<<"$version" || fail "quorvane-cli --version said: $version"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/quorvane" --version)
grep -Eq '^Quorvane [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+' <<<"$version" || fail "quorvane --version said: $version"
# Only a Debug build calls itself one.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$build_type" != Debug ] && grep -q DEBUG <<<"$version"; then
  fail "a $build_type build says: $version"
fi

# The desktop program from the installed tree: it must come up and wait in
# its login dialog until stopped (a start failure would end it at once).
config=$(mktemp -d)
status=0
XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen timeout 5 "$bin/quorvane" >"$config/out" 2>&1 || status=$?
rm -rf "$config"
[ "$status" -eq 124 ] || fail "quorvane from the installed tree ended with status $status"
echo "check-package: $(basename "$deb") installs and its programs start"
