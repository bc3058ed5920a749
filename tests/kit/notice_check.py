#!/usr/bin/env python3
"""The NOTICE.txt check finds what it is there to find, on the kit as tools/release.sh made
it: the kit passes; a NOTICE.txt without one component's section, and a link map that names
code of a library nobody classified (as a newly linked static library would), each fail,
naming what is missing.

    notice_check.py --kit DIR --link-maps WIDTH=DIR... --work DIR
"""
import argparse
import os
import shutil
import sys

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "release"))
import kit_notice  # noqa: E402


def copy_kit(kit, work):
    """A kit whose NOTICE.txt may be changed: its folders linked, its top files copied."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for name in os.listdir(kit):
        src = os.path.join(kit, name)
        if os.path.isdir(src):
            os.symlink(src, os.path.join(work, name))
        else:
            shutil.copy(src, work)
    return work


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kit", required=True)
    ap.add_argument("--link-maps", action="append", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    maps = dict(m.split("=", 1) for m in a.link_maps)
    status = 0

    def expect(name, failures, wanted):
        nonlocal status
        ok = (not failures) if wanted is None else any(wanted in f for f in failures)
        print("%s: %s" % (name, "; ".join(failures) or "no failure"))
        if not ok:
            print("FAIL: %s: expected %s" % (name, "no failure" if wanted is None else repr(wanted)))
            status = 1

    expect("the kit", kit_notice.check(a.kit, maps, ROOT), None)

    kit = copy_kit(a.kit, os.path.join(a.work, "kit"))
    notice = open(os.path.join(kit, "NOTICE.txt"), encoding="utf-8").read()
    start = notice.index("\n" + kit_notice.RULE + "\n7. JSON for Modern C++")
    open(os.path.join(kit, "NOTICE.txt"), "w", encoding="utf-8").write(notice[:start + 1])
    expect("NOTICE.txt without nlohmann-json's section", kit_notice.check(kit, maps, ROOT),
           "no section for JSON for Modern C++ (nlohmann-json), which hostutil.dll hold")

    linked = {}
    for width, folder in maps.items():
        copy = os.path.join(a.work, "maps-" + width)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy)
        linked[width] = copy
    with open(os.path.join(linked["win64"], "camfeed.map"), "a", encoding="utf-8") as f:
        f.write("\nArchive member included to satisfy reference by file (symbol)\n\n"
                "/usr/x86_64-w64-mingw32/lib/libz.a(inflate.o)\n"
                "                              camfeed/CMakeFiles/camfeed.dir/exports.cpp.obj (inflate)\n")
    expect("a static library of no known notice", kit_notice.check(a.kit, linked, ROOT),
           "win64/camfeed.dll links /usr/x86_64-w64-mingw32/lib/libz.a(inflate.o)")
    return status


if __name__ == "__main__":
    sys.exit(main())
