#pragma once
// Fixtures of the documents' tests: a window's context on a fresh archive with
// the day of insertion fixed, a third party with its own attachment, and
// readers of what the archive holds.
#include <QFile>
#include <QString>
#include <QVariant>

#include "Installazione.h"
#include "NumerazioneConcorrente.h"
#include "document_data/DataModuleDocumenti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

inline const QString ErroreInserimento = QStringLiteral("Errore interno: impossibile inserire un nuovo record");
inline const QString ErroreCalcolo =
    QStringLiteral("Errore interno durante il calcolo degli imponibili e delle imposte");
inline const QString TroppeAliquote = QStringLiteral("Attenzione: superato il numero massimo di aliquote gestibili");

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

    // Committed at once by another attachment.
    void esegui(const QString &sql) { inst.SQLArchivio(sql); }
    // The default transaction restarted, as a form does before it reads
    // what others committed.
    void rinfresca()
    {
        tx()->IBTransaction1->Commit();
        tx()->IBTransaction1->StartTransaction();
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
    void impostazione(const QString &nome, const QString &v)
    {
        ASSERT_TRUE(tx()->SettaValoreTabX(nome, v, false));
    }
    QString erroreSql()
    {
        QFile f(inst.dir.path() + QStringLiteral("/Errore.sql"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace curavel::test
