#!/usr/bin/env bash
# Builds and runs the test suite twice: a normal build (build/) and an AddressSanitizer +
# UndefinedBehaviorSanitizer build (build-asan/); the normal build is also installed, linked against
# and packaged (examples/consumer/check_install.sh). Then a third, small ThreadSanitizer build
# (build-tsan/) of the multi-threaded test alone runs it. Fails on any test failure or sanitizer report.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The stand-in servers listen on loopback; a proxy from the environment must not take their traffic.
export NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}" no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"

run_suite() {
  local dir=$1; shift
  cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300)
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$here/examples/consumer/check_install.sh" "$here/build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$here/build-asan" -DFLNX_SANITIZE=ON -DFLNX_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"

# Only the multi-threaded test is built with ThreadSanitizer, and run without suppressions.
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DFLNX_TSAN=ON -DFLNX_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build-tsan" --target threads_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$here/build-tsan/tests/threads/threads_test" "$here/build-tsan/tests/threads/work"
