#!/usr/bin/env python3
"""Static proof of a Windows binary we cannot run here.

    check_pe.py --machine i386|amd64 [--dll | --gui] [--exports LIST] [--manifest]
                [--known-dlls LIST] [--delay-loaded LIST] FILE

Checks: PE32 (i386) or PE32+ (amd64); a DLL or a GUI program; with --exports, that the
export table holds exactly the names of LIST (one per line, '#' comments), undecorated
(no leading underscore, no @n suffix); that no MinGW runtime DLL is imported; with
--manifest, that an RT_MANIFEST resource is present; with --known-dlls, that every DLL of
the regular import table (what the loader loads before the program's first instruction)
is in LIST; with --delay-loaded, that every DLL of LIST is imported through the
delay-load helper instead (see Pe.delay_imports). Prints what it found.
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
        self.pointer = 4 if self.magic == 0x10B else 8
        self.image_base = struct.unpack_from("<I" if self.magic == 0x10B else "<Q", data,
                                             opt + (28 if self.magic == 0x10B else 24))[0]
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        dirs = opt + (96 if self.magic == 0x10B else 112)
        ndirs = struct.unpack_from("<I", data, dirs - 4)[0]
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(ndirs)]
        self.sections = []
        self.flags = []  # each section's characteristics, in the order of self.sections
        for i in range(nsect):
            off = opt + opt_size + 40 * i
            vsize, va, rsize, raw = struct.unpack_from("<IIII", data, off + 8)
            self.sections.append((va, max(vsize, rsize), raw))
            self.flags.append(struct.unpack_from("<I", data, off + 36)[0])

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

    def imported_functions(self):
        """{dll name: [function names]} of the regular import table; an import by ordinal
        is named "#<ordinal>"."""
        rva = self.dirs[1][0] if len(self.dirs) > 1 else 0
        found = {}
        if not rva:
            return found
        o = self.off(rva)
        while True:
            ilt, _, _, name_rva, iat = struct.unpack_from("<IIIII", self.data, o)
            if name_rva == 0:
                return found
            functions = found.setdefault(self.cstr(name_rva), [])
            p = self.off(ilt or iat)
            while True:
                entry = struct.unpack_from("<Q" if self.pointer == 8 else "<I", self.data, p)[0]
                if entry == 0:
                    break
                if entry >> (8 * self.pointer - 1):
                    functions.append("#%d" % (entry & 0xFFFF))
                else:
                    functions.append(self.cstr((entry & 0x7FFFFFFF) + 2))
                p += self.pointer
            o += 20

    def dll_characteristics(self):
        """The optional header's DllCharacteristics (ASLR, DEP, high-entropy ASLR...)."""
        opt = struct.unpack_from("<I", self.data, 0x3C)[0] + 24
        return struct.unpack_from("<H", self.data, opt + 70)[0]

    def section_flags(self, rva):
        """Characteristics of the section holding rva, None outside every section."""
        for (va, size, _), flags in zip(self.sections, self.flags):
            if va <= rva < va + size:
                return flags
        return None

    def u32(self, rva):
        return struct.unpack_from("<I", self.data, self.off(rva))[0]

    def pointer_at(self, rva):
        return struct.unpack_from("<I" if self.pointer == 4 else "<Q", self.data, self.off(rva))[0]

    def delay_imports(self):
        """{dll name: [function names]} of the DLLs imported through the delay-load helper.

        GNU ld leaves the delay-import directory (data directory 13) empty, so the
        descriptors (ImgDelayDescr: attributes 1 = RVAs, then the RVAs of the DLL's name,
        its module handle, its import address table (IAT) and name table (INT), two
        optional tables, a time stamp) are found by their shape wherever they were linked,
        and each one is believed only when its code proves it: every IAT slot must hold,
        before the first call, the address of a stub that loads that very slot's address
        and jumps to a common tail which passes this very descriptor to one function (the
        helper, __delayLoadHelper2, the same for every descriptor). So a table that merely
        looks like a descriptor, or a DLL name string, never counts."""
        rva13 = self.dirs[13][0] if len(self.dirs) > 13 else 0
        found, helpers = {}, set()
        for at in ([rva13] if rva13 else self._descriptor_candidates()):
            while True:
                d = self._delay_descriptor(at)
                if not d:
                    break
                name, functions, helper = d
                found[name] = functions
                helpers.add(helper)
                if not rva13:
                    break
                at += 32
        if len(helpers) > 1:
            raise ValueError("delay-load descriptors call %d different helpers" % len(helpers))
        return found

    def _descriptor_candidates(self):
        for va, size, raw in self.sections:
            end = min(size, len(self.data) - raw)
            for rel in range(0, end - 31, 4):
                if self.data[raw + rel] == 1 and self.data[raw + rel + 1:raw + rel + 4] == b"\0\0\0":
                    yield va + rel

    def _delay_descriptor(self, rva):
        """(name, functions, helper address) when a proven descriptor is at rva, else None."""
        try:
            attrs, name, hmod, iat, int_, bound, unload, stamp = struct.unpack_from("<8I", self.data, self.off(rva))
            if attrs != 1 or 0 in (name, hmod, iat, int_) or (bound, unload, stamp) != (0, 0, 0):
                return None
            dll = self.cstr(name)
            if not (dll.lower().endswith(".dll") and 4 < len(dll) < 64 and dll.isprintable()):
                return None
            if not (self.section_flags(hmod) or 0) & 0x80000000:  # the handle is written
                return None
            functions, helper, slot = [], None, 0
            while True:
                entry = self.pointer_at(int_ + slot * self.pointer)
                if entry == 0:
                    break
                if entry >> (8 * self.pointer - 1):
                    functions.append("#%d" % (entry & 0xFFFF))
                else:
                    functions.append(self.cstr(entry + 2))
                tail = self._stub_tail(iat + slot * self.pointer)
                target = self._tail_helper(tail, rva) if tail else None
                if target is None or helper not in (None, target):
                    return None
                helper = target
                slot += 1
            return (dll, functions, helper) if functions else None
        except (ValueError, struct.error, UnicodeDecodeError):
            return None

    def _stub_tail(self, slot):
        """The tail a slot's first-call stub jumps to, when the stub loads the slot's own
        address (amd64: lea rax,[rip+d]; i386: mov eax,imm32) and jumps on (jmp rel32)."""
        stub = self.pointer_at(slot) - self.image_base
        if not (self.section_flags(stub) or 0) & 0x20000000:  # executable
            return None
        o = self.off(stub)
        code = self.data[o:o + 12]
        if self.pointer == 8 and code[:3] == b"\x48\x8d\x05" and code[7] == 0xE9:
            if stub + 7 + struct.unpack_from("<i", code, 3)[0] != slot:
                return None
            return stub + 12 + struct.unpack_from("<i", code, 8)[0]
        if self.pointer == 4 and code[0] == 0xB8 and code[5] == 0xE9:
            if struct.unpack_from("<I", code, 1)[0] - self.image_base != slot:
                return None
            return stub + 10 + struct.unpack_from("<i", code, 6)[0]
        return None

    def _tail_helper(self, tail, descriptor):
        """The function the tail calls with the descriptor's address (amd64: lea rcx,
        [rip+d] then call rel32; i386: push imm32 then call rel32), within its first
        64 bytes; None when it passes no such address."""
        o = self.off(tail)
        code = self.data[o:o + 64]
        for i in range(len(code) - 11):
            if self.pointer == 8 and code[i:i + 3] == b"\x48\x8d\x0d" and code[i + 7] == 0xE8:
                if tail + i + 7 + struct.unpack_from("<i", code, i + 3)[0] == descriptor:
                    return tail + i + 12 + struct.unpack_from("<i", code, i + 8)[0]
            if self.pointer == 4 and code[i] == 0x68 and code[i + 5] == 0xE8:
                if struct.unpack_from("<I", code, i + 1)[0] - self.image_base == descriptor:
                    return tail + i + 10 + struct.unpack_from("<i", code, i + 6)[0]
        return None

    def resource_types(self):
        rva, _ = self.dirs[2] if len(self.dirs) > 2 else (0, 0)
        if not rva:
            return []
        o = self.off(rva)
        named, ids = struct.unpack_from("<HH", self.data, o + 12)
        return [struct.unpack_from("<I", self.data, o + 16 + 8 * i)[0] for i in range(named + ids)]


