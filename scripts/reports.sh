#!/usr/bin/env bash
# Builds the suite's programs and prints every report, one after another,
# each under a one-line header naming its program. Standard input is closed
# for the programs, so a key wait returns at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build

# A fresh build/ is configured without the tests, so the reports need no
# GoogleTest, and in unity batches, as scripts/test.sh builds; a build/
# configured before keeps its choices (scripts/test.sh turns the tests on).
configure=(-S . -B build)
[ -f build/CMakeCache.txt ] || configure+=(-DBUILD_TESTING=OFF -DCMAKE_UNITY_BUILD=ON)

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake "${configure[@]}" && cmake --build build -j "$(nproc)" --target $(cat build/programs.txt); } >"$log" 2>&1; then
  cat "$log" >&2
  echo "reports: the build failed" >&2
  exit 1
fi

failed=0
while read -r name; do
  echo "==== $name ===="
  status=0
  build/bin/"$name" </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "(exit status $status)"
    failed=1
  fi
done <build/programs.txt
exit "$failed"
