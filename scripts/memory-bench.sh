#!/usr/bin/env bash
# Peak memory (maximum resident set, /usr/bin/time -v) of wsprofile on
# 4,000, 16,000 and 64,000 data sets (its built-in data lines repeated):
# a plain run, --check, --json FILE, --csv FILE and --plot FILE (.svg,
# where gnuplot is on PATH: the figure is the larger of the run and
# gnuplot). The memory wanted is flat, at most 30 MB at 64,000 sets;
# beside each export its rows, and "CUT" where it says it was cut short.
# Then a critbisect study of 100,000 values (at most 25 MB wanted).
#
# Usage: scripts/memory-bench.sh [HYDRAULICS]
#   HYDRAULICS  the suite's command (build-bench/bin/hydraulics by default,
#               as scripts/bench.sh builds it)
# Not run by the tests: a benchmark. Writes its data and exports to a
# temporary directory, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-bench/bin/hydraulics}
if [[ ! -x $bin ]]; then
  echo "memory-bench.sh: $bin is not an executable: build it, or name the command" >&2
  exit 2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
limit_kb=$((30 * 1024))

# Peak kB of one run; standard input empty so that the key waits return at once.
peak() {
  /usr/bin/time -v -o "$dir/time.log" "$@" </dev/null >/dev/null 2>"$dir/err.log" || true
  awk -F': ' '/Maximum resident/ { print $2 }' "$dir/time.log"
}

"$bin" wsprofile --print-data | grep -v '^#' >"$dir/lines.dat"
plot=0
command -v gnuplot >/dev/null && plot=1
printf '%8s %10s %10s %10s %10s %10s   %s\n' sets plain --check --json --csv --plot 'rows (csv: the main series; json: every series)'
for n in 4000 16000 64000; do
  data=$dir/$n.dat
  awk -v n="$n" '{ line[NR] = $0 } END { for (i = 0; i < n; ++i) print line[i % NR + 1] }' "$dir/lines.dat" >"$data"
  plain=$(peak "$bin" wsprofile --data "$data")
  check=$(peak "$bin" wsprofile --data "$data" --check)
  json=$(peak "$bin" wsprofile --data "$data" --json "$dir/out.json")
  csv=$(peak "$bin" wsprofile --data "$data" --csv "$dir/out.csv")
  picture=0
  ((plot == 1)) && picture=$(peak "$bin" wsprofile --data "$data" --plot "$dir/out.svg")
  # The CSV's rows past its header; the JSON's rows of its main series, a row a line.
  csv_rows=$(grep -vc '^#' "$dir/out.csv" || true)
  csv_rows=$((csv_rows - 1))
  json_rows=$(grep -c '"values": \[' "$dir/out.json" || true)
  cut=
  grep -q '^# cut' "$dir/out.csv" && cut=" CUT"
  grep -q '"rows cut at"' "$dir/out.json" && cut=" CUT"
  over=
  for kb in "$plain" "$check" "$json" "$csv" "$picture"; do
    ((n == 64000 && kb > limit_kb)) && over="  over 30 MB"
  done
  awk -v n="$n" -v a="$plain" -v b="$check" -v c="$json" -v d="$csv" -v e="$picture" -v r="$csv_rows, $json_rows$cut$over" 'BEGIN {
    printf "%8d %7.1f MB %7.1f MB %7.1f MB %7.1f MB ", n, a / 1024, b / 1024, c / 1024, d / 1024
    if (e > 0) printf "%7.1f MB   %s\n", e / 1024, r; else printf "%10s   %s\n", "-", r }'
done

# A study of 100,000 values keeps what its table needs of each run: at most
# 25 MB wanted.
study=$(peak "$bin" critbisect --vary Q=0.01:1000:0.01)
awk -v a="$study" 'BEGIN { over = a > 25 * 1024 ? "  over 25 MB" : ""
  printf "critbisect --vary Q=0.01:1000:0.01 (100,000 runs): %.1f MB%s\n", a / 1024, over }'
