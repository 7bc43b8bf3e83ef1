#!/usr/bin/env bash
# Builds everything a second time in build-sanitize with clang,
# AddressSanitizer and UBSan (and the fuzz targets, which share that build),
# then runs the whole test suite there once, each fuzz target's seeds
# included. Any memory fault, leak of our own or undefined behaviour fails
# the test it happens in.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/sanitizer-env.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang-14 CXX=clang++-14 cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_SANITIZE=ON -DQUORVANE_FUZZ=ON "${launcher[@]}"
cmake --build build-sanitize
cd build-sanitize
QT_QPA_PLATFORM=offscreen ctest --output-on-failure
