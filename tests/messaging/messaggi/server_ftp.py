# The practice's FTP server as the tests need it, on a free loopback port that
# it prints on its first line. Every command it receives goes to the record
# file, one a line. Modes: "normale" (user and password, the folder "sola"
# read-only), "tls" (the same, offering explicit TLS with the certificate and
# key given after the record file), "muto" (accepts connections and never
# greets; each accepted one is a line of <record>.accettate).
import logging
import socket
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

modo, radice, utente, password, registro = sys.argv[1:6]

if modo == "muto":
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(5)
    print(s.getsockname()[1], flush=True)
    aperte = []
    while True:
        c, _ = s.accept()
        aperte.append(c)
        with open(registro + ".accettate", "a", encoding="utf-8") as f:
            f.write("connessione\n")

autorizzazioni = DummyAuthorizer()
autorizzazioni.add_user(utente, password, radice, perm="elradfmwMT")
autorizzazioni.override_perm(utente, radice + "/sola", perm="elr", recursive=True)


class Registrato(TLS_FTPHandler if modo == "tls" else FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(registro, "a", encoding="utf-8") as f:
            f.write(line + "\n")
        return super().pre_process_command(line, cmd, arg)




class DatiTLS(TLS_DTPHandler):
    # libcurl does a data connection's TLS handshake before it sends the
    # transfer's command: the connection waits for it instead of closing
    def readable(self):
        if self._ssl_accepting or self._ssl_want_read:
            return True
        if not self.receive and not self._initialized:
            return False
        return super().readable()


Registrato.authorizer = autorizzazioni
if modo == "tls":
    Registrato.certfile, Registrato.keyfile = sys.argv[6:8]
    Registrato.dtp_handler = DatiTLS
Registrato.auth_failed_timeout = 0.1
Registrato.passive_ports = None
server = FTPServer(("127.0.0.1", 0), Registrato)
print(server.socket.getsockname()[1], flush=True)
# Warnings only: a line per command on stderr fills the pipe of a parent that
# never reads it, and the server then stops answering.
logging.basicConfig(level=logging.WARNING)
server.serve_forever()
