// The two entries of the sports-medicine program, called by name as that
// program does: the visit's invoice of each kind with its row, stamp rows,
// totals and stamp duty; the refusals before anything is written; a failure
// forced at each write leaving no document and no gap; the print and its preview.
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "document_output/StFattureForm.h"
#include "foundation/ProtocolloEditazione.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using FunzInserisci = int (*)(int, int, int, const char *, const char *, const char *, const char *, double, double);
using FunzStampa = int (*)(int, int, int, const char *, int);

const QString NonEmessa = "La fattura non è stata emessa.";

class MedicinaSportiva : public ConCopione {
protected:
    Installazione inst;
    FunzInserisci inserisci = reinterpret_cast<FunzInserisci>(dlsym(RTLD_DEFAULT, "InserisciFtMedSport"));
    FunzStampa stampa = reinterpret_cast<FunzStampa>(dlsym(RTLD_DEFAULT, "StFtMedSport"));

    void SetUp() override
    {
        ASSERT_NE(inserisci, nullptr);
        ASSERT_NE(stampa, nullptr);
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('D´A', 'D''ANGELO LUCIA')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TRAGSOC, NOTE) VALUES ('P1', 'VERDI ANNA', '1', "
                 "'copie <NCOPIEFT 3>')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'NERI LUCA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'VIS', "
                 "'Visita sportiva')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P2', 'VIS', "
                 "'Visita sportiva')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
    int visita(int tipo, const char *professionista = "P1", const char *cliente = "C1", double importo = 12.5,
               const char *prestazione = "VIS", double percentuale = 0)
    {
        return inserisci(1, 3, tipo, professionista, cliente, prestazione, "Visita d'idoneità", importo, percentuale);
    }
    int documenti()
    {
        return ContaRighe(inst.archivio, "SELECT ID FROM FATTURE") +
               ContaRighe(inst.archivio, "SELECT ID FROM FTPROF") +
               ContaRighe(inst.archivio, "SELECT IDFATTURA FROM RIGHE") +
               ContaRighe(inst.archivio, "SELECT IDFATTURA FROM RFTPROF");
    }
    QString parametro(const QString &nome)
    {
        return LeggiValore(inst.host + "user/user.fdb",
                           "SELECT VALORE FROM TABPLIMBAR WHERE UTENTE='1' AND PARAMETRO='" + nome +
                               "' ORDER BY PROGRESSIVO DESC ROWS 1")
            .toString();
    }
};

} // namespace

