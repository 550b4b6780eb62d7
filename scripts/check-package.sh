#!/usr/bin/env bash
# Usage: scripts/check-package.sh [BUILD-DIR]   (default build-release)
# Makes the Debian package of a build (`cpack -G DEB`; the build is made
# first, configured in Release where it is not configured yet) and checks it
# as a user's dpkg takes it: its fields (name, version, maintainer,
# description, the run-time libraries it depends on, gnuplot recommended),
# its files (hydraulics alone on the PATH, the man page, the bash
# completion, the notes), that every library it depends on is installed
# here, and then that it installs with dpkg -i, that the packages holding
# the units library its hydraulics loads and that library's unit database
# are among its dependencies, that hydraulics runs from any folder and
# gives the golden report, and on data with units its results in US units,
# that the Python module (where the build has one) imports from it and
# runs a program, in US units too, that man finds its page, that bash
# takes its completion, and that dpkg -r leaves nothing behind.
#
# The install is a real dpkg -i, into a root of its own with its own dpkg
# database (dpkg --root, in a temporary folder), never into the system's:
# two runs at once, or a hydraulics the machine has installed, cannot meet,
# no lock on the system's database is taken or waited for, and nothing is
# left on the machine. That database lists none of the system's packages,
# so dpkg is told to install without them (--force-depends) and the
# dependencies are checked against the system's database instead.
#
# Where not root, or without dpkg, dpkg-deb, dpkg-shlibdeps (Debian:
# dpkg-dev) or cpack, it says so and stops with status 0: a check skipped,
# not failed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
say() { echo "check-package: $*" >&2; }
fail() {
  say "FAILED: $*"
  exit 1
}

for tool in dpkg dpkg-deb dpkg-shlibdeps dpkg-query cpack; do
  command -v "$tool" >/dev/null 2>&1 || { say "skipped: $tool is missing (Debian: dpkg, dpkg-dev, cmake)"; exit 0; }
