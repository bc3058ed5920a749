#!/usr/bin/env python3
"""What the kit's binaries contain of other projects' code, and the NOTICE.txt that says it.

A binary's components are found from the binary's own build: its link map (every archive
member and object file the linker took) and its DWARF line tables (every source folder
that contributed code, header-only libraries included). Each is classified as the kit's
own code, a component with a notice (GCC runtime, MinGW-w64 runtime, winpthreads, gdtoa,
JsonCpp, nlohmann-json), or a system import library (no code of anyone's: jumps into a
Windows DLL). Anything else is unknown, and unknown code fails: it needs its notice first.

    kit_notice.py write --kit DIR --maps WIDTH=DIR... --version V --company C --source ROOT
        writes DIR/NOTICE.txt (fails on unknown components)
    kit_notice.py list --kit DIR --maps WIDTH=DIR... --source ROOT
        prints each binary's components and the evidence

The kit check (tests/kit/check_kit.py) finds the components again and proves that
NOTICE.txt holds a section for each, naming its version and the binaries it is in.
"""
import argparse
import os
import re
import subprocess
import sys

# key: (title, phrases the section's text must carry)
COMPONENTS = {
    "torvia": ("The Torvia native kit", ["All rights reserved"]),
    "gcc-runtime": ("GCC runtime libraries (libstdc++, libgcc)",
                    ["GCC RUNTIME LIBRARY EXCEPTION", "GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007",
                     "Hewlett-Packard Company", "Silicon Graphics"]),
    "mingw-w64-runtime": ("MinGW-w64 runtime", ["MinGW-w64 runtime licensing"]),
    "winpthreads": ("winpthreads (POSIX threads), of MinGW-w64", ["Lockless Inc.", "mingw-w64 project"]),
    "gdtoa": ("gdtoa (floating-point conversions), in the MinGW-w64 runtime", ["David M. Gay"]),
    "jsoncpp": ("JsonCpp", ["Baptiste Lepilleur"]),
    "nlohmann-json": ("JSON for Modern C++ (nlohmann-json)", ["Niels Lohmann", "Permission is hereby granted"]),
}
ORDER = list(COMPONENTS)
GDTOA = {"arithchk", "dmisc", "dtoa", "g__fmt", "g_dfmt", "g_ffmt", "g_xfmt", "gdtoa", "gethex", "gmisc", "hd_init",
         "hexnan", "misc", "qnan", "smisc", "strtodg", "strtodnrp", "strtof", "strtopx", "sum", "ulp"}
# Import library members: dlltool's (libkernel32s00421.o, libkernel32h.o, libversion_a_s00007.o,
# libmsvcrt_defs00063.o) and ld's (ZegoExpressEngine_dll_d000012.o).
IMPORT_STUB = re.compile(r"^lib\w+?_?(?:s\d+|h|t)\.o$|_d\d{6}\.o$")
RULE = "=" * 78


def objdump():
    for name in ("x86_64-w64-mingw32-objdump", "i686-w64-mingw32-objdump", "objdump"):
        path = subprocess.run(["sh", "-c", "command -v " + name], stdout=subprocess.PIPE, text=True).stdout.strip()
        if path:
            return path
    raise SystemExit("kit_notice: no objdump")


def map_entries(path):
    """(archive or object path, member or None) of everything the linker took."""
    entries = set()
    section = None
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("Archive member included"):
            section = "archive"
        elif line.startswith(("Discarded input sections", "Memory Configuration", "Linker script and memory map")):
            section = "script" if line.startswith("Linker script") else None
        m = re.match(r"^(\S+\.a)\((.+)\)\s*$", line) if section == "archive" else None
        if m:
            entries.add((os.path.normpath(m.group(1)), m.group(2)))
        m = re.match(r"^LOAD (\S+\.o(?:bj)?)$", line) if section == "script" else None
        if m:
            entries.add((os.path.normpath(m.group(1)), None))
    return entries


