/*
 * Feeds the same four rows to both windows, so one set of helpers serves tests on either fixture.
 * A test hands apri a function; the fixture opens and shows the window, runs the function on it
 * and then checks the dialog script. Inside that function some helpers move through the field grid
 * and change it, and others read the answer grid back as plain strings for comparison.
 */
#pragma once
// The two query windows on an invoice-like table: in the archive (through
// the full entry, on its private connection) and as a Paradox table made
// here. The helpers drive them as the user does.
#include <QAbstractItemModel>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "Installazione.h"
#include "PartiQuery.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FinestraQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel::test {

// Clicking a disabled button does nothing in Qt, so the state is asserted first. The assertion
// leaves only this helper: the calling test goes on.
inline void clic(QPushButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

// The cast picks the Qt::Key overload: a bare int would convert to char, and Key_F3 (0x01000032)
// would arrive as the character '2'.
inline void tasto(QWidget *w, int k) { QTest::keyClick(w, Qt::Key(k)); }

// The current field-grid row moved to the named field.
inline void riga(TQueryForm &f, const QString &nome)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
}

// A field absent from the grid gives "(manca)", so it can't be mistaken for one whose condition is
// empty. The current row stays where it is.
inline QString condizione(const TQueryForm &f, const QString &nome)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    return i < 0 ? QStringLiteral("(manca)") : f.Griglia().Riga(i).Condizione;
}

// Types a condition into a row's cell.
inline void scrivi(TQueryForm &f, const QString &nome, const QString &testo)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
    ASSERT_TRUE(ModelloCampi(f)->setData(ModelloCampi(f)->index(i, TModelloGriglia::ColCondizione), testo));
}

// Only these fields shown, in the grid's order.
inline void mostra(TQueryForm &f, const QStringList &campi)
{
    // F3 acts on the current row and flips it, so each field row is made current first and the key
    // is sent only when its state differs from the wanted one; a second call with the same list
    // changes nothing. Names in `campi` that the grid lacks are passed over silently.
    for (int i = 0; i < f.Griglia().Conta(); ++i)
        if (RigaCampo(f.Griglia().Riga(i).Mostra)) {
            f.VaiARiga(i);
            const bool voluto = campi.contains(f.Griglia().Riga(i).Nome);
            if ((f.Griglia().Riga(i).Mostra == Mostra::Mostrato) != voluto)
                tasto(GrigliaCampi(f), Qt::Key_F3);
        }
}

// The answer as the grid shows it, the columns in their places, joined by "|".
inline QStringList risposta(TQueryForm &f)
{
    QStringList out;
    QAbstractItemModel *m = GrigliaRisposta(f)->model();
    // rowCount covers only the rows fetched so far, so a long answer would be cut short without
    // this loop.
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList riga;
        for (int v = 0; v < m->columnCount(); ++v) {
            // From the place on screen to the model's column: with CODICE and CLIENTE shown a row
            // reads "F1|ROSSI", and "ROSSI|F1" once the two are swapped.
            const int c = GrigliaRisposta(f)->horizontalHeader()->logicalIndex(v);
            if (!GrigliaRisposta(f)->isColumnHidden(c))
                riga << m->index(r, c).data().toString();
        }
        out << riga.join('|');
    }
    return out;
}

// The field names come from CampiRisposta, indexed by the model's column, so that list must run
// parallel to the model's columns.
inline QStringList titoli(TQueryForm &f)
{
    QStringList out;
    for (int v = 0; v < GrigliaRisposta(f)->model()->columnCount(); ++v) {
        const int c = GrigliaRisposta(f)->horizontalHeader()->logicalIndex(v);
        if (!GrigliaRisposta(f)->isColumnHidden(c))
            out << f.CampiRisposta()[size_t(c)].Nome;
    }
    return out;
}

inline const char *g_creaFatture =
    "CREATE TABLE QFATT (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, CLIENTE VARCHAR(40), DATAFATTURA DATE, "
    "ORAREG TIMESTAMP, NUMERO INTEGER, QTA SMALLINT, PREZZO DOUBLE PRECISION, IMPORTO NUMERIC(15,2), "
    "NOTE BLOB SUB_TYPE 1)";

