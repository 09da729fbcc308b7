"""The README's Python examples run, and the one whose output it shows
prints that output."""
import contextlib
import io
import re

from conftest import ROOT


def test_readme_examples(monkeypatch):
    text = (ROOT / "README.md").read_text()
    python = text[text.index("## Python\n"):text.index("\n## ", text.index("## Python\n") + 1)]
    blocks = re.findall(r"```python\n(.*?)```", python, re.S)
    shown = re.search(r"which prints\n\n((?:    .*\n)+)", python).group(1)
    assert len(blocks) == 2
    monkeypatch.chdir(ROOT)
    printed = []
    for block in blocks:
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            exec(compile(block, "README.md", "exec"), {})
        printed.append(out.getvalue())
    table = printed[0].splitlines()
    assert table[0].split() == ["file", "status", "errors", "warnings"]
    assert [line.split()[0] for line in table[1:]] == sorted(
        p.name for p in (ROOT / "examples").glob("*.icm"))
    assert printed[1] == "".join(line[4:] + "\n" for line in shown.splitlines())
