#!/usr/bin/env python3
"""Local stand-ins of the mail server and the maker's HTTPS service for the tests.

mail_servers.py https|smtp FOLDER

Makes a certificate authority and a server certificate for 127.0.0.1 in FOLDER (ca.pem is the
authority the client is given), listens on a free loopback port and prints "PORT n". The HTTPS
stub keeps every post as FOLDER/post-N.txt (the path on the first line, the body after it) and
answers the text of FOLDER/reply.txt ("OK" when it is missing). The SMTP server speaks STARTTLS,
takes AUTH only after it (user "biuro", password "Tajne!haslo1") and keeps every message as
FOLDER/mail-N.eml with its envelope in FOLDER/envelope-N.txt. It ends when stdin closes.
"""
import asyncio
import email
import email.policy
import json
import logging
import os
import ssl
import subprocess
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
        "/CN=Test CA", "-keyout", "ca.key", "-out", "ca.pem",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", "server.key", "-out", "server.csr")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                  "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    return context


def next_name(folder, stem, suffix):
    number = 0
    while os.path.exists(os.path.join(folder, "%s-%d%s" % (stem, number, suffix))):
        number += 1
    return os.path.join(folder, "%s-%d%s" % (stem, number, suffix))


def serve_https(folder, context):
    lock = threading.Lock()

    class Handler(BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with lock:
                with open(next_name(folder, "post", ".txt"), "wb") as out:
                    out.write(self.path.encode() + b"\n" + body)
            try:
                with open(os.path.join(folder, "reply.txt"), "rb") as reply_file:
                    reply = reply_file.read()
            except OSError:
                reply = b"OK"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def write_summary(name, content):
    """NAME.json: the decoded headers and the leaf parts, each part's bytes in NAME.N.part."""
    message = email.message_from_bytes(content, policy=email.policy.default)
    parts = []
    for number, part in enumerate(p for p in message.walk() if not p.is_multipart()):
        payload = part.get_payload(decode=True) or b""
        with open("%s.%d.part" % (name, number), "wb") as out:
            out.write(payload)
        parts.append({"type": part.get_content_type(), "charset": part.get_content_charset() or "",
                      "filename": part.get_filename() or "",
                      "encoding": part.get("Content-Transfer-Encoding", ""),
                      "file": "%s.%d.part" % (name, number)})
    summary = {"from": str(message["From"]), "to": str(message["To"]),
               "subject": str(message["Subject"]), "bcc": str(message["Bcc"] or ""),
               "type": message.get_content_type(), "parts": parts}
    with open(name + ".json", "w", encoding="utf-8") as out:
        json.dump(summary, out, ensure_ascii=False)


def serve_smtp(folder, context):
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            name = next_name(folder, "mail", ".eml")
            with open(name, "wb") as out:
                out.write(envelope.content)
            write_summary(name, envelope.content)
            with open(next_name(folder, "envelope", ".txt"), "w") as out:
                out.write("from " + envelope.mail_from + "\n")
                for rcpt in envelope.rcpt_tos:
                    out.write("to " + rcpt + "\n")
            return "250 Message accepted for delivery"

    def authenticator(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(folder, "mechanisms.txt"), "a") as out:
            out.write(mechanism + "\n")
        good = (isinstance(auth_data, LoginPassword) and auth_data.login == b"biuro"
                and auth_data.password == b"Tajne!haslo1")
        return AuthResult(success=good, handled=False)

    # A client refusing the certificate is a case the tests make on purpose.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    loop = asyncio.new_event_loop()

    def factory():
        return SMTP(Handler(), hostname="poczta.test", tls_context=context, require_starttls=True,
                    auth_required=True, auth_require_tls=True, authenticator=authenticator)

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    threading.Thread(target=loop.run_forever, daemon=True).start()
    return port


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    context = make_certificates(folder)
    port = serve_https(folder, context) if mode == "https" else serve_smtp(folder, context)
    print("PORT %d" % port, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
