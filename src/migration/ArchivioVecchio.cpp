// curavel-aree: finestre (the migration has no data target: it runs under its window)
#include "migration/ArchivioVecchio.h"

#include <QDebug>
#include <QFileInfo>
#include <algorithm>

#include "foundation/ApriDatabase.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"

namespace curavel {

bool ApriArchivioVecchio(TTabXForm *tabX, QWidget *parent)
{
    IBDatabase *db = tabX->IBDatabase2();
    db->Close();
    const QString percorso = tabX->GetV(ChiaveContesto::ArchivioVintrelOld);
    if (percorso.isEmpty())
        return false;
    const int separatore = std::max(percorso.lastIndexOf('/'), percorso.lastIndexOf('\\'));
    const QString cartella = percorso.left(separatore + 1);
    IniFile ini(cartella + "dati.ini");
    const QString server = ini.ReadString(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"));
    // the box names the file and why: the setting to check is "Archivio Vintrel Old"
    if (server.isEmpty() && !QFileInfo(percorso).isFile()) {
        // curavel-aree: dialogo (the old archive's opening asks for it and says why it cannot)
        MessageDlg(QStringLiteral("Errore apertura archivio:\r\n%1: il file non esiste (controllare \"Archivio "
                                  "Vintrel Old\" in Personalizzazioni, pagina Percorsi).")
                       .arg(percorso),
                   TipoMsg::Error, mbOK, parent);
        return false;
    }
    // as the session's user, like every other archive: a server workstation
    // is given the clinic's own user, never the administrator's password
    if (const Esito apertura = TentaConnessione(
            db, percorso, server, ini.ReadString(QStringLiteral("CONFIG"), QStringLiteral("Lettera Disco Server")),
            QString(), QString(), parent, false);
        !apertura) {
        // curavel-aree: dialogo (the old archive's opening asks for it and says why it cannot)
        MessageDlg(QStringLiteral("Errore apertura archivio:\r\n") + apertura.Testo(), TipoMsg::Error, mbOK, parent);
        return false;
    }
    return true;
}

Esito ApriTabellaVecchia(TabellaParadox &t, const QString &cartella, const QString &file)
{
    return ApriTabellaVecchia(t, cartella, file, {}, {});
}

Esito ApriTabellaVecchia(TabellaParadox &t, const QString &cartella, const QString &file, const QStringList &campi,
                         const TabellaParadox::SceltaRighe &tieni)
{
    t.Chiudi();
    try {
        const QString percorso = PercorsoParadox(cartella, QString(), file);
        if (!QFileInfo(percorso).isFile())
            return Esito::Errore("file non trovato: " + percorso);
        if (tieni)
            t.ApriScelte(percorso, campi, tieni);
        else
            t.Apri(percorso);
        return {};
    } catch (const ParadoxError &e) {
        t.Chiudi();
        QString motivo = e.Messaggio();
        if (!motivo.isEmpty())
            motivo[0] = motivo.at(0).toLower();
        return Esito::Errore(motivo);
    }
}

bool TabellaPresente(IBDatabase *db, const QString &tabella)
{
    if (!db->Connected())
        return false;
    try {
        LetturaIsolata l(db);
        IBQuery &q = l.Apri({"SELECT * FROM RDB$RELATIONS", "WHERE RDB$RELATION_NAME=:NOME"}, {{"NOME", tabella}});
        return !q.Eof();
    } catch (const IBError &e) {
        // told by the caller as a table not found
        qWarning().noquote() << "Presenza della tabella" << tabella << "non verificata:" << e.Messaggio();
        return false;
    }
}

} // namespace curavel
