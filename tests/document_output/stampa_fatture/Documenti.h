#pragma once
// The invoice print form over documents written straight into a fresh
// installation: documents of the five kinds, their rows, settings, and the
// print tables read back.
#include <QString>
#include <memory>

#include "Installazione.h"
#include "document_data/TipiDocumento.h"
#include "document_output/StFattureForm.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

class StampaFatture : public ConContesto {
protected:
    std::unique_ptr<TStFattureForm> f;
    int tabx = 500;

    void SetUp() override { FormatiLibreria().ImpostaFormatiLibreria(); }
    void TearDown() override
    {
        chiudi();
        ConContesto::TearDown();
    }
    // The form freed as a direct-print caller does: its tables dropped first.
    void chiudi()
    {
        if (f) {
            f->EliminaTabelle();
            f.reset();
        }
    }
    static const DescrittoreDocumento &tipo(int t) { return *Descrittore(t); }
    // A TABX setting, global or of user 1: written by the window's own
    // context once it is open, straight into the archive before.
    void impostazione(const QString &nome, const QString &valore, bool perUtente = false)
    {
        if (contesto) {
            ASSERT_TRUE((*contesto->CellaTabX)->SettaValoreTabX(nome, valore, perUtente));
            return;
        }
        inst.SQLArchivio(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (%1, '%2', '%3', %4)")
                             .arg(++tabx)
                             .arg(nome, valore, perUtente ? QStringLiteral("'1'") : QStringLiteral("NULL")));
    }
    void documento(int t, int id, const QString &colonne = {}, const QString &valori = {})
    {
        inst.SQLArchivio(
            QStringLiteral("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, TIPOIVA%2) VALUES (%3, '2025-03-14', "
                           "'00042', 0%4)")
                .arg(tipo(t).Testata(), colonne.isEmpty() ? QString() : "," + colonne)
                .arg(id)
                .arg(valori.isEmpty() ? QString() : "," + valori));
    }
    // n rows "Riga 1".."Riga n", numbered from 10 by 10, amount = row number.
    void righe(int t, int id, int n)
    {
        if (n > 0)
            inst.SQLArchivio(
                QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                               "INSERT INTO %2 (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                               "VALUES (%3, :I * 10, 1, 'Riga ' || :I, :I, :I); I = I + 1; END END")
                    .arg(n)
                    .arg(tipo(t).Righe())
                    .arg(id));
    }
    TStFattureForm &apri(int t, int id)
    {
        if (!contesto)
            ApriContesto();
        f = std::make_unique<TStFattureForm>(nullptr, contesto->CellaDataModule, QString::number(id), t);
        return *f;
    }
    // Rows read on the window's own connection once it is open: another
    // attachment that has read a print table would keep it from being dropped.
    QList<QVariantList> leggi(const QString &sql)
    {
        if (!contesto)
            return LeggiRighe(inst.archivio, sql);
        TTabXForm *t = *contesto->CellaTabX;
        TransazionePropria tr(nullptr, t->IBDatabase1());
        tr.StartTransaction();
        QList<QVariantList> r;
        {
            IBQuery q(nullptr, t->IBDatabase1(), &tr);
            q.SQL = {sql};
            q.Open();
            for (; !q.Eof(); q.Next()) {
                QVariantList v;
                for (int i = 0; i < q.FieldCount(); ++i)
                    v << q.Fields(i).Value();
                r << v;
            }
        }
        tr.Commit();
        return r;
    }
    int conta(const QString &sql) { return int(leggi(sql).size()); }
    int tabelleStampa()
    {
        return conta("SELECT * FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER'");
    }
    int righeStampa()
    {
        return conta("SELECT * FROM " + f->TabellaTestate()) + conta("SELECT * FROM " + f->TabellaRighe());
    }
};

} // namespace curavel::test
