#pragma once
// What the tests of chained queries share: a data folder with a clients
// table written by the test, a work folder, the Paradox query window opened
// on it (in history mode or not), the history read back, the advanced menu
// and the keys driven as a user would.
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "Installazione.h"
#include "PartiQuery.h"
#include "platform/Dialoghi.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/CatenaRisposte.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"
#include "query/StoricoQuery.h"

namespace curavel::test {

struct Riga {
    int numero;
    QString nome;
    int mostra;
    QString condizione;
    friend bool operator==(const Riga &, const Riga &) = default;
};

inline void PrintTo(const Riga &r, std::ostream *os)
{
    *os << r.numero << '/' << r.nome.toStdString() << '/' << r.mostra << '/' << r.condizione.toStdString();
}

inline std::vector<Riga> storico(const QString &file, int c1, double c2)
{
    std::vector<Riga> out;
    for (const RigaGriglia &r : LeggiInterrogazione(file, {c1, c2}))
        out.push_back({r.Numero, r.Nome, r.Mostra, r.Condizione});
    return out;
}

inline std::vector<Riga> griglia(const TQueryForm &f)
{
    std::vector<Riga> out;
    for (const RigaGriglia &r : f.Griglia().Righe())
        out.push_back({r.Numero, r.Nome, r.Mostra, r.Condizione});
    return out;
}

inline void scriviStorico(const QString &file, int c1, double c2, const std::vector<Riga> &righe)
{
    if (!TabellaParadox::Esiste(file))
        CreaTabStoInt(file);
    std::vector<RigaGriglia> g;
    for (const Riga &r : righe)
        g.push_back({r.numero, r.nome, r.mostra, r.condizione});
    ScriviInterrogazione(file, {c1, c2}, g);
}

// The values of a table's column, in its order.
inline QStringList colonna(const QString &file, const QString &campo)
{
    TabellaParadox t;
    t.Apri(file);
    QStringList out;
    const int c = t.IndiceCampo(campo);
    for (int r = 0; r < t.RecordCount(); ++r)
        out << t.TestoRiga(r, c);
    return out;
}

inline void clic(QPushButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

inline void tasto(QWidget *w, int k) { QTest::keyClick(w, Qt::Key(k)); }

// A condition typed into a row's cell.
inline void scrivi(TQueryForm &f, const QString &nome, const QString &condizione)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
    ASSERT_TRUE(ModelloCampi(f)->setData(ModelloCampi(f)->index(i, TModelloGriglia::ColCondizione), condizione));
}

// F3 on a field: shown becomes hidden and back.
inline void alterna(TQueryForm &f, const QString &nome)
{
    const int i = f.Griglia().IndiceDiNome(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    f.VaiARiga(i);
    tasto(Parte<QTableView>(f, "DBGrid1"), Qt::Key_F3);
}

// The answer's column, as text, row by row.
inline QStringList risposta(TQueryForm &f, const QString &campo)
{
    QStringList out;
    const int c = f.IndiceCampoRisposta(campo);
    for (int r = 0; r < f.ContaRisposta(); ++r)
        out << (c < 0 ? QStringLiteral("?") : TestoMostrato(f, r, c));
    return out;
}

class ConCartelle : public ConCopione {
protected:
    QTemporaryDir dir;
    QString radice, precedente;
    std::unique_ptr<TabellaParadox> clienti;

    void SetUp() override
    {
        TabellaParadox::SetAttesaBlocco(200);
        InstallaApritoriQuery();
        radice = dir.path() + "/";
        precedente = QDir::currentPath();
        QDir::setCurrent(radice);
        QDir().mkpath(dati());
        QDir().mkpath(lavoro());
        CreaClienti(dati() + "CLIENTI.DB", {{"001", "ROSSI MARIO", "ROMA", 40},
                                            {"002", "BIANCHI ANNA", "MILANO", 25},
                                            {"003", "VERDI LUCA", "ROMA", 33},
                                            {"004", "NERI PAOLA", "ROMA", 51},
                                            {"005", "GIALLI UGO", "TORINO", 62}});
        clienti = std::make_unique<TabellaParadox>();
        clienti->Apri(dati() + "CLIENTI.DB");
    }
    void TearDown() override
    {
        clienti.reset();
        QDir::setCurrent(precedente);
        ConCopione::TearDown();
    }

    struct Cliente {
        QString codice, nome, citta;
        int eta;
    };
    static void CreaClienti(const QString &file, const std::vector<Cliente> &righe)
    {
        std::vector<std::vector<QVariant>> valori;
        for (const Cliente &c : righe)
            valori.push_back({c.codice, c.nome, c.citta, c.eta});
        TabellaParadox::Crea(file,
                             {{"CODICE", TipoCampoParadox::Alfa, 5},
                              {"NOME", TipoCampoParadox::Alfa, 20},
                              {"CITTA", TipoCampoParadox::Alfa, 20},
                              {"ETA", TipoCampoParadox::Breve, 0}},
                             1, std::move(valori));
    }

    QString dati() const { return radice + "DATI/"; }
    QString lavoro() const { return radice + "LAVORO/"; }
    QString stoint() const { return FileStoInt(dati()); }
    QString stoasp() const { return FileStoAsp(dati()); }
    QString rispsucc(int n) const { return lavoro() + "QUERY/RISPTMP/RISPSUCC/" + NomeRispostaSuccessiva(n); }

    // The window on CLIENTI, shown; in history mode under the look-ups' key unless told otherwise.
    std::unique_ptr<TQelQueryForm> finestra(bool storico = true, int c1 = 1000, double c2 = 2)
    {
        auto f = std::make_unique<TQelQueryForm>(nullptr, clienti.get(), lavoro(), lavoro(), "STUDIO");
        f->Stato().ModalitaStorico = storico;
        f->Stato().Codice1Storico = c1;
        f->Stato().Codice2Storico = c2;
        f->Impostazioni().CartellaDati = dati();
        f->show();
        return f;
    }

    // A command of the advanced menu, by its button's name.
    // The messages that follow it are answered in order.
    void menu(TQueryForm &f, const QString &pulsante, const std::vector<std::pair<QString, int>> &poi = {})
    {
        copione->Modale("ElabAvanForm", [pulsante](QDialog *d) {
            auto *b = d->findChild<QPushButton *>(pulsante);
            EXPECT_NE(b, nullptr) << pulsante.toStdString();
            if (b)
                b->click();
            return mrOk;
        });
        for (const auto &[testo, risposta] : poi)
            copione->Messaggio(testo, risposta);
        clic(Parte<QPushButton>(f, "ButtonElabAvanzate"));
    }
};

} // namespace curavel::test
