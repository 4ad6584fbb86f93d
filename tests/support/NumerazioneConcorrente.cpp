#include "NumerazioneConcorrente.h"

#include <QDate>
#include <algorithm>
#include <memory>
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
    c.Rispondi("PRONTO", Protocollo(dm->TabX()->IBDatabase1));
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

const char *const NomiPassi[] = {"DopoCalcolo", "DopoScrittura"};

// A workstation that stops at every step of its insertion: on "DOCUMENTO"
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
    bool corri = false;
    d.TraIPassi = [&](TDataModuleDocumenti::PassoNumerazione p) {
        if (corri)
            return;
        c.Rispondi("PASSO", QString::fromLatin1(NomiPassi[p]));
        corri = c.Leggi() != "AVANTI";
    };
    c.Rispondi("PRONTO", Protocollo(dm->TabX()->IBDatabase1));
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
    for (const char *passo : NomiPassi) {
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
        ASSERT_EQ(Protocollo((*contesto.CellaTabX)->IBDatabase1), protocollo);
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
