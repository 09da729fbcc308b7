"""The Python surface: results, the GIL released during every check, the
batch in the order given, and bad arguments raising clear exceptions."""
import json
import os
import subprocess
import threading

import pytest

import tessary
from tessary import Severity, VersionMode
from conftest import ROOT

CONNECTOR = ROOT / "examples/connector_family.icm"
RISER = ROOT / "examples/legacy_riser.icm"


@pytest.fixture(scope="module")
def long_file(generator, tmp_path_factory):
    """A clean matrix file of about 25 MB: long enough to check that a thread
    gets many turns meanwhile."""
    path = tmp_path_factory.mktemp("long") / "matrix.icm"
    subprocess.run([generator, "matrix", "70", str(path)], check=True)
    return path


def progress_during(call):
    """How often a Python thread went round its loop while `call` ran on
    this one.  With the GIL held throughout, it cannot go round at all."""
    count = 0
    started = threading.Event()
    stop = threading.Event()

    def spin():
        nonlocal count
        started.set()
        while not stop.is_set():
            count += 1

    worker = threading.Thread(target=spin)
    worker.start()
    started.wait()
    before = count
    try:
        value = call()
    finally:
        after = count
        stop.set()
        worker.join()
    return after - before, value


@pytest.mark.parametrize("call", ["check", "check_text", "load", "check_many"])
def test_a_thread_makes_progress_during_a_long_check(long_file, call):
    calls = {
        "check": lambda: tessary.check(long_file),
        "check_text": lambda: tessary.check_text(long_file.read_bytes()),
        "load": lambda: tessary.load(long_file).result,
        "check_many": lambda: tessary.check_many([long_file, long_file], jobs=2)[1],
    }
    # Read the file once so that the timing does not hang on the disk.
    long_file.read_bytes()
    turns, result = progress_during(calls[call])
    assert result.ok
    assert turns > 1000, f"the other thread went round {turns} times"


def test_result_fields_of_a_file_with_errors():
    result = tessary.check(RISER)
    assert (result.errors, result.warnings, result.exit_status, result.ok) == (5, 0, 1, False)
    assert result.readable and result.fatal is None
    first = result.diagnostics[0]
    # "Model_pinmap rs8_pins" on line 34 of the file, with no Side.
    assert (first.severity, first.line, first.column) == (Severity.ERROR, 34, 1)
    assert first.code.startswith("ICM") and "rs8_pins" in first.message
    assert isinstance(result.diagnostics, tuple) and result.diagnostics is result.diagnostics
    assert str(first) == f"ERROR (Line 34/Col 1) {first.message}"


def test_verbosity_sort_and_version_reach_the_check():
    # Forcing 1.0 on a file that says 1.1 adds an INFO that the file's version
    # is disregarded; it shows from verbosity 2 on, and is counted at 1.
    quiet = tessary.check(CONNECTOR, version="1.0")
    loud = tessary.check(CONNECTOR, version="1.0", verbosity=2)
    assert quiet.infos == loud.infos >= 1
    assert not any(d.severity == Severity.INFO for d in quiet.diagnostics)
    assert sum(d.severity == Severity.INFO for d in loud.diagnostics) == loud.infos
    plain = tessary.check(RISER, sort=True)
    lines = [(d.line, d.column) for d in plain.diagnostics]
    assert lines == sorted(lines) != [(d.line, d.column) for d in tessary.check(RISER).diagnostics]


def test_json_output_is_the_document():
    parsed = json.loads(tessary.check(RISER).to_json())
    assert parsed["exit_status"] == 1
    [entry] = parsed["inputs"]
    assert entry["path"] == str(RISER) and entry["counts"]["errors"] == 5
    sarif = json.loads(tessary.check(RISER).to_sarif())
    assert sarif["version"] == "2.1.0"
    assert len(sarif["runs"][0]["results"]) == 5


def test_check_many_keeps_the_order_and_goes_past_unreadable_paths(tmp_path):
    missing = tmp_path / "missing.icm"
    paths = [RISER, missing, CONNECTOR, tmp_path, RISER]
    results = tessary.check_many(paths, jobs=3)
    assert [r.path for r in results] == [os.fspath(p) for p in paths]
    assert [(r.readable, r.exit_status) for r in results] == [
        (True, 1), (False, 1), (True, 0), (False, 1), (True, 1)]
    assert results[1].fatal == f"{missing}: No such file or directory"
    assert results[3].fatal == f"{tmp_path}: Is a directory"
    assert results[0].diagnostics == results[4].diagnostics
    assert tessary.check_many([]) == []
    one_job = tessary.check_many(paths, jobs=1)
    assert [r.to_json() for r in one_job] == [r.to_json() for r in results]


