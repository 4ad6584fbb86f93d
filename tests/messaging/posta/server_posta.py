# A small SMTP server for the tests, on loopback: every message it accepts is
# written to the folder given, as N.eml (as received) and N.json (envelope,
# decoded headers, the message's content type, text and attachments saved
# beside it). Recipients that
# begin with "rifiuta" are refused. Prints "pronto" once it listens and stops
# when its standard input closes.
import asyncio, email, email.policy, json, os, sys
from aiosmtpd.controller import Controller

cartella, porta = sys.argv[1], int(sys.argv[2])

class Gestore:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith('rifiuta'):
            return '550 Destinatario rifiutato'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(cartella) if f.endswith('.eml')]) + 1
        with open(os.path.join(cartella, '%d.eml' % n), 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        m = email.message_from_bytes(envelope.content, policy=email.policy.default)
        allegati, testo = [], None
        for i, p in enumerate(m.walk()):
            if p.is_multipart():
                continue
            if p.get_filename():
                nome = os.path.join(cartella, '%d-%d-%s' % (n, i, p.get_filename()))
                with open(nome, 'wb') as f:
                    f.write(p.get_payload(decode=True))
                allegati.append({'nome': p.get_filename(), 'tipo': p.get_content_type(), 'file': nome})
            elif testo is None and p.get_content_type() == 'text/plain':
                testo = p.get_content()
        dati = {
            'mittente': envelope.mail_from, 'destinatari': envelope.rcpt_tos,
            'From': str(m['From']), 'To': str(m['To']), 'Cc': str(m['Cc'] or ''),
            'Subject': str(m['Subject']), 'Bcc': str(m['Bcc'] or ''),
            'intestazioni': [k for k in m.keys()], 'testo': testo, 'allegati': allegati,
            'tipo': m.get_content_type(),
        }
        with open(os.path.join(cartella, '%d.json' % n), 'w', encoding='utf-8') as f:
            json.dump(dati, f, ensure_ascii=False)
        return '250 Messaggio accettato'

controller = Controller(Gestore(), hostname='127.0.0.1', port=porta)
controller.start()
print('pronto', flush=True)
sys.stdin.read()
controller.stop()
