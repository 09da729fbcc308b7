#!/usr/bin/env python3
"""The library benchmark: many files in one run, sequential and parallel.

    bench/run_library_bench.py [--build build/release] [--work /tmp/tessary-library]
                               [--files 2000] [--tiny-files 10000] [--repeat 3]

1. A generated library of --files model files of 20 KB to 1 MB (sizes spread
   evenly on a log scale, fixed seed) in 20 folders: one run over the folder
   with --jobs=1 against one with --jobs on all cores.  Aim: at least
   0.5 x nproc faster where nproc is 8 or more.
2. --tiny-files files of about 1 KB: one run over all of them against as
   many separate runs, one per file.  Aim: at least 20 x faster.

Prints wall seconds (best of --repeat), MB/s and the ratios.  Every run's
output is discarded; the parallel and the sequential runs' outputs are
compared once, byte for byte.
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import time


def wall(argv, repeat):
    best = math.inf
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best


def total_bytes(folder):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(folder) for f in fs)


def make_library(gen, folder, files):
    rng = random.Random(15)
    os.makedirs(folder)
    for i in range(files):
        # About 990 bytes a model: 21 models is 20 KB, 1005 models 1 MB.
        models = round(math.exp(rng.uniform(math.log(21), math.log(1005))))
        sub = os.path.join(folder, f"part{i % 20:02d}")
        os.makedirs(sub, exist_ok=True)
        subprocess.run([gen, "models", str(models), os.path.join(sub, f"model{i:05d}.icm")],
                       check=True)


def make_tiny(gen, folder, files):
    os.makedirs(folder)
    first = os.path.join(folder, "tiny00000.icm")
    subprocess.run([gen, "tiny", "1", first], check=True)
    for i in range(1, files):
        shutil.copyfile(first, os.path.join(folder, f"tiny{i:05d}.icm"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--work", default="/tmp/tessary-library")
    ap.add_argument("--files", type=int, default=2000)
    ap.add_argument("--tiny-files", type=int, default=10000)
    ap.add_argument("--repeat", type=int, default=3)
    a = ap.parse_args()
    tessary = os.path.abspath(os.path.join(a.build, "tessary"))
    gen = os.path.abspath(os.path.join(a.build, "tessary_gen"))
    cores = os.cpu_count() or 1
    shutil.rmtree(a.work, ignore_errors=True)

    library = os.path.join(a.work, "library")
    make_library(gen, library, a.files)
    mb = total_bytes(library) / 1e6
    one = wall([tessary, "--quiet", "--jobs=1", library], a.repeat)
    many = wall([tessary, "--quiet", f"--jobs={cores}", library], a.repeat)
    outputs = [subprocess.run([tessary, "--format=json", f"--jobs={j}", library],
                              capture_output=True).stdout for j in (1, cores)]
    # The speed-up is bounded by the cores that are free: a busy machine
    # shows it in its load average.
    load = os.getloadavg()[0]
    print(f"library: {a.files} files, {mb:.0f} MB, {cores} cores, load average {load:.1f}")
    print(f"  --jobs=1       {one:8.2f} s  {mb / one:8.1f} MB/s")
    print(f"  --jobs={cores:<7} {many:8.2f} s  {mb / many:8.1f} MB/s")
    print(f"  speed-up       {one / many:8.2f} x  (aim: {0.5 * cores:.1f} x)"
          f"  outputs equal: {outputs[0] == outputs[1]}")

    tiny = os.path.join(a.work, "tiny")
    make_tiny(gen, tiny, a.tiny_files)
    names = sorted(os.path.join(tiny, f) for f in os.listdir(tiny))
    in_one_run = wall([tessary, "--quiet", "--jobs=1", tiny], a.repeat)
    in_one_parallel = wall([tessary, "--quiet", tiny], a.repeat)
    start = time.perf_counter()
    for name in names:
        subprocess.run([tessary, name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    separate = time.perf_counter() - start
    print(f"tiny: {a.tiny_files} files of {os.path.getsize(names[0])} bytes")
    print(f"  one run, --jobs=1       {in_one_run:8.2f} s  {separate / in_one_run:8.1f} x faster")
    print(f"  one run, all cores      {in_one_parallel:8.2f} s  "
          f"{separate / in_one_parallel:8.1f} x faster")
    print(f"  {a.tiny_files} separate runs   {separate:8.2f} s  (aim: 20 x)")
    shutil.rmtree(a.work, ignore_errors=True)


if __name__ == "__main__":
    main()
