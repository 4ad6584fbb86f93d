#include "NumerazioneConcorrente.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "Collegamento.h"
#include "Postazione.h"
#include "document_data/DataModuleDocumenti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

namespace curavel::test {

namespace {

const QString Professionista = QStringLiteral("P1");

// A workstation: its window's context opens, it answers the protocol of its
// connection, then on "VIA" inserts the documents and answers
// "<inserted> <failed> <dialogs>" and the dialogs it showed.
const bool g_fatture = RegistraModo("fatture", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    TDataModuleDocumenti &d = Documenti(dm);
    const int quanti = c.argomenti.value(2).toInt();
    const int tipo = c.argomenti.value(3).toInt();
    c.Rispondi("PRONTO", Protocollo(dm->TabX()->IBDatabase1()));
    if (c.Leggi() != "VIA")
        return;
    int fatti = 0, falliti = 0;
    while (fatti < quanti && falliti < quanti) {
        QString id;
        // told as the window tells it
        const EsitoDocumento inserito = d.InserisciDocumento(tipo, id, 0, QDate::currentDate(), Professionista);
        MostraSegnalazione(inserito.Messaggio());
        if (inserito)
            ++fatti;
        else
            ++falliti;
    }
    const QStringList mostrati = CopioneDialoghi::Attivo()->Mostrati();
    c.Rispondi("FATTI", QStringLiteral("%1 %2 %3").arg(fatti).arg(falliti).arg(mostrati.size()));
    c.Rispondi("DIALOGHI", mostrati.join(" | "));
});

const char *const NomiPassi[] = {"DopoCalcolo", "DopoScrittura", "DopoCopia"};
// the steps of an insertion alone
const std::span<const char *const> PassiInserimento(NomiPassi, 2);

// A workstation that stops at every step of its insertion (its wait for a
// series as long as the fourth argument says, when given): on "DOCUMENTO"
// it inserts a document of the kind, answering "PASSO <step>" at each step
// and waiting for "AVANTI" (on to the next) or "CORRI" (to the end without
// stopping); then "ESITO SI|NO" and "DIALOGHI" with what it showed.
const bool g_passi = RegistraModo("passi", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    TDataModuleDocumenti &d = Documenti(dm);
    const int tipo = c.argomenti.value(2).toInt();
    if (c.argomenti.size() > 3)
        d.AttesaSerieSecondi = c.argomenti.value(3).toInt();
    bool corri = false;
    d.TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
        if (corri)
            return;
        c.Rispondi("PASSO", QString::fromLatin1(NomiPassi[p]));
        corri = c.Leggi() != "AVANTI";
    };
    c.Rispondi("PRONTO", Protocollo(dm->TabX()->IBDatabase1()));
    while (c.Leggi() == "DOCUMENTO") {
        corri = false;
        const qsizetype prima = CopioneDialoghi::Attivo()->Mostrati().size();
        QString id;
        const EsitoDocumento fatto = d.InserisciDocumento(tipo, id, 0, QDate::currentDate(), Professionista);
        MostraSegnalazione(fatto.Messaggio());
        c.Rispondi("ESITO", fatto ? "SI" : "NO");
        c.Rispondi("DIALOGHI", CopioneDialoghi::Attivo()->Mostrati().mid(prima).join(" | "));
    }
});

const QString PreFattura = QStringLiteral("7");

// A workstation that turns pre-invoice 7 into invoices: on "VIA" one after
// the other, answering "FATTA" after each, until it is killed; on "FERMA
// <step>" one that stops at that step ("PASSO <step>") until killed; on
// "UNA" one, answering "ESITO" with its message, empty on success.
const bool g_riversamenti = RegistraModo("riversamenti", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleDocumenti &d = Documenti(*contesto.CellaDataModule);
    c.Rispondi("PRONTO", Protocollo((*contesto.CellaTabX)->IBDatabase1()));
    const QString comando = c.Leggi();
    QString id;
    if (comando == "UNA") {
        const EsitoDocumento fatta = d.RiversaPreFattInFatt(PreFattura, id);
        c.Rispondi("ESITO", fatta ? QString() : fatta.Testo());
    } else if (comando.startsWith("FERMA ")) {
        const QString ferma = comando.mid(6);
        d.TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
            if (QLatin1String(NomiPassi[p]) != ferma)
                return;
            c.Rispondi("PASSO", ferma);
            c.Leggi();
        };
        // killed at its step: an end means the step never came
        const EsitoDocumento fatta = d.RiversaPreFattInFatt(PreFattura, id);
        c.Rispondi("ESITO", fatta ? QString() : fatta.Testo());
    } else if (comando == "VIA") {
        for (int i = 0; i < 10000; ++i) {
            const EsitoDocumento fatta = d.RiversaPreFattInFatt(PreFattura, id);
            c.Rispondi("FATTA", fatta ? QString() : fatta.Testo());
        }
    }
});

