#!/usr/bin/env bash
# Speed, in a Release build of this tree (build-bench/):
#   1. the Google Benchmark of free format and templates beside std::to_chars
#      on the same values (bench/format_bench);
#   2. wsprofile on 1,000, 4,000 and 16,000 data sets (its three built-in
#      data lines repeated), warnings on as in a plain run, to show how its
#      time grows; and beside the 4,000 sets the same run of another build
#      when one is named: its reports must be the same but for the date line;
#   2b. the plain report of wsprofile on 16,000 sets beside std::to_chars
#      formatting the same numbers into their columns (bench/report_format),
#      both pinned to one core, interleaved: the medians, the report's rate
#      in MB/s and the ratio of the times (at most 3 wanted);
#   3. every program's plain run on its built-in data beside the whole
#      process of a minimal C++ program (one line to std::cout, built here by
#      the same compiler, on the shared run-time library), and their ratio;
#   4. a 1,000-value study (--vary) of one item of every program
#      (scripts/study-bench.sh);
#   5. three long studies beside the same studies written with numpy and
#      scipy (scripts/numpy_studies.py: the method's answers in single
#      precision and the accurate ones; each writes its table), each pinned
#      to one core, the two interleaved: the medians of their whole-process
#      times, their ratio, and the peak memory of each (/usr/bin/time -v);
#   6. the peak memory of wsprofile on 4,000 to 64,000 data sets, plain and
#      with each export (scripts/memory-bench.sh);
#   7. the Python module's study of 100,000 values beside the command
#      line's, and one run() call beside the run itself
#      (scripts/python-bench.sh).
#
# Usage: scripts/bench.sh [--runs N] [--no-benchmark] [--no-studies] [--numpy-only]
#                         [--report-only] [--hydraulics PATH] [OTHER]
#   --numpy-only       the studies beside numpy alone
#   --report-only      the plain report beside std::to_chars alone (2b)
#   --hydraulics PATH  the suite's command the studies beside numpy run (the
#                      one built here by default)
#   OTHER  a build directory holding bin/wsprofile, or a git revision, which
#          is exported and built (Release) in build-bench/other-REV.
# Whole-process times are measured by hyperfine where it is installed (the
# median of many runs), else by a loop of runs. Not run by the tests:
# timings depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-4}
runs=10
benchmark=1
studies=1
numpy_only=0
report_only=0
hydraulics=
other=
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-benchmark) benchmark=0; shift ;;
    --no-studies) studies=0; shift ;;
    --numpy-only) numpy_only=1; shift ;;
    --report-only) report_only=1; shift ;;
    --hydraulics) hydraulics=$2; shift 2 ;;
    -h|--help) sed -n '2,37p' "$0"; exit 0 ;;
    *) other=$1; shift ;;
  esac
done

scripts/setup.sh bench
out=build-bench
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSUITE_BENCHMARKS=ON >/dev/null
cmake --build "$out" -j "$jobs" >/dev/null

