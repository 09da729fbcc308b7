"""Shared fixtures of the Python package's tests.

The tests import `tessary` from wherever the interpreter finds it (the build
tree through PYTHONPATH, or an installed package) and compare it with the
`tessary` program named by --tessary.
"""
import os
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = sorted((ROOT / "examples").glob("*.icm"))
CASE_INPUTS = sorted((ROOT / "tests" / "cases").rglob("*.icm"))
CASE_EXPECTATIONS = sorted((ROOT / "tests" / "cases").rglob("*.expect"))


def pytest_addoption(parser):
    parser.addoption("--tessary", required=True, help="the tessary program to compare with")


@pytest.fixture(scope="session")
def program(request):
    return os.path.abspath(request.config.getoption("--tessary"))


@pytest.fixture(scope="session")
def generator(program):
    """The benchmark's file generator, built beside the program."""
    path = os.path.join(os.path.dirname(program), "tessary_gen")
    if not os.path.exists(path):
        pytest.skip("tessary_gen is not built beside the program")
    return path


def run(argv, cwd=None, stdin=subprocess.DEVNULL):
    return subprocess.run(argv, cwd=cwd, stdin=stdin, capture_output=True)


def run_module(args, cwd=None, stdin=subprocess.DEVNULL):
    """`python -m tessary ARGS` in a new interpreter that finds this package."""
    import tessary
    env = dict(os.environ)
    package_root = str(Path(tessary.__file__).resolve().parents[1])
    env["PYTHONPATH"] = os.pathsep.join([package_root, env.get("PYTHONPATH", "")])
    return subprocess.run([sys.executable, "-m", "tessary", *args], cwd=cwd, stdin=stdin,
                          capture_output=True, env=env)