// Kind 0: the invoice names the professional; the visit's row, then the
// professional's stamp rows, the totals. Kind 1: the professional's own
// invoice, no stamp. Any other kind: an invoice, no stamp for a professional
// who asks none. The codes as the archive keeps them.
TEST_F(MedicinaSportiva, FatturaDellaVisita)
{
    const int id = visita(0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(LeggiRighe(inst.archivio, QStringLiteral("SELECT CODICEPROFESSIONISTA, CODICECLIENTE, CODICEPRESTAZIONE, "
                                                       "PAGAMENTO, TOTALEFATTURA, NFATTURA IS NOT NULL FROM FATTURE "
                                                       "WHERE ID=%1")
                                            .arg(id)),
              (QList<QVariantList>{{"P1", "C1", "VIS", 3, 12.5, true}}));
    const auto righe = LeggiRighe(inst.archivio, QStringLiteral("SELECT NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, "
                                                                "IMPORTO, CODICEPRESTAZIONE, PERCENTUALE FROM RIGHE "
                                                                "WHERE IDFATTURA=%1 ORDER BY NRIGA")
                                                     .arg(id));
    ASSERT_GE(righe.size(), 3);
    EXPECT_EQ(righe[0], (QVariantList{1, 1, "Visita d´idoneità", 12.5, 12.5, "VIS", 0}));
    QStringList testi;
    for (const auto &r : righe)
        testi << r[2].toString();
    EXPECT_TRUE(testi.contains("Prestazione effettuata da:")) << testi.join('|').toStdString();
    EXPECT_TRUE(testi.contains("VERDI ANNA"));

    const int prof = visita(1);
    ASSERT_GT(prof, 0);
    EXPECT_EQ(LeggiRighe(inst.archivio, QStringLiteral("SELECT CODICEPROFESSIONISTA, CODICECLIENTE, TOTALEFATTURA FROM "
                                                       "FTPROF WHERE ID=%1")
                                            .arg(prof)),
              (QList<QVariantList>{{"P1", "C1", 12.5}}));
    EXPECT_EQ(ContaRighe(inst.archivio, QStringLiteral("SELECT NRIGA FROM RFTPROF WHERE IDFATTURA=%1").arg(prof)), 1);

    const int altro = inserisci(1, 1, 7, "P2", "D'A", "VIS", "Visita", 100, 30);
    ASSERT_GT(altro, 0);
    EXPECT_EQ(LeggiRighe(inst.archivio, QStringLiteral("SELECT CODICECLIENTE, PERCENTUALE FROM FATTURE A JOIN RIGHE B "
                                                       "ON B.IDFATTURA=A.ID WHERE A.ID=%1")
                                            .arg(altro)),
              (QList<QVariantList>{{"D´A", 30}}));
    VerificaCopione();
}

// Codes the archive does not hold, amounts that are not numbers, no archive:
// refused with their message before anything is written, result 0.
TEST_F(MedicinaSportiva, RifiutiPrimaDiScrivere)
{
    struct Caso {
        const char *nome, *professionista, *cliente, *prestazione;
        double importo;
        QString messaggio;
    } casi[] = {
        {"cliente", "P1", "X9", "VIS", 10, "Attenzione: il cliente inserito è inesistente"},
        {"cliente vuoto", "P1", "", "VIS", 10, "Attenzione: il cliente inserito è inesistente"},
        {"professionista", "P9", "C1", "VIS", 10, "Attenzione: impostato un codice professionista inesistente"},
        {"prestazione", "P1", "C1", "XX", 10,
         "Attenzione: impostata una prestazione inesistente per il professionista"},
        {"importo", "P1", "C1", "VIS", std::nan(""), "Attenzione: importo o percentuale della visita non validi"},
        {"apostrofo", "P1", "C1'); DELETE FROM CLIENTI; --", "VIS", 10,
         "Attenzione: il cliente inserito è inesistente"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        for (int tipo : {0, 1}) {
            copione->Messaggio(c.messaggio);
            EXPECT_EQ(inserisci(1, 1, tipo, c.professionista, c.cliente, c.prestazione, "Visita", c.importo, 0), 0);
            VerificaCopione();
        }
    }
    EXPECT_EQ(documenti(), 0);
    EXPECT_EQ(ContaRighe(inst.archivio, "SELECT CODICE FROM CLIENTI"), 2);
}

// A failure forced at each step after the numbering (the engine refusing
// it): result 0, told once, neither the document nor its rows there.
TEST_F(MedicinaSportiva, FallimentoAOgniPasso)
{
    inst.SQLArchivio("CREATE EXCEPTION GUASTO 'guasto'");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (901, 'BolloObbligatorio', '1')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (902, 'MinBollo', '77,47')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (903, 'ValBollo', '2')");
    struct Caso {
        const char *nome, *trigger;
    } casi[] = {
        {"testata", "FATTURE BEFORE UPDATE AS BEGIN IF (NEW.CODICECLIENTE IS DISTINCT FROM OLD.CODICECLIENTE) THEN "
                    "EXCEPTION GUASTO; END"},
        {"riga", "RIGHE BEFORE INSERT AS BEGIN IF (NEW.NRIGA=1) THEN EXCEPTION GUASTO; END"},
        {"timbro", "RIGHE BEFORE INSERT AS BEGIN IF (NEW.NRIGA>1) THEN EXCEPTION GUASTO; END"},
        {"totali", "FATTURE BEFORE UPDATE AS BEGIN IF (NEW.TOTALEFATTURA IS DISTINCT FROM OLD.TOTALEFATTURA) THEN "
                   "EXCEPTION GUASTO; END"},
        {"bollo",
         "FATTURE BEFORE UPDATE AS BEGIN IF (NEW.FLAG1 IS DISTINCT FROM OLD.FLAG1) THEN EXCEPTION GUASTO; END"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        inst.SQLArchivio(QStringLiteral("CREATE TRIGGER GUASTO_PASSO FOR ") + c.trigger);
        copione->MessaggioCon(NonEmessa);
        EXPECT_EQ(visita(0, "P1", "C1", 100), 0);
        VerificaCopione();
        EXPECT_EQ(documenti(), 0);
        inst.SQLArchivio("DROP TRIGGER GUASTO_PASSO");
    }
}

// Each kind's invoice fails at each of its writes in turn (the header, its
// completion, the row, the stamp rows, totals and stamp duty): told once,
// no document, no row, and the series held for the whole unit, so that no
// other workstation numbers meanwhile, and let go after it; the invoice that
// goes through takes the first number, as if none had failed.
TEST_F(MedicinaSportiva, GuastoAOgniScrittura)
{
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (901, 'BolloObbligatorio', '1')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (902, 'MinBollo', '77,47')");
    inst.SQLArchivio("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (903, 'ValBollo', '2')");
    // the year's series already there, as after its first document: held, it is a locked row
    for (const char *t : {"FATTURE", "FTPROF"})
        inst.SQLArchivio(QStringLiteral("INSERT INTO NUMERAZIONI (TABELLA, ANNO) VALUES ('%1', %2)")
                             .arg(QLatin1String(t))
                             .arg(QDate::currentDate().year()));
    int scritte = 0, guasto = 0;
    QString serie;
    struct Ripristino {
        ~Ripristino() { ProtocolloEditazione::SalvataggioIniziato = nullptr; }
    } ripristino;
    ProtocolloEditazione::SalvataggioIniziato = [&](IBTransaction &tr) {
        tr.DopoScrittura = [&] {
            if (++scritte != guasto)
                return;
            EXPECT_THROW(LockEsterno(inst.archivio, "UPDATE NUMERAZIONI SET ANNO=ANNO WHERE TABELLA='" + serie + "'"),
                         std::runtime_error);
            throw IBError(QStringLiteral("guasto simulato"), -901, {});
        };
    };
    struct Tipo {
        int tipo;
        const char *testata, *righe;
        int minimo; // writes at least
    } tipi[] = {{0, "FATTURE", "RIGHE", 6}, {1, "FTPROF", "RFTPROF", 4}};
    for (const Tipo &t : tipi) {
        SCOPED_TRACE(t.testata);
        serie = t.testata;
        const int prima = documenti();
        int n = 1;
        for (; n < 60; ++n) {
            SCOPED_TRACE(n);
            scritte = 0;
            guasto = n;
            copione->MessaggioCon(NonEmessa);
            const int id = visita(t.tipo, "P1", "C1", 100);
            if (id > 0) {
                copione->Azzera();
                break;
            }
            VerificaCopione();
            EXPECT_EQ(documenti(), prima);
            EXPECT_NO_THROW(
                LockEsterno(inst.archivio, "UPDATE NUMERAZIONI SET ANNO=ANNO WHERE TABELLA='" + serie + "'"));
        }
        EXPECT_GE(n, t.minimo);
        EXPECT_EQ(scritte, n - 1);
        EXPECT_EQ(LeggiValore(inst.archivio, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.testata)).toInt(), 1);
        EXPECT_TRUE(LeggiValore(inst.archivio, QStringLiteral("SELECT NFATTURA FROM %1").arg(t.testata))
                        .toString()
                        .startsWith("00001"));
        EXPECT_GE(LeggiValore(inst.archivio, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.righe)).toInt(), 1);
    }
}

// The print: preview with one copy from the host's folder, storing nothing;
// the copies asked and stored for an invoice, proposed from the professional's
// tag and not stored for his own invoice; cancelled, nothing printed; an
// unknown document refused.
TEST_F(MedicinaSportiva, Stampa)
{
    Sostituto plevon(inst, "libPlevon.so");
    const int fattura = visita(0), prof = visita(1);
    ASSERT_GT(fattura, 0);
    ASSERT_GT(prof, 0);
    const QByteArray cartella = (inst.host + "programma/").toUtf8();

    copione->Modale("StFattureForm", [&](QDialog *d) {
        auto *f = qobject_cast<TStFattureForm *>(d);
        EXPECT_TRUE(f->ProgettoReport().startsWith(QString::fromUtf8(cartella) + "Report/"));
        EXPECT_TRUE(f->UnaSolaCopia);
        f->ButtonStampa->click();
        return int(mrCancel);
    });
    EXPECT_EQ(stampa(1, fattura, 0, cartella.constData(), 0), 0);
    VerificaCopione();
    ASSERT_EQ(plevon.Chiamate().size(), 1);
    EXPECT_TRUE(plevon.Richiesta(0).contains("<NomeReport>" + QString::fromUtf8(cartella) + "Report/Fatt0.LST"));
    EXPECT_EQ(parametro("NCopieFatture"), "");

    copione->Modale("ConfStFtForm", [](QDialog *d) {
        d->findChild<QSpinBox *>("SpinNCopie")->setValue(2);
        return int(mrOk);
    });
    stampa(1, fattura, 0, cartella.constData(), 1);
    VerificaCopione();
    EXPECT_EQ(plevon.Chiamate().size(), 3);
    EXPECT_EQ(parametro("NCopieFatture"), "2");

    copione->Modale("ConfStFtForm", [](QDialog *d) {
        EXPECT_EQ(d->findChild<QSpinBox *>("SpinNCopie")->value(), 3);
        return int(mrOk);
    });
    stampa(1, prof, 1, cartella.constData(), 1);
    VerificaCopione();
    EXPECT_EQ(plevon.Chiamate().size(), 6);
    EXPECT_TRUE(plevon.Richiesta(5).contains("Report/Fat0Prof.LST"));
    EXPECT_EQ(parametro("NCopieFattureProf"), "");

    copione->Modale("ConfStFtForm", [](QDialog *) { return int(mrCancel); });
    stampa(1, fattura, 0, cartella.constData(), 1);
    VerificaCopione();
    EXPECT_EQ(plevon.Chiamate().size(), 6);

    copione->Messaggio("Impossibile trovare la fattura con ID 999");
    stampa(1, 999, 0, cartella.constData(), 1);
    VerificaCopione();
}
