#!/usr/bin/python3
"""SMTP stand-in for the mail tests, on loopback.

Forms:
  starttls  STARTTLS offered and required before AUTH or any mail command
  implicit  TLS from the first byte (smtps)
  plain     no STARTTLS at all; AUTH would be accepted in clear, so a client that sends it shows

AUTH PLAIN and LOGIN are checked against --user/--password (a wrong pair gets 535). Refusals are
chosen by the recipient's local part: "refuse550" gets 550 at RCPT, "refuse554" gets 554 at DATA,
"drop" has the connection closed at RCPT.

Records in --record DIR: events.jsonl (one JSON object per AUTH attempt and per message) and
msg-N.eml (the DATA of message N, bytes as received). Prints "READY <port>" once listening and
exits when its standard input closes (the test ended or died) or on SIGTERM.
"""

import argparse
import asyncio
import errno
import json
import os
import signal
import ssl
import sys
import time
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def transport_is_tls(server):
    return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def event(self, record):
        with open(os.path.join(self.folder, "events.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")

    def message(self, data):
        self.count += 1
        name = "msg-%d.eml" % self.count
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)
        return name


class Handler:
    def __init__(self, recorder):
        self.recorder = recorder

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        local = address.split("@", 1)[0].lower()
        if local == "refuse550":
            return "550 5.1.1 Mailbox unavailable"
        if local == "drop":
            # Nothing is answered: the connection simply goes away.
            server.transport.abort()
            return "421 closing"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(a.split("@", 1)[0].lower() == "refuse554" for a in envelope.rcpt_tos):
            return "554 5.6.0 Message refused"
        name = self.recorder.message(envelope.original_content)
        self.recorder.event({
            "event": "message",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": transport_is_tls(server),
            "login": session.login_data.decode("utf-8", "replace") if session.login_data else None,
            "file": name,
        })
        return "250 Message accepted"


class Authenticator:
    def __init__(self, recorder, user, password):
        self.recorder = recorder
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and (auth_data.login, auth_data.password) == (
            self.user, self.password)
        self.recorder.event({
            "event": "auth",
            "mechanism": mechanism,
            "login": auth_data.login.decode("utf-8", "replace") if isinstance(auth_data, LoginPassword) else None,
            "ok": ok,
            "tls": transport_is_tls(server),
        })
        return AuthResult(success=ok, handled=False)


def tls_context(cert, key):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


async def listen(loop, factory, port, context):
    # Port 465 may be held for a moment by another test process; wait for it.
    deadline = time.monotonic() + 10
    while True:
        try:
            return await loop.create_server(factory, host="127.0.0.1", port=port, ssl=context)
        except OSError as e:
            if e.errno != errno.EADDRINUSE or time.monotonic() > deadline:
                raise
            await asyncio.sleep(0.05)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--form", choices=["starttls", "implicit", "plain"], required=True)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--record", required=True)
    ap.add_argument("--user", default="mailer")
    ap.add_argument("--password", default="secret")
    ap.add_argument("--mechanisms", default="PLAIN,LOGIN")
    args = ap.parse_args()
    warnings.simplefilter("ignore")

    recorder = Recorder(args.record)
    offered = set(args.mechanisms.split(","))
    context = tls_context(args.cert, args.key) if args.form != "plain" else None

    def factory():
        return SMTP(
            Handler(recorder),
            hostname="mail.test",
            tls_context=context if args.form == "starttls" else None,
            require_starttls=args.form == "starttls",
            auth_required=True,
            auth_require_tls=args.form == "starttls",
            auth_exclude_mechanism=[m for m in ("PLAIN", "LOGIN") if m not in offered],
            authenticator=Authenticator(recorder, args.user, args.password),
            timeout=30,
        )

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    try:
        server = loop.run_until_complete(
            listen(loop, factory, args.port, context if args.form == "implicit" else None))
    except OSError as e:
        print("BINDFAIL %s" % e, flush=True)
        return 1
    port = server.sockets[0].getsockname()[1]

    stop = loop.create_future()

    def finish(*_):
        if not stop.done():
            stop.set_result(None)

    def on_stdin():
        if not os.read(sys.stdin.fileno(), 4096):
            finish()

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    loop.add_signal_handler(signal.SIGTERM, finish)
    print("READY %d" % port, flush=True)
    loop.run_until_complete(stop)
    server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
