#!/usr/bin/python3
"""A scriptable HTTP(S) stand-in for the services the library talks to.

Listens on 127.0.0.1 on a free port, records every request it receives and answers from rules the
test sets. It is driven over its standard input and output, one JSON object per line:

  first line written:  {"port": N}
  {"cmd": "add", "rule": RULE}      -> {"ok": true}     rules are tried in the order added
  {"cmd": "requests"}               -> {"ok": true, "requests": [REQUEST, ...]}
  {"cmd": "clear"}                  -> {"ok": true}     forgets rules and recorded requests
  end of input                      -> the process exits at once

RULE: optional "match" {"method", "path", "path_prefix", "headers": {name: value},
"body_contains"} (all given must hold; header names ignore case), optional "times" (uses left;
absent means unlimited), and either an answer or "handler": "module:function" with optional
"args". An answer has "status" (200), "reason" (the standard phrase), "headers" [[name, value]...]
in order, the body as "body" (text, encoded with "encoding", default utf-8) or "body_b64" (bytes),
"delay" (seconds before anything is sent), "body_delay" (seconds between the headers and the
body), "drop" (close without answering). Content-Length is added unless given.
A handler is called as function(request, args) and returns an answer as a dict; modules are
looked up in this folder and in the folders named by --module-dir.

REQUEST: {"method", "target", "version", "headers": [[name, value]...] in the order received,
"body_b64", "tls"}. A request is recorded before it is answered.
"""

import argparse
import base64
import http
import importlib
import json
import os
import socket
import ssl
import sys
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.rules = []
        self.requests = []

    def add_rule(self, rule):
        with self.lock:
            self.rules.append(dict(rule))

    def clear(self):
        with self.lock:
            self.rules.clear()
            self.requests.clear()

    def record(self, request):
        with self.lock:
            self.requests.append(request)

    def recorded(self):
        with self.lock:
            return list(self.requests)

    def take_rule(self, request):
        with self.lock:
            for rule in self.rules:
                if rule.get("times", 1) <= 0 or not matches(rule.get("match", {}), request):
                    continue
                if "times" in rule:
                    rule["times"] -= 1
                return rule
        return None


def header_value(request, name):
    for key, value in request["headers"]:
        if key.lower() == name.lower():
            return value
    return None


def matches(match, request):
    if "method" in match and match["method"] != request["method"]:
        return False
    if "path" in match and match["path"] != request["target"]:
        return False
    if "path_prefix" in match and not request["target"].startswith(match["path_prefix"]):
        return False
    for name, value in match.get("headers", {}).items():
        if header_value(request, name) != value:
            return False
    if "body_contains" in match and match["body_contains"].encode("utf-8") not in request["body"]:
        return False
    return True


def answer_for(rule, request):
    if "handler" not in rule:
        return rule
    module_name, function_name = rule["handler"].split(":", 1)
    function = getattr(importlib.import_module(module_name), function_name)
    return function(request, rule.get("args", {}))


def body_bytes(answer):
    if "body_b64" in answer:
        return base64.b64decode(answer["body_b64"])
    body = answer.get("body", b"")
    if isinstance(body, str):
        body = body.encode(answer.get("encoding", "utf-8"))
    return body


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def serve(self):
        request = {
            "method": self.command,
            "target": self.path,
            "version": self.request_version,
            # The header parser read the bytes as Latin-1; give them back as UTF-8 text.
            "headers": [[k, v.encode("latin-1").decode("utf-8", "replace")] for k, v in self.headers.items()],
            "body": self.read_body(),
            "tls": isinstance(self.connection, ssl.SSLSocket),
        }
        self.server.state.record(request)
        rule = self.server.state.take_rule(request)
        if rule is None:
            answer = {"status": 404, "reason": "No scripted answer",
                      "body": "no rule matches %s %s" % (request["method"], request["target"])}
        else:
            try:
                answer = answer_for(rule, request)
            except Exception:  # a broken handler shows in the test, not as a silent hang-up
                traceback.print_exc()
                answer = {"status": 500, "reason": "Stand-in handler failed", "body": traceback.format_exc()}
        self.close_connection = True
        time.sleep(answer.get("delay", 0))
        if answer.get("drop"):
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        status = int(answer.get("status", 200))
        if "reason" in answer:
            reason = answer["reason"]
        else:
            try:
                reason = http.HTTPStatus(status).phrase
            except ValueError:
                reason = ""
        body = body_bytes(answer)
        headers = [list(h) for h in answer.get("headers", [])]
        names = {name.lower() for name, _ in headers}
        if "content-length" not in names:
            headers.append(["Content-Length", str(len(body))])
        if "connection" not in names:
            headers.append(["Connection", "close"])
        lines = ["HTTP/1.1 %d %s" % (status, reason)] + ["%s: %s" % (name, value) for name, value in headers]
        self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
        self.wfile.flush()
        time.sleep(answer.get("body_delay", 0))
        self.wfile.write(body)
        self.wfile.flush()

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_OPTIONS = serve


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, state, tls_context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.state = state
        self.tls_context = tls_context

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a client that fails it (or never
        # starts it) holds up no other connection.
        if self.tls_context is not None:
            request.settimeout(30)
            request = self.tls_context.wrap_socket(request, server_side=True)
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def reply(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def public(request):
    shown = dict(request)
    shown["body_b64"] = base64.b64encode(shown.pop("body")).decode("ascii")
    return shown


def control(state):
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            command = json.loads(line)
            kind = command["cmd"]
            if kind == "add":
                state.add_rule(command["rule"])
                reply({"ok": True})
            elif kind == "requests":
                reply({"ok": True, "requests": [public(r) for r in state.recorded()]})
            elif kind == "clear":
                state.clear()
                reply({"ok": True})
            else:
                reply({"ok": False, "error": "unknown command %r" % kind})
        except Exception as error:  # the test sees the error instead of a hang
            reply({"ok": False, "error": repr(error)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--module-dir", action="append", default=[])
    options = parser.parse_args()
    sys.path[:0] = [os.path.dirname(os.path.abspath(__file__))] + options.module_dir
    tls_context = None
    if options.cert:
        tls_context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls_context.load_cert_chain(options.cert, options.key)
    state = State()
    server = Server(state, tls_context)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    reply({"port": server.server_address[1]})
    control(state)
    os._exit(0)


if __name__ == "__main__":
    main()