// The header table's numbers: as many documents as expected, numbered
// 00001 on without a gap or a repetition; NFTPROF alike for a professional's
// invoices (all of one professional).
void VerificaNumeri(const Installazione &inst, int tipo, const LettoreRighe &leggi, int attesi)
{
    const bool prof = tipo == TipoFatturaProf;
    const QList<QVariantList> righe = leggi(
        inst.archivio,
        QStringLiteral("SELECT NFATTURA, %1 FROM %2").arg(prof ? "NFTPROF" : "NFATTURA", Descrittore(tipo)->Testata()));
    EXPECT_EQ(righe.size(), attesi);
    for (int colonna : {0, 1}) {
        QStringList numeri;
        for (const QVariantList &r : righe)
            numeri << r[colonna].toString();
        std::sort(numeri.begin(), numeri.end());
        QStringList sequenza;
        for (int n = 1; n <= attesi; ++n)
            sequenza << QString::number(n).rightJustified(5, '0');
        EXPECT_EQ(numeri, sequenza) << (colonna ? "NFTPROF" : "NFATTURA");
    }
}

} // namespace

void ProvaNumerazioneConcorrente(const Installazione &inst, int quanti, const QString &protocollo,
                                 const LettoreRighe &leggi, int tipo)
{
    const QString kind = QString::number(tipo);
    // users 3 and 4 beside the installation's two, with the same company parameters
    const QString utenti = inst.host + "user/user.fdb";
    for (int u : {3, 4}) {
        SQLSuFile(utenti,
                  "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) SELECT CAST(? AS INTEGER), CAST(? AS VARCHAR(60)), "
                  "DITTA FROM UTENTI WHERE CODICE=1",
                  {{u, QStringLiteral("POSTAZIONE%1").arg(u)}});
        SQLSuFile(utenti,
                  "INSERT INTO TABPLIMBAR (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                  "SELECT CAST(? AS VARCHAR(10)), INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO FROM TABPLIMBAR WHERE "
                  "UTENTE='1'",
                  {{QString::number(u)}});
    }
    // opened one after the other (the first window of an installation adds a
    // table to the users database), then started together
    Postazione morta("passi", {inst.host, "4", kind});
    ASSERT_EQ(morta.Attendi("PRONTO", 60000), protocollo);
    const QStringList arg = {QString::number(quanti), kind};
    std::vector<std::unique_ptr<Postazione>> postazioni;
    for (int utente = 1; utente <= 3; ++utente) {
        postazioni.push_back(
            std::make_unique<Postazione>("fatture", QStringList{inst.host, QString::number(utente)} + arg));
        ASSERT_EQ(postazioni.back()->Attendi("PRONTO", 60000), protocollo);
    }
    // the fourth holds the first number in a document not committed, and dies
    morta.Scrivi("DOCUMENTO");
    ASSERT_EQ(morta.Attendi("PASSO"), "DopoCalcolo");
    morta.Scrivi("AVANTI");
    ASSERT_EQ(morta.Attendi("PASSO"), "DopoScrittura");
    for (auto &x : postazioni)
        x->Scrivi("VIA");
    morta.Uccidi();
    for (auto &x : postazioni) {
        // "inserted failed dialogs": none failed, nothing shown
        EXPECT_EQ(x->Attendi("FATTI", 180000), QStringLiteral("%1 0 0").arg(quanti));
        EXPECT_EQ(x->Attendi("DIALOGHI"), "");
        EXPECT_TRUE(x->Termina());
    }
    VerificaNumeri(inst, tipo, leggi, 3 * quanti);
    const QList<QVariantList> righe =
        leggi(inst.archivio, QStringLiteral("SELECT OP1 FROM %1").arg(Descrittore(tipo)->Testata()));
    int perUtente[5] = {};
    for (const QVariantList &r : righe)
        ++perUtente[qBound(0, r[0].toInt(), 4)];
    EXPECT_EQ(perUtente[1], quanti);
    EXPECT_EQ(perUtente[2], quanti);
    EXPECT_EQ(perUtente[3], quanti);
    EXPECT_EQ(perUtente[4], 0);
}