// CODICE, CLIENTE, DATAFATTURA, NUMERO, QTA, PREZZO, IMPORTO
struct Fattura {
    const char *codice, *cliente;
    QDate data;
    int numero, qta;
    // A QVariant, so that a row can have no price at all, as F3 does.
    QVariant prezzo;
    double importo;
};
// Each sort key gives its own order: by date F2, F1, F4, F3; by number F2, F3, F1, F4. As text, 10
// would come before 2.
inline const Fattura g_fatture[] = {
    {"F1", "ROSSI", QDate(2020, 3, 10), 3, 1, 7.9, 100.50},
    {"F2", "VERDI", QDate(2020, 1, 5), 1, 2, -7.9, 20.25},
    {"F3", "ROSSI", QDate(2021, 2, 1), 2, 3, QVariant(), 5.00},
    {"F4", "BIANCHI", QDate(2020, 12, 31), 10, 4, 2.5, 0.10},
};

class FinestraFirebird : public ConContesto {
protected:
    void SetUp() override
    {
        InstallaApritoriQuery();
        inst.SQLArchivio(g_creaFatture);
        for (const Fattura &x : g_fatture)
            inst.SQLArchivio(
                QStringLiteral("INSERT INTO QFATT VALUES ('%1', '%2', '%3', '%3 10:00:00', %4, %5, %6, %7, "
                               "NULL)")
                    .arg(x.codice, x.cliente, x.data.toString(Qt::ISODate))
                    .arg(x.numero)
                    .arg(x.qta)
                    .arg(x.prezzo.isNull() ? QStringLiteral("NULL") : QString::number(x.prezzo.toDouble()))
                    .arg(x.importo));
        // Last, so that the table and its rows are there before the window's context connects.
        ApriContesto();
    }
    void TearDown() override
    {
        GestoreQueryGriglia() = nullptr;
        FinestraQuery() = nullptr;
        ConContesto::TearDown();
    }
    // Opens the window on QFATT through the full entry, driving it with `azione`.
    void apri(const std::function<void(TQueryForm &)> &azione)
    {
        // Without this flag, an entry that returned without opening the window would pass the test
        // with none of its checks run.
        bool aperta = false;
        copione->Modale("IBLQueryForm", [&](QDialog *d) {
            aperta = true;
            auto *f = static_cast<TIBLQueryForm *>(d);
            f->show();
            azione(*f);
            return mrOk;
        });
        TTabXForm *t = dm->TabX();
        ApriQueryIBConnessione("QFATT", t->IBTransaction1(), t->IBDatabase1(), inst.bin, inst.temp, inst.ditta, false,
                               {}, 0);
        EXPECT_TRUE(aperta);
        VerificaCopione();
    }
};

class FinestraParadox : public ConCopione {
protected:
    // Declared before `fatture`, so the folder is removed only after the table object is
    // destroyed.
    QTemporaryDir dir;
    QString cartella;
    TabellaParadox fatture;

    void SetUp() override
    {
        InstallaApritoriQuery();
        cartella = dir.path() + '/';
        // The values follow the order of the field definitions below.
        std::vector<std::vector<QVariant>> righe;
        for (const Fattura &x : g_fatture)
            righe.push_back({QString::fromLatin1(x.codice), QString::fromLatin1(x.cliente), x.data, x.numero, x.qta,
                             x.prezzo, x.importo});
        TabellaParadox::Crea(cartella + "FATTURE.DB",
                             {{"CODICE", TipoCampoParadox::Alfa, 10},
                              {"CLIENTE", TipoCampoParadox::Alfa, 40},
                              {"DATAFATTURA", TipoCampoParadox::Data, 0},
                              {"NUMERO", TipoCampoParadox::Lungo, 0},
                              {"QTA", TipoCampoParadox::Breve, 0},
                              {"PREZZO", TipoCampoParadox::Numero, 0},
                              {"IMPORTO", TipoCampoParadox::Numero, 0}},
                             1, righe);
        fatture.Apri(cartella + "FATTURE.DB");
    }
    void TearDown() override
    {
        FinestraQuery() = nullptr;
        ConCopione::TearDown();
    }
    QString lavoro() const { return cartella + "LAVORO/"; }
    void apri(const std::function<void(TQueryForm &)> &azione)
    {
        TQelQueryForm f(nullptr, &fatture, lavoro(), cartella, "DITTA PROVA");
        f.show();
        azione(f);
        VerificaCopione();
    }
};

} // namespace curavel::test