def test_unreadable_paths_raise_the_matching_oserror(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        tessary.check(tmp_path / "missing.icm")
    assert missing.value.filename == str(tmp_path / "missing.icm")
    with pytest.raises(IsADirectoryError):
        tessary.check(tmp_path)
    locked = tmp_path / "locked.icm"
    locked.write_bytes(CONNECTOR.read_bytes())
    locked.chmod(0)
    if os.access(locked, os.R_OK):
        pytest.skip("this user reads files whatever their mode")
    with pytest.raises(PermissionError):
        tessary.check(locked)


BAD_CALLS = [
    (lambda: tessary.check(42), TypeError, "path must be"),
    (lambda: tessary.check(None), TypeError, "path must be"),
    (lambda: tessary.check("a\0b"), ValueError, "NUL"),
    (lambda: tessary.check(CONNECTOR, verbosity=0), ValueError, "verbosity must be 1, 2 or 3"),
    (lambda: tessary.check(CONNECTOR, verbosity=4), ValueError, "verbosity must be 1, 2 or 3"),
    (lambda: tessary.check(CONNECTOR, verbosity="2"), TypeError, "verbosity must be an int"),
    (lambda: tessary.check(CONNECTOR, verbosity=True), TypeError, "verbosity must be an int"),
    (lambda: tessary.check(CONNECTOR, sort=1), TypeError, "sort must be a bool"),
    (lambda: tessary.check(CONNECTOR, version=1.0), TypeError, "version must be"),
    (lambda: tessary.check(CONNECTOR, version=""), ValueError, "name a version"),
    (lambda: tessary.check(CONNECTOR, version=VersionMode.FORCE), ValueError, "version's name"),
    (lambda: tessary.check(CONNECTOR, 2), TypeError, "positional"),
    (lambda: tessary.check_text(42), TypeError, "text must be str or bytes"),
    (lambda: tessary.check_text("", name=b"x"), TypeError, "name must be a str"),
    (lambda: tessary.check_text("", directory=3), TypeError, "path must be"),
    (lambda: tessary.load(3.5), TypeError, "path must be"),
    (lambda: tessary.check_many(str(CONNECTOR)), TypeError, "not a single path"),
    (lambda: tessary.check_many([CONNECTOR], jobs=0), ValueError, "jobs must be at least 1"),
    (lambda: tessary.check_many([CONNECTOR], jobs="2"), TypeError, "jobs must be an int"),
    (lambda: tessary.check_many([CONNECTOR, 7]), TypeError, "path must be"),
]


@pytest.mark.parametrize("call, kind, text", BAD_CALLS, ids=[t for _, _, t in BAD_CALLS])
def test_bad_arguments_raise_clear_exceptions(call, kind, text):
    with pytest.raises(kind, match=text):
        call()


def test_a_str_is_checked_as_utf8_and_bytes_as_they_are():
    # One model name in UTF-8: the same bytes both ways.
    text = CONNECTOR.read_text(encoding="utf-8").replace("Example Interconnect", "Éxample")
    assert tessary.check_text(text).to_json() == tessary.check_text(text.encode()).to_json()



def test_bytes_of_a_name_that_are_not_utf8(tmp_path):
    # The [File Name] message quotes the input's name, byte for byte: the
    # byte comes back as a surrogate escape, and the JSON writer makes U+FFFD.
    path = os.path.join(os.fsencode(tmp_path), b"caf\xe9.icm")
    with open(path, "wb") as f:
        f.write(CONNECTOR.read_bytes())
    result = tessary.check(path)
    quoted = [d.message for d in result.diagnostics if "caf\udce9.icm" in d.message]
    assert quoted, [d.message for d in result.diagnostics]
    assert "caf\ufffd.icm" in json.loads(result.to_json())["inputs"][0]["diagnostics"][0]["message"]
    named = tessary.check_text(CONNECTOR.read_bytes(), name=os.fsdecode(b"caf\xe9.icm"))
    assert [d.message for d in named.diagnostics] == [d.message for d in result.diagnostics]


def test_help_shows_the_docstrings():
    import pydoc
    text = pydoc.render_doc(tessary.check, renderer=pydoc.plaintext)
    assert "FileNotFoundError" in text
    assert "full symmetric" in pydoc.render_doc(tessary.Section, renderer=pydoc.plaintext)


def test_deep_turns_on_the_data_checks():
    # The documented example of ICM5011: the inductance matrix
    # [[1.5, 1.8], [1.8, 1.5]] nH has the eigenvalues 3.3 nH and -0.3 nH, so it
    # is not positive semidefinite; its rows couple with k = 1.8 / 1.5 = 1.2.
    path = ROOT / "docs/examples/icm5011.icm"
    plain = tessary.check(path)
    assert (plain.errors, plain.exit_status) == (0, 0)
    deep = tessary.check(path, deep=True)
    assert (deep.errors, deep.exit_status) == (1, 1)
    [finding] = deep.diagnostics
    assert finding.code == "ICM5011"
    assert "smallest eigenvalue is -3e-10" in finding.message
    assert "k = 1.2" in finding.message
    assert tessary.check_text(path.read_bytes(), deep=True).errors == 1
    assert [r.errors for r in tessary.check_many([path, path], deep=True)] == [1, 1]
    assert tessary.load(path, deep=True).result.errors == 1
    with pytest.raises(TypeError, match="deep must be a bool"):
        tessary.check(path, deep="yes")


def test_report_is_the_programs_page(program, tmp_path):
    # The page tessary.report returns and writes is the one the program writes
    # for the same file at the same verbosity.
    page = tmp_path / "from_python.html"
    html = tessary.report(CONNECTOR, page)
    assert page.read_text(encoding="utf-8") == html
    expected = tmp_path / "from_program.html"
    done = subprocess.run([program, "-v", f"--report={expected}", str(CONNECTOR)],
                          capture_output=True)
    assert done.returncode == 0
    assert html == expected.read_text(encoding="utf-8")
    assert html.startswith("<!DOCTYPE html>")
    with pytest.raises(FileNotFoundError):
        tessary.report(tmp_path / "missing.icm")
