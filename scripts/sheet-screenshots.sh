#!/usr/bin/env bash
# Takes the calculation sheets' screenshots again (docs/pictures/sheet-*.png,
# which docs/exports.md shows): the --html sheet of wsprofile and of
# pumpjunction on their built-in data, its top as headless Chromium shows it
# 1000 px wide, and its first and last A4 pages as Chromium prints it
# (--print-to-pdf, turned into PNG by pdftoppm). Needs chromium, gnuplot
# and poppler-utils (pdftoppm).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! { cmake -S . -B build && cmake --build build -j "$(nproc)"; } >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
# A profile of its own for each start, and nothing fetched from the network.
# The sandbox is left on but as root, where Chromium's refuses to run.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
chromium_run() {
  local profile
  profile=$(mktemp -d -p "$work")
  chromium --headless=new "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" "$@" 2>>"$work/log"
}
for name in wsprofile pumpjunction; do
  build/bin/hydraulics "$name" --check --html "$work/$name.html" >/dev/null
  chromium_run --force-device-scale-factor=0.6 --window-size=1000,1400 \
    --screenshot="docs/pictures/sheet-$name.png" "file://$work/$name.html"
  chromium_run --no-pdf-header-footer --print-to-pdf="$work/$name.pdf" "file://$work/$name.html"
  pages=$(pdfinfo "$work/$name.pdf" | awk '/^Pages:/ { print $2 }')
  pdftoppm -r 40 -png -f 1 -l 1 -singlefile "$work/$name.pdf" "docs/pictures/sheet-$name-page-1"
  pdftoppm -r 40 -png -f "$pages" -l "$pages" -singlefile "$work/$name.pdf" "docs/pictures/sheet-$name-page-$pages"
done
ls -l docs/pictures/sheet-*.png
