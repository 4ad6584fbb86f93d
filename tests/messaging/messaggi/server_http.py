# A web server for the tests, on a free loopback port that it prints on its
# first line; with a certificate and a key it speaks HTTPS. Every request goes
# to the record file as one JSON line (method, path, headers, body as
# latin-1); the answer is the status in <record>.stato (200 when missing) and
# the body in <record>.risposta (empty when missing).
import http.server
import json
import os
import ssl
import sys

registro = sys.argv[1]
certificato = sys.argv[2] if len(sys.argv) > 3 else None
chiave = sys.argv[3] if len(sys.argv) > 3 else None


def leggi(nome, predefinito):
    try:
        with open(nome, "rb") as f:
            return f.read()
    except OSError:
        return predefinito


class Gestore(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def rispondi(self):
        lunghezza = int(self.headers.get("Content-Length") or 0)
        corpo = self.rfile.read(lunghezza) if lunghezza else b""
        with open(registro, "a", encoding="utf-8") as f:
            f.write(json.dumps({"metodo": self.command, "percorso": self.path,
                                "intestazioni": dict(self.headers.items()),
                                "corpo": corpo.decode("latin-1")}) + "\n")
        stato = int(leggi(registro + ".stato", b"200"))
        risposta = leggi(registro + ".risposta", b"")
        self.send_response(stato)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(risposta)))
        self.end_headers()
        self.wfile.write(risposta)

    do_GET = rispondi
    do_POST = rispondi

    def log_message(self, *argomenti):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Gestore)
if certificato:
    contesto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contesto.load_cert_chain(certificato, chiave)
    server.socket = contesto.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
