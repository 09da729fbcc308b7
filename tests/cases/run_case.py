#!/usr/bin/env python3
"""Runs one whole-program case of tessary and compares what it printed.

A case is NAME.expect, usually with an input NAME.icm beside it:

    # comment lines start with '#'
    args: -v {input}
    stdin: {input}      (optional: the file standard input receives, or
                         "closed" to start the program without one)
    stdout: full        (optional, for stdout and stderr: "full" writes to
                         /dev/full, "closed" starts the program without the
                         stream, "gone" gives it a pipe whose reader has
                         already gone; the stream's section is then empty)
    cwd: .              (optional: working directory, relative to the case's folder)
    status: 1
    hide: scanner trace (optional: drop the scanner's DEBUG trace lines -- "lex ..."
                         and "newline found at end of token." -- from standard
                         error and from the DEBUG count of the count line, so
                         that a -vvv case pins only what the parser and the
                         checks report)
    --- stdout
    <exact standard output>
    --- stderr
    <exact standard error>

{input} stands for NAME.icm, as a path relative to the working directory.
Arguments are split at blanks; a blank inside an argument is written {space}.
"""
import difflib
import os
import re
import subprocess
import sys


def parse_expectation(path):
    with open(path, "rb") as f:
        data = f.read()
    head, sep, rest = data.partition(b"--- stdout\n")
    if not sep:
        raise SystemExit(f"{path}: no '--- stdout' line")
    out, sep, err = rest.partition(b"--- stderr\n")
    if not sep:
        raise SystemExit(f"{path}: no '--- stderr' line")
    fields = {}
    for line in head.decode().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        key, colon, value = line.partition(":")
        if not colon:
            raise SystemExit(f"{path}: cannot read the line {line!r}")
        fields[key.strip()] = value.strip()
    return fields, out, err


SCANNER_TRACE = re.compile(rb"^DEBUG \(Line -?\d+/Col -?\d+\) (lex |newline found at end of token\.)")


def hide_scanner_trace(stdout, stderr):
    """Drops the scanner's trace lines and takes them off the DEBUG count."""
    lines = stderr.splitlines(keepends=True)
    kept = [line for line in lines if not SCANNER_TRACE.match(line)]
    hidden = len(lines) - len(kept)

    def lower(m):
        return b"DEBUG: " + str(int(m.group(1)) - hidden).encode()

    return re.sub(rb"DEBUG: (\d+)", lower, stdout, count=1), b"".join(kept)


def show_diff(what, expected, actual):
    exp = expected.decode(errors="replace").splitlines(keepends=True)
    act = actual.decode(errors="replace").splitlines(keepends=True)
    sys.stdout.write(f"--- {what} differs (- expected, + actual):\n")
    for line in difflib.unified_diff(exp, act, "expected", "actual", n=2):
        sys.stdout.write(line if line.endswith("\n") else line + "\\ no newline\n")


def start(program, expect_path):
    """Reads a case; returns its fields, the expected outputs and the keyword
    arguments of subprocess.run for it (without a timeout)."""
    fields, want_out, want_err = parse_expectation(expect_path)
    case_dir = os.path.dirname(expect_path)
    cwd = os.path.normpath(os.path.join(case_dir, fields.get("cwd", ".")))
    input_path = os.path.relpath(expect_path[: -len(".expect")] + ".icm", cwd)

    def expand(text):
        return text.replace("{input}", input_path).replace("{space}", " ")

    args = [expand(a) for a in fields.get("args", "").split()]
    run = {"cwd": cwd, "stdin": subprocess.DEVNULL, "stdout": subprocess.PIPE,
           "stderr": subprocess.PIPE}
    closed = []
    if fields.get("stdin") == "closed":
        closed.append(0)
    elif "stdin" in fields:
        run["stdin"] = open(os.path.join(cwd, expand(fields["stdin"])), "rb")
    for stream, fd in (("stdout", 1), ("stderr", 2)):
        how = fields.get(stream)
        if how is None:
            continue
        if how == "full":
            run[stream] = open("/dev/full", "wb")
        elif how == "closed":
            closed.append(fd)
        elif how == "gone":
            reader, writer = os.pipe()
            os.close(reader)
            run[stream] = writer
        else:
            raise SystemExit(f"{expect_path}: unknown '{stream}: {how}'")
    if closed:
        run["preexec_fn"] = lambda: [os.close(fd) for fd in closed]
    return fields, want_out, want_err, [program] + args, run


def main():
    program, expect_path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    fields, want_out, want_err, argv, how = start(program, expect_path)
    run = subprocess.run(argv, timeout=60, **how)
    want_status = int(fields.get("status", "0"))
    out, err = run.stdout or b"", run.stderr or b""
    if "hide" in fields:
        if fields["hide"] != "scanner trace":
            raise SystemExit(f"{expect_path}: unknown 'hide: {fields['hide']}'")
        out, err = hide_scanner_trace(out, err)

    ok = True
    if run.returncode != want_status:
        print(f"exit status {run.returncode}, expected {want_status}")
        ok = False
    if out != want_out:
        show_diff("stdout", want_out, out)
        ok = False
    if err != want_err:
        show_diff("stderr", want_err, err)
        ok = False
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
