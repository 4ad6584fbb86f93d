# The SMS gateway of the reminder tests: HTTPS on a free loopback port that it
# prints on its first line, with the test certificate. Every request goes to
# the record file as one JSON line (method, path, headers, body as latin-1).
# The reply depends on the number posted: <record>.risposte is a JSON object
# from the "to" field to [status, body]; any other number gets 200 and "{}".
# A number listed in <record>.lenti is answered after that many seconds, or
# once <record>.via is there.
import http.server
import json
import os
import ssl
import sys
import time
import urllib.parse

registro, certificato, chiave = sys.argv[1:4]


def leggi_json(nome):
    try:
        with open(nome, "rb") as f:
            return json.loads(f.read().decode("utf-8"))
    except (OSError, ValueError):
        return {}


class Gestore(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        lunghezza = int(self.headers.get("Content-Length") or 0)
        corpo = self.rfile.read(lunghezza) if lunghezza else b""
        with open(registro, "a", encoding="utf-8") as f:
            f.write(json.dumps({"metodo": self.command, "percorso": self.path,
                                "intestazioni": dict(self.headers.items()),
                                "corpo": corpo.decode("latin-1")}) + "\n")
        campi = urllib.parse.parse_qs(corpo.decode("latin-1"), keep_blank_values=True)
        numero = (campi.get("to") or [""])[0]
        attesa = leggi_json(registro + ".lenti").get(numero)
        # a slow reply: held for its seconds at most, or until the test lets it go
        if attesa:
            fine = time.monotonic() + float(attesa)
            while time.monotonic() < fine and not os.path.exists(registro + ".via"):
                time.sleep(0.005)
        stato, risposta = leggi_json(registro + ".risposte").get(numero, [200, "{}"])
        dati = risposta.encode("utf-8")
        self.send_response(stato)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(dati)))
        self.end_headers()
        self.wfile.write(dati)

    def log_message(self, *argomenti):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Gestore)
contesto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contesto.load_cert_chain(certificato, chiave)
server.socket = contesto.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
