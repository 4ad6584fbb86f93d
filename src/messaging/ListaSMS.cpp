// The list of messages that the web site sends: lista.xml, its upload by FTP
// and the call of the site's script.
// curavel-aree: finestre (writes into the window's text box (QPlainTextEdit))
#include <QPlainTextEdit>
#include <QSaveFile>
#include <memory>
#include <stdexcept>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Utilita.h"
#include "messaging/CodificaAnsi.h"
#include "messaging/DataModuleSMS.h"
#include "messaging/QelWebForm.h"

namespace curavel {

namespace {

// A value inside the list: the characters that would end an element or an
// attribute written as entities, so the site can always read the file.
QString xml(const QString &valore)
{
    QString r;
    r.reserve(valore.size());
    for (const QChar c : valore) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        default: r += c;
        }
    }
    return r;
}

} // namespace

QString TDataModuleSMS::GeneraXMLInvio(const QList<MessaggioLista> &messaggi, TestiLista testi)
{
    TTabXForm *tx = dm_->TabX();
    const bool restituiti = testi == TestiLista::Restituiti;
    auto valore = [restituiti](const QString &v) { return xml(restituiti ? AcutoInApostrofo(v) : v); };
    const QString mittente = valore(Impostazione::Testo(tx, Chiave::MittenteSMS));
    const QString oggetto = valore(Impostazione::Testo(tx, Chiave::OggettoSMS));
    // prefix and suffix always as stored
    const QString prefisso = xml(Impostazione::Testo(tx, Chiave::PrefissoSMS));
    const QString suffisso = xml(Impostazione::Testo(tx, Chiave::SuffissoHostingSMS));

    QString testo = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<lista>\r\n");
    for (const MessaggioLista &m : messaggi) {
        testo += QStringLiteral("<messaggio tipo=\"sms\" from=\"") + mittente + QStringLiteral("\">\r\n");
        testo += QStringLiteral("<oggetto>") + oggetto + QStringLiteral("</oggetto>\r\n");
        testo += QStringLiteral("<testo>") + valore(m.testo) + QStringLiteral("</testo>\r\n");
        testo += QStringLiteral("<contatti prefisso=\"") + prefisso + QStringLiteral("\" suffisso=\"") + suffisso +
                 QStringLiteral("\">\r\n");
        testo += QStringLiteral("<contatto nome=\"") + valore(m.nome) + QStringLiteral("\">") + xml(m.numero) +
                 QStringLiteral("</contatto>\r\n");
        testo += QStringLiteral("</contatti>\r\n</messaggio>\r\n");
    }
    testo += QStringLiteral("</lista>\r\n");

    // the setting's text followed directly by the name, written whole or not at all
    const QString file = Impostazione::Testo(tx, Chiave::DirectoryEsportazioneSMS) + QStringLiteral("lista.xml");
    const QByteArray dati = TestoWindows1252(testo);
    QSaveFile f(file);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit())
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1").arg(file).toStdString());
    return file;
}

bool TDataModuleSMS::InvioSMS(QPlainTextEdit *log, const QString &nomeFile)
{
    TTabXForm *tx = dm_->TabX();
    // one transfer form for the call, freed on every way out
    std::unique_ptr<TQelWebForm> web(new TQelWebForm(dm_));
    web->UserFTP = Impostazione::Testo(tx, Chiave::UserFTP);
    web->PwdFTP = Impostazione::Testo(tx, Chiave::PwdFTP);
    web->HostHttpFTP = Impostazione::Testo(tx, Chiave::HostHttpFTP);
    web->HostFTP = Impostazione::Testo(tx, Chiave::HostFTP);
    web->TipoFTP = Impostazione::Testo(tx, Chiave::TipoFTP) == QLatin1String("1") ? 1 : 0;
    web->Passivo = web->TipoFTP == 1 && Impostazione::Attiva(tx, Chiave::PassivoFTP);
    const QString remota = Impostazione::Testo(tx, Chiave::DestinazFileSMS);

    const bool connesso = web->Connetti(log);
    bool caricati = false;
    if (connesso) {
        // a folder that engine 0 could not enter leaves the files outside the
        // site's reach: they are uploaded, as ever, but not counted as stored
        const bool cartella = web->CambiaDir(remota, log);
        const QString locale = Impostazione::Testo(tx, Chiave::DirectoryEsportazioneSMS);
        caricati = web->InviaFiles(locale, nomeFile, log) && cartella;
    }
    web->Disconnetti(log);
    if (!connesso)
        return false;
    // a failing call throws to the window
    web->EseguiPhp(Impostazione::Testo(tx, Chiave::AcqFileSMS));
    return caricati;
}

} // namespace curavel
