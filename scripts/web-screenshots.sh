#!/usr/bin/env bash
# Takes the page's screenshots again (docs/pictures/web-1400.png,
# web-390.png and web-study.png, which README.md and docs/browser.md show)
# by running its browser test with docs/pictures as the screenshots'
# folder. Needs cpp-httplib, chromium, chromium-driver, python3-selenium
# and the test's axe-core (scripts/setup.sh tests installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build && cmake --build build -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
/usr/bin/python3 serve/tests/browser_test.py --build build --shots docs/pictures >"$log" || {
  status=$?
  cat "$log" >&2
  exit "$status"
}
ls docs/pictures/web-*.png
