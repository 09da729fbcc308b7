#!/usr/bin/env python3
"""Whole-program checks of tessary's output forms over many files at once.

    check_outputs.py TESSARY SOURCE_DIR WHAT

WHAT is one of:
  parallel  every example and case file (and a missing one) checked in one run
            with --jobs=1 and with many jobs, in every form: the outputs and
            statuses are the same byte for byte
  schema    the json form of those runs, of standard input, of a missing file
            and of a file of raw bytes validates against
            docs/tessary-output.schema.json
  colour    --color=auto colours the gnu form only when standard error is a
            terminal and NO_COLOR is unset or empty (and TERM is not dumb);
            always and never do as they say; the text form is never coloured
  bytes     a file of bytes 0x80-0xFF and NULs, under a name that is not
            UTF-8: the json and sarif documents are valid UTF-8, the name's
            invalid bytes become U+FFFD in the message that quotes it, and
            the lines and columns are those of the text form (byte columns)
  streamed  (takes tessary_gen as a fourth argument) files of many thousand
            findings, whose lines go out as the checks make them: one
            input's text form is the plain command line's output, several
            inputs' diagnostics are each file's lines behind its name, and
            the text and gnu forms read from one pipe for both streams are
            the same with one job and with many
"""
import json
import os
import re
import subprocess
import sys
import tempfile

FORMATS = ["text", "gnu", "json", "sarif"]


def run(program, args, cwd, stdin=subprocess.DEVNULL):
    args = [os.fsencode(a) for a in args]
    p = subprocess.run([os.fsencode(program)] + args, cwd=cwd, stdin=stdin, capture_output=True, timeout=300)
    return p.returncode, p.stdout, p.stderr


def all_inputs():
    # Directories are searched by the program itself; the loose files named
    # after them appear twice, which the output must show twice.
    return ["examples", "tests/cases", "missing.icm", "examples/legacy_riser.icm"]


def check_parallel(program, top):
    failures = 0
    for form in FORMATS:
        for extra in ([], ["-vvv", "-s"]):
            args = [f"--format={form}"] + extra + all_inputs()
            one = run(program, ["--jobs=1"] + args, top)
            for jobs in ("--jobs=8", "--jobs=3"):
                many = run(program, [jobs] + args, top)
                if many != one:
                    print(f"{form} {' '.join(extra)} {jobs}: differs from --jobs=1")
                    failures += 1
            if one[0] != 3 and one[0] < 1:
                print(f"{form}: status {one[0]}, expected the missing file to raise it to 1")
                failures += 1
    # The default job count is the number of cores: the same output again.
    base = run(program, ["--jobs=1", "--format=text"] + all_inputs(), top)
    if run(program, ["--format=text"] + all_inputs(), top) != base:
        print("text with the default job count: differs from --jobs=1")
        failures += 1
    # Every input is there, in argument order, with the directories' files
    # sorted.
    doc = json.loads(run(program, ["--format=json"] + all_inputs(), top)[1])
    paths = [i["path"] for i in doc["inputs"]]
    examples = sorted(f for f in os.listdir(os.path.join(top, "examples")) if f.endswith(".icm"))
    if paths[: len(examples)] != [f"examples/{f}" for f in examples]:
        print(f"the examples are not first and sorted: {paths[:len(examples)]}")
        failures += 1
    if paths[-2:] != ["missing.icm", "examples/legacy_riser.icm"]:
        print(f"the last inputs are {paths[-2:]}")
        failures += 1
    return failures


def validator(top):
    import jsonschema

    with open(os.path.join(top, "docs", "tessary-output.schema.json")) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    return jsonschema.Draft202012Validator(schema)


# A file name with bytes that are not UTF-8: the [File Name] warning quotes it.
RAW_NAME = b"raw\xe9\x80.icm"


