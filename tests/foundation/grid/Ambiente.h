/*
 * Test scaffolding that builds a throwaway Firebird archive for each test and opens a grid on it
 * inside a real, shown form. The fixture creates the tables in a temporary folder and adds helpers
 * that run SQL in transactions of their own. The host wires query, transaction and grid together,
 * opens the list on construction and saves the grid's layout on destruction. That layout goes
 * through the database, so a later host with the same user and situation starts from it unless the
 * test clears STOASP1.
 */
#pragma once
// A main archive with the grid tables and a small patients table, and a hosting
// form that follows the grid's protocol.
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "Installazione.h"
#include "foundation/RVMGrid.h"
#include "platform/IBDatabase.h"

// Readable texts in the failure messages.
namespace curavel::test {

// Segno and Opzioni write 511 literally in their SQL, so the two must change together.
constexpr int progetto = 511;
constexpr int situazioneClienti = 7;

// The hosting form of a grid: base statement, the query's handlers as the
// system's forms write them, the search events that keep them out of the way.
struct Ospite {
    // Declaration order matters: q is built on tr, so tr comes first, and form, which owns the
    // grid as its Qt parent, is destroyed last.
    QWidget form;
    TRVMGrid *grid;
    TransazionePropria tr;
    IBQuery q;
    QStringList base;

    Ospite(IBDatabase &db, int utente, QStringList sqlBase, bool piccola = true, int situazione = situazioneClienti,
           const QString &nomeTabella = "PAZIENTI")
        : tr(nullptr, &db), q(nullptr, &db, &tr), base(std::move(sqlBase))
    {
        auto *l = new QVBoxLayout(&form);
        grid = new TRVMGrid(&form);
        grid->setObjectName("Griglia");
        l->addWidget(grid);
        grid->CodiceProgetto = progetto;
        grid->Situazione = situazione;
        grid->Utente = utente;
        grid->NomeTabella = nomeTabella;
        grid->SetSorgenteDati(&q);
        grid->TabellaPiccola = piccola;
        // While a search runs Tag is 1, and the SQL it has put in the query must survive the
        // reopening; otherwise the statement restarts from base and the stored layout is applied
        // to it.
        grid->BeforeOpen = [this] {
            if (grid->Tag != 1) {
                q.SQL = base;
                grid->SQLIniziale = q.SQL;
                grid->CaricaAspettoGriglia();
            }
        };
        // Saves the layout only on an ordinary close of an open query, not on one made by a search
        // or while a restore is under way.
        grid->BeforeClose = [this] {
            if (grid->Tag != 1 && q.Active() && !grid->RipristinoInCorso())
                grid->SalvaAspettoGriglia();
        };
        grid->OnInizioRicerca = [this] { grid->Tag = 1; };
        grid->OnFineRicerca = [this] { grid->Tag = 0; };
        form.resize(900, 500);
        form.show();
        // Opens last, since opening runs the handlers and needs the properties set above.
        grid->Apri();
    }
    ~Ospite()
    {
        // Saved while query and transaction still exist; the commit is conditional because a test
        // may have ended the transaction itself.
        grid->SalvaAspettoGriglia();
        q.Close();
        if (tr.Active())
            tr.Commit();
    }

    int Colonna(const QString &nome) const { return grid->Modello()->ColonnaPerNome(nome); }
    QString Campo(int c) const { return grid->Modello()->NomeCampo(c); }
    // The values of one field, row by row as the query gives them.
    QStringList Valori(const QString &campo)
    {
        QStringList v;
        const int f = q.IndiceCampo(campo);
        for (int r = 0; r < q.RecordCount(); ++r)
            v << q.ValoreRiga(r, f).toString();
        return v;
    }
    QStringList Nomi() { return Valori("NOME"); }
    // Counts the whole list, not the rows shown: with 3006 patients it gives 3006 while the model
    // holds fewer than 1000.
    int Righe() { return q.RecordCount(); }
    // Lines of the query's SQL after the base statement.
    QStringList Aggiunte() const { return q.SQL.mid(base.size()); }

    QPoint CentroTitolo(int colonna) const
    {
        QHeaderView *h = grid->horizontalHeader();
        // Viewport coordinates, as the mouse event needs: a section starting at 100 and 80 wide
        // gives x = 140.
        return {h->sectionViewportPosition(colonna) + h->sectionSize(colonna) / 2, h->height() / 2};
    }
    // A second double click on the same title turns the sort descending; with Ctrl the column
    // joins the sort instead of replacing it.
    void DoppioClicTitolo(const QString &campo, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, m, CentroTitolo(Colonna(campo)));
    }
    void Seleziona(const QString &campo) { grid->setCurrentIndex(grid->Modello()->index(0, Colonna(campo))); }
};

