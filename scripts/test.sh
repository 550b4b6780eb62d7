#!/usr/bin/env bash
# Builds and runs every test three times, with warnings as errors: in a plain
# build (build/, -O2), in a Release build (build-release/, -O3), and with
# AddressSanitizer and UndefinedBehaviorSanitizer in a Debug build
# (build-sanitize/, -O0: nothing optimised away from the sanitizers, the
# reports checked at a third optimisation level, and less than half the
# build time of an optimised sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tests
jobs=$(nproc)

# check DIR [CMAKE-OPTION...]: configures DIR with the tests and warnings as
# errors, builds it and runs its tests (none found is a failure).
check() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DBUILD_TESTING=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

check build
check build-release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 check build-sanitize -DSUITE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
