#!/usr/bin/env bash
# Takes a program's last actual report (written by its golden test to
# build/actual/NAME.txt) as its new golden file, programs/NAME/expected.txt.
# A deliberate step: review the diff before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/approve.sh NAME..." >&2; exit 2; }
for name in "$@"; do
  actual=build/actual/$name.txt
  [ -f "$actual" ] || { echo "approve: no $actual; run the tests first" >&2; exit 1; }
  cp "$actual" "programs/$name/expected.txt"
  git --no-pager diff --stat -- "programs/$name/expected.txt"
done
