#!/usr/bin/env python3
"""A local timestamp authority for the signed kit's test, speaking both protocols a code
signer asks over HTTP POST:
- RFC 3161 (Content-Type application/timestamp-query): the reply from `openssl ts -reply`;
- legacy Authenticode (any other type, a Base64 TimeStampRequest): the encrypted digest it
  carries signed by the authority (`openssl cms -sign`, with a signing time), Base64, as
  a PKCS#7 SignedData whose signer the code signer adds as a countersignature.

    timestamp_server.py --cert TSA.crt --key TSA.key --ca CA.crt --work DIR --port-file FILE

Listens on 127.0.0.1 at a port of the system's choosing, written to --port-file once it
listens. A request to /authenticode or /rfc3161 is answered only when it is of that
protocol (503 otherwise), as a server of one protocol would; any other path takes both.
Each request is logged to standard output.
"""
import argparse
import base64
import http.server
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "release"))
from authenticode import Der  # noqa: E402

CONFIG = """\
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {work}/serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def main():
    ap = argparse.ArgumentParser()
    for opt in ("cert", "key", "ca", "work", "port-file"):
        ap.add_argument("--" + opt, required=True)
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    config = os.path.join(a.work, "tsa.cnf")
    with open(config, "w") as f:
        f.write(CONFIG.format(work=a.work))
    with open(os.path.join(a.work, "serial"), "w") as f:
        f.write("01\n")

    def rfc3161(body):
        with tempfile.TemporaryDirectory(dir=a.work) as tmp:
            query, reply = os.path.join(tmp, "query.tsq"), os.path.join(tmp, "reply.tsr")
            open(query, "wb").write(body)
            subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query, "-signer", a.cert,
                            "-inkey", a.key, "-chain", a.ca, "-out", reply], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return open(reply, "rb").read(), "application/timestamp-reply"

    def authenticode(body):
        # TimeStampRequest ::= SEQUENCE { countersignatureType OID, attributes OPTIONAL,
        #   content ContentInfo { data, [0] EXPLICIT OCTET STRING encryptedDigest } }
        request = Der(base64.b64decode(body)).children()
        content = request[-1].children()[1].children()[0].body
        with tempfile.TemporaryDirectory(dir=a.work) as tmp:
            digest, reply = os.path.join(tmp, "digest"), os.path.join(tmp, "reply.p7")
            open(digest, "wb").write(content)
            subprocess.run(["openssl", "cms", "-sign", "-binary", "-nodetach", "-nosmimecap", "-md", "sha256",
                            "-in", digest, "-signer", a.cert, "-inkey", a.key, "-certfile", a.ca,
                            "-outform", "DER", "-out", reply], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return base64.b64encode(open(reply, "rb").read()), "application/octet-stream"

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            kind = "rfc3161" if self.headers.get("Content-Type", "") == "application/timestamp-query" else "authenticode"
            if self.path.strip("/") in ("authenticode", "rfc3161") and self.path.strip("/") != kind:
                self.send_error(503, "this server does not speak %s" % kind)
                return
            try:
                reply, content_type = (rfc3161 if kind == "rfc3161" else authenticode)(body)
            except (subprocess.CalledProcessError, ValueError, IndexError) as e:
                self.send_error(400, "bad %s request: %s" % (kind, e))
                return
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, fmt, *args):
            print("timestamp server: " + fmt % args, flush=True)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(a.port_file + ".tmp", "w") as f:
        f.write("%d\n" % server.server_address[1])
    os.rename(a.port_file + ".tmp", a.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
