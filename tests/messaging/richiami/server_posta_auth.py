# An SMTP server for the recall tests, on loopback, that asks for a login: it
# offers STARTTLS with the certificate and key given and AUTH (LOGIN and PLAIN)
# only after it, or, without them, AUTH in clear and no STARTTLS; it accepts
# the one user and password given and writes each login tried to auth.log
# ("MECCANISMO utente"). Every
# message it accepts is written to the folder as N.json (envelope, decoded
# headers, text). Recipients that begin with "rifiuta" are refused. Prints
# "pronto" once it listens and stops when its standard input closes.
import email, email.policy, json, os, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

cartella, porta, utente, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
tls = None
if len(sys.argv) > 6:
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(sys.argv[5], sys.argv[6])

def autentica(server, session, envelope, meccanismo, dati):
    login = dati.login.decode('utf-8', 'replace')
    with open(os.path.join(cartella, 'auth.log'), 'a', encoding='utf-8') as f:
        f.write('%s %s\n' % (meccanismo, login))
    # a refused login left unhandled, so that the server answers 535 at once
    # (handled=True would leave the client waiting for an answer)
    riuscito = login == utente and dati.password.decode('utf-8', 'replace') == password
    return AuthResult(success=riuscito, handled=riuscito)

class Gestore:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith('rifiuta'):
            return '550 Destinatario rifiutato'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(cartella) if f.endswith('.json')]) + 1
        m = email.message_from_bytes(envelope.content, policy=email.policy.default)
        testo = None
        for p in m.walk():
            if not p.is_multipart() and testo is None and p.get_content_type() == 'text/plain':
                testo = p.get_content()
        dati = {
            'mittente': envelope.mail_from, 'destinatari': envelope.rcpt_tos, 'autenticato': bool(session.authenticated),
            'From': str(m['From']), 'To': str(m['To']), 'Subject': str(m['Subject']),
            'tipo': m.get_content_type() if not m.is_multipart() else [p.get_content_type() for p in m.walk()],
            'testo': testo,
        }
        with open(os.path.join(cartella, '%d.json' % n), 'w', encoding='utf-8') as f:
            json.dump(dati, f, ensure_ascii=False)
        return '250 Messaggio accettato'

controller = Controller(Gestore(), hostname='127.0.0.1', port=porta, authenticator=autentica,
                        auth_require_tls=tls is not None, auth_required=True, tls_context=tls)
controller.start()
print('pronto', flush=True)
sys.stdin.read()
controller.stop()
