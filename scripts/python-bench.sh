#!/usr/bin/env bash
# The Python module's speed, in a Release build (build-bench/ unless
# BUILD names another build with the module):
#   1. hydraulics.study("critbisect", vary={"Q": array}) of N values (100,000
#      by default) beside the command line's study of the same values
#      (hydraulics critbisect --vary Q=1.0005:STOP:0.001 writing its table to
#      a file), their tables compared byte for byte; interleaved runs, the
#      medians and their ratio (at most 1.2 wanted), on one core (taskset)
#      and on all. The Python figure is the call's own time (the module and
#      pandas loaded before it, the study dropped after the clock stops); the
#      command line's is its whole process;
#   2. one call of hydraulics.run("critbisect") (the median of batches of
#      100) beside the run itself: the native study's seconds per run of
#      critbisect on its built-in data (no DataFrame; its table and columns
#      are in the figure, so the difference is a lower bound of the call's
#      cost), both on one core.
# Usage: scripts/python-bench.sh [--runs N] [--values N]
# Not run by the tests: timings depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
values=100000
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --values) values=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    *) echo "python-bench.sh: unknown argument $1 (--runs N, --values N)" >&2; exit 2 ;;
  esac
done
out=${BUILD:-build-bench}
if [[ -z ${BUILD:-} ]]; then
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$out" -j "${JOBS:-4}" >/dev/null
fi
if [[ ! -f $out/python/hydraulics/__init__.py ]]; then
  echo "python-bench.sh: $out has no Python module (the configure names what it lacks)" >&2
  exit 0
fi
if ! /usr/bin/python3 -c 'import numpy, pandas' 2>/dev/null; then
  echo "python-bench.sh: /usr/bin/python3 has no numpy or pandas: no Python figures" >&2
  exit 0
fi
core=${BENCH_CORE:-$(($(nproc) - 1))}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# The last value of the range, 1.0005 + 0.001 (N - 1), as the range writes it.
stop=$(awk -v n="$values" 'BEGIN { printf "%.4f", 1.0005 + 0.001 * (n - 1) }')

# One study of each, `runs` times interleaved, with `pin` before each command.
studies() {
  local label=$1 i start end cli_t py_t
  shift
  : >"$out/python-cli.times"
  : >"$out/python-py.times"
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$@" "$out/bin/hydraulics" critbisect --vary "Q=1.0005:$stop:0.001" >"$out/python-cli.table" 2>/dev/null </dev/null
    end=$(date +%s%N)
    awk -v t=$((end - start)) 'BEGIN { printf "%.4f\n", t / 1e9 }' >>"$out/python-cli.times"
    "$@" env PYTHONPATH="$out/python" /usr/bin/python3 scripts/python_bench.py study "$values" "$out/python-py.table" \
      >>"$out/python-py.times"
    if ! cmp -s "$out/python-cli.table" "$out/python-py.table"; then
      echo "python-bench.sh: the Python study's table differs from the command line's" >&2
      exit 1
    fi
  done
  cli_t=$(median <"$out/python-cli.times")
  py_t=$(median <"$out/python-py.times")
  awk -v l="$label" -v a="$py_t" -v b="$cli_t" 'BEGIN {
    printf "  %-14s Python %6.3f s   command line %6.3f s   ratio %.2f (at most 1.2 wanted)\n", l, a, b, a / b }'
}

echo "A study of critbisect's Q over $values values, $runs interleaved runs each, medians (tables equal):"
studies "one core ($core)" taskset -c "$core"
studies "all cores" env

call=$(taskset -c "$core" env PYTHONPATH="$out/python" /usr/bin/python3 scripts/python_bench.py run 2000)
itself=$(taskset -c "$core" env PYTHONPATH="$out/python" /usr/bin/python3 scripts/python_bench.py native "$values")
echo "One run(\"critbisect\") call beside the run itself, one core ($core):"
awk -v c="$call" -v r="$itself" 'BEGIN {
  printf "  call %6.2f us   run in a study %6.2f us   the call beyond the run %6.2f us\n", c * 1e6, r * 1e6, (c - r) * 1e6 }'
