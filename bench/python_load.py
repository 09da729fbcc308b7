#!/usr/bin/env python3
"""The Python package's load against the program's check, on the matrix workload.

    bench/python_load.py [--build build/python] [--mb 400] [--work /tmp/tessary-bench]
                         [--repeat 1] [--python /usr/bin/python3] [--program PATH]

Generates the matrix workload of the given size with tessary_gen, checks it
with the `tessary` program, and in a fresh interpreter runs tessary.load on
it, then asks every section for its four lists of full matrices.  Prints the
wall seconds and peak RSS of each, and the ratios: load time to check time
(load alone, and load with every matrix made full), and the interpreter's
peak RSS to the input size.  The build directory must hold the program, the
generator and python/tessary (the `python` preset builds all three); the
package is imported from there.  --program names another `tessary` to time
the check with (the release build's, whose code is not position-independent).
"""
import argparse
import json
import os
import subprocess
import sys
import time

UNIT_BYTES = 367_000  # one matrix unit of tessary_gen, as run_bench.py sizes it

LOADER = r"""
import json, resource, sys, time
import tessary
start = time.perf_counter()
document = tessary.load(sys.argv[1])
loaded = time.perf_counter()
values = 0
for section in document.sections:
    for chain in (section.resistance, section.inductance, section.capacitance,
                  section.conductance):
        for frequency, matrix in chain:
            values += matrix.size
expanded = time.perf_counter()
print(json.dumps({"load": loaded - start, "expand": expanded - loaded, "values": values,
                  "status": document.result.exit_status,
                  "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
"""


def timed(argv, env=None):
    """Wall seconds, peak RSS in KB and standard output of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss, out, os.waitstatus_to_exitcode(status)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build/python")
    ap.add_argument("--mb", type=float, default=400)
    ap.add_argument("--work", default="/tmp/tessary-bench")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--python", default=sys.executable)
    ap.add_argument("--program", help="the tessary program to time (default: the build's)")
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    units = max(1, round(args.mb * 1_000_000 / UNIT_BYTES))
    path = os.path.join(args.work, f"matrix_{units}.icm")
    if not os.path.exists(path):
        subprocess.run([os.path.join(args.build, "tessary_gen"), "matrix", str(units), path],
                       check=True)
    size = os.path.getsize(path)
    env = dict(os.environ, PYTHONPATH=os.path.join(os.path.abspath(args.build), "python"))

    program = args.program or os.path.join(args.build, "tessary")
    check = min((timed([program, path]) for _ in range(args.repeat)),
                key=lambda run: run[0])
    runs = []
    for _ in range(args.repeat):
        seconds, peak, out, status = timed([args.python, "-c", LOADER, path], env=env)
        if status != 0:
            raise SystemExit(f"the loader exited with {status}")
        runs.append((seconds, peak, json.loads(out)))
    seconds, peak, report = min(runs, key=lambda run: run[2]["load"])

    mb = size / 1e6
    print(f"input {mb:.1f} MB, {report['values']:,} full matrix values")
    print(f"check   {check[0]:7.2f} s  peak {check[1] / 1024:7.0f} MB")
    print(f"load    {report['load']:7.2f} s  (in the interpreter; whole process {seconds:.2f} s)")
    print(f"expand  {report['expand']:7.2f} s  peak {report['peak_kb'] / 1024:7.0f} MB")
    print(f"load/check {report['load'] / check[0]:.2f} time, "
          f"load+expand/check {(report['load'] + report['expand']) / check[0]:.2f} time, "
          f"peak/input {report['peak_kb'] * 1024 / size:.2f}")


if __name__ == "__main__":
    main()
