#!/usr/bin/env bash
# Usage: scripts/approve.sh NAME...
# Writes, from the build in build/ (configured with the tests and built
# first), every committed file that the tests compare with what program
# NAME prints now:
#   programs/NAME/expected.txt   its golden report, as its golden test runs it
#                                (the tests' fixed clock), from build/actual/NAME.txt
#   docs/accuracy.md             the accuracy report, NAME's section among them
#   docs/pictures/NAME.svg       the picture of its built-in run, where it draws one
#   README.md                    a row for NAME in the table of programs, where it
#                                has none, after the program before it in the list
#                                and from its summary (its method left to write)
# A deliberate step: review the diff (it prints its summary) before
# committing. The reports of the other programs are not touched; the
# accuracy report is made whole, so it shows their sections as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "approve: usage: scripts/approve.sh NAME..." >&2; exit 2; }
bash scripts/setup.sh tests
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build -DBUILD_TESTING=ON && cmake --build build -j "$(nproc)" --target program_tests accuracy_report; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "approve: the build failed" >&2
  exit 1
fi
for name in "$@"; do
  grep -qx -- "$name" build/programs.txt || {
    echo "approve: no program \"$name\" in the list (programs/CMakeLists.txt's SUITE_PROGRAMS)" >&2
    exit 2
  }
done

# replace FILE: the new text in FILE.new takes FILE's place, whole.
written=()
replace() {
  mv -f -- "$1.new" "$1"
  written+=("$1")
}

# The golden test writes every program's report on its built-in data to
# build/actual/ (it fails where a report differs: that is what is approved).
rm -rf build/actual
build/tests/program_tests --gtest_filter=AllPrograms.PrintTheirGoldenReportOnTheirBuiltInData >/dev/null 2>&1 || true
for name in "$@"; do
  actual=build/actual/$name.txt
  [ -f "$actual" ] || { echo "approve: the golden test wrote no $actual" >&2; exit 1; }
  cp -- "$actual" "programs/$name/expected.txt.new"
  replace "programs/$name/expected.txt"
done

build/tests/accuracy_report >docs/accuracy.md.new
replace docs/accuracy.md

for name in "$@"; do
  picture=docs/pictures/$name.svg
  if build/bin/"$name" --plot - </dev/null >"$picture.new" 2>"$log"; then
    replace "$picture"
  else
    rm -f -- "$picture.new"
    grep -q "draws no picture" "$log" || { cat "$log" >&2; exit 1; }
  fi
done

# The README's table of programs: a row for each program named that has
# none, after the row of the program before it in the list (or before the
# first row of the table for the list's first).
for name in "$@"; do
  grep -qF -- "](programs/$name/)" README.md && continue
  # Its summary, as hydraulics list gives it, a "|" in it escaped for the table.
  summary=$(build/bin/hydraulics list | awk -v name="$name" '$1 == name {sub(/^[^ ]+ +/, ""); gsub(/\|/, "\\|"); print}')
  before=$(awk -v name="$name" '$0 == name {print last; exit} {last = $0}' build/programs.txt)
  # (The row goes through the environment: awk -v would read its backslashes.)
  ROW="| $summary | [$name](programs/$name/) | |" awk -v before="$before" '
    done == 0 && before != "" && index($0, "](programs/" before "/)") { print; print ENVIRON["ROW"]; done = 1; next }
    done == 0 && before == "" && /^\|---/ { print; print ENVIRON["ROW"]; done = 1; next }
    { print }
    END { if (done == 0) exit 1 }' README.md >README.md.new || {
    rm -f README.md.new
    echo "approve: README.md has no table of programs to add $name to" >&2
    exit 1
  }
  replace README.md
  echo "approve: README.md: a row for $name, from its summary; write its method in the row's last column" >&2
done

# What changed, and what is new.
git --no-pager diff --stat -- "${written[@]}" 2>/dev/null || true
git status --short -- "${written[@]}" 2>/dev/null | grep '^??' || true
