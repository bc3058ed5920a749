#!/usr/bin/python3
"""The local update service of the updater's tests: HTTPS on 127.0.0.1:443.

Routes (NAME is a file of the served folder):
  /vela/client/vela.exe  the correctly signed installer (the updater's default path)
  /files/NAME            NAME with its content length
  /nolength/NAME         NAME without a content length (the connection end marks the end)
  /extra/NAME            NAME announced with half its length, all bytes sent
  /drop/NAME             full length announced, half sent, connection dropped
  /slow/NAME             NAME sent in 64 KiB pieces every 0.25 s
  /huge/NAME             8 GiB announced, NAME sent, the connection closed
  /endless/NAME          no content length: NAME, then zeros until the client goes
  /redirect?to=URL       a 302 answer whose Location is URL (percent-decoded)
  anything else          a 404 page
The file "tls_mode" in the state folder, when it holds "rogue", makes new
connections present a certificate from a CA that nobody trusts.
"""
import os
import socket
import ssl
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STATE = sys.argv[1]
SERVED = os.path.join(STATE, "served")
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 443


def context(name):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(STATE, name + ".crt"), os.path.join(STATE, name + ".key"))
    return ctx


TRUSTED = context("server")
ROGUE = context("rogue-server")


def log(text):
    """One line per event in server.log, which a failing test prints."""
    print("%s %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)


class Handler(BaseHTTPRequestHandler):
    def log_message(self, fmt, *args):
        log("port %d: %s" % (self.client_address[1], fmt % args))

    def body(self, name):
        path = os.path.join(SERVED, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def not_found(self):
        page = b"<html><body><h1>404 Not Found</h1></body></html>"
        self.send_response(404)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)

    def do_GET(self):
        # The name the client connected to, as it sent it: a test reads it back.
        log("port %d: host=%s path=%s" % (self.client_address[1], self.headers.get("Host"), self.path))
        if self.path.startswith("/redirect?to="):
            self.send_response(302)
            self.send_header("Location", urllib.parse.unquote(self.path[len("/redirect?to="):]))
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return
        parts = self.path.split("/")
        if self.path == "/vela/client/vela.exe":
            mode, name = "files", "good.exe"
        elif len(parts) == 3:
            mode, name = parts[1], parts[2]
        else:
            return self.not_found()
        data = self.body(name)
        if data is None or mode not in ("files", "nolength", "extra", "drop", "slow", "huge", "endless"):
            return self.not_found()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "extra":
            self.send_header("Content-Length", str(len(data) // 2))
        elif mode == "huge":
            self.send_header("Content-Length", str(8 << 30))
        elif mode not in ("nolength", "endless"):
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if mode == "drop":
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            elif mode == "endless":
                self.wfile.write(data)
                zeros = bytes(1 << 20)
                while True:
                    self.wfile.write(zeros)
            elif mode == "slow":
                for i in range(0, len(data), 65536):
                    self.wfile.write(data[i:i + 65536])
                    self.wfile.flush()
                    time.sleep(0.25)
            else:
                self.wfile.write(data)
        except OSError:
            pass
        self.close_connection = True


class Server(ThreadingHTTPServer):
    """Accepts on one thread and does each TLS handshake on the connection's own thread,
    with a time limit: a peer that connects and then says nothing (a program that hangs in
    the middle of its connect) cannot hold up the connections after it."""
    daemon_threads = True
    request_queue_size = 64

    def get_request(self):
        sock, addr = self.socket.accept()
        try:
            with open(os.path.join(STATE, "tls_mode")) as f:
                rogue = f.read().strip() == "rogue"
        except OSError:
            rogue = False
        sock.settimeout(30)
        ctx = ROGUE if rogue else TRUSTED
        conn = ctx.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        conn.torvia_rogue = rogue
        return conn, addr

    def finish_request(self, request, client_address):
        what = "port %d: %s handshake" % (client_address[1], "rogue" if request.torvia_rogue else "trusted")
        try:
            request.do_handshake()
        except (OSError, ValueError) as e:
            log("%s failed: %s" % (what, e))
            return
        log(what + " done")
        super().finish_request(request, client_address)


if __name__ == "__main__":
    server = Server(("127.0.0.1", PORT), Handler)
    with open(os.path.join(STATE, "ready"), "w") as f:
        f.write(str(os.getpid()))
    log("listening on 127.0.0.1:%d" % PORT)
    server.serve_forever()
