#!/usr/bin/env python3
"""The Windows CI workflow cannot run here: check that it parses as YAML and has the
shape GitHub Actions needs (a trigger, jobs on windows-latest for both widths, steps
that each use an action or run a command)."""
import sys

import yaml

doc = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
errors = []
# YAML 1.1 reads the key "on" as True.
if "on" not in doc and True not in doc:
    errors.append("no trigger")
jobs = doc.get("jobs") or {}
if not jobs:
    errors.append("no jobs")
for name, job in jobs.items():
    if job.get("runs-on") != "windows-latest":
        errors.append("%s: not on windows-latest" % name)
    widths = [e.get("width") for e in job.get("strategy", {}).get("matrix", {}).get("include", [])]
    if sorted(widths) != ["win32", "win64"]:
        errors.append("%s: matrix widths %s" % (name, widths))
    for i, step in enumerate(job.get("steps") or []):
        if ("uses" in step) == ("run" in step):
            errors.append("%s: step %d needs exactly one of uses/run" % (name, i))
for e in errors:
    print("FAIL:", e)
print("workflow ok" if not errors else "workflow invalid")
sys.exit(1 if errors else 0)
