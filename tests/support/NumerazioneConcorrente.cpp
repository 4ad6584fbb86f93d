#include "NumerazioneConcorrente.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <iostream>

#include "Postazione.h"
#include "document_data/DataModuleDocumenti.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

namespace curavel::test {

namespace {

const QString Professionista = QStringLiteral("P1");

// A workstation: its window's context opens, it answers the protocol of its
// connection, then on "VIA" inserts the documents and answers
// "<inserted> <repeated> <dialogs>" and the dialogs other than the numbering error.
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
    int fatti = 0, ripetuti = 0;
    while (fatti < quanti && ripetuti < 20 * quanti) {
        QString id;
        if (d.InserisciDocumento(tipo, id, 0, QDate::currentDate(), Professionista))
            ++fatti;
        else
            ++ripetuti;
    }
    const QStringList mostrati = CopioneDialoghi::Attivo()->Mostrati();
    c.Rispondi("FATTI", QStringLiteral("%1 %2 %3").arg(fatti).arg(ripetuti).arg(mostrati.size()));
    QStringList inattesi;
    for (const QString &m : mostrati)
        if (m != ErroreNumerazione)
            inattesi << m;
    c.Rispondi("INATTESI", inattesi.join(" | "));
});

const char *const NomiPassi[] = {"DopoIncremento", "DopoCalcolo", "DopoScrittura", "DopoInserimento", "DopoVerifica"};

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
        const bool fatto = d.InserisciDocumento(tipo, id, 0, QDate::currentDate(), Professionista);
        c.Rispondi("ESITO", fatto ? "SI" : "NO");
        c.Rispondi("DIALOGHI", CopioneDialoghi::Attivo()->Mostrati().mid(prima).join(" | "));
    }
});

// The header table's numbers: every document numbered with five digits, no
// number twice, NFTPROF alike for a professional's invoices; the count.
void VerificaNumeri(const Installazione &inst, int tipo, const LettoreRighe &leggi, int attesi)
{
    const bool prof = tipo == TipoFatturaProf;
    const QList<QVariantList> righe =
        leggi(inst.archivio, QStringLiteral("SELECT NFATTURA, %1 FROM %2")
                                 .arg(prof ? "NFTPROF" : "NFATTURA", Descrittore(tipo)->Testata()));
    EXPECT_EQ(righe.size(), attesi);
    for (int colonna : {0, 1}) {
        QSet<QString> numeri;
        for (const QVariantList &r : righe) {
            EXPECT_FALSE(r[colonna].isNull()) << "documento senza numero";
            EXPECT_EQ(r[colonna].toString().size(), 5) << r[colonna].toString().toStdString();
            numeri << r[colonna].toString();
        }
        EXPECT_EQ(numeri.size(), righe.size()) << (colonna ? "NFTPROF" : "NFATTURA") << " dato due volte";
    }
}

} // namespace

void ProvaNumerazioneConcorrente(const Installazione &inst, int quanti, const QString &protocollo,
                                 const LettoreRighe &leggi, int tipo)
{
    // opened one after the other (the first window of an installation adds a
    // table to the users database), then started together
    const QStringList arg = {QString::number(quanti), QString::number(tipo)};
    Postazione a("fatture", QStringList{inst.host, "1"} + arg);
    ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
    Postazione b("fatture", QStringList{inst.host, "2"} + arg);
    ASSERT_EQ(b.Attendi("PRONTO", 60000), protocollo);
    a.Scrivi("VIA");
    b.Scrivi("VIA");
    int ripetuti = 0;
    for (Postazione *x : {&a, &b}) {
        // "inserted repeated dialogs"
        const QStringList v = x->Attendi("FATTI", 180000).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(v[0].toInt(), quanti);
        ripetuti += v[1].toInt();
        // each failed insertion asked, once, to repeat; nothing else was shown
        EXPECT_EQ(v[2].toInt(), v[1].toInt());
        EXPECT_EQ(x->Attendi("INATTESI"), "");
        EXPECT_TRUE(x->Termina());
    }
    std::cout << "inserimenti ripetuti per sovrapposizione: " << ripetuti << std::endl;

    VerificaNumeri(inst, tipo, leggi, 2 * quanti);
    const QList<QVariantList> righe =
        leggi(inst.archivio, QStringLiteral("SELECT NFATTURA, OP1 FROM %1").arg(Descrittore(tipo)->Testata()));
    QSet<QString> numeri;
    int perUtente[3] = {0, 0, 0};
    for (const QVariantList &r : righe) {
        numeri << r[0].toString();
        ++perUtente[qBound(0, r[1].toInt(), 2)];
    }
    EXPECT_EQ(perUtente[1], quanti);
    EXPECT_EQ(perUtente[2], quanti);
    // a number taken back leaves a gap, never more than one per repetition
    int piuAlto = 0;
    for (const QString &n : numeri)
        piuAlto = std::max(piuAlto, n.toInt());
    EXPECT_LE(piuAlto, 2 * quanti + ripetuti);
}

void ProvaMorteDuranteNumerazione(const Installazione &inst, int tipo, const QString &protocollo,
                                  const LettoreRighe &leggi)
{
    const QString kind = QString::number(tipo);
    Postazione b("passi", {inst.host, "2", kind});
    ASSERT_EQ(b.Attendi("PRONTO", 60000), protocollo);
    // the steps of the first workstation, in their order
    const char *const passi[] = {"DopoInserimento", "DopoIncremento", "DopoCalcolo", "DopoScrittura",
                                 "DopoVerifica"};
    auto avanti = [](Postazione &x, const char *passo) {
        x.Scrivi("AVANTI");
        return x.Attendi("PASSO") == QLatin1String(passo);
    };
    int documenti = 0;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(passi[k]);
        Postazione a("passi", {inst.host, "1", kind});
        ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
        a.Scrivi("DOCUMENTO");
        ASSERT_EQ(a.Attendi("PASSO"), "DopoInserimento");
        if (k >= 1) {
            ASSERT_TRUE(avanti(a, "DopoIncremento"));
        }
        // the second one bumps after the first, and computes before the first writes
        b.Scrivi("DOCUMENTO");
        ASSERT_EQ(b.Attendi("PASSO"), "DopoInserimento");
        ASSERT_TRUE(avanti(b, "DopoIncremento"));
        if (k >= 2) {
            ASSERT_TRUE(avanti(a, "DopoCalcolo"));
        }
        ASSERT_TRUE(avanti(b, "DopoCalcolo"));
        for (int j = 3; j <= k; ++j)
            ASSERT_TRUE(avanti(a, passi[j]));
        a.Uccidi();

        // the first one's number committed: the engine refuses the same to the
        // second, which is told to repeat; otherwise the first leaves nothing
        const bool numeratoPrimo = k >= 3;
        b.Scrivi("CORRI");
        EXPECT_EQ(b.Attendi("ESITO"), numeratoPrimo ? "NO" : "SI");
        EXPECT_EQ(b.Attendi("DIALOGHI"), numeratoPrimo ? ErroreNumerazione : QString());
        // repeated, as its operator is told
        b.Scrivi("DOCUMENTO");
        ASSERT_EQ(b.Attendi("PASSO"), "DopoInserimento");
        b.Scrivi("CORRI");
        EXPECT_EQ(b.Attendi("ESITO"), "SI");
        EXPECT_EQ(b.Attendi("DIALOGHI"), "");
        documenti += 2;
        VerificaNumeri(inst, tipo, leggi, documenti);
    }
    EXPECT_TRUE(b.Termina());
}

} // namespace curavel::test
