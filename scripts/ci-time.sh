#!/usr/bin/env bash
# Usage: scripts/ci-time.sh [CPUS] [REPO]
# Times CI as it runs on a fresh machine: clones REPO (this checkout's
# repository by default; its committed state, not the working tree) into a
# new temporary folder and runs .ci/run there on the cores CPUS only
# ("0,1" by default: two cores, as the CI machine has), under
# /usr/bin/time -v. Prints the wall and CPU time of the whole run, the
# phases scripts/test.sh reports (configure, build, tests of each build)
# and, from each build's ctest log, its slowest tests. The log of the run
# is kept, and its path printed; the clone (about 1.3 GB with its builds)
# is removed at the end unless CI_TIME_KEEP=1. Status is that of .ci/run.
set -euo pipefail
if [[ ! -x /usr/bin/time ]]; then
  echo "ci-time: needs /usr/bin/time (Debian: apt-get install time)" >&2
  exit 1
fi
cpus=${1:-0,1}
repo=${2:-$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)}
dir=$(mktemp -d "${TMPDIR:-/tmp}/ci-time.XXXXXX")
log=$dir.log
if ! git clone -q "$repo" "$dir"; then
  rmdir "$dir"
  exit 1
fi
echo "ci-time: $(git -C "$dir" log -1 --format='%h %s' | cut -c1-72)"
echo "ci-time: .ci/run on cores $cpus in $dir, log in $log"
status=0
(cd "$dir" && /usr/bin/time -v -o "$dir.time" taskset -c "$cpus" bash .ci/run) >"$log" 2>&1 || status=$?
awk -F': ' '/Elapsed \(wall clock\)/ { wall = $2 }
            /User time/ { user = $2 } /System time/ { sys = $2 }
            END { printf "ci-time: wall %s, CPU %.0f s (user %s s, system %s s)\n", wall, user + sys, user, sys }' "$dir.time"
# The phases, as scripts/test.sh prints them.
grep '^test.sh: ' "$log" || true
# Each build's five slowest tests (ctest's own timing).
for build in build-release build-sanitize; do
  last=$dir/$build/Testing/Temporary/LastTest.log
  [[ -f $last ]] || continue
  echo "ci-time: slowest tests of $build:"
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /^Test time = / { printf "  %8.2f s  %s\n", $4, name }' "$last" | sort -rn | awk 'NR <= 5'
done
cat "$dir.time" >>"$log"
rm -f "$dir.time"
if [[ ${CI_TIME_KEEP-} == 1 ]]; then
  echo "ci-time: the clone and its builds are kept in $dir"
else
  rm -rf "$dir"
fi
[[ $status -eq 0 ]] || echo "ci-time: .ci/run failed with status $status (see $log)"
exit "$status"
