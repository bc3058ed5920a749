#!/usr/bin/env python3
"""Fails when tests.list and the 32-bit test build's gtest programs have drifted apart.

Every gtest program the build declares (test-programs.txt, written when the build is
configured) must be run by an entry of tests.list or named, with its reason, under the
list's "Not run here" comment; and every entry must run a program the build has.

    check-list.py <tests.list> <test-programs.txt> <test build's bin/>
"""
import os
import re
import sys


def main(list_path, programs_path, bin_dir):
    programs = {line.strip() for line in open(programs_path) if line.strip()}
    run, not_run, problems = set(), set(), []
    in_not_run = False
    for line in open(list_path):
        line = line.rstrip("\n")
        if line.startswith("#"):
            in_not_run = in_not_run or "Not run here" in line
            if in_not_run:
                not_run.update(re.findall(r"[A-Za-z0-9_]+", line))
            continue
        if not line.strip():
            continue
        fields = line.split("|")
        if len(fields) < 4:
            problems.append(f"malformed entry: {line}")
            continue
        program = fields[3]
        run.add(program[:-4] if program.endswith(".exe") else program)
        if not os.path.isfile(os.path.join(bin_dir, program)):
            problems.append(f"{fields[0]}: runs {program}, which the test build lacks")
    for name in sorted(programs - run - not_run):
        problems.append(f"{name} is a test program of the build, but tests.list neither runs it "
                        "nor says under \"Not run here\" why not")
    for p in problems:
        print(f"lane32: tests.list: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
