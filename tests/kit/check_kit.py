#!/usr/bin/env python3
"""Proof of the client team's kit as tools/release.sh made it.

    check_kit.py --kit DIR --version V --expected DIR --product-host H --product-domain D
                 --signer S --test-host H --test-domain D --product P --company C

For win32 (PE32, i386) and win64 (PE32+, amd64):
- bin/ holds the five deliverables and nothing else (the engine stand-in kept apart);
- each binary has the right machine and kind, exactly its exports, no MinGW runtime
  import, no debug section and no symbol table, and a version resource with the
  project's version, product and company (Update.exe's strings under "080404b0");
- each Update.exe carries the product's update host, allowed domain and signer name, and
  none of the tests' hosts;
- include/ holds the four headers; lib/ both import libraries of each DLL, the .lib a
  short import library of the right machine naming every export of the DLL by name;
- each binary is built for ASLR (relocations kept) and DEP, and at 64 bits high-entropy
  ASLR; it imports nothing newer than the Windows version the kit's README states as its
  minimum (system_exports.txt), regularly or through the delay-load helper, and the
  README's newest-import claim is true of the binaries;
- symbols/ holds each binary's PDB (its GUID and age those of the binary's CodeView
  record) and DWARF file (the binary's .gnu_debuglink names it, CRC matching).
And for the kit: the headers' version macros (as a compiler expands them), the change
log's head and the CMake package's version are the kit's version; with --link-maps, every
component the binaries link in statically has its section in NOTICE.txt; SHA256SUMS lists
every file once and each sum verifies; the kit README lists each binary with its version
and checksum; the zip's checksum file beside the zip verifies; every link of a document
resolves in the kit and every file name it shows is the kit's; msbuild/TorviaNative.targets
names the kit's folders, import libraries and DLLs for Win32 and x64, and registers the
DLLs it copies as FileWrites in time for Clean. A kit SIGNING.txt calls signed: every
binary carries a SHA-1 signature with a nested SHA-256 one by the signer it names, each
timestamped as it says; with --ca (a kit signed by tests/kit/signed_kit.sh) both verify
against that CA, each timestamp against the timestamp authority's, and after the
certificate's end only a kit whose every signature is timestamped still verifies. js/ holds
the JavaScript binding (every export of each DLL bound and declared, koffi pinned, no
install scripts).
"""
import argparse
import fnmatch
import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "static"))
from check_pe import MACHINES, MINGW_RUNTIME, Pe  # noqa: E402

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "release"))
import authenticode  # noqa: E402
import kit_notice  # noqa: E402

DLLS = ("camfeed", "hostutil", "rtcbridge", "splashpage")
BINARIES = tuple(d + ".dll" for d in DLLS) + ("Update.exe",)
WIDTHS = {"win32": "i386", "win64": "amd64"}
IMPORT_MACHINES = {"i386": 0x14C, "amd64": 0x8664}
WINDOWS = {"Vista": (6, 0), "7": (6, 1), "8": (6, 2), "8.1": (6, 3), "10": (10, 0)}
WINDOWS_NAMES = {v: k for k, v in WINDOWS.items()}
# IMAGE_DLLCHARACTERISTICS_*
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT = 0x20, 0x40, 0x100


class Errors(list):
    def check(self, ok, message):
        if not ok:
            self.append(message)
        return ok


def section_table(pe):
    """(name, raw offset, raw size) of each section, long names resolved."""
    data = pe.data
    hdr = struct.unpack_from("<I", data, 0x3C)[0] + 4
    nsect, _, symptr, nsyms, opt_size = struct.unpack_from("<HIIIH", data, hdr + 2)
    strtab = symptr + 18 * nsyms
    out = []
    for i in range(nsect):
        off = hdr + 20 + opt_size + 40 * i
        raw_name = data[off:off + 8].rstrip(b"\0").decode("ascii")
        if raw_name.startswith("/") and symptr:
            start = strtab + int(raw_name[1:])
            raw_name = data[start:data.index(b"\0", start)].decode("ascii")
        rsize, raw = struct.unpack_from("<II", data, off + 16)
        out.append((raw_name, raw, rsize))
    return out, nsyms


def version_resource(pe):
    """The RT_VERSION resource's bytes (first name, first language), or None."""
    rva, _ = pe.dirs[2]
    if not rva:
        return None
    base = pe.off(rva)

    def entries(off):
        named, ids = struct.unpack_from("<HH", pe.data, off + 12)
        return [struct.unpack_from("<II", pe.data, off + 16 + 8 * i) for i in range(named + ids)]

    node = None
    for ident, target in entries(base):
        if ident == 16:
            node = target
    if node is None:
        return None
    for _ in range(2):  # name, then language
        node = entries(base + (node & 0x7FFFFFFF))[0][1]
    data_rva, size = struct.unpack_from("<II", pe.data, base + node)
    start = pe.off(data_rva)
    return pe.data[start:start + size]


def parse_version_block(data, off=0):
    """(key, value bytes, children) of one VS_VERSIONINFO-style block."""
    length, value_length, kind = struct.unpack_from("<HHH", data, off)
    end = off + length
    p = off + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    value_bytes = value_length * (2 if kind == 1 else 1)
    value = data[p:p + value_bytes]
    p = (p + value_bytes + 3) & ~3
    children = []
    while p < end:
        child = parse_version_block(data, p)
        children.append(child[:3])
        p = (p + child[3] + 3) & ~3
    return key, value, children, length


