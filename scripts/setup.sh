#!/usr/bin/env bash
# Usage: scripts/setup.sh build|tests|bench
# Makes sure the Debian packages that a purpose needs are installed, before
# anything is built: `build` the programs (scripts/reports.sh), `tests`
# those and the tests, which draw pictures (scripts/test.sh, accuracy.sh,
# pictures.sh), the web server with its browser test and the Python
# module with its tests and its notebook; `bench` the programs and numpy and scipy for
# /usr/bin/python3, which the benchmark compares the studies with
# (scripts/bench.sh; the tests need neither). What is missing is installed with apt-get where
# this runs as root (apt-get update once, then one apt-get install);
# anywhere else it stops, with status 1, naming the one command that would
# install it (or, without apt-get, the packages). Prints nothing when all
# is there. `tests` also installs the page test's accessibility checker
# (axe-core, pinned in serve/tests/package-lock.json) with `npm ci` where
# it is missing.
set -euo pipefail

# need PACKAGE PROBE: PACKAGE is wanted unless PROBE is found, a command
# (no slash) on the PATH or a file under /usr or /usr/local.
missing=()
optional=()  # wanted, but the rest builds and tests without them
need() {
  local package=$1 probe=$2
  if [[ $probe == */* ]]; then
    [[ -e /usr/$probe || -e /usr/local/$probe ]] && return
  else
    command -v "$probe" >/dev/null 2>&1 && return
  fi
  missing+=("$package")
}

build() {
  need g++ c++
  need cmake cmake
  need nlohmann-json3-dev include/nlohmann/json.hpp
  # The units library, found through pkg-config.
  need pkg-config pkg-config
  need libudunits2-dev include/udunits2.h
}

case ${1-} in
  build) build ;;
  tests)
    build
    need libgtest-dev include/gtest/gtest.h
    need gnuplot-nox gnuplot
    # The web server and its page's test in a real browser: installed
    # where this may install, else only named; the rest runs without them.
    required=${#missing[@]}
    need libcpp-httplib-dev include/httplib.h
    need chromium chromium
    need chromium-driver chromedriver
    need python3-selenium lib/python3/dist-packages/selenium
    need npm npm
    # The Python module hydraulics and its tests, under Debian's Python.
    need python3-dev bin/python3-config
    need pybind11-dev include/pybind11/pybind11.h
    need python3-pandas lib/python3/dist-packages/pandas
    need python3-pytest lib/python3/dist-packages/pytest
    # Its notebook, run by the tests and rendered (docs/notebooks).
    need python3-nbclient lib/python3/dist-packages/nbclient
    need python3-nbformat lib/python3/dist-packages/nbformat
    need python3-ipykernel lib/python3/dist-packages/ipykernel
    need python3-matplotlib lib/python3/dist-packages/matplotlib
    need python3-nbconvert lib/python3/dist-packages/nbconvert
    optional=("${missing[@]:required}")
    ;;
  bench)
    build
    # Installed where this may install, else only named: the rest of the
    # benchmark runs without them.
    required=${#missing[@]}
    need python3-numpy lib/python3/dist-packages/numpy
    need python3-scipy lib/python3/dist-packages/scipy
    optional=("${missing[@]:required}")
    ;;
  *)
    echo "setup: usage: scripts/setup.sh build|tests|bench" >&2
    exit 2
    ;;
esac
# The browser test's npm packages, from the lock file, once npm is there.
npm_packages() {
  local folder
  folder="$(cd "$(dirname "$0")/.." && pwd)/serve/tests"
  [[ ${1-} == tests && -e $folder/package-lock.json && ! -e $folder/node_modules/axe-core/axe.min.js ]] || return 0
  command -v npm >/dev/null 2>&1 || return 0
  echo "setup: installing the browser test's npm packages (npm ci in serve/tests)" >&2
  local log
  log=$(mktemp)
  if ! (cd "$folder" && npm ci --no-audit --no-fund) </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "setup: npm ci failed in $folder" >&2
    exit 1
  fi
  rm -f "$log"
}
if [[ ${#missing[@]} -eq 0 ]]; then
  npm_packages "${1-}"
  exit 0
fi

command="apt-get install -y ${missing[*]}"
if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: missing ${missing[*]} (Debian's names); install them and run this again" >&2
  exit 1
elif [[ $(id -u) -ne 0 ]]; then
  # The command as root runs it, through sudo where this machine has it.
  as_root="as root: apt-get update && $command"
  command -v sudo >/dev/null 2>&1 && as_root="as root: sudo apt-get update && sudo $command"
  if [[ ${#missing[@]} -eq ${#optional[@]} ]]; then
    case ${1-} in
      bench) echo "setup: note: without ${missing[*]} the benchmark leaves out its comparison with numpy; install $as_root" >&2 ;;
      *) echo "setup: note: without ${missing[*]} the web server, its browser test or the Python module's tests are left out; install $as_root" >&2 ;;
    esac
    npm_packages "${1-}"
    exit 0
  fi
  echo "setup: missing ${missing[*]}; install $as_root" >&2
  exit 1
fi
echo "setup: installing ${missing[*]} (apt-get)" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Another apt or dpkg at work (an unattended upgrade) is waited for.
if ! { apt-get update -q && DEBIAN_FRONTEND=noninteractive $command -o DPkg::Lock::Timeout=300; } </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: the install failed: $command" >&2
  exit 1
fi
npm_packages "${1-}"
