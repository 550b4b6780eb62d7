#!/usr/bin/env bash
# Times a 1,000-value study (--vary) of one item of every program, in a
# Release build (build-bench/): a study runs in process, at the programs'
# own speed. Not run by the tests: timings depend on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j "${JOBS:-4}" >/dev/null
# program, item, range of 1,000 values around the built-in value
while read -r name vary; do
  start=$(date +%s%N)
  build-bench/bin/"$name" --vary "$vary" >/dev/null 2>&1 </dev/null || true
  end=$(date +%s%N)
  printf '%-20s %-28s %6d ms\n' "$name" "$vary" $(((end - start) / 1000000))
done <<'LIST'
critbisect Q=1:1000:1
wsprofile Q[3]=20.01:30:0.01
trapjump Q=10.01:20:0.01
pumpjunction D[2]=1.001:2:0.001
parallelpipes QQ=10.01:20:0.01
junctionreservoirs Z[2]=15.01:25:0.01
minorlosses HF=100.1:200:0.1
homologous HH=50.01:60:0.01
reservoirdrain Y=15.01:25:0.01
slotoutflow VO=15.01:25:0.01
reservoirempty L=500.5:1000:0.5
sleeveloss RPM=1000.2:1200:0.2
gatemoment W=4000.1:4100:0.1
dropletforce SIGMA=.0401:.05:.00001
regulafalsi Q2=3.001:4:0.001
newtonroot X0=.001:1:.001
parabolicarea Z=6320.03:6350:.03
LIST
