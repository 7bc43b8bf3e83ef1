#!/usr/bin/env bash
# Runs each fuzz target (fuzz/) for a bounded time, by default 12 seconds
# each, about a minute in all: scripts/fuzz.sh [SECONDS] [TARGET...].
# Builds the targets in build-sanitize first (configuring it as
# scripts/sanitize.sh does when needed). Inputs found to fail are written to
# build-sanitize/fuzz-findings/<target>/; once fixed, such an input belongs
# in fuzz/corpus/<target>/ so it stays fixed. New coverage found during the
# run goes to a scratch corpus, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitizer-env.sh
seconds="${1:-12}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(alias_file settings_file avi_clip version_block name_scanner cli_arguments sql_literals)

if [ ! -f build-sanitize/CMakeCache.txt ]; then
  scripts/install-deps.sh
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_SANITIZE=ON -DQUORVANE_FUZZ=ON "${launcher[@]}"
fi
cmake --build build-sanitize --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  scratch="$(mktemp -d)"
  findings="build-sanitize/fuzz-findings/$target"
  mkdir -p "$findings"
  echo "== $target: ${seconds}s"
  if ! "build-sanitize/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" \
       "$scratch" "fuzz/corpus/$target"; then
    echo "== $target FAILED: the input is in $findings/" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
