#!/usr/bin/python3
"""A loopback SMTP server for the mail tests: STARTTLS (or TLS from the start) and AUTH, one
file per received mail, and a log of the commands it was given. Prints its port, then serves
until its standard input closes."""

import argparse
import asyncio
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recorder:
    def __init__(self, args):
        self.args = args
        self.count = 0
        self.log = open(os.path.join(args.folder, "dialogue.log"), "a", buffering=1)

    def note(self, line):
        self.log.write(line + "\n")

    async def handle_MAIL(self, server, session, envelope, address, options):
        self.note("MAIL " + address)
        if self.args.refuse_mail:
            return "550 5.7.1 Sender refused here"
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        self.note("RCPT " + address)
        if address in self.args.refuse_rcpt:
            return "550 5.1.1 <%s>: Recipient unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.note("DATA")
        if self.args.refuse_data:
            return "554 5.6.0 Message content rejected"
        self.count += 1
        base = os.path.join(self.args.folder, "mail%03d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos))
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        self.note("QUIT")
        return "221 Bye"


def serve_silently(port):
    """Accepts connections and never answers."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen()
    held = []

    def accept():
        while True:
            held.append(listener.accept()[0])

    threading.Thread(target=accept, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--user", default="sender@example.org")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--refuse-rcpt", action="append", default=[])
    parser.add_argument("--refuse-mail", action="store_true")
    parser.add_argument("--refuse-data", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--plain-login", action="store_true", help="allow AUTH without TLS")
    args = parser.parse_args()

    port = free_port()
    if args.silent:
        serve_silently(port)
    else:
        recorder = Recorder(args)
        context = None
        if args.cert:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.cert, args.key)

        def authenticate(server, session, envelope, mechanism, data):
            ok = data.login.decode() == args.user and data.password.decode() == args.password
            recorder.note("AUTH " + ("accepted" if ok else "refused"))
            return AuthResult(success=ok, handled=False)

        class Server(SMTP):
            pass

        settings = dict(authenticator=authenticate, auth_required=True, data_size_limit=0,
                        command_call_limit=None, auth_require_tls=not args.plain_login)
        if args.implicit_tls:
            controller = Controller(recorder, hostname="127.0.0.1", port=port, ssl_context=context,
                                    server_kwargs=settings)
        else:
            controller = Controller(recorder, hostname="127.0.0.1", port=port, tls_context=context,
                                    require_starttls=context is not None, **settings)
        controller.start()
    print(port, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
