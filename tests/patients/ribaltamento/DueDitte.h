#pragma once
// Two company archives of one installation: the current one and the
// alternative one, connected as the agenda connects it.
#include <QString>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

// One statement on any archive file, committed.
inline void EseguiSu(const QString &file, const QString &sql)
{
    IBDatabase db;
    db.DatabaseName = file;
    db.Open();
    TransazionePropria tr(nullptr, &db);
    IBQuery q(nullptr, &db, &tr);
    q.ParamCheck = false;
    q.SQL = {sql};
    q.ExecSQL();
    tr.Commit();
}

class DueDitte : public ConContesto {
protected:
    QString alt;
    int tabx_ = 1;

    void SetUp() override
    {
        alt = inst.host + "dati/alternativo.fdb";
        CreaDatabase(alt, SchemiArchivio());
        Imposta("ArchivioAlt", alt);
        Imposta("AbilitaArchiviAlt", "1");
    }
    // A global setting of the current archive; before the context opens.
    void Imposta(const QString &nome, const QString &valore)
    {
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3')")
                             .arg(tabx_++)
                             .arg(nome, valore));
    }
    void Apri()
    {
        ApriContesto();
        MostraEsito(dm->ConnettiArchivioAlt());
        ASSERT_TRUE(dm->TabX()->IBDatabase2()->Connected());
    }
    // The archive file of one side: true for the alternative one.
    QString Archivio(bool alternativo) const { return alternativo ? alt : inst.archivio; }
    void Cliente(bool alternativo, const QString &valori)
    {
        EseguiSu(Archivio(alternativo),
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, DATANASCITA, CITTA) VALUES (" + valori + ")");
    }
};

} // namespace curavel::test