class Archivio : public ConCopione {
protected:
    // Declared before db, so the folder is removed only after the database object is gone.
    QTemporaryDir dir;
    IBDatabase db;

    void SetUp() override
    {
        const QString percorso = dir.filePath("archivio.fdb");
        CreaDatabase(percorso, SchemiArchivio());
        db.DatabaseName = percorso;
        db.Params = {"user_name=SYSDBA", "lc_ctype=UTF8"};
        db.Open();
        // The trigger adds a row to SCRITTURE for each insert into STOASP1; SET TERM lets its body
        // contain semicolons.
        EseguiScriptSQL(db, "CREATE TABLE PAZIENTI (CODICE VARCHAR(6) NOT NULL, NOME VARCHAR(40), ETA INTEGER,\n"
                            "  NASCITA DATE, IMPORTO NUMERIC(9,2), NOTE BLOB SUB_TYPE 1,\n"
                            "  CONSTRAINT PK_PAZIENTI PRIMARY KEY (CODICE));\n"
                            "CREATE INDEX PAZIENTI_NOME ON PAZIENTI (NOME);\n"
                            "CREATE TABLE SCRITTURE (N INTEGER);\n"
                            "SET TERM ^ ;\n"
                            "CREATE TRIGGER STOASP1_CONTA FOR STOASP1 AFTER INSERT AS\n"
                            "BEGIN INSERT INTO SCRITTURE (N) VALUES (1); END^\n"
                            "SET TERM ; ^\n");
        // Inserted out of key order, so a list sorted by CODICE differs from the order of writing:
        // 000003 comes first here but third by key.
        const char *righe[] = {
            "('000003', 'BIANCHI LUCA', 25, '1999-02-15', 12.50, 'nota breve')",
            "('000001', 'ROSSI MARIO', 40, '1984-03-05', 100.00, NULL)",
            "('000002', 'rossini anna', 30, '2024-01-31', 7.25, 'altra NOTA')",
            // stored as the system stores a typed apostrophe
            "('000004', 'D´AMICO PIA', 50, '2024-02-10', 0, NULL)",
            "('000005', 'VERDI ROSA', 60, '2024-02-28', 30, NULL)",
            "('000006', 'O´HARA ´ OR ´1´=´1', 70, '2024-03-01', 1, NULL)",
        };
        for (const char *r : righe)
            Esegui(QString("INSERT INTO PAZIENTI (CODICE, NOME, ETA, NASCITA, IMPORTO, NOTE) VALUES ") + r);
    }
    void TearDown() override
    {
        db.Close();
        ConCopione::TearDown();
    }

    // Commits before returning, so a host's read-committed transaction can see the change at its
    // next statement.
    void Esegui(const QString &sql)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.ExecSQL();
        tr.Commit();
    }
    // First field of the first row; no row and a NULL field both come back as a null QVariant.
    QVariant Valore(const QString &sql)
    {
        TransazionePropria tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {sql};
        q.Open();
        QVariant v = q.Eof() ? QVariant() : q.Fields(0).Value();
        q.Close();
        tr.Commit();
        return v;
    }
    // Counts inserts only: updating or deleting STOASP1 rows leaves the number as it was.
    int Scritture() { return Valore("SELECT COUNT(*) FROM SCRITTURE").toInt(); }
    // ORDINAMENTO of a stored column (null when not sorted or absent).
    QVariant Segno(int utente, const QString &campo, int situazione = situazioneClienti)
    {
        return Valore(QString("SELECT ORDINAMENTO FROM STOASP1 WHERE CODICEPROGETTO = 511 AND CODICESITUAZIONE = %1"
                              " AND CODICEUTENTE = %2 AND NOMECAMPO = '%3'")
                          .arg(situazione)
                          .arg(utente)
                          .arg(campo));
    }
    void Opzioni(int utente, int timer, int sempre, int coloreOrd = 0)
    {
        // The placeholders don't follow the parameter order: Opzioni(1, 1, 0) writes (1, 511, 0,
        // 0, 0, 1, 0), coloreOrd coming before timer and sempre.
        Esegui(QString("INSERT INTO SETGRID (CODICEUTENTE, CODICEPROGETTO, COLORERECORDSELEZ, COLORECAMPIINDIC,"
                       " COLORECAMPOORD, ABILITATIMERRIC, ABILITARICF5SEMPRE) VALUES (%1, 511, 0, 0, %2, %3, %4)")
                   .arg(utente)
                   .arg(coloreOrd)
                   .arg(timer)
                   .arg(sempre));
    }
};

} // namespace curavel::test
