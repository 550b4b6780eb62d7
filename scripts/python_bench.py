"""Timings of the Python module, for scripts/python-bench.sh (run with
PYTHONPATH naming the build's python/ directory, under /usr/bin/python3).

    python_bench.py study N OUT    one study of critbisect's Q over N values
                                   (1.0005, 1.0015, ...: the command line's
                                   Q=1.0005:STOP:0.001), after one of 100
                                   values to warm up; writes its table to OUT
                                   and prints the call's seconds (the study
                                   dropped after the clock stops)
    python_bench.py run K          K calls of run("critbisect") in batches of
                                   100, after 100 to warm up; prints the
                                   median seconds of one call
    python_bench.py native N       the native study of N runs of critbisect
                                   on its built-in data (hydraulics._core,
                                   no DataFrame); prints seconds per run
"""
import statistics
import sys
import time

import numpy

import hydraulics
from hydraulics import _core


def values(n):
    # (2k + 2001) / 2000: the doubles nearest 1.0005, 1.0015, ..., each
    # written by Python as the command line's range writes it.
    return (numpy.arange(n) * 2 + 2001) / 2000


def study(n, out):
    hydraulics.study("critbisect", vary={"Q": values(100)})
    given = values(n)
    start = time.perf_counter()
    made = hydraulics.study("critbisect", vary={"Q": given})
    seconds = time.perf_counter() - start
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(made.table)
    print(f"{seconds:.4f}")


def run(k):
    for _ in range(100):
        hydraulics.run("critbisect")
    batches = []
    for _ in range(max(1, k // 100)):
        start = time.perf_counter()
        for _ in range(100):
            hydraulics.run("critbisect")
        batches.append((time.perf_counter() - start) / 100)
    print(f"{statistics.median(batches):.9f}")


def native(n):
    built_in = numpy.full(n, 8.0)  # the built-in data's Q, in every run
    _core.study("critbisect", None, "DATA", [("Q", built_in[:100])], None, 0.01)
    start = time.perf_counter()
    _core.study("critbisect", None, "DATA", [("Q", built_in)], None, 0.01)
    print(f"{(time.perf_counter() - start) / n:.9f}")


if __name__ == "__main__":
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "study" and len(sys.argv) == 4:
        study(int(sys.argv[2]), sys.argv[3])
    elif what == "run" and len(sys.argv) == 3:
        run(int(sys.argv[2]))
    elif what == "native" and len(sys.argv) == 3:
        native(int(sys.argv[2]))
    else:
        sys.exit(__doc__)
