#!/usr/bin/env python3
"""The Authenticode signatures of a PE file as its bytes hold them: the primary signature,
then each signature nested in it, with its digest algorithm, the digest algorithm of the
file's own hash, the signer's certificate and its timestamp (a legacy Authenticode
countersignature or an RFC 3161 token) and time. What this reads is the structure only:
whether a signature or a timestamp verifies is osslsigncode's (or Windows') business.

    authenticode.py FILE...    one line per signature:
    FILE: <n> <primary|nested> <digest> file-digest=<digest> timestamp=<authenticode|rfc3161|none> [<time>]
          expires=<the signer certificate's end> signer=<subject>
"""
import datetime
import struct
import subprocess
import sys

DIGESTS = {
    "1.2.840.113549.2.5": "md5",
    "1.3.14.3.2.26": "sha1",
    "2.16.840.1.101.3.4.2.1": "sha256",
    "2.16.840.1.101.3.4.2.2": "sha384",
    "2.16.840.1.101.3.4.2.3": "sha512",
}
SIGNED_DATA = "1.2.840.113549.1.7.2"
COUNTERSIGNATURE = "1.2.840.113549.1.9.6"  # legacy Authenticode timestamp
SIGNING_TIME = "1.2.840.113549.1.9.5"
RFC3161_TIMESTAMP = "1.3.6.1.4.1.311.3.3.1"
NESTED_SIGNATURE = "1.3.6.1.4.1.311.2.4.1"


class Der:
    """One DER element: tag byte, the whole element's bytes and its contents' bytes."""

    def __init__(self, data, off=0):
        self.tag = data[off]
        length = data[off + 1]
        p = off + 2
        if length & 0x80:
            n = length & 0x7F
            length = int.from_bytes(data[p:p + n], "big")
            p += n
        self.raw = data[off:p + length]
        self.body = data[p:p + length]
        if len(self.body) != length:
            raise ValueError("truncated DER element")

    def children(self):
        out, p = [], 0
        while p < len(self.body):
            child = Der(self.body, p)
            out.append(child)
            p += len(child.raw)
        return out

    def oid(self):
        b = self.body
        parts = [b[0] // 40, b[0] % 40]
        value = 0
        for byte in b[1:]:
            value = (value << 7) | (byte & 0x7F)
            if not byte & 0x80:
                parts.append(value)
                value = 0
        return ".".join(map(str, parts))

    def time(self):
        """UTCTime or GeneralizedTime as YYYY-MM-DDTHH:MM:SSZ."""
        text = self.body.decode("ascii").rstrip("Z").split(".")[0]
        if self.tag == 0x17:  # UTCTime: two-digit year, 1950-2049
            text = ("19" if int(text[:2]) >= 50 else "20") + text
        return "%s-%s-%sT%s:%s:%sZ" % (text[0:4], text[4:6], text[6:8], text[8:10], text[10:12], text[12:14])


def algorithm(element):
    return DIGESTS.get(element.children()[0].oid(), element.children()[0].oid())


def attributes(element):
    """{oid: [values]} of a SET OF Attribute (an [0] or [1] implicit one)."""
    out = {}
    for attribute in element.children():
        oid, values = attribute.children()
        out.setdefault(oid.oid(), []).extend(values.children())
    return out


def signed_data(content_info):
    """The SignedData of a ContentInfo."""
    oid, explicit = content_info.children()[:2]
    if oid.oid() != SIGNED_DATA:
        raise ValueError("not a PKCS#7 SignedData")
    return explicit.children()[0]


def certificate_facts(certificate):
    """The certificate's subject as openssl prints it (/CN=.../O=...) and the end of its
    validity (seconds since 1970)."""
    run = subprocess.run(["openssl", "x509", "-inform", "DER", "-noout", "-subject", "-enddate", "-nameopt", "compat"],
                         input=certificate, stdout=subprocess.PIPE, check=True)
    lines = dict(line.split("=", 1) for line in run.stdout.decode("utf-8").splitlines())
    end = datetime.datetime.strptime(lines["notAfter"], "%b %d %H:%M:%S %Y GMT")
    return lines["subject"].strip(), int(end.replace(tzinfo=datetime.timezone.utc).timestamp())


def signature(content_info, role):
    """{"role", "digest", "file_digest", "timestamp", "time", "signer", "signer_expires"} of
    one signature, and the ContentInfos nested in it."""
    fields = signed_data(content_info).children()
    indirect = fields[2]  # contentInfo: SpcIndirectDataContent
    digest_info = indirect.children()[1].children()[0].children()[1]
    certificates = [f for f in fields[3:] if f.tag == 0xA0]
    signer = fields[-1].children()[0]
    parts = signer.children()
    issuer_serial = parts[1]
    unauthenticated = next((attributes(p) for p in parts if p.tag == 0xA1), {})
    out = {"role": role, "digest": algorithm(parts[2]), "file_digest": algorithm(digest_info.children()[0]),
           "timestamp": "none", "time": None, "signer": None, "signer_expires": None}
    issuer, serial = issuer_serial.children()
    for certificate in certificates[0].children() if certificates else []:
        tbs = certificate.children()[0].children()
        offset = 1 if tbs[0].tag == 0xA0 else 0
        if tbs[offset].raw == serial.raw and tbs[offset + 2].raw == issuer.raw:
            out["signer"], out["signer_expires"] = certificate_facts(certificate.raw)
    if COUNTERSIGNATURE in unauthenticated:
        counter = unauthenticated[COUNTERSIGNATURE][0].children()
        signed = next((attributes(p) for p in counter if p.tag == 0xA0), {})
        out["timestamp"] = "authenticode"
        out["time"] = signed[SIGNING_TIME][0].time() if SIGNING_TIME in signed else None
    elif RFC3161_TIMESTAMP in unauthenticated:
        token = signed_data(unauthenticated[RFC3161_TIMESTAMP][0]).children()
        encapsulated = token[2].children()[1].children()[0]  # [0] EXPLICIT OCTET STRING
        tst_info = Der(encapsulated.body).children()
        out["timestamp"] = "rfc3161"
        out["time"] = tst_info[4].time()
    return out, unauthenticated.get(NESTED_SIGNATURE, [])


def signatures(data):
    """Every Authenticode signature of a PE file's bytes, the primary first; [] when it has
    no certificate table."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    magic = struct.unpack_from("<H", data, pe + 24)[0]
    directories = pe + 24 + (96 if magic == 0x10B else 112)
    offset, size = struct.unpack_from("<II", data, directories + 4 * 8)
    out, p = [], offset
    while size and p < offset + size:
        length, _, kind = struct.unpack_from("<IHH", data, p)
        if kind == 2:  # WIN_CERT_TYPE_PKCS_SIGNED_DATA
            primary, nested = signature(Der(data, p + 8), "primary")
            out.append(primary)
            for content_info in nested:
                out.append(signature(content_info, "nested")[0])
        p += (length + 7) & ~7
    return out


def main():
    status = 0
    for path in sys.argv[1:]:
        found = signatures(open(path, "rb").read())
        if not found:
            print("%s: unsigned" % path)
            status = 1
        for n, s in enumerate(found, 1):
            expires = datetime.datetime.fromtimestamp(s["signer_expires"] or 0, datetime.timezone.utc)
            print("%s: %d %s %s file-digest=%s timestamp=%s%s expires=%s signer=%s" % (
                path, n, s["role"], s["digest"], s["file_digest"], s["timestamp"],
                " " + s["time"] if s["time"] else "", expires.strftime("%Y-%m-%dT%H:%M:%SZ"), s["signer"]))
    return status


if __name__ == "__main__":
    sys.exit(main())
