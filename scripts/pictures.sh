#!/usr/bin/env bash
# Draws the picture of every program's built-in run into docs/pictures/
# (NAME.svg), which the programs' notes show, and those of docs/studies.md's
# studies (the "study" lines below); a test checks that they are current.
# Needs gnuplot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh tests
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build && cmake --build build -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
mkdir -p docs/pictures
while read -r name; do
  # A program without a picture says so, and is passed over.
  if build/bin/"$name" --plot "docs/pictures/$name.svg" </dev/null >/dev/null 2>"$log"; then
    echo "docs/pictures/$name.svg"
  elif ! grep -q "draws no picture" "$log"; then
    cat "$log" >&2
    exit 1
  fi
done <build/programs.txt

# A study's picture: program, picture's name, the study's options. The test
# of the pictures runs these lines as they stand.
study() {
  if ! build/bin/"$1" "${@:3}" --plot "docs/pictures/$2.svg" </dev/null >/dev/null 2>"$log"; then
    cat "$log" >&2
    exit 1
  fi
  echo "docs/pictures/$2.svg"
}
study critbisect critbisect-study --vary Q=1:100:1 --vary M=0,0.5,1,2
study pumpjunction pumpjunction-study --vary 'D[0]=1.5:6:0.1' --vary A0=40:120:20