# Whole-process seconds and peak kB of one command, pinned to one core.
core=${BENCH_CORE:-$(($(nproc) - 1))}
timed() {
  local log=$out/timed.log
  /usr/bin/time -v -o "$log" taskset -c "$core" "$@" </dev/null >/dev/null 2>&1
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
              /Maximum resident/ { kb = $2 } END { printf "%.3f %d\n", s, kb }' "$log"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# The suite's study beside numpy's, interleaved, `runs` of each (at least 3).
numpy_studies() {
  if ! /usr/bin/python3 -c 'import numpy, scipy' 2>/dev/null; then
    echo "bench.sh: /usr/bin/python3 has no numpy or scipy (scripts/setup.sh bench installs them): no comparison" >&2
    return
  fi
  local count=$((runs < 3 ? 3 : runs)) name vary suite_t suite_m np_t np_m
  echo
  echo "Studies beside numpy and scipy, one core ($core), $count interleaved runs each, medians:"
  while read -r name vary; do
    : >"$out/suite.times"
    : >"$out/numpy.times"
    for ((i = 0; i < count; ++i)); do
      timed "${hydraulics:-$out/bin/hydraulics}" "$name" --vary "$vary" >>"$out/suite.times"
      # This machine's tuning of the BLAS is left out of numpy's run.
      timed env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 scripts/numpy_studies.py "$name" >>"$out/numpy.times"
    done
    suite_t=$(cut -d' ' -f1 "$out/suite.times" | median)
    suite_m=$(cut -d' ' -f2 "$out/suite.times" | median)
    np_t=$(cut -d' ' -f1 "$out/numpy.times" | median)
    np_m=$(cut -d' ' -f2 "$out/numpy.times" | median)
    awk -v n="$name --vary $vary" -v a="$suite_t" -v am="$suite_m" -v b="$np_t" -v bm="$np_m" 'BEGIN {
      printf "  %-44s suite %6.3f s %6.1f MB   numpy %6.3f s %6.1f MB   ratio %.2f (at most 0.5 wanted)\n",
        n, a, am / 1024, b, bm / 1024, a / b }'
  done <<'EOF'
critbisect Q=0.01:1000:0.01
pumpjunction D[2]=1.0001:2:0.0001
wsprofile Q[3]=20.001:30:0.001
EOF
}
if [[ $numpy_only == 1 ]]; then
  numpy_studies
  exit 0
fi

# N data sets: the built-in data lines, one set a line, repeated.
this_bin=$out/bin/wsprofile
data_of() {
  local n=$1 file=$out/wsprofile-$1.dat
  "$this_bin" --print-data | grep -v '^#' |
    awk -v n="$n" '{ line[NR] = $0 } END { for (i = 0; i < n; ++i) print line[i % NR + 1] }' >"$file"
  echo "$file"
}

# Seconds of a command pinned to the bench's core, its output to $2.
seconds_of() {
  local into=$1 start end
  shift
  start=$(date +%s%N)
  taskset -c "$core" "$@" </dev/null >"$into" 2>/dev/null
  end=$(date +%s%N)
  awk -v t="$((end - start))" 'BEGIN { printf "%.4f\n", t / 1e9 }'
}

# The plain report beside std::to_chars of its numbers in their columns.
report_rate() {
  local count=$((runs < 3 ? 3 : runs)) data report=$out/wsprofile-16000.plain.txt run_t fmt_t bytes numbers
  data=$(data_of 16000)
  : >"$out/report.times"
  : >"$out/to_chars.times"
  for ((i = 0; i < count; ++i)); do
    seconds_of "$report" "$this_bin" --data "$data" >>"$out/report.times"
    # The least of five passes over the numbers, each pass timed alone.
    taskset -c "$core" "$out/bench/report_format" "$report" 5 | tee "$out/to_chars.line" |
      awk -F', ' '{ split($3, t, " "); print t[1] }' >>"$out/to_chars.times"
  done
  run_t=$(median <"$out/report.times")
  fmt_t=$(median <"$out/to_chars.times")
  bytes=$(wc -c <"$report")
  numbers=$(cut -d' ' -f1 "$out/to_chars.line")
  echo
  echo "wsprofile's plain report on 16,000 sets ($bytes bytes, $numbers numbers) beside std::to_chars, one core ($core), $count interleaved runs, medians:"
  awk -v a="$run_t" -v b="$fmt_t" -v n="$bytes" 'BEGIN {
    printf "  the run (read, compute, check, format, write)   %7.4f s  %6.1f MB/s\n", a, n / a / 1e6
    printf "  std::to_chars, the numbers into their columns    %7.4f s  %6.1f MB/s\n", b, n / b / 1e6
    printf "  ratio %.2f (at most 3 wanted)\n", a / b }'
}
if [[ $report_only == 1 ]]; then
  report_rate
  exit 0
fi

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

# Milliseconds of each of `count` runs on `data`, standard input empty so
# that the key waits return at once; prints the least and the median.
time_runs() {
  local bin=$1 data=$2 report=$3 count=$4 times=() start end
  for ((i = 0; i < count; ++i)); do
    start=$(date +%s%N)
    "$bin" --data "$data" </dev/null >"$report" 2>/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%d %d\n", t[1], t[int((NR + 1) / 2)] }'
}

