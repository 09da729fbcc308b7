#!/usr/bin/env python3
"""The Tessary benchmark: generated workloads, checked at doubling sizes.

    bench/run_bench.py [--build build/release] [--sizes 10,20,40] [--workloads matrix,...]
                       [--work /tmp/tessary-bench] [--repeat 1] [--load]

For each workload and size (in MB of input) it generates the file with
tessary_gen, runs `tessary` on it (and `tessary -s` for the diagnostics
workload) and, side by side, the floor program `tessary_floor` (reading the
file in 1 MiB blocks, splitting it at whitespace and converting every
number-looking token with std::from_chars) and `wc -w` on the same file.  It
prints input MB, wall seconds, MB/s, peak RSS, the time and memory ratios
against the previous (half) size, the floor's seconds and MB/s, the
checker's speed as a fraction of the floor's ("x floor": 0.5 is half as fast),
the time ratio against `wc -w`, and the peak RSS over the input size and over
the floor's peak RSS.  The `long_word` and
`long_notes` workloads are one line of the given size (a single name, a
single run of [Notes] text): their time must double with the size and their
RSS stay within three times the input.  The `tiny` workload is one file of
about 1 KB, whatever the sizes: its line gives the best start-to-exit time of
200 runs in milliseconds, beside the floor's and `/bin/true`'s (the four
programs take turns), and ends with the medians of the checker's and
`/bin/true`'s times.  The `touchstone` workload, run only when named,
reads a generated 4-port Touchstone file of each size with the Touchstone
reader alone.  The `report` workload, run only when named, writes the HTML
report of each size's `matrix` file with tessary_report and prints, beside
its time and peak RSS, the page's size in MB and its time as a multiple of
the plain check's.

The diagnostics workload is also checked on the extended command line with
--format=text and --format=gnu; their lines ("diagnostics text", "... gnu")
end with the ratios of their time and peak RSS to the plain check's.

The matrix workload is also checked with --deep (the data checks); its line
("matrix --deep") ends with the ratios of its time and peak RSS to the plain
check's, which must stay within 1.3 in time.

With --load, each size is also loaded into the document model by
tessary_load; its line ("<workload> load") ends with the ratios of its time
and peak RSS to the check's.
"""
import argparse
import os
import subprocess
import sys
import time

# Bytes one unit of tessary_gen's size produces, roughly; used to aim at a size.
UNIT_BYTES = {"matrix": 367_000, "structure": 39_000, "text": 2_040_000, "diagnostics": 1_098_000,
              "tiny": 1_000, "long_word": 1_000_000, "long_notes": 1_000_000}


