#!/usr/bin/python3
"""The figures of the web server's limits, against hydraulics serve on
127.0.0.1: its peak memory under compressed and chunked bodies, the time a
normal request waits beside slow and idle clients, the time SIGTERM takes
with a slow client, and the largest study answer. Not a test: the figures
depend on the machine (serve/tests holds the cases). Usage:
scripts/serve-limits.py [BUILD-DIR] (default build-release)."""
import gzip
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build-release"
command = os.path.join(build, "bin", "hydraulics")


def start():
    # hydraulics runs the server in its own place: the pid is the server's.
    server = subprocess.Popen([command, "serve", "--port", "0"], stdout=subprocess.PIPE, text=True)
    port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
    return server, port


def peak_mb(server):
    with open(f"/proc/{server.pid}/status") as status:
        return int(re.search(r"VmHWM:\s+(\d+)", status.read()).group(1)) / 1024


def exchange(port, data, wait=60):
    """Sends `data` on a connection of its own; the status of the answer."""
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.settimeout(wait)
        try:
            s.sendall(data)
        except OSError:
            pass
        got = b""
        try:
            while b"\r\n" not in got:
                more = s.recv(65536)
                if not more:
                    break
                got += more
        except OSError:
            pass
    m = re.match(rb"HTTP/1.1 (\d+)", got)
    return int(m.group(1)) if m else 0


def post(port, path, body, extra=b""):
    return (f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
            f"Content-Length: {len(body)}\r\nConnection: close\r\n").encode() + extra + b"\r\n" + body


def answer(port, path, body, wait=120):
    """A whole answer on a connection of its own: status, body, seconds."""
    start_time = time.monotonic()
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.settimeout(wait)
        s.sendall(post(port, path, body))
        got = b""
        while True:
            more = s.recv(1 << 20)
            if not more:
                break
            got += more
    head, _, content = got.partition(b"\r\n\r\n")
    return int(head[9:12]), content, time.monotonic() - start_time


def at_once(count, work):
    threads = [threading.Thread(target=work) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


server, port = start()
answer(port, "/api/run", b'{"program": "wsprofile", "check": true}')
print(f"server after one run: peak {peak_mb(server):.0f} MB")

bomb = gzip.compress(b'{"program": "critbisect", "data": "' + b"1" * (200 << 20) + b'"}', 9)
statuses = []
at_once(4, lambda: statuses.append(exchange(port, post(port, "/api/run", bomb, b"Content-Encoding: gzip\r\n"))))
print(f"4 gzip bombs at once ({len(bomb)} bytes, 200 MiB inflated): {sorted(statuses)}, peak {peak_mb(server):.0f} MB")

chunk = b"10000\r\n" + b"1" * 65536 + b"\r\n"
chunked = (f"POST /api/run HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
           "Transfer-Encoding: chunked\r\n\r\n").encode() + chunk * 320 + b"0\r\n\r\n"
statuses = []
at_once(4, lambda: statuses.append(exchange(port, chunked)))
print(f"4 chunked bodies of 20 MiB at once: {sorted(statuses)}, peak {peak_mb(server):.0f} MB")

# 60 clients sending a byte a second, 300 idle connections, then normal runs.
slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(60)]
for s in slow:
    s.sendall(b"GET /api/programs HTTP/1.1\r\n")
idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(300)]
done = threading.Event()


def trickle():
    while not done.wait(1.0):
        for s in slow:
            try:
                s.sendall(b"X")
            except OSError:
                pass


threading.Thread(target=trickle, daemon=True).start()
waits = []
for _ in range(20):
    time.sleep(0.5)
    start_time = time.monotonic()
    status = 0
    for _ in range(10):
        status = answer(port, "/api/run", b'{"program": "critbisect"}')[0]
        if status != 503:
            break
        time.sleep(1)
    waits.append((time.monotonic() - start_time, status))
done.set()
print(f"a normal run beside 60 slow and 300 idle clients, 20 of them over 10 s: statuses "
      f"{sorted(set(s for _, s in waits))}, wait {min(w for w, _ in waits) * 1000:.0f} ms to "
      f"{max(w for w, _ in waits) * 1000:.0f} ms")
for s in slow + idle:
    s.close()

# The largest study answers: wsprofile with 40 sets, its first set's Q over
# 100,000 values; a study asking for every result by number.
data = "\n".join(f'"SI",600.,2.5,.8,.012,.0002,{20 + k / 4},.907' for k in range(40)) + "\n"
for what, body in [
    ("wsprofile, 40 sets, Q[1]=1:100000:1", {"program": "wsprofile", "data": data, "vary": "Q[1]=1:100000:1"}),
    ("the same, results 1 to 120 named", {"program": "wsprofile", "data": data, "vary": "Q[1]=1:100000:1",
                                          "results": list(range(1, 121))}),
    ("critbisect, Q=1:100000:1, with its picture", {"program": "critbisect", "vary": "Q=1:100000:1"}),
]:
    status, content, seconds = answer(port, "/api/study", json.dumps(body).encode())
    study = json.loads(content)
    print(f"study {what}: {status}, {study.get('runs')} of {study.get('planned')} runs, {len(content) / 2**20:.1f} MiB "
          f"in {seconds:.1f} s, peak {peak_mb(server):.0f} MB; {study.get('stopped') or study.get('error')}")
server.terminate()
server.wait()

# SIGTERM while a client sends its request a byte every 100 ms.
server, port = start()
slow = socket.create_connection(("127.0.0.1", port))
slow.sendall(b"GET / HTTP/1.1\r\n")
done = threading.Event()


def drip():
    while not done.wait(0.1):
        try:
            slow.sendall(b"X")
        except OSError:
            return


threading.Thread(target=drip, daemon=True).start()
time.sleep(1)
start_time = time.monotonic()
server.terminate()
code = server.wait(60)
print(f"SIGTERM with a slow client: ended in {(time.monotonic() - start_time) * 1000:.0f} ms, status {code}")
done.set()
