#!/usr/bin/env python3
"""Runs whole-program cases of tessary under a sweep of address-space limits.

    memory_sweep.py PROGRAM LOWEST_KB HIGHEST_KB STEP_KB CASE.expect...

At every limit each run must end as the case says (its status, standard
output and standard error), or with status 3 and the line
"fatal system error: Cannot allocate memory" as the last line of standard
error, after a beginning of what the case prints and without the summary.
Nothing else is allowed: no abort, no crash, no other line.

Below some limit the system's loader cannot map the program at all; such runs
(status 127 with the loader's message, or with that of the C library's
start-up code in a program linked with all its libraries, or, lower still,
the kernel's SIGSEGV with no output at all when exec itself cannot map the
program) are skipped, but only below the first limit at which the program
started.  The
sweep must see both ends: at least one run stopped for memory and one that
finished, and the highest limit must let every case finish.
"""
import os
import resource
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases"))
import run_case  # noqa: E402

FATAL = b"fatal system error: Cannot allocate memory\n"
# What the loader says when it cannot set the program up; a program that
# carries its libraries says the last one from its own start-up code.
LOADER = (b"error while loading shared libraries", b"cannot allocate TLS",
          b"Fatal glibc error: Cannot allocate TLS block")


def run_limited(argv, how, limit_kb):
    how = dict(how)
    earlier = how.pop("preexec_fn", None)

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_kb * 1024, limit_kb * 1024))
        if earlier:
            earlier()

    return subprocess.run(argv, timeout=60, preexec_fn=limit, **how)


def judge(run, want_status, want_out, want_err, started):
    """'finished', 'stopped', 'not started' or a text that says what is wrong."""
    out, err = run.stdout or b"", run.stderr or b""
    if run.returncode == want_status and out == want_out and err == want_err:
        return "finished"
    if run.returncode == 3 and err.endswith(FATAL):
        before = err[: -len(FATAL)]
        if not want_err.startswith(before):
            return f"status 3, but standard error before the fatal line is {before[-200:]!r}"
        if not want_out.startswith(out) or out == want_out:
            return f"status 3, but standard output is {out!r}"
        return "stopped"
    if not started and run.returncode == 127 and not out and any(m in err for m in LOADER):
        return "not started"
    if not started and run.returncode == -11 and not out and not err:
        return "not started"
    return f"status {run.returncode}, standard output {out[-200:]!r}, standard error {err[-300:]!r}"


def main():
    program = os.path.abspath(sys.argv[1])
    lowest, highest, step = (int(a) for a in sys.argv[2:5])
    failures = 0
    for expect_path in (os.path.abspath(p) for p in sys.argv[5:]):
        fields, want_out, want_err, argv, how = run_case.start(program, expect_path)
        if "hide" in fields or "stdout" in fields or "stderr" in fields:
            raise SystemExit(f"{expect_path}: a sweep case compares its whole output")
        want_status = int(fields.get("status", "0"))
        seen = {"finished": 0, "stopped": 0, "not started": 0}
        started = False
        last = None
        for limit_kb in range(lowest, highest + 1, step):
            verdict = judge(run_limited(argv, how, limit_kb), want_status, want_out, want_err,
                            started)
            if verdict not in seen:
                print(f"{os.path.basename(expect_path)} at {limit_kb} KB: {verdict}")
                failures += 1
                continue
            seen[verdict] += 1
            started = started or verdict != "not started"
            last = verdict
        name = os.path.basename(expect_path)
        print(f"{name}: {seen['finished']} finished, {seen['stopped']} stopped for memory, "
              f"{seen['not started']} not started")
        if not seen["stopped"] or not seen["finished"] or last != "finished":
            print(f"{name}: the sweep does not reach from a memory stop to a finished run")
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
