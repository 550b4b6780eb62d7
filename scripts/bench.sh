#!/usr/bin/env bash
# Formatting speed, two ways, in a Release build of this tree (build-bench/):
#   1. the Google Benchmark of free format and templates beside std::to_chars
#      on the same values (bench/format_bench);
#   2. wsprofile on 4,000 data sets (its three built-in data lines repeated),
#      timed over several runs, and beside it the same run of another build
#      when one is named: its reports must be the same but for the date line.
#
# Usage: scripts/bench.sh [--runs N] [--no-benchmark] [OTHER]
#   OTHER  a build directory holding bin/wsprofile, or a git revision, which
#          is exported and built (Release) in build-bench/other-REV.
# Not run by the tests: timings depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-4}
runs=10
benchmark=1
other=
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-benchmark) benchmark=0; shift ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) other=$1; shift ;;
  esac
done

out=build-bench
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSUITE_BENCHMARKS=ON >/dev/null
cmake --build "$out" -j "$jobs" >/dev/null

if [[ $benchmark == 1 ]]; then
  if [[ -x $out/bench/format_bench ]]; then
    # Five repetitions, their medians shown.
    "$out/bench/format_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true |
      grep -Ev '_(mean|stddev|cv) '
  else
    echo "bench.sh: Google Benchmark not found: no format_bench" >&2
  fi
fi

# The other build: a directory as it is, or a revision built here.
other_bin=
if [[ -n $other ]]; then
  if [[ -x $other/bin/wsprofile ]]; then
    other_bin=$other/bin/wsprofile
  elif rev=$(git rev-parse --verify --short "$other^{commit}" 2>/dev/null); then
    dir=$out/other-$rev
    if [[ ! -d $dir/src ]]; then
      mkdir -p "$dir/src"
      git archive "$rev" | tar -x -C "$dir/src"
    fi
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$dir/build" -j "$jobs" --target wsprofile >/dev/null
    other_bin=$dir/build/bin/wsprofile
  else
    echo "bench.sh: $other is neither a build directory with bin/wsprofile nor a git revision" >&2
    exit 2
  fi
fi

# 4,000 data sets: the built-in data lines, one set a line, repeated.
this_bin=$out/bin/wsprofile
data=$out/wsprofile-4000.dat
"$this_bin" --print-data | grep -v '^#' | awk '{ line[NR] = $0 } END { for (i = 0; i < 4000; ++i) print line[i % NR + 1] }' >"$data"

# Milliseconds of each run, standard input empty so that the key waits
# return at once; prints the least and the median.
time_runs() {
  local bin=$1 report=$2 times=() start end
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$bin" --data "$data" </dev/null >"$report"
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%d %d\n", t[1], t[int((NR + 1) / 2)] }'
}

echo
echo "wsprofile on 4,000 data sets ($(wc -l <"$data") lines), $runs runs each, in milliseconds:"
read -r this_min this_median < <(time_runs "$this_bin" "$out/wsprofile-4000.this.txt")
printf '  %-40s least %6d  median %6d\n' "this tree" "$this_min" "$this_median"
if [[ -n $other_bin ]]; then
  read -r other_min other_median < <(time_runs "$other_bin" "$out/wsprofile-4000.other.txt")
  printf '  %-40s least %6d  median %6d\n' "$other" "$other_min" "$other_median"
  awk -v a="$other_median" -v b="$this_median" 'BEGIN { if (b > 0) printf "  this tree takes %.2f of the time of the other (medians)\n", b / a }'
  if cmp -s <(grep -v 'DATE=' "$out/wsprofile-4000.this.txt") <(grep -v 'DATE=' "$out/wsprofile-4000.other.txt"); then
    echo "  reports: the same but for the date line"
  else
    echo "bench.sh: the two reports differ" >&2
    exit 1
  fi
fi