def version_strings(block):
    """{(language block, key): text} of the StringFileInfo, and the fixed file version."""
    key, value, children, _ = block
    fixed = struct.unpack_from("<IIIIII", value, 0) if len(value) >= 24 else None
    file_version = None
    if fixed and fixed[0] == 0xFEEF04BD:
        ms, ls = fixed[2], fixed[3]
        file_version = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for ckey, _, tables in children:
        if ckey != "StringFileInfo":
            continue
        for lang, _, pairs in tables:
            for name, text, _ in pairs:
                strings[(lang, name)] = text.decode("utf-16-le").rstrip("\0")
    return file_version, strings


def codeview_record(pe):
    """(GUID bytes, age, PDB name) of the binary's CodeView debug directory entry."""
    if len(pe.dirs) <= 6 or not pe.dirs[6][0]:
        return None
    rva, size = pe.dirs[6]
    off = pe.off(rva)
    for i in range(size // 28):
        kind, _, raw_rva, _ = struct.unpack_from("<IIII", pe.data, off + 28 * i + 12)
        if kind == 2:
            p = pe.off(raw_rva)
            if pe.data[p:p + 4] == b"RSDS":
                guid, age = pe.data[p + 4:p + 20], struct.unpack_from("<I", pe.data, p + 20)[0]
                name = pe.data[p + 24:pe.data.index(b"\0", p + 24)].decode("utf-8")
                return guid, age, name
    return None


def pdb_identity(path):
    """(GUID bytes, age) from a PDB's information stream (MSF 7.0 container)."""
    data = open(path, "rb").read()
    if not data.startswith(b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"):
        raise ValueError("not an MSF 7.0 file")
    block, _, _, dir_bytes, _, map_block = struct.unpack_from("<IIIIII", data, 32)
    nblocks = -(-dir_bytes // block)
    dir_blocks = struct.unpack_from("<%dI" % nblocks, data, map_block * block)
    directory = b"".join(data[b * block:(b + 1) * block] for b in dir_blocks)[:dir_bytes]
    nstreams = struct.unpack_from("<I", directory, 0)[0]
    sizes = struct.unpack_from("<%dI" % nstreams, directory, 4)
    p = 4 + 4 * nstreams
    for s in range(nstreams):
        count = -(-sizes[s] // block) if sizes[s] != 0xFFFFFFFF else 0
        blocks = struct.unpack_from("<%dI" % count, directory, p)
        p += 4 * count
        if s == 1:  # the PDB information stream
            stream = b"".join(data[b * block:(b + 1) * block] for b in blocks)
            _, _, age = struct.unpack_from("<III", stream, 0)
            return stream[12:28], age
    raise ValueError("no information stream")


def short_imports(path):
    """(machine, symbol, dll) of each short import member of an archive."""
    data = open(path, "rb").read()
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an archive")
    p, out, other = 8, [], 0
    while p + 60 <= len(data):
        size = int(data[p + 48:p + 58].decode("ascii").strip())
        member = data[p + 60:p + 60 + size]
        name = data[p:p + 16].decode("ascii").strip()
        if name not in ("/", "//") and len(member) >= 20:
            sig1, sig2, _, machine = struct.unpack_from("<HHHH", member, 0)
            if (sig1, sig2) == (0, 0xFFFF):
                sym_end = member.index(b"\0", 20)
                dll_end = member.index(b"\0", sym_end + 1)
                name_type = (struct.unpack_from("<H", member, 18)[0] >> 2) & 7
                out.append((machine, member[20:sym_end].decode("ascii"),
                            member[sym_end + 1:dll_end].decode("ascii"), name_type))
            else:
                other += 1
        p += 60 + size + (size & 1)
    return out, other


def import_name(symbol, name_type):
    """The name the loader looks up for a short import (IMPORT_OBJECT_NAME_TYPE)."""
    if name_type == 1:  # IMPORT_NAME: the symbol as it is
        return symbol
    if name_type in (2, 3):  # NOPREFIX, UNDECORATE
        name = symbol.lstrip("?@_") if name_type == 2 else symbol.lstrip("?@_").split("@")[0]
        return name
    return symbol


def system_exports(path):
    """[(version, dll pattern, export pattern)] of system_exports.txt."""
    table = []
    for line in open(path, encoding="utf-8"):
        fields = line.split("#")[0].split()
        if fields:
            major, minor = fields[0].split(".")
            table.append(((int(major), int(minor)), fields[1].lower(), fields[2].lower()))
    return table


def listed_imports(pe, table):
    """{"dll!export": version} of the system exports the table lists that the binary
    imports, through its import table or the delay-load helper."""
    found = {}
    imported = list(pe.imported_functions().items()) + list(pe.delay_imports().items())
    for dll, functions in imported:
        for function in functions:
            for version, dll_pattern, export in table:
                if fnmatch.fnmatchcase(dll.lower(), dll_pattern) and fnmatch.fnmatchcase(function.lower(), export):
                    key = "%s!%s" % (dll.lower(), function)
                    found[key] = max(version, found.get(key, version))
    return found


def check_hardening(err, where, pe):
    """ASLR (with the relocations it needs: without them the loader cannot move the
    image), DEP, and high-entropy ASLR for PE32+."""
    flags = pe.dll_characteristics()
    err.check(flags & DYNAMIC_BASE, "%s: not built for ASLR (no DYNAMIC_BASE)" % where)
    err.check(len(pe.dirs) > 5 and pe.dirs[5][1] > 0, "%s: no base relocations, so ASLR cannot move it" % where)
    err.check(flags & NX_COMPAT, "%s: not built for DEP (no NX_COMPAT)" % where)
    if pe.magic == 0x20B:
        err.check(flags & HIGH_ENTROPY_VA, "%s: no high-entropy ASLR" % where)


def pe_checksum(data):
    """The PE image checksum as the loader's CheckSumMappedFile computes it: 16-bit words
    summed with carries folded in, the checksum field itself left out, plus the length."""
    at = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64
    padded = data[:at] + b"\0\0\0\0" + data[at + 4:] + b"\0" * (len(data) & 1)
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16) & 0xFFFF) + len(data), struct.unpack_from("<I", data, at)[0]


# The signatures a signed kit's binaries carry, in order: (number, role, digest of the
# signature and of the file's hash, the timestamp protocol when timestamped).
SIGNATURES = ((1, "primary", "sha1", "authenticode"), (2, "nested", "sha256", "rfc3161"))
SIGNATURE_LINE = re.compile(r"^signature (\d) \((primary|nested)\): (SHA-1|SHA-256), (timestamped|NOT timestamped)")


def signing_statement(path):
    """What SIGNING.txt says: (first line, the signer, {signature number: timestamped})."""
    if not os.path.isfile(path):
        return None, None, {}
    lines = open(path, encoding="utf-8").read().splitlines()
    first = lines[0].strip() if lines else ""
    signer = first[len("signed by "):] if first.startswith("signed by ") else None
    stamped = {int(m.group(1)): m.group(4) == "timestamped" for m in map(SIGNATURE_LINE.match, lines) if m}
    return first, signer, stamped


def check_signature(err, where, path, pe, a):
    """As SIGNING.txt says: signed, the SHA-1 signature with a nested SHA-256 one by the
    signer it names, each timestamped as it says, and a PE checksum that matches the signed
    bytes; unsigned, no certificate table at all. With a CA (and the timestamp authority's),
    osslsigncode verifies both signatures and each timestamp now, and after the signing
    certificate has expired exactly when every signature is timestamped."""
    has_table = len(pe.dirs) > 4 and pe.dirs[4][1] > 0
    computed, stored = pe_checksum(pe.data)
    err.check(stored in (0, computed), "%s: PE checksum %#x, the bytes give %#x" % (where, stored, computed))
    if not a.signed:
        err.check(not has_table, "%s: carries a signature in a kit marked UNSIGNED" % where)
        return
    if not err.check(has_table, "%s: not signed in a kit marked signed" % where):
        return
    err.check(stored == computed, "%s: signed without a PE checksum" % where)
    found = authenticode.signatures(pe.data)
    have = [(s["role"], s["digest"], s["file_digest"], s["timestamp"], s["signer"]) for s in found]
    want = [(role, digest, digest, kind if a.stamped.get(n) else "none", a.signer_name)
            for n, role, digest, kind in SIGNATURES]
    err.check(have == want, "%s: signatures %s, SIGNING.txt says %s" % (where, have, want))
    if not a.ca:
        return
    verify = ["osslsigncode", "verify", "-CAfile", a.ca, "-TSA-CAfile", a.tsa_ca or a.ca, "-in", path]
    now = verified(verify)
    err.check(now == [(True, a.stamped.get(n, False)) for n, _, _, _ in SIGNATURES],
              "%s: (signature verifies, its timestamp verifies) against %s: %s" % (where, a.ca, now))
    # A day after the certificate's end: only a timestamp keeps a signature valid then.
    later = verified(verify + ["-time", str(max(s["signer_expires"] or 0 for s in found) + 86400)])
    err.check([ok for ok, _ in later] == [a.stamped.get(n, False) for n, _, _, _ in SIGNATURES],
              "%s: after the certificate's end, signatures verify %s; timestamped %s" % (where, later, a.stamped))


def verified(command):
    """[(signature verifies, its timestamp verifies)] of each signature, in order, as
    `osslsigncode verify` reports them (its exit code and count speak of all at once)."""
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sections = run.stdout.split("Signature Index: ")[1:]
    return [("\nSignature verification: ok" in part, "Timestamp Server Signature verification: ok" in part)
            for part in sections]


def check_binary(err, width, path, a, expected_exports):
    machine, magic = MACHINES[WIDTHS[width]]
    pe = Pe(open(path, "rb").read())
    name = os.path.basename(path)
    where = "%s/bin/%s" % (width, name)
    err.check((pe.machine, pe.magic) == (machine, magic), "%s: machine %#x/%#x" % (where, pe.machine, pe.magic))
    is_dll = name.endswith(".dll")
    err.check(bool(pe.characteristics & 0x2000) == is_dll, "%s: DLL flag" % where)
    if not is_dll:
        err.check(pe.subsystem == 2, "%s: not a GUI program" % where)
    have = sorted(pe.exports())
    err.check(have == expected_exports, "%s: exports %s, expected %s" % (where, have, expected_exports))
    bad = [d for d in pe.imports() if d.lower().startswith(MINGW_RUNTIME)]
    err.check(not bad, "%s: imports MinGW runtime DLLs %s" % (where, bad))
    # The kit's README: the C runtime is the system's msvcrt.dll, nothing to install.
    err.check("msvcrt.dll" in [d.lower() for d in pe.imports()], "%s: does not import msvcrt.dll" % where)
    check_hardening(err, where, pe)
    check_signature(err, where, path, pe, a)

    sections, nsyms = section_table(pe)
    debug = [s for s, _, _ in sections if s.startswith((".debug", ".zdebug"))]
    err.check(not debug, "%s: debug sections %s" % (where, debug))
    err.check(nsyms == 0, "%s: a symbol table of %d entries" % (where, nsyms))

    block = version_resource(pe)
    if err.check(block is not None, "%s: no version resource" % where):
        fixed, strings = version_strings(parse_version_block(block))
        want = tuple(int(x) for x in a.version.split(".")) + (0,) * (4 - len(a.version.split(".")))
        err.check(fixed == want, "%s: fixed file version %s, expected %s" % (where, fixed, want))
        for key, value in (("FileVersion", a.version), ("ProductVersion", a.version),
                           ("ProductName", a.product), ("CompanyName", a.company), ("OriginalFilename", name)):
            got = strings.get(("080404b0", key))
            err.check(got == value, "%s: %s %r, expected %r" % (where, key, got, value))
    if name == "Update.exe":
        # Its manifest's assembly version is the same one version.
        found = re.search(rb'<assemblyIdentity type="win32" name="Torvia.Update" version="([0-9.]+)"', open(path, "rb").read())
        want = ".".join((a.version.split(".") + ["0"] * 4)[:4])
        err.check(found and found.group(1).decode() == want, "%s: manifest version %s, expected %s" % (
            where, found.group(1).decode() if found else None, want))

    symbols = os.path.join(a.kit, width, "symbols")
    stem = os.path.splitext(name)[0]
    pdb = os.path.join(symbols, stem + ".pdb")
    record = codeview_record(pe)
    if err.check(record is not None, "%s: no CodeView record" % where) and \
            err.check(os.path.isfile(pdb), "%s: no %s" % (where, os.path.relpath(pdb, a.kit))):
        guid, age, pdb_name = record
        err.check(pdb_name == stem + ".pdb", "%s: CodeView names %r" % (where, pdb_name))
        err.check(pdb_identity(pdb) == (guid, age), "%s: %s.pdb is not this binary's" % (where, stem))
    link = [(raw, size) for s, raw, size in sections if s == ".gnu_debuglink"]
    if err.check(link, "%s: no .gnu_debuglink" % where):
        raw, size = link[0]
        blob = pe.data[raw:raw + size]
        debug_name = blob[:blob.index(b"\0")].decode("utf-8")
        crc_at = (len(debug_name) + 1 + 3) & ~3
        crc = struct.unpack_from("<I", blob, crc_at)[0]
        debug_path = os.path.join(symbols, debug_name)
        if err.check(debug_name == name + ".debug" and os.path.isfile(debug_path),
                     "%s: debug link %r not in symbols/" % (where, debug_name)):
            debug_data = open(debug_path, "rb").read()
            err.check(zlib.crc32(debug_data) == crc, "%s: %s does not match (CRC)" % (where, debug_name))
            debug_sections = [s for s, _, _ in section_table(Pe(debug_data))[0]]
            err.check(".debug_info" in debug_sections, "%s: %s holds no .debug_info" % (where, debug_name))
    return pe


def check_update_settings(err, width, pe, a):
    data = pe.data
    for label, value in (("update host", a.product_host), ("allowed domain", a.product_domain),
                         ("signer", a.signer)):
        err.check(value.encode("utf-16-le") + b"\0\0" in data,
                  "%s/bin/Update.exe: does not carry the product's %s %r" % (width, label, value))
    for value in (a.test_host, a.test_domain):
        for encoded in (value.encode("utf-16-le"), value.encode("ascii")):
            err.check(encoded not in data, "%s/bin/Update.exe: carries the tests' %r" % (width, value))


VERSION_HEADER = "torvia_native_version.h"


def version_forms(version):
    """The version as a header's macros give it: the text, then major, minor and patch."""
    return ['"%s"' % version] + version.split(".")


def header_version(include, dll):
    """<DLL>_VERSION, _MAJOR, _MINOR and _PATCH as a C compiler expands them, with only the
    kit's include folder to find what the header includes."""
    name = dll.upper() + "_VERSION"
    source = '#include "%s.h"\n%s %s_MAJOR %s_MINOR %s_PATCH\n' % (dll, name, name, name, name)
    run = subprocess.run(["cc", "-E", "-P", "-x", "c", "-I", include, "-"], input=source, text=True,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    lines = run.stdout.strip().splitlines()
    return lines[-1].split() if run.returncode == 0 and lines else run.stdout.strip()[-200:]


def check_version_sources(err, kit, version):
    """The change log heads with this version and a date; the CMake package's version file
    names it."""
    changelog = os.path.join(kit, "CHANGELOG.md")
    heads = [l for l in open(changelog, encoding="utf-8") if l.startswith("## ")] if os.path.isfile(changelog) else []
    err.check(heads and re.fullmatch(r"## %s \(\d{4}-\d{2}-\d{2}\)\n?" % re.escape(version), heads[0]),
              "CHANGELOG.md heads with %r, not the kit's version %s and its date" % (heads[:1], version))
    config_version = os.path.join(kit, "cmake", "TorviaNativeConfigVersion.cmake")
    text = open(config_version, encoding="utf-8").read() if os.path.isfile(config_version) else ""
    package = re.search(r'set\(PACKAGE_VERSION "([^"]*)"\)', text)
    err.check(package and package.group(1) == version, "cmake/TorviaNativeConfigVersion.cmake: version %s" % (
        package and package.group(1)))


def check_import_library(err, width, dll, exports):
    lib = os.path.join(width, "lib", dll + ".lib")
    # Besides the short imports, the descriptor and terminator objects (COFF) the
    # linker needs once per DLL.
    members, _ = short_imports(os.path.join(ARGS.kit, lib))
    machines = {m for m, _, _, _ in members}
    want = IMPORT_MACHINES[WIDTHS[width]]
    err.check(machines == {want}, "%s: machines %s, expected %#x" % (lib, sorted(machines), want))
    dlls = {d for _, _, d, _ in members}
    err.check(dlls == {dll + ".dll"}, "%s: names %s" % (lib, sorted(dlls)))
    named = sorted(import_name(s, t) for _, s, _, t in members)
    err.check(named == exports, "%s: imports %s, expected %s" % (lib, named, exports))


def check_sums(err, kit):
    sums = os.path.join(kit, "SHA256SUMS")
    if not err.check(os.path.isfile(sums), "no SHA256SUMS"):
        return {}
    listed = {}
    for line in open(sums, encoding="utf-8"):
        digest, name = line.rstrip("\n").split("  ", 1)
        name = os.path.normpath(name)
        err.check(name not in listed, "SHA256SUMS lists %s twice" % name)
        listed[name] = digest
    present = set()
    for top, _, files in os.walk(kit):
        for f in files:
            rel = os.path.normpath(os.path.relpath(os.path.join(top, f), kit))
            if rel != "SHA256SUMS":
                present.add(rel)
    err.check(present == set(listed), "SHA256SUMS: unlisted %s, missing %s" % (
        sorted(present - set(listed)), sorted(set(listed) - present)))
    for name, digest in listed.items():
        path = os.path.join(kit, name)
        if os.path.isfile(path):
            err.check(hashlib.sha256(open(path, "rb").read()).hexdigest() == digest, "SHA256SUMS: %s differs" % name)
    return listed


# Files a kit document may name that are not in the kit: the system's, Visual Studio's, the
# client's own, the ones a guide tells the client to keep away from the updater's folder, and
# the earlier kit's MSBuild file the change log says was replaced.
NAMED_ELSEWHERE = {"msvcrt.dll", "kernel32.dll", "psapi.dll", "version.dll", "winhttp.dll", "VELA.exe", "pthread.h",
                   "credential.env", "Microsoft.Cpp.targets", "TorviaNative.props"}
FILE_NAME = re.compile(r"`(\w[\w./\\-]*\.(?:h|c|cpp|hpp|md|lib|a|dll|exe|pdb|props|targets|cmake|env|txt))`")


def check_documents(err, kit, secrets):
    """Every relative link of every document resolves inside the kit; every file name a
    document shows is a file of the kit (or one of NAMED_ELSEWHERE); no text file of the
    kit carries a secret."""
    kit_names = {f for _, _, files in os.walk(kit) for f in files}
    for top, _, files in os.walk(kit):
        for f in files:
            path = os.path.join(top, f)
            rel = os.path.relpath(path, kit)
            if f.endswith((".md", ".txt", ".c", ".h")) or f == "SHA256SUMS":
                text = open(path, encoding="utf-8", errors="replace").read()
                for s in secrets:
                    err.check(s not in text, "%s shows a credential setting" % rel)
            if not f.endswith(".md"):
                continue
            for named in FILE_NAME.findall(text):
                base = re.split(r"[/\\]", named)[-1]
                err.check(base in kit_names or base in NAMED_ELSEWHERE,
                          "%s: names %s, which is not in the kit" % (rel, named))
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if target.startswith(("http://", "https://", "mailto:", "#")):
                    continue
                resolved = os.path.abspath(os.path.join(top, target.split("#")[0]))
                inside = os.path.commonpath([resolved, os.path.abspath(kit)]) == os.path.abspath(kit)
                err.check(inside and os.path.exists(resolved), "%s: link %s does not resolve in the kit" % (rel, target))


MSBUILD = "{http://schemas.microsoft.com/developer/msbuild/2003}"


def check_msbuild_targets(err, kit):
    """msbuild/ holds TorviaNative.targets and no .props. Read as MSBuild would for each
    platform: its properties (conditions of the form '$(Platform)' == 'x'), then the include
    and library folders, the import libraries and the DLLs it copies, each of them the
    kit's own, all of them. Its targets: the DLLs copied to $(OutDir) and registered as
    FileWrites (what Clean deletes) before MSBuild takes a build's FileWrites
    (_CleanGetCurrentAndPriorFileWrites, inside IncrementalClean), after Build otherwise;
    an unsupported platform stops the build before anything is prepared."""
    folder = os.path.join(kit, "msbuild")
    have = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    err.check(have == ["TorviaNative.targets"], "msbuild/ holds %s, expected TorviaNative.targets alone" % have)
    path = os.path.join(folder, "TorviaNative.targets")
    if not os.path.isfile(path):
        return
    name = "msbuild/TorviaNative.targets"
    try:
        project = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as e:
        err.check(False, "%s: not XML: %s" % (name, e))
        return
    err.check(project.tag == MSBUILD + "Project", "%s: root %s" % (name, project.tag))
    for platform, width in (("Win32", "win32"), ("x64", "win64")):
        props = {"MSBuildThisFileDirectory": os.path.dirname(path) + "\\", "Platform": platform}

        def expand(text):
            text = re.sub(r"\$\((\w+)\)", lambda m: props.get(m.group(1), ""), text or "")
            return text.replace("%(AdditionalIncludeDirectories)", "").replace(
                "%(AdditionalLibraryDirectories)", "").replace("%(AdditionalDependencies)", "")

        def holds(condition):
            if not condition:
                return True
            return any(all(expand(a) == b for a, b in re.findall(r"'([^']*)' == '([^']*)'", part))
                       for part in condition.split(" or "))

        for group in project.iter(MSBUILD + "PropertyGroup"):
            for prop in group:
                if holds(prop.get("Condition")):
                    props[prop.tag[len(MSBUILD):]] = expand(prop.text)

        def local(p):
            return os.path.normpath(p.replace("\\", "/"))

        where = "%s (%s)" % (name, platform)
        want = os.path.normpath(os.path.join(kit, width))
        err.check(local(props.get("TorviaNativeDir", "")) == want, "%s: TorviaNativeDir %s" % (where, props.get("TorviaNativeDir")))
        values = {e.tag[len(MSBUILD):]: [v for v in expand(e.text).split(";") if v] for e in project.iter()
                  if e.tag in (MSBUILD + "AdditionalIncludeDirectories", MSBUILD + "AdditionalLibraryDirectories",
                               MSBUILD + "AdditionalDependencies")}
        err.check([local(d) for d in values.get("AdditionalIncludeDirectories", [])] == [os.path.join(want, "include")],
                  "%s: include folders %s" % (where, values.get("AdditionalIncludeDirectories")))
        libdirs = [local(d) for d in values.get("AdditionalLibraryDirectories", [])]
        err.check(libdirs == [os.path.join(want, "lib")], "%s: library folders %s" % (where, libdirs))
        kit_libs = sorted(f for f in os.listdir(os.path.join(want, "lib")) if f.endswith(".lib"))
        err.check(sorted(values.get("AdditionalDependencies", [])) == kit_libs,
                  "%s: import libraries %s, the kit's %s" % (where, values.get("AdditionalDependencies"), kit_libs))
        dlls = sorted(local(expand(e.get("Include"))) for e in project.iter(MSBUILD + "TorviaNativeDll"))
        kit_dlls = sorted(os.path.join(want, "bin", f) for f in os.listdir(os.path.join(want, "bin")) if f.endswith(".dll"))
        err.check(dlls == kit_dlls, "%s: copies %s, the kit's DLLs are %s" % (where, dlls, kit_dlls))
    targets = {t.get("Name"): t for t in project.iter(MSBUILD + "Target")}
    copiers = [t for t in targets.values() for c in t.iter(MSBUILD + "Copy") if c.get("SourceFiles") == "@(TorviaNativeDll)"]
    if err.check(len(copiers) == 1, "%s: %d targets copy the DLLs" % (name, len(copiers))):
        target = copiers[0]
        copy = next(target.iter(MSBUILD + "Copy"))
        err.check(copy.get("DestinationFolder") == "$(OutDir)", "%s: the DLLs are not copied to $(OutDir)" % name)
        outputs = [(o.get("TaskParameter"), o.get("ItemName")) for o in copy.iter(MSBUILD + "Output")]
        err.check(("DestinationFiles", "FileWrites") in outputs or ("CopiedFiles", "FileWrites") in outputs,
                  "%s: the copies are not FileWrites, so Clean leaves them: %s" % (name, outputs))
        before = [t.strip() for t in (target.get("BeforeTargets") or "").split(";")]
        after = [t.strip() for t in (target.get("AfterTargets") or "").split(";")]
        err.check("_CleanGetCurrentAndPriorFileWrites" in before and "Build" in after,
                  "%s: %s runs before %s and after %s: its FileWrites would be taken too late" % (
                      name, target.get("Name"), before, after))
    check = [t for t in targets.values() for e in t.iter(MSBUILD + "Error") if "TorviaNativeWidth" in (e.get("Condition") or "")]
    err.check(check and "PrepareForBuild" in (check[0].get("BeforeTargets") or ""),
              "%s: an unsupported platform is not refused before PrepareForBuild" % name)


def check_javascript(err, kit, expected, version):
    """js/: the npm package of the kit's version with no install scripts, koffi pinned to one
    2.x version by the package and its lock; for each DLL a module that binds every export by
    its name, and a declaration file that declares each."""
    js = os.path.join(kit, "js")
    if not err.check(os.path.isfile(os.path.join(js, "package.json")), "js/package.json missing"):
        return
    package = json.load(open(os.path.join(js, "package.json"), encoding="utf-8"))
    err.check(package.get("version") == version, "js/package.json: version %r, the kit's is %s" % (
        package.get("version"), version))
    lifecycle = {"preinstall", "install", "postinstall", "prepare", "preprepare", "postprepare"}
    err.check(not lifecycle & set(package.get("scripts", {})), "js/package.json: install scripts %s" % package.get("scripts"))
    koffi = package.get("dependencies", {}).get("koffi", "")
    err.check(re.fullmatch(r"2\.\d+\.\d+", koffi), "js/package.json: koffi %r is not one 2.x version" % koffi)
    lock_path = os.path.join(js, "package-lock.json")
    locked = json.load(open(lock_path, encoding="utf-8")).get("packages", {}) if os.path.isfile(lock_path) else {}
    entry = locked.get("node_modules/koffi", {})
    err.check(entry.get("version") == koffi and entry.get("integrity"), "js/package-lock.json: koffi not locked at %s" % koffi)
    for dll in DLLS:
        for name, pattern in (("lib/%s.js" % dll, r"\b%s\("), ("lib/%s.d.ts" % dll, r"^\s+%s\(")):
            path = os.path.join(js, name)
            text = open(path, encoding="utf-8").read() if os.path.isfile(path) else ""
            missing = [e for e in expected(dll) if not re.search(pattern % e, text, re.M)]
            err.check(text and not missing, "js/%s: %s" % (name, "missing" if not text else "lacks %s" % missing))
        for name in ("index.js", "index.d.ts"):
            path = os.path.join(js, name)
            err.check(os.path.isfile(path) and "lib/%s" % dll in open(path, encoding="utf-8").read(),
                      "js/%s does not name lib/%s" % (name, dll))


def main():
    ap = argparse.ArgumentParser()
    for opt in ("kit", "version", "expected", "product-host", "product-domain", "signer", "test-host",
                "test-domain", "product", "company"):
        ap.add_argument("--" + opt, required=True)
    ap.add_argument("--system-exports", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                            "system_exports.txt"))
    # A signed kit: every binary's signatures verify against this CA certificate, and their
    # timestamps against the timestamp authority's (--tsa-ca, the same CA when not given).
    ap.add_argument("--ca")
    # WIDTH=folder of the link maps of the release build the kit was made from.
    ap.add_argument("--link-maps", action="append", default=[])
    ap.add_argument("--tsa-ca")
    # The credential key and IV: the client team has them; no document of the kit shows them.
    ap.add_argument("--secret", action="append", default=[])
    global ARGS
    ARGS = a = ap.parse_args()
    err = Errors()
    if not os.path.isdir(a.kit):
        print("FAIL: no kit at %s (run tools/release.sh)" % a.kit)
        return 1

    def expected(stem):
        path = os.path.join(a.expected, stem + ".txt")
        return sorted(l.split("#")[0].strip() for l in open(path, encoding="utf-8") if l.split("#")[0].strip())

    # The minimum the kit states, and the import it names as the newest.
    readme = os.path.join(a.kit, "README.md")
    readme_text = open(readme, encoding="utf-8").read() if os.path.isfile(readme) else ""
    stated = re.search(r"Windows (\S+) or later", readme_text)
    claimed = re.search(r"newest system function any binary imports is\s+`(\w+)`", readme_text)
    err.check(stated and stated.group(1) in WINDOWS, "README.md: no minimum Windows version stated")
    err.check(claimed, "README.md: does not name the newest system function the binaries import")
    minimum = WINDOWS.get(stated.group(1) if stated else "", (0, 0))
    table = system_exports(a.system_exports)
    # Signed or not, as the kit says at its top; with a CA given it must be signed, and a
    # signed kit says of each signature whether it is timestamped.
    first, a.signer_name, a.stamped = signing_statement(os.path.join(a.kit, "SIGNING.txt"))
    err.check(first == "UNSIGNED" or a.signer_name, "SIGNING.txt: says %r" % first)
    a.signed = bool(a.signer_name)
    err.check(a.signed or not a.ca, "SIGNING.txt: says %r of a kit to be signed through %s" % (first, a.ca))
    err.check(not a.signed or sorted(a.stamped) == [1, 2],
              "SIGNING.txt: says whether signatures %s are timestamped, not of 1 and 2" % sorted(a.stamped))
    kit_imports = {}

    for width in WIDTHS:
        bindir = os.path.join(a.kit, width, "bin")
        have = sorted(os.listdir(bindir)) if os.path.isdir(bindir) else []
        err.check(have == sorted(BINARIES), "%s/bin holds %s, expected %s" % (width, have, sorted(BINARIES)))
        for binary in BINARIES:
            path = os.path.join(bindir, binary)
            if not err.check(os.path.isfile(path), "%s/bin/%s missing" % (width, binary)):
                continue
            pe = check_binary(err, width, path, a, expected(os.path.splitext(binary)[0]))
            imports_listed = listed_imports(pe, table)
            kit_imports.update(imports_listed)
            newest = max(imports_listed.items(), key=lambda item: item[1], default=None)
            print("%s/bin/%s: newest system import %s" % (width, binary, "%s (Windows %s)" % (
                newest[0], WINDOWS_NAMES.get(newest[1], newest[1])) if newest else "older than Vista"))
            too_new = sorted(n for n, v in imports_listed.items() if v > minimum)
            err.check(not too_new, "%s/bin/%s imports %s, which Windows %s lacks" % (
                width, binary, ", ".join(too_new), stated and stated.group(1)))
            if binary == "Update.exe":
                check_update_settings(err, width, pe, a)
        standin = os.path.join(a.kit, width, "engine-sdk-standin")
        marked = os.path.isfile(os.path.join(standin, "README.txt")) and open(
            os.path.join(standin, "README.txt"), encoding="utf-8").read().startswith("TEST STAND-IN, NOT THE REAL ENGINE SDK.")
        err.check(marked and os.path.isfile(os.path.join(standin, "ZegoExpressEngine.dll")),
                  "%s/engine-sdk-standin: the stand-in is not kept apart and marked" % width)
        headers = sorted(os.listdir(os.path.join(a.kit, width, "include")))
        err.check(headers == sorted([d + ".h" for d in DLLS] + [VERSION_HEADER]), "%s/include holds %s" % (width, headers))
        for dll in DLLS:
            path = os.path.join(a.kit, width, "include", dll + ".h")
            if os.path.isfile(path):
                text = open(path, encoding="utf-8").read()
                typedefs = sorted(set(re.findall(r"\(__cdecl\* PFN_(\w+)\)", text)))
                err.check(typedefs == expected(dll), "%s/include/%s.h: PFN_ typedefs for %s" % (width, dll, typedefs))
                macros = header_version(os.path.join(a.kit, width, "include"), dll)
                err.check(macros == version_forms(a.version), "%s/include/%s.h: version macros %s, expected %s" % (
                    width, dll, macros, version_forms(a.version)))
        libs = sorted(os.listdir(os.path.join(a.kit, width, "lib")))
        want_libs = sorted([d + ".lib" for d in DLLS] + [d + ".dll.a" for d in DLLS])
        err.check(libs == want_libs, "%s/lib holds %s, expected %s" % (width, libs, want_libs))
        for dll in DLLS:
            if os.path.isfile(os.path.join(a.kit, width, "lib", dll + ".lib")):
                check_import_library(err, width, dll, expected(dll))
        print("%s: checked %d binaries, headers and import libraries" % (width, len(BINARIES)))

    if claimed and kit_imports:
        newest = max(kit_imports.values())
        named = {n.split("!")[1]: v for n, v in kit_imports.items()}
        err.check(named.get(claimed.group(1)) == newest, "README.md: names %s as the newest import; the binaries' newest: %s" % (
            claimed.group(1), ", ".join(sorted(n for n, v in kit_imports.items() if v == newest))))

    check_version_sources(err, a.kit, a.version)
    # Every component linked into a binary (its link map and debug information say which)
    # has its section in NOTICE.txt, with its version, the binaries it is in and its texts.
    if a.link_maps:
        for failure in kit_notice.check(a.kit, dict(m.split("=", 1) for m in a.link_maps), ROOT):
            err.check(False, failure)
    listed = check_sums(err, a.kit)
    if err.check(os.path.isfile(readme), "no README.md in the kit") and listed:
        text = open(readme, encoding="utf-8").read()
        for width in WIDTHS:
            for binary in BINARIES:
                digest = listed.get(os.path.join(width, "bin", binary), "?")
                row = [l for l in text.splitlines() if "%s/bin/%s" % (width, binary) in l]
                err.check(row and digest in row[0] and a.version in row[0],
                          "README.md: no line with %s/bin/%s, %s and its checksum" % (width, binary, a.version))
    check_documents(err, a.kit, a.secret)
    check_javascript(err, a.kit, expected, a.version)
    check_msbuild_targets(err, a.kit)
    zip_path = os.path.normpath(a.kit) + ".zip"
    zip_sum = zip_path + ".sha256"
    if err.check(os.path.isfile(zip_sum), "no %s beside the zip" % os.path.basename(zip_sum)):
        digest, name = open(zip_sum, encoding="utf-8").read().split()
        err.check(name == os.path.basename(zip_path), "%s names %s" % (zip_sum, name))
        err.check(hashlib.sha256(open(zip_path, "rb").read()).hexdigest() == digest, "the zip's checksum differs")

    for e in err:
        print("FAIL:", e)
    print("kit ok" if not err else "kit failed (%d)" % len(err))
    return 1 if err else 0


if __name__ == "__main__":
    sys.exit(main())