def debug_folders(path):
    """Every folder the DWARF line tables of a .debug file name."""
    run = subprocess.run([objdump(), "--dwarf=line", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True, errors="replace")
    folders, inside = set(), False
    for line in run.stdout.splitlines():
        if "The Directory Table" in line:
            inside = True
        elif "The File Name Table" in line or not line.strip():
            inside = False
        elif inside:
            m = re.match(r"^\s+\d+\s+(?:\(indirect line string, offset: 0x[0-9a-f]+\): )?(.+)$", line)
            if m:
                folders.add(m.group(1).strip())
    return folders


def classify_entry(path, member, tree):
    """The component of a link map entry: a key, "import" or None (unknown)."""
    name = os.path.basename(path)
    inside = not os.path.isabs(path) or path.startswith(tree + os.sep)
    if member and IMPORT_STUB.search(member) and (
            re.match(r"^/usr/[\w-]+-w64-mingw32/lib/", path) or os.sep + "delayload" + os.sep in path
            or name.endswith(".dll.a")):
        return "import"
    if inside:
        return "jsoncpp" if name == "libjsoncpp_static.a" else "torvia"
    if re.match(r"^/usr/lib/gcc/[\w-]+-w64-mingw32/[^/]+/(libstdc\+\+|libsupc\+\+|libgcc|libgcc_eh)\.a$", path) or \
            re.match(r"^/usr/lib/gcc/[\w-]+-w64-mingw32/[^/]+/crt(begin|end)\.o$", path):
        return "gcc-runtime"
    if re.match(r"^/usr/[\w-]+-w64-mingw32/lib/", path):
        if name in ("libpthread.a", "libwinpthread.a"):
            return "winpthreads"
        stem = re.sub(r"^lib(32|64)_lib\w+_a-", "", member or "").removesuffix(".o")
        if name == "libmingwex.a" and stem in GDTOA:
            return "gdtoa"
        if name in ("libmingw32.a", "libmingwex.a", "libmoldname.a", "libmsvcrt.a", "libuuid.a") or \
                re.match(r"^(dll)?crt2u?\.o$", name):
            return "mingw-w64-runtime"
    return None


def in_a_tree(folder, tree):
    """The folder inside this project's tree, or inside another checkout of it, as what it is
    relative to the tree ("Update/controls", ".deps/jsoncpp/src"), or None. Another checkout:
    the compiler cache hands out objects compiled in one checkout to the others, and their
    debug information names the folders they were compiled in."""
    if folder == tree or folder.startswith(tree + os.sep):
        return os.path.relpath(folder, tree)
    parts = folder.split("/")
    top = set(os.listdir(tree))
    for i in range(1, len(parts)):
        rest = parts[i:]
        if rest[0] in top and os.path.isdir(os.path.join(tree, *rest)):
            return os.path.join(*rest)
    return None


def classify_folder(folder, tree):
    """The component of a DWARF source folder: a key, "headers" (declarations and inline code
    of a component the link map shows already) or None (unknown)."""
    inside = in_a_tree(folder, tree)
    if inside is not None:
        return "jsoncpp" if inside.startswith(os.path.join(".deps", "jsoncpp")) else "torvia"
    if folder.startswith("/usr/include/nlohmann"):
        return "nlohmann-json"
    if re.search(r"(^|/)mingw-w64-crt/(stdio/\.\./)?gdtoa$", folder):
        return "gdtoa"
    if re.search(r"(^|/)mingw-w64-libraries/winpthreads(/|$)", folder):
        return "winpthreads"
    if re.search(r"(^|/)mingw-w64-crt(/|$)", folder):
        return "mingw-w64-runtime"
    if folder == "/build" or re.match(r"^(/usr/lib/gcc/[\w-]+-w64-mingw32/|/usr/[\w-]+-w64-mingw32/include|"
                                      r"/usr/share/mingw-w64/include)", folder):
        return "headers"
    return None


def binaries(kit, maps):
    """(width, file name, link map, .debug file) of every binary of the kit."""
    out = []
    for width, folder in sorted(maps.items()):
        for top in ("bin", "engine-sdk-standin"):
            for f in sorted(os.listdir(os.path.join(kit, width, top))):
                if f.endswith((".dll", ".exe")):
                    debug = os.path.join(kit, width, "symbols" if top == "bin" else top, f + ".debug")
                    out.append((width, f, os.path.join(folder, os.path.splitext(f)[0] + ".map"), debug))
    return out


def discover(kit, maps, tree):
    """({component: {(width, file)}}, {component: set of evidence paths}, [unknown])."""
    found, evidence, unknown = {}, {}, []
    for width, f, link_map, debug in binaries(kit, maps):
        if not os.path.isfile(link_map) or not os.path.isfile(debug):
            unknown.append("%s/%s: no link map %s or debug file %s" % (width, f, link_map, debug))
            continue
        for path, member in sorted(map_entries(link_map)):
            kind = classify_entry(path, member, tree)
            if kind is None:
                unknown.append("%s/%s links %s%s" % (width, f, path, "(%s)" % member if member else ""))
            elif kind != "import":
                found.setdefault(kind, set()).add((width, f))
                evidence.setdefault(kind, set()).add(path)
        for folder in sorted(debug_folders(debug)):
            kind = classify_folder(folder, tree)
            if kind is None:
                unknown.append("%s/%s has code from %s" % (width, f, folder))
            elif kind != "headers":
                found.setdefault(kind, set()).add((width, f))
                evidence.setdefault(kind, set()).add(folder)
    return found, evidence, unknown


def package_version(path):
    """The upstream version of the Debian package that installed a file (before its
    Debian revision), or None."""
    owner = subprocess.run(["dpkg", "-S", os.path.realpath(path)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           text=True).stdout
    if not owner:
        return None
    package = owner.split(":")[0].split(",")[0].strip()
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], stdout=subprocess.PIPE, text=True).stdout
    return re.sub(r"^\d+:", "", version).rsplit("-", 1)[0].split("+")[0], package, version