def raw_bytes_file(directory):
    path = os.path.join(os.fsencode(directory), RAW_NAME)
    data = bytearray(b"[Begin Header]\n[ICM Ver] 1.1\n[File Name] raw.icm\n")
    for line in range(12):
        data += bytes(range(0x80 + line * 10, 0x80 + line * 10 + 10)) + b"\x00 [Notes] \xff\xfe\n"
    data += bytes(range(0x80, 0x100)) + b"\x00\x00\n[End]\n"
    with open(path, "wb") as f:
        f.write(data)
    return path


def check_schema(program, top):
    v = validator(top)
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        raw = raw_bytes_file(tmp)
        runs = [
            (all_inputs(), None),
            (["-vvv"] + all_inputs(), None),
            (["-p"], os.path.join(top, "examples", "connector_family.icm")),
            (["missing.icm"], None),
            ([raw, "-v"], None),
            (["--strict", "examples"], None),
        ]
        for args, stdin_path in runs:
            stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
            status, out, err = run(program, ["--format=json"] + args, top, stdin)
            if err:
                print(f"{args}: standard error is not empty: {err[:200]!r}")
                failures += 1
            doc = json.loads(out.decode("utf-8"))
            errors = sorted(v.iter_errors(doc), key=lambda e: list(e.path))
            for e in errors[:5]:
                print(f"{args}: {list(e.path)}: {e.message}")
            failures += len(errors)
            if doc["exit_status"] != status:
                print(f"{args}: document says status {doc['exit_status']}, program {status}")
                failures += 1
    return failures


TEXT_LINE = re.compile(rb"^(ERROR|WARNING|INFO|DEBUG) \(Line (-?\d+)/Col (-?\d+)\) ")


def check_bytes(program, top):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        raw = raw_bytes_file(tmp)
        _, _, text_err = run(program, ["-v", RAW_NAME], tmp)
        places = [(int(m.group(2)), int(m.group(3)))
                  for m in map(TEXT_LINE.match, text_err.splitlines(keepends=True)) if m]
        if not places:
            print("the text form printed no diagnostics for the raw file")
            return 1
        for form in ("json", "sarif"):
            status, out, _ = run(program, [f"--format={form}", "-v", RAW_NAME], tmp)
            try:
                text = out.decode("utf-8")  # strict: fails on any invalid byte
            except UnicodeDecodeError as e:
                print(f"{form}: not UTF-8: {e}")
                failures += 1
                continue
            doc = json.loads(text)
            if form == "json":
                ds = doc["inputs"][0]["diagnostics"]
                got = [(d["first_line"], d["first_column"]) for d in ds]
                messages = [d["message"] for d in ds]
            else:
                rs = doc["runs"][0]["results"]
                got = [(r["locations"][0]["physicalLocation"]["region"]["startLine"],
                        r["locations"][0]["physicalLocation"]["region"]["startColumn"])
                       for r in rs if "region" in r["locations"][0]["physicalLocation"]]
                messages = [r["message"]["text"] for r in rs]
            if got != places:
                print(f"{form}: places {got[:6]}... differ from the text form's {places[:6]}...")
                failures += 1
            quoted = [m for m in messages if "is not the same as the input file" in m]
            # e9 80 is the start of a three-byte sequence cut short: one
            # U+FFFD for the whole cut sequence, as the Unicode Standard
            # recommends (and Python's decoder does).
            if quoted != ["[File Name] 'raw.icm' is not the same as the input file "
                          "'raw\ufffd.icm'."]:
                print(f"{form}: the name's invalid bytes are not shown as U+FFFD: {quoted}")
                failures += 1
    return failures


def run_on_terminal(program, args, cwd, env):
    """Runs with standard error on a pseudo-terminal; returns what it wrote."""
    import pty

    leader, follower = pty.openpty()
    p = subprocess.Popen([program] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=follower, env=env)
    os.close(follower)
    data = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the terminal closes when the program ends
            break
        if not chunk:
            break
        data += chunk
    p.wait(timeout=60)
    os.close(leader)
    return data


