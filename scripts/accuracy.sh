#!/usr/bin/env bash
# Builds the accuracy report and writes it to docs/accuracy.md (and prints it).
# The report is built with the tests, so it needs GoogleTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tests
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build -DBUILD_TESTING=ON && cmake --build build -j "$(nproc)" --target accuracy_report; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
mkdir -p docs
build/tests/accuracy_report > docs/accuracy.md
cat docs/accuracy.md