echo
echo "wsprofile, warnings on, in milliseconds (the least and the median of the runs):"
declare -A median
for n in 1000 4000 16000; do
  count=$runs
  ((n == 16000 && count > 3)) && count=3
  read -r least med < <(time_runs "$this_bin" "$(data_of "$n")" "$out/wsprofile-$n.this.txt" "$count")
  median[$n]=$med
  printf '  %6d sets, %2d runs: least %6d  median %6d\n' "$n" "$count" "$least" "$med"
done
awk -v a="${median[1000]}" -v b="${median[4000]}" -v c="${median[16000]}" 'BEGIN {
  if (a > 0 && b > 0) printf "  growth (medians): 4,000 sets take %.2f times 1,000, 16,000 take %.2f times 4,000\n", b / a, c / b }'
if [[ -n $other_bin ]]; then
  data=$(data_of 4000)
  read -r other_min other_median < <(time_runs "$other_bin" "$data" "$out/wsprofile-4000.other.txt" "$runs")
  printf '  4,000 sets by %-26s least %6d  median %6d\n' "$other:" "$other_min" "$other_median"
  awk -v a="$other_median" -v b="${median[4000]}" 'BEGIN { if (a > 0) printf "  this tree takes %.2f of the time of the other (medians)\n", b / a }'
  if cmp -s <(grep -v 'DATE=' "$out/wsprofile-4000.this.txt") <(grep -v 'DATE=' "$out/wsprofile-4000.other.txt"); then
    echo "  reports: the same but for the date line"
  else
    echo "bench.sh: the two reports differ" >&2
    exit 1
  fi
fi

report_rate

# Every program's plain run beside a minimal C++ program's whole process.
minimal=$out/minimal
printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$out/minimal.cpp"
"${CXX:-c++}" -O2 -o "$minimal" "$out/minimal.cpp"
mapfile -t programs <"$out/programs.txt"
echo
echo "Plain runs on the built-in data beside a minimal C++ program, whole process, in milliseconds:"
if command -v hyperfine >/dev/null; then
  commands=("$minimal")
  for name in "${programs[@]}"; do commands+=("$out/bin/$name"); done
  hyperfine -N --warmup 20 --runs 300 --output null --export-csv "$out/plain.csv" "${commands[@]}" </dev/null >/dev/null 2>&1
  # command,mean,stddev,median,user,system,min,max
  awk -F, 'NR == 2 { ref = $4 } NR > 1 { n = split($1, p, "/"); printf "  %-20s median %7.3f  least %7.3f  %5.2f times the minimal program\n", p[n], $4 * 1000, $7 * 1000, $4 / ref }' "$out/plain.csv"
else
  # No hyperfine: each as the mean of a loop of 200 runs (the loop's own
  # cost, the same for every program, is in every figure).
  loop_ms() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < 200; ++i)); do "$1" </dev/null >/dev/null 2>&1; done
    end=$(date +%s%N)
    echo $(((end - start) / 200000))
  }
  ref=$(loop_ms "$minimal")
  printf '  %-20s mean %7.3f\n' minimal "$(awk -v t="$ref" 'BEGIN { print t / 1000 }')"
  for name in "${programs[@]}"; do
    t=$(loop_ms "$out/bin/$name")
    awk -v n="$name" -v t="$t" -v r="$ref" 'BEGIN { printf "  %-20s mean %7.3f  %5.2f times the minimal program\n", n, t / 1000, t / r }'
  done
fi

if [[ $studies == 1 ]]; then
  echo
  echo "A 1,000-value study of one item of every program:"
  JOBS=$jobs scripts/study-bench.sh | sed 's/^/  /'
fi

echo
echo "Peak memory of wsprofile on long data:"
scripts/memory-bench.sh "$out/bin/hydraulics" | sed 's/^/  /'

echo
echo "The Python module:"
BUILD=$out scripts/python-bench.sh --runs "$((runs < 3 ? 3 : runs))" | sed 's/^/  /'

numpy_studies
