#!/usr/bin/env bash
# Times one run through the server against the same run as a process of its
# own, side by side: for a few programs, the mean of N runs of `NAME --check`
# (the report and the check table, no export) started as a process, and of N
# POST /api/run requests of the same run to hydraulics serve on 127.0.0.1,
# one after another on one connection. Not a test: the figures depend on
# the machine. Usage: scripts/serve-bench.sh [BUILD-DIR [N]] (default
# build-release, which it builds in Release where it is missing, and 200).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-200}
if [ ! -x "$build/bin/hydraulics" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j 6 >/dev/null
fi
"$build/bin/hydraulics" serve --help >/dev/null || { echo "serve-bench: $build has no web server (cpp-httplib missing?)" >&2; exit 1; }

out=$(mktemp)
# hydraulics runs the server in its own place: $! is the server.
"$build/bin/hydraulics" serve --port 0 >"$out" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$out"' EXIT
# Waits up to 10 s for the address.
for _ in $(seq 100); do grep -q "serving on" "$out" && break; sleep 0.1; done
port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$out" | head -1)
[ -n "$port" ] || { echo "serve-bench: the server did not start" >&2; exit 1; }

/usr/bin/python3 - "$build/bin" "$port" "$runs" <<'EOF'
import http.client, json, subprocess, sys, time
bin_dir, port, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
print("one run of NAME --check, mean of %d (ms)" % runs)
print("%-20s %12s %12s %8s" % ("program", "as a process", "via server", "ratio"))
connection = http.client.HTTPConnection("127.0.0.1", port)
for name in ["critbisect", "wsprofile", "pumpjunction", "reservoirdrain", "gatemoment"]:
    # The same run both ways, warmed once each.
    subprocess.run([bin_dir + "/" + name, "--check"], stdin=subprocess.DEVNULL, capture_output=True, check=True)
    start = time.perf_counter()
    for _ in range(runs):
        subprocess.run([bin_dir + "/" + name, "--check"], stdin=subprocess.DEVNULL, capture_output=True, check=True)
    process = (time.perf_counter() - start) / runs * 1000
    body = json.dumps({"program": name, "check": True, "exports": []})
    headers = {"Content-Type": "application/json"}
    def one():
        connection.request("POST", "/api/run", body, headers)
        answer = connection.getresponse()
        data = answer.read()
        if answer.status != 200:
            sys.exit("serve-bench: %s answered %d: %s" % (name, answer.status, data[:200]))
    one()
    start = time.perf_counter()
    for _ in range(runs):
        one()
    served = (time.perf_counter() - start) / runs * 1000
    print("%-20s %12.2f %12.2f %7.1fx" % (name, process, served, process / served))
EOF
