#!/usr/bin/env python3
"""Reads tessary's gnu form with the editor setups in docs/integration.

    check_editors.py TESSARY SOURCE_DIR

Checks a run over files with errors, warnings, notes and a missing file,
and compares what each setup reads from the gnu form with the json form of
the same run: every finding with a place, at its file, line and column,
with its severity, message and code.
  - the VS Code problem matchers of vscode-tasks.json (their regular
    expressions read the same in Python);
  - Vim's errorformat of tessary.vim, read by vim itself when it is
    installed;
  - the Emacs compilation regexp of tessary.el, translated to Python (Emacs
    is not needed).
It also runs each pre-commit hook's command over two files, as pre-commit
passes them, and checks that the GitHub workflow uploads the SARIF log its
check step writes.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

INPUTS = ["-v", "tests/cases/forms/findings.icm", "tests/cases/checks/models.icm",
          "tests/cases/forms/no_such_file.icm"]
WORDS = {"error": "error", "warning": "warning", "info": "note"}


def expected_findings(program, top):
    doc = json.loads(subprocess.run([program, "--format=json"] + INPUTS, cwd=top,
                                    capture_output=True, check=False).stdout)
    found = []
    for entry in doc["inputs"]:
        for d in entry["diagnostics"]:
            if d["first_line"] > 0 and d["severity"] in WORDS:
                found.append((entry["path"], d["first_line"], d["first_column"],
                              WORDS[d["severity"]], d["message"], d["code"] or ""))
    return found


def vscode(lines, top):
    with open(os.path.join(top, "docs/integration/vscode-tasks.json")) as f:
        matchers = json.load(f)["tasks"][0]["problemMatcher"]
    found = []
    for line in lines:
        for m in matchers:
            p = m["pattern"]
            hit = re.match(p["regexp"], line)
            if not hit:
                continue
            severity = hit.group(p["severity"]) if "severity" in p else m["severity"]
            found.append((hit.group(p["file"]), int(hit.group(p["line"])),
                          int(hit.group(p["column"])), "note" if severity == "info" else severity,
                          hit.group(p["message"]), hit.group(p["code"]) or ""))
            break
    return found


def emacs_regexp(top):
    """The regexp of tessary.el as a Python pattern."""
    with open(os.path.join(top, "docs/integration/tessary.el")) as f:
        source = f.read()
    literal = re.search(r'\(tessary\s+"((?:[^"\\]|\\.)*)"', source).group(1)
    # The Lisp string: "\\(" is the two characters \( ; "\n" a newline.
    text = re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), literal)
    out, i = "", 0
    while i < len(text):
        two = text[i:i + 2]
        if two in ("\\(", "\\)", "\\|"):
            out += two[1]
            i += 2
        elif text[i] in "()|{}":
            out += "\\" + text[i]
            i += 1
        else:
            out += text[i]
            i += 1
    return out, re.search(r"1 2 3 \((\d+) \. (\d+)\)", source).groups()


def emacs(lines, top):
    pattern, (warning_group, info_group) = emacs_regexp(top)
    found = []
    for line in lines:
        hit = re.match(pattern, line)
        if not hit:
            continue
        kind = ("warning" if hit.group(int(warning_group)) else
                "note" if hit.group(int(info_group)) else "error")
        rest = line[hit.end():]
        code = re.search(r" \[([A-Z]+[0-9]+)\]$", rest)
        message = rest[:code.start()] if code else rest
        found.append((hit.group(1), int(hit.group(2)), int(hit.group(3)), kind, message,
                      code.group(1) if code else ""))
    return found


def vim(gnu_path, top):
    if not shutil.which("vim"):
        return None
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "qf.json")
        script = os.path.join(tmp, "run.vim")
        with open(script, "w") as f:
            f.write("command! -nargs=* CompilerSet setlocal <args>\n"
                    f"source {os.path.join(top, 'docs/integration/tessary.vim')}\n"
                    f"cgetfile {gnu_path}\n"
                    "call writefile([json_encode(map(getqflist(), "
                    "{_, e -> [bufname(e.bufnr), e.lnum, e.col, e.type, e.text, e.valid]}))], "
                    f"'{out}')\n"
                    "qall!\n")
        subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-S", script], cwd=top,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        with open(out) as f:
            entries = json.load(f)
    found = []
    types = {"e": "error", "w": "warning", "n": "note"}
    for name, lnum, col, kind, text, valid in entries:
        if not valid or lnum == 0:
            continue
        code = re.search(r" \[([A-Z]+[0-9]+)\]$", text)
        found.append((name, lnum, col, types.get(kind, kind),
                      text[:code.start()] if code else text, code.group(1) if code else ""))
    return found


def check_hooks(program, top):
    import shlex

    import yaml

    failures = 0
    with open(os.path.join(top, ".pre-commit-hooks.yaml")) as f:
        hooks = yaml.safe_load(f)
    files = ["tests/cases/forms/findings.icm", "tests/cases/forms/strict.icm"]
    for hook in hooks:
        command = shlex.split(hook["entry"])
        if command[0] != "tessary" or not any(a.startswith("--") for a in command[1:]):
            print(f"hook {hook['id']}: its entry does not run tessary with a long option")
            failures += 1
            continue
        if not all(re.search(hook["files"], f) for f in files):
            print(f"hook {hook['id']}: its files pattern leaves out .icm files")
            failures += 1
        p = subprocess.run([program] + command[1:] + files, cwd=top, capture_output=True)
        named = {line.split(":")[0] for line in p.stderr.decode().splitlines()}
        want_status = 1  # findings.icm has errors
        if p.returncode != want_status or named != set(files):
            print(f"hook {hook['id']}: status {p.returncode}, files reported {sorted(named)}")
            failures += 1
    # --strict alone fails on the file whose only finding is a warning.
    strict = [h for h in hooks if "--strict" in h["entry"]]
    for hook in strict:
        p = subprocess.run([program] + shlex.split(hook["entry"])[1:] + files[1:], cwd=top,
                           capture_output=True)
        if p.returncode != 1:
            print(f"hook {hook['id']}: a warning leaves status {p.returncode}")
            failures += 1

    with open(os.path.join(top, ".github/workflows/model-check.yml")) as f:
        workflow = yaml.safe_load(f)
    steps = [s for job in workflow["jobs"].values() for s in job["steps"]]
    check = [s for s in steps if "--format=sarif" in s.get("run", "")]
    upload = [s for s in steps if s.get("uses", "").startswith("github/codeql-action/upload-sarif")]
    if len(check) != 1 or len(upload) != 1:
        print("workflow: no single SARIF step and upload step")
        return failures + 1
    written = re.search(r">\s*(\S+)", check[0]["run"]).group(1)
    if upload[0]["with"]["sarif_file"] != written or not check[0].get("continue-on-error"):
        print(f"workflow: the upload reads {upload[0]['with']['sarif_file']}, the check writes "
              f"{written}, and must go on after findings")
        failures += 1
    if steps.index(upload[0]) < steps.index(check[0]):
        print("workflow: the upload runs before the check")
        failures += 1
    return failures


def main():
    program, top = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    want = expected_findings(program, top)
    p = subprocess.run([program, "--format=gnu", "--color=always"] + INPUTS, cwd=top,
                       capture_output=True)
    if b"\x1b[" not in p.stderr:
        print("--color=always printed no colour")
        sys.exit(1)
    p = subprocess.run([program, "--format=gnu", "--color=never"] + INPUTS, cwd=top,
                       capture_output=True)
    lines = p.stderr.decode().splitlines()
    failures = 0
    if len(want) < 10 or not {"error", "warning", "note"} <= {w[3] for w in want}:
        print(f"the run has too few kinds of findings to show anything: {want}")
        failures += 1
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(p.stderr.decode())
        gnu_path = f.name
    try:
        results = {"vscode": vscode(lines, top), "emacs": emacs(lines, top),
                   "vim": vim(gnu_path, top)}
    finally:
        os.unlink(gnu_path)
    failures += check_hooks(program, top)
    for editor, got in results.items():
        if got is None:
            print(f"{editor}: not installed, skipped")
            continue
        if got != want:
            failures += 1
            print(f"{editor} reads differently from the json form:")
            for a, b in zip(got, want):
                if a != b:
                    print(f"  read     {a}\n  expected {b}")
                    break
            print(f"  {len(got)} findings read, {len(want)} expected")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
