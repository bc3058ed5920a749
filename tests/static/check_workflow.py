#!/usr/bin/env python3
"""The Windows CI workflow cannot run here: check that it parses as YAML and has the
shape GitHub Actions needs (a trigger, jobs on windows-latest for both widths, steps
that each use an action or run a command), that it names no download address (its
dependencies come from the runner's package manager), and that it configures through the
project's presets: each width's release preset of CMakePresets.json and a test preset.

    check_workflow.py WORKFLOW [CMakePresets.json]"""
import json
import re
import sys

import yaml

text = open(sys.argv[1], encoding="utf-8").read()
doc = yaml.safe_load(text)
errors = []
for address in re.findall(r"(?:https?|ftp)://\S+", text):
    errors.append("names a download address: %s" % address)
presets = None
if len(sys.argv) > 2:
    presets = {p["name"] for p in json.load(open(sys.argv[2], encoding="utf-8"))["configurePresets"]}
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
        run = step.get("run", "")
        if re.search(r"cmake\s+(-S|-B)", run) or re.search(r"cmake\b.*\s-D", run):
            errors.append("%s: step %d configures with options of its own, not a preset" % (name, i))
    configures = " ".join(s.get("run", "") for s in job.get("steps") or [])
    for entry in job.get("strategy", {}).get("matrix", {}).get("include", []):
        if entry.get("release") != "release-" + str(entry.get("width")):
            errors.append("%s: %s does not build its release preset" % (name, entry.get("width")))
        if not entry.get("tests"):
            errors.append("%s: %s names no test preset" % (name, entry.get("width")))
        if presets is not None and entry.get("release") not in presets:
            errors.append("%s: preset %s is not in CMakePresets.json" % (name, entry.get("release")))
    for key in ("tests", "release"):
        if "cmake --preset ${{ matrix.%s }}" % key not in configures:
            errors.append("%s: no 'cmake --preset ${{ matrix.%s }}'" % (name, key))
for e in errors:
    print("FAIL:", e)
print("workflow ok" if not errors else "workflow invalid")
sys.exit(1 if errors else 0)
