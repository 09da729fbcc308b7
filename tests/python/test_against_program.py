"""The package against the `tessary` program: every example and case file
checked both ways gives the same diagnostics, counts, status and fatal line,
the writers give what the program's long options print, and `python -m
tessary` passes every whole-program case."""
import os
import re
import stat
import subprocess
import sys
from pathlib import Path

import pytest

import tessary
from conftest import CASE_EXPECTATIONS, CASE_INPUTS, EXAMPLES, ROOT, run, run_module

INPUTS = EXAMPLES + CASE_INPUTS

# The program's options and the same choice as keyword arguments.
VARIANTS = [
    ([], {}),
    (["-v", "-s"], {"verbosity": 2, "sort": True}),
    (["-vv"], {"verbosity": 3}),
    (["-f"], {"version": tessary.VersionMode.HONOUR_FILE}),
    (["-f", "-v"], {"version": tessary.VersionMode.HONOUR_FILE, "verbosity": 2}),
    (["-f1.0"], {"version": "1.0"}),
]

COUNTS = re.compile(rb"^Finished\. ERRORS: (\d+)(?: WARNINGS: (\d+))?(?: INFORMATIONAL: (\d+))?"
                    rb"(?: DEBUG: (\d+))?\n\Z", re.M)


def name_of(path):
    return str(path.relative_to(ROOT))


def stderr_of(result):
    """What the program prints on standard error for this result."""
    lines = [str(d).encode("utf-8", "surrogateescape") + b"\n" for d in result.diagnostics]
    if result.fatal:
        lines.append(result.fatal.encode("utf-8", "surrogateescape") + b"\n")
    return b"".join(lines)


@pytest.mark.parametrize("options, keywords", VARIANTS, ids=lambda v: " ".join(v) or "plain"
                         if isinstance(v, list) else "")
@pytest.mark.parametrize("path", INPUTS, ids=name_of)
def test_check_agrees_with_the_program(program, path, options, keywords):
    shown = run([program, *options, str(path)])
    result = tessary.check(path, **keywords)
    assert result.exit_status == shown.returncode
    assert stderr_of(result) == shown.stderr
    if result.exit_status >= 2:
        assert result.fatal is not None and not result.ok
        return
    assert result.fatal is None
    counts = COUNTS.search(shown.stdout)
    assert counts, shown.stdout
    errors, warnings, infos, debugs = counts.groups()
    assert result.errors == int(errors)
    assert result.ok == (int(errors) == 0)
    if warnings is not None:
        assert result.warnings == int(warnings)
    if infos is not None:
        assert result.infos == int(infos)
    if debugs is not None:
        assert result.debugs == int(debugs)


@pytest.mark.parametrize("path", INPUTS, ids=name_of)
def test_check_text_agrees_with_the_program_on_standard_input(program, path):
    data = path.read_bytes()
    with open(path, "rb") as f:
        shown = run([program, "-v", "-p"], cwd=path.parent, stdin=f)
    result = tessary.check_text(data, verbosity=2, directory=path.parent)
    assert (result.exit_status, stderr_of(result)) == (shown.returncode, shown.stderr)


@pytest.mark.parametrize("form", ["json", "sarif", "gnu", "text"])
@pytest.mark.parametrize("path", EXAMPLES + [ROOT / "tests/cases/forms/findings.icm"], ids=name_of)
def test_writers_agree_with_the_long_options(program, path, form, monkeypatch):
    relative = os.path.relpath(path, ROOT)
    shown = run([program, f"--format={form}", "-v", relative], cwd=ROOT)
    monkeypatch.chdir(ROOT)
    result = tessary.check(relative, verbosity=2)
    written = getattr(result, f"to_{form}")().encode("utf-8", "surrogateescape")
    if form == "text":
        # One stream for both: the start line, the diagnostics, the count line.
        start, rest = shown.stdout.split(b"\n", 1)
        assert written == start + b"\n" + shown.stderr + rest
    else:
        assert written == shown.stdout + shown.stderr


def test_check_text_names_standard_input_and_a_given_name():
    plain = tessary.check_text(b"")
    assert plain.path == "<stdin>"
    assert '"stdin": true' in plain.to_json()
    named = tessary.check_text(b"", name="a.icm")
    assert named.path == "a.icm" and '"stdin": false' in named.to_json()


@pytest.mark.parametrize("expectation", CASE_EXPECTATIONS, ids=name_of)
def test_python_m_tessary_passes_every_case(expectation, tmp_path):
    """Each whole-program case, run with `python -m tessary` as the program."""
    import tessary as package
    wrapper = tmp_path / "tessary"
    package_root = Path(package.__file__).resolve().parents[1]
    wrapper.write_text(f"#!/bin/sh\nPYTHONPATH='{package_root}' exec '{sys.executable}' "
                       f"-m tessary \"$@\"\n")
    wrapper.chmod(wrapper.stat().st_mode | stat.S_IXUSR)
    done = subprocess.run([sys.executable, str(ROOT / "tests/cases/run_case.py"), str(wrapper),
                           str(expectation)], capture_output=True)
    assert done.returncode == 0, done.stdout.decode(errors="replace") + done.stderr.decode(
        errors="replace")


@pytest.mark.parametrize("args", [
    ["-v"], ["-s", "-vv"], ["-f"], ["--format=json", "--jobs=2"], ["--format=sarif"],
    ["--format=gnu", "--strict"], ["--quiet", "-v"],
])
def test_python_m_tessary_agrees_on_the_examples(program, args):
    names = [str(p.relative_to(ROOT)) for p in EXAMPLES]
    for argv in ([*args, names[0]], [*args, *names]) if args[0].startswith("--") else \
            ([*args, n] for n in names):
        shown = run([program, *argv], cwd=ROOT)
        module = run_module(argv, cwd=ROOT)
        assert (module.returncode, module.stdout, module.stderr) == \
               (shown.returncode, shown.stdout, shown.stderr), argv