def versions(evidence, tree, kit_version):
    """{component: (version, where it comes from)}, each from what was built in."""
    out = {"torvia": (kit_version, "")}
    for key, paths in evidence.items():
        if key == "torvia":
            continue
        if key == "jsoncpp":
            header = open(os.path.join(tree, ".deps", "jsoncpp", "include", "json", "version.h")).read()
            out[key] = (re.search(r'#define JSONCPP_VERSION_STRING "([^"]+)"', header).group(1),
                        "Debian's source package libjsoncpp, compiled into the binaries")
            continue
        found = set()
        for p in sorted(paths):
            candidate = p if os.path.isfile(p) else next(
                (os.path.join(p, f) for f in sorted(os.listdir(p)) if os.path.isfile(os.path.join(p, f))), None) \
                if os.path.isdir(p) else None
            if candidate:
                v = package_version(candidate)
                if v:
                    found.add(v)
        if not found:
            raise SystemExit("kit_notice: no installed package gives the version of %s (%s)" % (key, sorted(paths)))
        upstream = sorted({v[0] for v in found})
        packages = {}
        for _, package, debian in sorted(found):
            packages.setdefault(debian, []).append(package)
        out[key] = (" and ".join(upstream), "; ".join("Debian %s of %s" % (debian, ", ".join(names))
                                                        for debian, names in sorted(packages.items())))
    return out


def between(text, start, end):
    i = text.index(start)
    return text[i:text.index(end, i) + len(end)]


def texts(tree, company, kit_version):
    """{component: its notice text}, each from the sources on this machine."""
    mingw = os.path.join(tree, ".deps", "mingw-w64-licenses")
    runtime = open(os.path.join(mingw, "runtime.txt"), encoding="utf-8").read()
    gcc_copyright = open("/usr/share/doc/gcc-mingw-w64-base/copyright", encoding="utf-8").read()
    stl = subprocess.run(["i686-w64-mingw32-g++-posix", "-print-file-name=include"], stdout=subprocess.PIPE,
                         text=True, check=True).stdout.strip()
    stl_algo = open(os.path.join(stl, "c++", "bits", "stl_algo.h"), encoding="utf-8").read()
    start = stl_algo.index("Copyright (c) 1994")
    stl_notices = re.sub(r"(?m)^ \* ?", "", stl_algo[start:stl_algo.index("*/", start)]).strip()
    nlohmann = open("/usr/share/doc/nlohmann-json3-dev/copyright", encoding="utf-8").read()
    expat = re.search(r"(?m)^License: Expat\n((?: .*\n?)+)", nlohmann).group(1)
    expat = "\n".join("" if l.strip() == "." else l[1:] for l in expat.splitlines())
    holders = []
    for stanza in nlohmann.split("\n\n"):
        files = re.search(r"^Files: (.+)$", stanza, re.M)
        holder = re.search(r"^Copyright: (.+)$", stanza, re.M)
        if files and holder and (files.group(1) == "*" or files.group(1).startswith("include/")):
            where = "" if files.group(1) == "*" else " (%s)" % files.group(1)
            holders.append("Copyright (c) %s%s" % (holder.group(1), where))
    terms = open(os.path.join(tree, "cmake", "kit", "TERMS.txt"), encoding="utf-8").read()
    return {
        "torvia": terms.replace("@COMPANY@", company).replace("@VERSION@", kit_version),
        "gcc-runtime": "libstdc++ and libgcc are licensed under the GNU General Public License version 3 with\n"
                       "the GCC Runtime Library Exception, version 3.1, which lets these binaries, made by GCC\n"
                       "from the kit's own code, be distributed under the kit's terms. Both texts follow,\n"
                       "then the permission notices that libstdc++'s containers and algorithms carry.\n\n"
                       + between(gcc_copyright, "GCC RUNTIME LIBRARY EXCEPTION", "requirements of the license of GCC.")
                       + "\n\n" + "-" * 78 + "\n\n"
                       + open("/usr/share/common-licenses/GPL-3", encoding="utf-8").read().rstrip()
                       + "\n\n" + "-" * 78 + "\n\n" + stl_notices,
        "mingw-w64-runtime": runtime.rstrip(),
        "winpthreads": open(os.path.join(mingw, "winpthreads.txt"), encoding="utf-8").read().rstrip(),
        "gdtoa": between(runtime, "The author of this software is David M. Gay.", "THIS SOFTWARE."),
        "jsoncpp": open(os.path.join(tree, ".deps", "jsoncpp", "LICENSE"), encoding="utf-8").read().rstrip(),
        "nlohmann-json": "\n".join(holders) + "\n\n" + expat.strip(),
    }