def read_list(path):
    """The names of a list file: one a line, '#' starts a comment."""
    with open(path, encoding="utf-8") as f:
        return [l.split("#")[0].strip() for l in f if l.split("#")[0].strip()]


def dll_key(name):
    """A DLL's name as the loader compares it: letter case and the .dll ending do not count."""
    name = name.lower()
    return name[:-4] if name.endswith(".dll") else name


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--machine", required=True, choices=MACHINES)
    kind = ap.add_mutually_exclusive_group()
    kind.add_argument("--dll", action="store_true")
    kind.add_argument("--gui", action="store_true")
    ap.add_argument("--exports")
    ap.add_argument("--manifest", action="store_true")
    ap.add_argument("--known-dlls")
    ap.add_argument("--delay-loaded")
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
        want = sorted(read_list(a.exports))
        have = sorted(pe.exports())
        print("exports (%d):" % len(have), " ".join(have))
        if have != want:
            missing, extra = sorted(set(want) - set(have)), sorted(set(have) - set(want))
            errors.append("export table differs: missing %s, unexpected %s" % (missing, extra))
        decorated = [n for n in have if n.startswith("_") or "@" in n]
        if decorated:
            errors.append("decorated export names: " + ", ".join(decorated))

    if a.known_dlls:
        known = {dll_key(n) for n in read_list(a.known_dlls)}
        outside = [d for d in imports if dll_key(d) not in known]
        if outside:
            errors.append("loaded at start-up but not KnownDLLs (%s): %s" % (a.known_dlls, ", ".join(outside)))

    if a.delay_loaded:
        delayed = pe.delay_imports()
        print("delay-loaded:", ", ".join("%s (%d)" % (d, len(f)) for d, f in sorted(delayed.items())) or "none")
        have = {dll_key(d) for d in delayed}
        missing = [n for n in read_list(a.delay_loaded) if dll_key(n) not in have]
        if missing:
            errors.append("not delay-loaded: " + ", ".join(missing))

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
