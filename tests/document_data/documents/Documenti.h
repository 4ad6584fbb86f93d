#pragma once
// Fixtures of the documents' tests: a window's context on a fresh archive with
// the day of insertion fixed, a third party with its own attachment, and
// readers of what the archive holds.
#include <QFile>
#include <QString>
#include <QVariant>

#include "Installazione.h"
#include "NumerazioneConcorrente.h"
#include "ProprietarioContesto.h"
#include "document_data/DataModuleDocumenti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

inline const QString ErroreInserimento = QStringLiteral("Errore interno: impossibile inserire un nuovo record");
inline const QString ErroreCalcolo =
    QStringLiteral("Errore interno durante il calcolo degli imponibili e delle imposte");
inline const QString TotaliContesi =
    QStringLiteral("Il documento è stato modificato da un altro operatore: i totali non sono stati ricalcolati. "
                   "Riaprire il documento e ripetere l'operazione.");
inline const QString TroppeAliquote = QStringLiteral("Attenzione: superato il numero massimo di aliquote gestibili");

// An operation's outcome in one text: "sì" or "no", then what it gives its
// caller to show, "errore: <text>" or "avviso: <text>". The operations show
// nothing themselves: the script of dialogs sees only their questions.
inline QString Resoconto(const EsitoDocumento &e)
{
    QString r = e ? QStringLiteral("sì") : QStringLiteral("no");
    if (const auto &m = e.Messaggio())
        r += (m->genere == Segnalazione::Genere::Errore ? QStringLiteral(", errore: ") : QStringLiteral(", avviso: ")) +
             m->testo;
    return r;
}

// A question of an operation asked as the windows ask it, through the dialogs
// service, where the script answers it.
inline const Domanda ChiediAllOperatore = [](const QString &domanda) { return Conferma(domanda); };

class DocumentiTest : public ConContesto {
protected:
    // a day well inside a year, unless a test says otherwise
    QDate oggi{2025, 3, 10};

    void SetUp() override
    {
        // user 2: OP1 is told apart from the flags
        ApriContesto(2);
        doc().Oggi = [this] { return oggi; };
    }

    TDataModuleDocumenti &doc() { return Documenti(dm); }
    TTabXForm *tx() { return dm->TabX(); }
    // the context's writes, the unit of work of a window that owns it
    IBTransaction *scritture() { return tx()->IBTransaction1(); }

    // Committed at once by another attachment.
    void esegui(const QString &sql) { inst.SQLArchivio(sql); }
    // The default transaction restarted, as a form does before it reads
    // what others committed.
    void rinfresca()
    {
        Propria(tx()->IBTransaction1())->Commit();
        Propria(tx()->IBTransaction1())->StartTransaction();
    }
    QVariant valore(const QString &sql) { return LeggiValore(inst.archivio, sql); }
    // A value as text: "NULL", amounts with two decimals.
    QString testo(const QString &sql)
    {
        const QVariant v = valore(sql);
        if (v.isNull())
            return QStringLiteral("NULL");
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'f', 2);
        return v.toString();
    }
    qint64 generatore(const QString &nome)
    {
        return valore(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(nome)).toLongLong();
    }
    void impostazione(const QString &nome, const QString &v) { ASSERT_TRUE(tx()->SettaValoreTabX(nome, v, false)); }
    QString erroreSql()
    {
        QFile f(inst.dir.path() + QStringLiteral("/Errore.sql"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace curavel::test