def where_text(binaries_in):
    widths = {}
    for width, f in binaries_in:
        widths.setdefault(f, set()).add(width)
    return ", ".join("%s%s" % (f, "" if len(w) == 2 else " (%s)" % ", ".join(sorted(w)))
                     for f, w in sorted(widths.items(), key=lambda i: i[0].lower()))


def write(a):
    maps = dict(m.split("=", 1) for m in a.maps)
    found, evidence, unknown = discover(a.kit, maps, a.source)
    if unknown:
        raise SystemExit("kit_notice: code with no known notice:\n  " + "\n  ".join(unknown))
    mingw_release = open(os.path.join(a.source, ".deps", "mingw-w64-licenses", "VERSION")).read().strip()
    installed = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "mingw-w64-common"], stdout=subprocess.PIPE,
                               text=True).stdout
    if mingw_release != installed:
        raise SystemExit("kit_notice: the MinGW-w64 licence texts are of %s, the installed runtime is %s: "
                         "run tools/setup.sh" % (mingw_release, installed))
    version = versions(evidence, a.source, a.version)
    text = texts(a.source, a.company, a.version)
    keys = [k for k in ORDER if k in found]
    out = ["NOTICE: the Torvia native kit %s" % a.version, "",
           "The binaries of this kit (win32/ and win64/, the engine SDK test stand-in included) hold",
           "the kit's own code and code of the components below, linked in statically. Ship this",
           "file with the client. Each section names the version built in and the binaries it is in.",
           ""]
    for n, key in enumerate(keys, 1):
        out.append("  %d. %s %s" % (n, COMPONENTS[key][0], version[key][0]))
    for n, key in enumerate(keys, 1):
        out += ["", RULE, "%d. %s %s" % (n, COMPONENTS[key][0], version[key][0]), "In: " + where_text(found[key])]
        out += ["From: " + version[key][1]] if version[key][1] else []
        out += [RULE, "", text[key].rstrip()]
    with open(os.path.join(a.kit, "NOTICE.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def sections(text):
    """{title: (version, in, body)} of a NOTICE.txt's sections."""
    parts = text.split(RULE + "\n")
    out = {}
    for head, body in zip(parts[1::2], parts[2::2]):
        lines = head.strip().splitlines()
        m = re.match(r"^\d+\. (.+?) (\d+(?:\.\d+)+.*)$", lines[0]) if lines else None
        where = lines[1][len("In: "):] if len(lines) > 1 and lines[1].startswith("In: ") else ""
        if m:
            out[m.group(1)] = (m.group(2), where, body)
    return out


def check(kit, maps, tree):
    """[failure] of NOTICE.txt against the components found in the kit's binaries."""
    found, _, unknown = discover(kit, maps, tree)
    failures = ["code with no known notice: " + u for u in unknown]
    path = os.path.join(kit, "NOTICE.txt")
    if not os.path.isfile(path):
        return failures + ["no NOTICE.txt"]
    have = sections(open(path, encoding="utf-8").read())
    for key in ORDER:
        title, phrases = COMPONENTS[key]
        if key not in found:
            if title in have:
                failures.append("NOTICE.txt: a section for %s, which no binary holds" % title)
            continue
        if title not in have:
            failures.append("NOTICE.txt: no section for %s, which %s hold" % (title, where_text(found[key])))
            continue
        _, where, body = have[title]
        if where != where_text(found[key]):
            failures.append("NOTICE.txt: %s in %r, the binaries say %r" % (title, where, where_text(found[key])))
        for phrase in phrases:
            if phrase not in body:
                failures.append("NOTICE.txt: the %s section lacks %r" % (title, phrase))
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("command", choices=("write", "list"))
    ap.add_argument("--kit", required=True)
    ap.add_argument("--maps", action="append", required=True, help="WIDTH=folder of that width's link maps")
    ap.add_argument("--source", required=True, help="the project's tree")
    ap.add_argument("--version")
    ap.add_argument("--company")
    a = ap.parse_args()
    a.source = os.path.realpath(a.source)
    if a.command == "write":
        write(a)
        return 0
    found, evidence, unknown = discover(a.kit, dict(m.split("=", 1) for m in a.maps), a.source)
    for key in ORDER:
        if key in found:
            print("%s: %s\n  from %s" % (key, where_text(found[key]), ", ".join(sorted(evidence[key])[:6])))
    for u in unknown:
        print("UNKNOWN: " + u)
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main())