def check_colour(program, top):
    base = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "TERM")}
    args = ["tests/cases/forms/findings.icm"]
    cases = [
        # (form and colour option, environment, standard error on a terminal, coloured)
        (["--format=gnu"], {}, True, True),
        (["--format=gnu", "--color=auto"], {"TERM": "xterm"}, True, True),
        (["--format=gnu"], {"NO_COLOR": "1"}, True, False),
        (["--format=gnu"], {"NO_COLOR": ""}, True, True),
        (["--format=gnu"], {"TERM": "dumb"}, True, False),
        (["--format=gnu"], {}, False, False),
        (["--format=gnu", "--color=always"], {"NO_COLOR": "1"}, False, True),
        (["--format=gnu", "--color=never"], {}, True, False),
        (["--format=text", "--color=always"], {}, True, False),
    ]
    failures = 0
    for options, env, terminal, coloured in cases:
        env = dict(base, **env)
        if terminal:
            err = run_on_terminal(program, options + args, top, env)
        else:
            err = subprocess.run([program] + options + args, cwd=top, env=env,
                                 capture_output=True).stderr
        if (b"\x1b[" in err) != coloured or b"findings.icm" not in err:
            print(f"{options} {env_text(env)} on {'a terminal' if terminal else 'a pipe'}: "
                  f"{'not ' if coloured else ''}coloured as expected: {err[:120]!r}")
            failures += 1
    return failures


def run_merged(program, args, cwd):
    """Runs with standard output and standard error into one pipe, so that the
    order of the two streams' writes is seen too."""
    p = subprocess.run([program] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return p.returncode, p.stdout


def behind_name(name, lines):
    return b"".join(name.encode() + b": " + line for line in lines.splitlines(keepends=True))


def check_streamed(program, top, gen):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([gen, "diagnostics", "1", os.path.join(tmp, "a.icm")], check=True)
        with open(os.path.join(tmp, "a.icm"), "rb") as f:
            data = f.read()
        # The same findings under another name, and a file cut short.
        with open(os.path.join(tmp, "b.icm"), "wb") as f:
            f.write(data)
        with open(os.path.join(tmp, "cut.icm"), "wb") as f:
            f.write(data[: len(data) // 3])
        for extra in ([], ["-s"], ["-vvv"]):
            plain = {name: run(program, extra + [name], tmp) for name in ("a.icm", "cut.icm")}
            # Enough lines to go out in many blocks.
            if plain["a.icm"][2].count(b"\n") < 10000:
                print(f"{extra}: the generated file has too few findings")
                failures += 1
            for name, expected in plain.items():
                if run(program, ["--format=text"] + extra + [name], tmp) != expected:
                    print(f"text {extra} {name}: differs from the plain command line")
                    failures += 1
            status, out, err = run(program, ["--format=text", "--jobs=3"] + extra
                                   + ["a.icm", "cut.icm"], tmp)
            if err != behind_name("a.icm", plain["a.icm"][2]) + behind_name("cut.icm",
                                                                            plain["cut.icm"][2]):
                print(f"text {extra} a.icm cut.icm: the diagnostics are not each file's lines")
                failures += 1
            for form in ("text", "gnu"):
                for more in ([], ["-q"]):
                    args = [f"--format={form}"] + extra + more + [
                        "a.icm", "b.icm", os.path.join(top, "examples"), "missing.icm", "cut.icm",
                        "a.icm"]
                    one = run_merged(program, ["--jobs=1"] + args, tmp)
                    for jobs in ("--jobs=8", "--jobs=3", "--jobs=2"):
                        if run_merged(program, [jobs] + args, tmp) != one:
                            print(f"{form} {extra} {more} {jobs}: differs from --jobs=1 in one pipe")
                            failures += 1
    return failures


def env_text(env):
    return " ".join(f"{k}={env[k]!r}" for k in ("NO_COLOR", "TERM") if k in env)


def main():
    program, top, what = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    if what == "streamed":
        sys.exit(1 if check_streamed(program, top, os.path.abspath(sys.argv[4])) else 0)
    failures = {"parallel": check_parallel, "schema": check_schema, "bytes": check_bytes,
                "colour": check_colour}[what](
        program, top)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
