#!/usr/bin/env python3
"""Static proof of a Windows binary we cannot run here.

    check_pe.py --machine i386|amd64 [--dll | --gui] [--exports LIST] [--manifest] FILE

Checks: PE32 (i386) or PE32+ (amd64); a DLL or a GUI program; with --exports, that the
export table holds exactly the names of LIST (one per line, '#' comments), undecorated
(no leading underscore, no @n suffix); that no MinGW runtime DLL is imported; with
--manifest, that an RT_MANIFEST resource is present. Prints what it found.
"""
import argparse
import struct
import sys

MACHINES = {"i386": (0x14C, 0x10B), "amd64": (0x8664, 0x20B)}
MINGW_RUNTIME = ("libstdc++", "libgcc", "libwinpthread", "libssp", "libgomp", "libatomic")


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, nsect, _, _, _, opt_size, self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        dirs = opt + (96 if self.magic == 0x10B else 112)
        ndirs = struct.unpack_from("<I", data, dirs - 4)[0]
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(ndirs)]
        self.sections = []
        for i in range(nsect):
            off = opt + opt_size + 40 * i
            vsize, va, rsize, raw = struct.unpack_from("<IIII", data, off + 8)
            self.sections.append((va, max(vsize, rsize), raw))

    def off(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError("rva %#x outside every section" % rva)

    def cstr(self, rva):
        o = self.off(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("ascii")

    def exports(self):
        rva, size = self.dirs[0]
        if not rva:
            return []
        o = self.off(rva)
        nnames, names = struct.unpack_from("<I", self.data, o + 24)[0], struct.unpack_from("<I", self.data, o + 32)[0]
        return [self.cstr(struct.unpack_from("<I", self.data, self.off(names) + 4 * i)[0]) for i in range(nnames)]

    def imports(self):
        rva, _ = self.dirs[1]
        out = []
        if not rva:
            return out
        o = self.off(rva)
        while True:
            name_rva = struct.unpack_from("<I", self.data, o + 12)[0]
            if name_rva == 0:
                return out
            out.append(self.cstr(name_rva))
            o += 20

    def resource_types(self):
        rva, _ = self.dirs[2] if len(self.dirs) > 2 else (0, 0)
        if not rva:
            return []
        o = self.off(rva)
        named, ids = struct.unpack_from("<HH", self.data, o + 12)
        return [struct.unpack_from("<I", self.data, o + 16 + 8 * i)[0] for i in range(named + ids)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--machine", required=True, choices=MACHINES)
    kind = ap.add_mutually_exclusive_group()
    kind.add_argument("--dll", action="store_true")
    kind.add_argument("--gui", action="store_true")
    ap.add_argument("--exports")
    ap.add_argument("--manifest", action="store_true")
    ap.add_argument("file")
    a = ap.parse_args()

    pe = Pe(open(a.file, "rb").read())
    errors = []
    machine, magic = MACHINES[a.machine]
    print("%s: machine %#x, optional header %#x" % (a.file, pe.machine, pe.magic))
    if (pe.machine, pe.magic) != (machine, magic):
        errors.append("expected %s (%#x, %#x)" % (a.machine, machine, magic))
    if a.dll and not pe.characteristics & 0x2000:
        errors.append("not a DLL")
    if a.gui and (pe.characteristics & 0x2000 or pe.subsystem != 2):
        errors.append("not a Windows GUI program (subsystem %d)" % pe.subsystem)

    imports = pe.imports()
    print("imports:", ", ".join(imports))
    bad = [d for d in imports if d.lower().startswith(MINGW_RUNTIME)]
    if bad:
        errors.append("imports MinGW runtime DLLs: " + ", ".join(bad))

    if a.exports:
        want = sorted(l.split("#")[0].strip() for l in open(a.exports, encoding="utf-8") if l.split("#")[0].strip())
        have = sorted(pe.exports())
        print("exports (%d):" % len(have), " ".join(have))
        if have != want:
            missing, extra = sorted(set(want) - set(have)), sorted(set(have) - set(want))
            errors.append("export table differs: missing %s, unexpected %s" % (missing, extra))
        decorated = [n for n in have if n.startswith("_") or "@" in n]
        if decorated:
            errors.append("decorated export names: " + ", ".join(decorated))

    if a.manifest:
        if 24 not in pe.resource_types():
            errors.append("no RT_MANIFEST resource")
        else:
            print("manifest: present")

    for e in errors:
        print("FAIL:", e)
    print("ok" if not errors else "failed")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