done
if [[ $(id -u) -ne 0 ]]; then
  say "skipped: not root (dpkg installs a package as root, even into a root of its own)"
  exit 0
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made ${#debs[@]} packages, not one"
deb=${debs[0]}

# The fields.
field() { dpkg-deb --field "$deb" "$1"; }
version=$("$build/bin/hydraulics" --version)
[[ $(field Package) == hydraulics ]] || fail "the package is named $(field Package), not hydraulics"
[[ "hydraulics $(field Version)" == "$version" ]] || fail "version $(field Version), but the build says: $version"
[[ $(field Maintainer) == *@* ]] || fail "no maintainer's address: $(field Maintainer)"
[[ -n $(field Description) ]] || fail "no description"
[[ $(field Depends) == *libc6* ]] || fail "the dependencies do not name the C library: $(field Depends)"
[[ $(field Recommends) == *gnuplot* ]] || fail "gnuplot is not recommended: $(field Recommends)"

# Every dependency (one alternative of each) is installed here, in a
# version that satisfies it: a dpkg -i into this system would take it.
IFS=',' read -ra depends <<<"$(field Depends)"
for dependency in "${depends[@]}"; do
  IFS='|' read -ra alternatives <<<"$dependency"
  met=0
  for alternative in "${alternatives[@]}"; do
    read -r name relation wanted <<<"$(tr -d '()' <<<"$alternative")"
    installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' "$name" 2>/dev/null || true)
    [[ $installed == ii* ]] || continue
    if [[ -z ${relation-} ]] || dpkg --compare-versions "${installed#* }" "$relation" "$wanted"; then
      met=1
      break
    fi
  done
  [[ $met -eq 1 ]] || fail "the dependency${dependency} is not installed here"
done

# The files: hydraulics alone in bin/, its man page and completion, the notes.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
[[ $(grep -c '^/usr/bin/.' "$work/files") -eq 1 ]] || fail "bin/ holds more than hydraulics: $(grep '^/usr/bin/.' "$work/files" | tr '\n' ' ')"
for file in /usr/bin/hydraulics /usr/share/man/man1/hydraulics.1 /usr/share/bash-completion/completions/hydraulics \
  /usr/share/doc/hydraulics/README.md /usr/share/doc/hydraulics/programs/critbisect/README.md; do
  grep -qx "$file" "$work/files" || fail "the package holds no $file"
done
dpkg-deb --contents "$deb" | awk '$2 != "root/root" {bad = 1} END {exit bad}' || fail "a file not owned by root"

# A real dpkg -i into a root of its own.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
[[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' hydraulics) == ii* ]] ||
  fail "dpkg does not list hydraulics as installed"

# The units library that the installed hydraulics loads, and the unit
# database that library reads by default (the path it holds): the package
# that holds each is a dependency, so that no install lacks them.
depends_on() { tr ',|' '\n\n' <<<"$(field Depends)" | awk '{print $1}' | grep -qx "$1"; }
owner() {
  local path
  for path in "$1" "$(realpath "$1")" "/usr$1"; do
    dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1 && return
  done
}
library=$(ldd "$root/usr/bin/hydraulics" | awk '$1 ~ /^libudunits2\./ {print $3}')
[[ -f $library ]] || fail "the installed hydraulics does not load the units library: $(ldd "$root/usr/bin/hydraulics")"
database=$(grep -a -o -m1 '/[[:alnum:]/._-]*udunits2\.xml' "$library" | head -1 || true)
[[ -f $database ]] || fail "the units library $library names no unit database that is here: ${database:-none}"
for file in "$library" "$database"; do
  package=$(owner "$file" || true)
  [[ -n $package ]] || fail "no package holds $file"
  depends_on "$package" || fail "$package, which holds $file, is not among the dependencies: $(field Depends)"
done

# hydraulics from any folder, on the PATH: the golden report, every program.
report=$(cd /tmp && PATH="$root/usr/bin:$PATH" hydraulics critbisect)
[[ $report == "$(cat programs/critbisect/expected.txt)" ]] || fail "hydraulics critbisect in /tmp is not the golden report"
listed=$(cd / && PATH="$root/usr/bin:$PATH" hydraulics list | wc -l)
[[ $listed -eq $(wc -l <"$build/programs.txt") ]] || fail "hydraulics list names $listed programs"
# Data with units (the built-in data as a user gives them in other units)
# and the results in US units: the units library loads its database from
# the system's default path and converts, as the build's hydraulics does
# on the built-in data.
printf '%s\n' "4,9.806 m/s^2,1 cSt,20,8000 L/s" "100.,-.2,-.03,-.007" "0 m,10 km,4500mm,0.06 mm" \
  "12.,2000.,2.,.00005" "18.,2500 m,2.5,.00008" "23.,1800.,220 cm,.00005" "25.,2000.,2.3,.00009" >"$work/units.dat"
us=$("$build/bin/hydraulics" pumpjunction --check --units US)
[[ $us == *"(ft^3/s)"* ]] || fail "the build's hydraulics pumpjunction --units US shows no ft^3/s"
converted=$(cd /tmp && env -u UDUNITS2_XML_PATH PATH="$root/usr/bin:$PATH" \
  hydraulics pumpjunction --data "$work/units.dat" --check --units US 2>&1) ||
  fail "hydraulics pumpjunction on data with units, --units US, failed: $converted"
[[ $converted == "$us" ]] || fail "hydraulics pumpjunction on data with units, --units US, is not the build's: $converted"
if grep -q '^/usr/libexec/hydraulics/hydraulics-serve$' "$work/files"; then
  PATH="$root/usr/bin:$PATH" hydraulics serve --help >/dev/null || fail "hydraulics serve --help failed"
fi
# The Python module, where the build has one: imported by Debian's Python
# from the package's files alone, it runs a program and gives its golden
# report, and on a number with its unit the results in US units as the
# command line shows them (no bytecode written, which dpkg -r would leave
# behind).
module=$(grep -m1 '^/usr/lib/python3[^/]*/[a-z-]*-packages/hydraulics/__init__\.py$' "$work/files" || true)
if [[ -n $module ]]; then
  site=$root$(dirname "$(dirname "$module")")
  python() { (cd /tmp && env -u UDUNITS2_XML_PATH PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$1"); }
  ran=$(python 'import hydraulics; print(hydraulics.__file__); print(hydraulics.run("critbisect").report, end="")') ||
    fail "the package's Python module failed: $ran"
  [[ $ran == "$root$module"$'\n'"$(cat programs/critbisect/expected.txt)" ]] ||
    fail "the package's Python module did not give critbisect's golden report: $ran"
  ran=$(python 'import hydraulics
r = hydraulics.run("pumpjunction", {**hydraulics.builtin("pumpjunction"), "DQQ": "8000 L/s"}, units="US")
print(r.report + r.check_table, end="")') || fail "the package's Python module failed on a number with its unit: $ran"
  [[ $ran == "$us" ]] || fail "the package's Python module did not give pumpjunction's check in US units: $ran"
fi
# Its man page, as man finds it there, and its completion, as bash takes it.
if command -v man >/dev/null 2>&1; then
  page=$(MANPATH="$root/usr/share/man" MANWIDTH=80 man -P cat hydraulics 2>&1) || fail "man hydraulics failed: $page"
  [[ $page == *SYNOPSIS*critbisect* ]] || fail "man hydraulics shows no synopsis and programs"
else
  say "note: man is not installed here: the man page was not shown"
fi
completion=$(bash --norc -c "source '$root/usr/share/bash-completion/completions/hydraulics' && complete -p hydraulics")
[[ $completion == "complete -F _hydraulics hydraulics" ]] || fail "bash does not take the completion: $completion"

# dpkg -r leaves nothing but dpkg's own database.
dpkg --root="$root" -r hydraulics >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r failed"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg*")
[[ -z $left ]] || fail "dpkg -r left: $left"
if dpkg-query --admindir="$root/var/lib/dpkg" -W hydraulics >/dev/null 2>&1; then
  fail "dpkg still lists hydraulics after dpkg -r"
fi

say "$(basename "$deb"): $(($(stat -c %s "$deb") / 1024)) KiB, installed $(field Installed-Size) KiB; its fields, files, dependencies (the units library's among them), dpkg -i, a run in /tmp, one with units, the Python module, man, completion and dpkg -r are sound"
