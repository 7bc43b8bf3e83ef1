# Sourced by sanitize.sh and fuzz.sh: how the sanitizers report.
#
# Leaks are checked, but not those Qt, the database client libraries and
# the system's font and driver plugins keep until the process ends (see
# scripts/lsan.supp). UBSan stops at the first fault with its stack.
# No strict string checks: with them strndup counts as reading its whole
# bound, which the X keyboard library's correct strndup of a string without
# a terminator trips over when the program runs on a real X server.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Stacks with function names and lines.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