def run_measured(argv):
    """Runs argv with its output discarded; returns (seconds, peak RSS in MB, status)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    return seconds, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def best_of(argv, repeat):
    runs = [run_measured(argv) for _ in range(repeat)]
    return min(runs, key=lambda r: r[0])


TINY_ROUNDS = 200


def tiny(gen, tessary, floor, work):
    """The start-to-exit time of a run over a file of about 1 KB.

    The checker, the floor, `/bin/true` and `wc -w` take turns for
    TINY_ROUNDS rounds, so that all four see the same load on the machine;
    the line gives the best of each and, at its end, the medians of the
    checker and of `/bin/true`."""
    path = os.path.join(work, "tiny.icm")
    subprocess.run([gen, "tiny", "1", path], check=True)
    argvs = {"tessary": [tessary, path], "floor": [floor, path], "true": ["/bin/true"],
             "wc": ["wc", "-w", path]}
    runs = {name: [] for name in argvs}
    for _ in range(TINY_ROUNDS):
        for name, argv in argvs.items():
            runs[name].append(run_measured(argv))
    best = {name: min(r, key=lambda run: run[0]) for name, r in runs.items()}
    seconds, rss, status = best["tessary"]
    floor_seconds, floor_rss, _ = best["floor"]
    true_seconds, wc_seconds = best["true"][0], best["wc"][0]
    median = {name: sorted(run[0] for run in r)[len(r) // 2] for name, r in runs.items()}
    print(f"{'tiny (ms)':<14}{os.path.getsize(path) / 1e6:>8.3f}{seconds * 1e3:>10.2f}{'-':>9}"
          f"{rss:>9.1f}{'-':>8}{'-':>7}{floor_seconds * 1e3:>9.2f}{'-':>9}"
          f"{floor_seconds / seconds:>8.2f}{seconds / wc_seconds:>7.2f}{'-':>8}"
          f"{rss / floor_rss:>8.2f}  {status}  (/bin/true {true_seconds * 1e3:.2f} ms;"
          f" medians {median['tessary'] * 1e3:.2f} ms, /bin/true {median['true'] * 1e3:.2f} ms"
          f" over {TINY_ROUNDS} rounds)", flush=True)
    os.remove(path)


def touchstone(build, work, sizes, repeat, keep):
    """The Touchstone reader alone (tessary_bench_touchstone --read) on a
    generated 4-port file of each size; `wc -w` as the floor."""
    gen = os.path.join(build, "tessary_gen_touchstone")
    bench = os.path.join(build, "tessary_bench_touchstone")
    previous = None
    for mb in sizes:
        path = os.path.join(work, f"touchstone_{mb:g}.s4p")
        if not os.path.exists(path):
            subprocess.run([gen, "4", str(mb), path], check=True)
        size_mb = os.path.getsize(path) / 1e6
        seconds, rss, status = best_of([bench, path, "--read"], repeat)
        wc_seconds, _, _ = best_of(["wc", "-w", path], repeat)
        ratio_t = f"{seconds / previous[0]:.2f}" if previous else "-"
        ratio_m = f"{rss / previous[1]:.2f}" if previous else "-"
        print(f"{'touchstone':<14}{size_mb:>8.1f}{seconds:>10.3f}{size_mb / seconds:>9.1f}"
              f"{rss:>9.1f}{ratio_t:>8}{ratio_m:>7}{wc_seconds:>9.3f}"
              f"{seconds / wc_seconds:>7.2f}  {status}", flush=True)
        previous = (seconds, rss)
        if not keep:
            os.remove(path)


def report(build, work, sizes, repeat, keep):
    """The HTML report of the matrix workload's file of each size, against
    the plain check of the same file."""
    gen = os.path.join(build, "tessary_gen")
    tessary = os.path.join(build, "tessary")
    writer = os.path.join(build, "tessary_report")
    print(f"{'':<14}{'':>8}{'':>10}{'':>9}{'':>9}{'page MB':>8}{'check s':>9}{'/ check':>8}")
    for mb in sizes:
        units = max(1, round(mb * 1_000_000 / UNIT_BYTES["matrix"]))
        path = os.path.join(work, f"matrix_{units}.icm")
        page = os.path.join(work, f"matrix_{units}.html")
        if not os.path.exists(path):
            subprocess.run([gen, "matrix", str(units), path], check=True)
        size_mb = os.path.getsize(path) / 1e6
        check_seconds, _, _ = best_of([tessary, path], repeat)
        seconds, rss, status = best_of([writer, "--report=" + page, path], repeat)
        page_mb = os.path.getsize(page) / 1e6
        print(f"{'matrix report':<14}{size_mb:>8.1f}{seconds:>10.3f}{size_mb / seconds:>9.1f}"
              f"{rss:>9.1f}{page_mb:>8.2f}{check_seconds:>9.3f}{seconds / check_seconds:>8.2f}"
              f"  {status}", flush=True)
        os.remove(page)
        if not keep:
            os.remove(path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--sizes", default="10,20,40,80,160,320")
    ap.add_argument("--workloads",
                    default="matrix,structure,text,diagnostics,tiny,long_word,long_notes")
    ap.add_argument("--work", default="/tmp/tessary-bench")
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--keep", action="store_true", help="keep the generated files")
    ap.add_argument("--load", action="store_true",
                    help="also load each file into the document model with tessary_load")
    args = ap.parse_args()

    tessary = os.path.join(args.build, "tessary")
    floor = os.path.join(args.build, "tessary_floor")
    gen = os.path.join(args.build, "tessary_gen")
    loader = os.path.join(args.build, "tessary_load")
    os.makedirs(args.work, exist_ok=True)
    sizes = [float(s) for s in args.sizes.split(",")]

    print(f"{'workload':<14}{'MB':>8}{'seconds':>10}{'MB/s':>9}{'RSS MB':>9}"
          f"{'x time':>8}{'x RSS':>7}{'floor s':>9}{'flr MB/s':>9}{'x floor':>8}{'/ wc':>7}"
          f"{'RSS/MB':>8}{'RSS/flr':>8}  status")
    for workload in args.workloads.split(","):
        if workload == "tiny":
            tiny(gen, tessary, floor, args.work)
            continue
        if workload == "touchstone":
            touchstone(args.build, args.work, sizes, args.repeat, args.keep)
            continue
        if workload == "report":
            report(args.build, args.work, sizes, args.repeat, args.keep)
            continue
        variants = [("", [])] + ([("-s", ["-s"])] if workload == "diagnostics" else [])
        if workload == "diagnostics":
            variants += [("text", ["--format=text"]), ("gnu", ["--format=gnu"])]
        if workload == "matrix":
            variants.append(("--deep", ["--deep"]))
        checked = {}
        if args.load:
            variants.append(("load", None))
        for label, options in variants:
            previous = None
            for mb in sizes:
                units = max(1, round(mb * 1_000_000 / UNIT_BYTES[workload]))
                path = os.path.join(args.work, f"{workload}_{units}.icm")
                if not os.path.exists(path):
                    subprocess.run([gen, workload, str(units), path], check=True)
                size_mb = os.path.getsize(path) / 1e6
                argv = [loader, path] if options is None else [tessary] + options + [path]
                # The checker and the floor take turns, so that both see the
                # same load on the machine.
                runs, floor_runs = [], []
                for _ in range(args.repeat):
                    runs.append(run_measured(argv))
                    floor_runs.append(run_measured([floor, path]))
                seconds, rss, status = min(runs, key=lambda r: r[0])
                floor_seconds, floor_rss, _ = min(floor_runs, key=lambda r: r[0])
                wc_seconds, _, _ = best_of(["wc", "-w", path], args.repeat)
                ratio_t = f"{seconds / previous[0]:.2f}" if previous else "-"
                ratio_m = f"{rss / previous[1]:.2f}" if previous else "-"
                name = workload + (" " + label if label else "")
                print(f"{name:<14}{size_mb:>8.1f}{seconds:>10.3f}{size_mb / seconds:>9.1f}"
                      f"{rss:>9.1f}{ratio_t:>8}{ratio_m:>7}{floor_seconds:>9.3f}"
                      f"{size_mb / floor_seconds:>9.1f}{floor_seconds / seconds:>8.3f}"
                      f"{seconds / wc_seconds:>7.2f}{rss / size_mb:>8.2f}"
                      f"{rss / floor_rss:>8.1f}  {status}", end="")
                if options is None or label in ("--deep", "text", "gnu"):
                    check_seconds, check_rss = checked[mb]
                    what = {"--deep": "deep", "text": "text", "gnu": "gnu"}.get(label, "load")
                    print(f"  {what}/check {seconds / check_seconds:.2f} time"
                          f" {rss / check_rss:.2f} RSS", end="")
                elif label == "":
                    checked[mb] = (seconds, rss)
                print(flush=True)
                previous = (seconds, rss)
                if not args.keep and label == variants[-1][0]:
                    os.remove(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
