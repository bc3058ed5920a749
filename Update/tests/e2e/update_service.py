#!/usr/bin/python3
"""The local update service of the updater's tests: HTTPS on 127.0.0.1:443.

Routes (NAME is a file of the served folder):
  /vela/client/vela.exe  the correctly signed installer (the updater's default path)
  /files/NAME            NAME with its content length
  /nolength/NAME         NAME without a content length (the connection end marks the end)
  /extra/NAME            NAME announced with half its length, all bytes sent
  /drop/NAME             full length announced, half sent, connection dropped
  /slow/NAME             NAME sent in 64 KiB pieces every 0.25 s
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


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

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
        if data is None or mode not in ("files", "nolength", "extra", "drop", "slow"):
            return self.not_found()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "extra":
            self.send_header("Content-Length", str(len(data) // 2))
        elif mode != "nolength":
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if mode == "drop":
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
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
    daemon_threads = True

    def get_request(self):
        sock, addr = self.socket.accept()
        try:
            with open(os.path.join(STATE, "tls_mode")) as f:
                rogue = f.read().strip() == "rogue"
        except OSError:
            rogue = False
        ctx = ROGUE if rogue else TRUSTED
        return ctx.wrap_socket(sock, server_side=True), addr


if __name__ == "__main__":
    server = Server(("127.0.0.1", PORT), Handler)
    with open(os.path.join(STATE, "ready"), "w") as f:
        f.write(str(os.getpid()))
    server.serve_forever()