void ProvaMorteDuranteNumerazione(const Installazione &inst, int tipo, const QString &protocollo,
                                  const LettoreRighe &leggi)
{
    const QString kind = QString::number(tipo);
    Postazione b("passi", {inst.host, "2", kind});
    ASSERT_EQ(b.Attendi("PRONTO", 60000), protocollo);
    int documenti = 0;
    for (const char *passo : PassiInserimento) {
        SCOPED_TRACE(passo);
        Postazione a("passi", {inst.host, "1", kind});
        ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
        a.Scrivi("DOCUMENTO");
        ASSERT_EQ(a.Attendi("PASSO"), "DopoCalcolo");
        if (QLatin1String(passo) != QLatin1String("DopoCalcolo")) {
            a.Scrivi("AVANTI");
            ASSERT_EQ(a.Attendi("PASSO"), QLatin1String(passo));
        }
        // the second one asks for the series the first holds, and the first dies
        b.Scrivi("DOCUMENTO");
        EXPECT_TRUE(b.Tace(500)) << "numerato mentre la serie era tenuta";
        a.Uccidi();
        ASSERT_EQ(b.Attendi("PASSO", 60000), "DopoCalcolo");
        b.Scrivi("CORRI");
        EXPECT_EQ(b.Attendi("ESITO", 60000), "SI");
        EXPECT_EQ(b.Attendi("DIALOGHI"), "");
        VerificaNumeri(inst, tipo, leggi, ++documenti);
    }
    EXPECT_TRUE(b.Termina());
}

void ProvaSerieTenutaDaUnaPostazioneViva(const Installazione &inst, int tipo, const QString &protocollo,
                                         const LettoreRighe &leggi)
{
    const QString kind = QString::number(tipo);
    Postazione a("passi", {inst.host, "1", kind});
    Postazione b("passi", {inst.host, "2", kind});
    ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
    ASSERT_EQ(b.Attendi("PRONTO", 60000), protocollo);
    // the first has written its document, not committed it, and stays a second
    a.Scrivi("DOCUMENTO");
    ASSERT_EQ(a.Attendi("PASSO"), "DopoCalcolo");
    a.Scrivi("AVANTI");
    ASSERT_EQ(a.Attendi("PASSO"), "DopoScrittura");
    b.Scrivi("DOCUMENTO");
    EXPECT_TRUE(b.Tace(1000)) << "numerato mentre la serie era tenuta";
    a.Scrivi("CORRI");
    EXPECT_EQ(a.Attendi("ESITO", 60000), "SI");
    EXPECT_EQ(a.Attendi("DIALOGHI"), "");
    // then the second reads the first's number, committed, and takes the next at once
    ASSERT_EQ(b.Attendi("PASSO", 60000), "DopoCalcolo");
    b.Scrivi("CORRI");
    EXPECT_EQ(b.Attendi("ESITO", 60000), "SI");
    EXPECT_EQ(b.Attendi("DIALOGHI"), "");
    VerificaNumeri(inst, tipo, leggi, 2);
    EXPECT_TRUE(a.Termina());
    EXPECT_TRUE(b.Termina());
}

void ProvaSerieTenutaOltreLAttesa(const Installazione &inst, int tipo, const QString &protocollo,
                                  const LettoreRighe &leggi)
{
    const QString kind = QString::number(tipo);
    constexpr int attesa = 3;
    Postazione a("passi", {inst.host, "1", kind});
    Postazione b("passi", {inst.host, "2", kind, QString::number(attesa)});
    ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
    ASSERT_EQ(b.Attendi("PRONTO", 60000), protocollo);
    a.Scrivi("DOCUMENTO");
    ASSERT_EQ(a.Attendi("PASSO"), "DopoCalcolo");
    a.Scrivi("AVANTI");
    ASSERT_EQ(a.Attendi("PASSO"), "DopoScrittura");
    // the first keeps its document uncommitted beyond the second's whole wait
    QElapsedTimer tempo;
    tempo.start();
    b.Scrivi("DOCUMENTO");
    EXPECT_EQ(b.Attendi("ESITO", 60000), "NO");
    // one wait of its length, not several
    EXPECT_LT(tempo.elapsed(), 2 * attesa * 1000);
    EXPECT_TRUE(b.Attendi("DIALOGHI")
                    .contains("un'altra postazione sta assegnando il numero a un documento dello "
                              "stesso tipo"));
    a.Scrivi("CORRI");
    EXPECT_EQ(a.Attendi("ESITO", 60000), "SI");
    VerificaNumeri(inst, tipo, leggi, 1);
    EXPECT_TRUE(a.Termina());
    EXPECT_TRUE(b.Termina());
}

void PreparaPreFatturaDaRiversare(const Installazione &inst)
{
    for (const char *sql : {"INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIA')",
                            "INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TIPOIVA, "
                            "TOTALEIMPORTI, TOTALEFATTURA) VALUES (7, '2025-03-01', '00007', 'C1', 'STD UNO', 0, 100, "
                            "100)",
                            "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                            "VALUES (7, 1, 1, 'Visita', 60, 60)",
                            "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO) "
                            "VALUES (7, 2, 1, 'Ecografia', 40, 40)"})
        SQLSuFile(inst.archivio, QString::fromLatin1(sql));
}

