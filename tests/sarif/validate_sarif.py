#!/usr/bin/env python3
"""Validates tessary's SARIF logs with the SARIF multitool.

    validate_sarif.py TESSARY SOURCE_DIR

Writes the SARIF logs of each example, of all examples together and of
every case file at once (many findings of every kind, and a missing input),
runs `Sarif.Multitool validate` over them and fails on any error it reports.
Its warnings are listed by rule; the README says why each one stays.

The multitool is the npm package pinned in tests/sarif/package.json,
installed with `npm ci` in tests/sarif.  Without it the test is skipped
(status 77), except in CI, where it fails.
"""
import collections
import json
import os
import stat
import subprocess
import sys
import tempfile

SKIP = 77


def multitool(here):
    path = os.path.join(here, "node_modules", "@microsoft", "sarif-multitool-linux",
                        "Sarif.Multitool")
    if not os.path.exists(path):
        return None
    # npm may leave the package's own chmod step unrun.
    mode = os.stat(path).st_mode
    if not mode & stat.S_IXUSR:
        os.chmod(path, mode | stat.S_IXUSR)
    return path


def main():
    program, top = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    here = os.path.dirname(os.path.abspath(__file__))
    tool = multitool(here)
    if tool is None:
        print("the SARIF multitool is not installed: run 'npm ci' in tests/sarif")
        sys.exit(1 if os.environ.get("CI") else SKIP)

    examples = sorted(f"examples/{f}" for f in os.listdir(os.path.join(top, "examples"))
                      if f.endswith(".icm"))
    runs = {f"example_{os.path.basename(e)[:-4]}": [e] for e in examples}
    runs["all_examples"] = ["examples"]
    runs["all_cases"] = ["-v", "tests/cases", "missing.icm"]

    failures = 0
    warnings = collections.Counter()
    with tempfile.TemporaryDirectory() as tmp:
        logs = []
        for name, args in runs.items():
            p = subprocess.run([program, "--format=sarif"] + args, cwd=top, capture_output=True,
                               timeout=300)
            if p.stderr:
                print(f"{name}: standard error is not empty: {p.stderr[:200]!r}")
                failures += 1
            log = os.path.join(tmp, name + ".sarif")
            with open(log, "wb") as f:
                f.write(p.stdout)
            logs.append(log)
        report = os.path.join(tmp, "validation.sarif")
        keep = os.environ.get("TESSARY_KEEP_VALIDATION")
        v = subprocess.run([tool, "validate", "--level", "Error;Warning", "--output", report]
                           + logs, capture_output=True, timeout=600,
                           env=dict(os.environ, DOTNET_CLI_TELEMETRY_OPTOUT="1"))
        if not os.path.exists(report):
            print(v.stdout.decode(errors="replace"), v.stderr.decode(errors="replace"))
            sys.exit(1)
        if keep:
            with open(report, "rb") as f, open(keep, "wb") as out:
                out.write(f.read())
        with open(report, encoding="utf-8-sig") as f:
            validation = json.load(f)
        for run in validation["runs"]:
            for result in run.get("results", []):
                level = result.get("level", "warning")
                rule = result.get("ruleId", "?")
                message = result.get("message", {})
                text = message.get("text") or " / ".join(message.get("arguments", []))
                where = result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"] \
                    if result.get("locations") else ""
                if level == "error":
                    print(f"error {rule}: {os.path.basename(where)}: {text}")
                    failures += 1
                elif level == "warning":
                    warnings[rule] += 1
            for note in run.get("invocations", [{}])[0].get("toolExecutionNotifications", []):
                if note.get("level") == "error":
                    print(f"multitool failure: {note.get('message', {}).get('text')}")
                    failures += 1
    for rule, count in sorted(warnings.items()):
        print(f"warning {rule}: {count} time(s)")
    print(f"{len(logs)} logs validated, {failures} error(s)")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
