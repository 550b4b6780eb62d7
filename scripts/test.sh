#!/usr/bin/env bash
# Builds and tests twice, with warnings as errors: every test in a
# Release build (build-release/, -O3; the tests' own code -Og), and every
# test but the load and browser tests, which time the machine, with
# AddressSanitizer and UndefinedBehaviorSanitizer in a Debug build
# (build-sanitize/, -Og), so that every report is checked at two
# optimisation levels and every test runs both optimised and under the
# sanitizers. Two cores do all of it in about five minutes
# (scripts/ci-time.sh measures it).
# Then the Debian package of the Release build (scripts/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each phase's wall time goes to the log as "test.sh: PHASE N s"
# (scripts/ci-time.sh collects them).
timed() {
  local phase=$1 start=${EPOCHREALTIME/[.,]/} tenths
  shift
  "$@"
  tenths=$(((${EPOCHREALTIME/[.,]/} - start) / 100000))
  echo "test.sh: $phase $((tenths / 10)).$((tenths % 10)) s"
}
timed setup bash scripts/setup.sh tests
jobs=$(nproc)

# check DIR [CMAKE-OPTION...]: configures DIR with the tests (all of them
# unless an option says otherwise), warnings as errors and unity batches
# (half the build time of a first build), builds it and runs its tests (none
# found is a failure).
check() {
  local dir=$1
  shift
  timed "$dir configure" cmake -S . -B "$dir" -DBUILD_TESTING=ON -DSUITE_TESTS=all -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_UNITY_BUILD=ON "$@"
  timed "$dir build" cmake --build "$dir" -j "$jobs"
  timed "$dir tests" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

check build-release -DCMAKE_BUILD_TYPE=Release
# The sanitizer build at -Og, with line tables only (-g1). -Og keeps every
# code path and memory access for the sanitizers to see, compiles as fast
# as -O0, and runs the tests in half the time (a million rows through JSON
# take 35 s at -O0, 13 s at -Og); line tables are all that a sanitizer's
# report needs to name every function and line of its stack, in an eighth
# less build time and a quarter less disk than full debug information.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 check build-sanitize -DSUITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-Og -g1"
# The Debian package of the Release build: made, installed into a root of
# its own, run and removed (skipped where not root or without dpkg).
timed package bash scripts/check-package.sh build-release