void ProvaMorteDuranteRiversamenti(const Installazione &inst, const QString &protocollo, const LettoreRighe &leggi,
                                   int uccisioniACaso)
{
    auto fatture = [&] {
        return leggi(inst.archivio, QStringLiteral("SELECT F.NFATTURA, F.CODICECLIENTE, (SELECT COUNT(*) FROM RIGHE R "
                                                   "WHERE R.IDFATTURA=F.ID) FROM FATTURE F ORDER BY F.NFATTURA"));
    };
    // killed where the invoice is numbered and not copied, then copied and
    // not committed; then at random moments of a run of transfers
    for (const char *passo : {"DopoScrittura", "DopoCopia"}) {
        SCOPED_TRACE(passo);
        Postazione a("riversamenti", {inst.host, "1"});
        ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
        a.Scrivi(QStringLiteral("FERMA %1").arg(QLatin1String(passo)));
        ASSERT_EQ(a.Attendi("PASSO", 60000), QLatin1String(passo));
        a.Uccidi();
        EXPECT_TRUE(fatture().isEmpty());
    }
    for (int giro = 0; giro < uccisioniACaso; ++giro) {
        SCOPED_TRACE(giro);
        Postazione a("riversamenti", {inst.host, "1"});
        ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
        a.Scrivi("VIA");
        ASSERT_EQ(a.Attendi("FATTA", 60000), "");
        QThread::msleep(QRandomGenerator::global()->bounded(40));
        a.Uccidi();
    }
    // another workstation goes on: the series of the dead is freed, its number is the next
    Postazione b("riversamenti", {inst.host, "2"});
    ASSERT_EQ(b.Attendi("PRONTO", 60000), protocollo);
    b.Scrivi("UNA");
    EXPECT_EQ(b.Attendi("ESITO", 60000), "");
    EXPECT_TRUE(b.Termina());
    // every invoice whole, client and rows; its number given once, none lost
    const QList<QVariantList> righe = fatture();
    ASSERT_GE(righe.size(), uccisioniACaso + 1);
    for (qsizetype i = 0; i < righe.size(); ++i) {
        SCOPED_TRACE(righe[i][0].toString().toStdString());
        EXPECT_EQ(righe[i][0].toString(), QString::number(i + 1).rightJustified(5, '0'));
        EXPECT_EQ(righe[i][1].toString(), "C1");
        EXPECT_EQ(righe[i][2].toInt(), 2);
    }
}

void ProvaFattureProfessionistiRetrodatate(const Installazione &inst, const QString &protocollo,
                                           const LettoreRighe &leggi)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    const QDate oggi = QDate::currentDate();
    struct Passo {
        const char *professionista;
        int giorni; // from today
        const char *numero, *nftprof;
    };
    // the second, back-dated, once made the third take the number it holds
    const Passo passi[] = {{"P1", 0, "00001", "00001"},
                           {"P2", -1, "00002", "00001"},
                           {"P1", 0, "00003", "00002"},
                           {"P2", 1, "00004", "00002"},
                           {"P1", -1, "00005", "00003"}};
    {
        ContestoFinestra contesto(1);
        TDataModuleDocumenti &d = Documenti(*contesto.CellaDataModule);
        ASSERT_EQ(Protocollo((*contesto.CellaTabX)->IBDatabase1()), protocollo);
        for (const Passo &p : passi) {
            SCOPED_TRACE(p.numero);
            QString id;
            const EsitoDocumento fatto = d.InserisciDocumento(TipoFatturaProf, id, 0, oggi.addDays(p.giorni),
                                                              QString::fromLatin1(p.professionista));
            ASSERT_TRUE(fatto) << (fatto.Messaggio() ? fatto.Messaggio()->testo.toStdString() : "");
        }
    }
    const QList<QVariantList> righe = leggi(inst.archivio, QStringLiteral("SELECT CODICEPROFESSIONISTA, DATAFATTURA, "
                                                                          "NFATTURA, NFTPROF FROM FTPROF ORDER BY ID"));
    ASSERT_EQ(righe.size(), qsizetype(std::size(passi)));
    for (size_t i = 0; i < std::size(passi); ++i) {
        const Passo &p = passi[i];
        EXPECT_EQ(righe[qsizetype(i)], (QVariantList{QString::fromLatin1(p.professionista), oggi.addDays(p.giorni),
                                                     QString::fromLatin1(p.numero), QString::fromLatin1(p.nftprof)}));
    }
}

} // namespace curavel::test
