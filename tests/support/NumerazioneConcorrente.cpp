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

// A workstation: its window's context opens, it answers the protocol of its
// connection, then on "VIA" inserts the invoices and answers
// "<inserted> <repeated> <dialogs>" and the dialogs other than the numbering error.
const bool g_fatture = RegistraModo("fatture", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    TDataModuleDocumenti &d = Documenti(dm);
    const int quanti = c.argomenti.value(2).toInt();
    c.Rispondi("PRONTO", Protocollo(dm->TabX()->IBDatabase1));
    if (c.Leggi() != "VIA")
        return;
    int fatti = 0, ripetuti = 0;
    while (fatti < quanti && ripetuti < 20 * quanti) {
        QString id;
        if (d.InserisciFattura(id, 0, QDate::currentDate()))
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

} // namespace

void ProvaNumerazioneConcorrente(const Installazione &inst, int quanti, const QString &protocollo,
                                 const LettoreRighe &leggi)
{
    // opened one after the other (the first window of an installation adds a
    // table to the users database), then started together
    Postazione a("fatture", {inst.host, "1", QString::number(quanti)});
    ASSERT_EQ(a.Attendi("PRONTO", 60000), protocollo);
    Postazione b("fatture", {inst.host, "2", QString::number(quanti)});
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

    const QList<QVariantList> righe = leggi(inst.archivio, "SELECT NFATTURA, OP1 FROM FATTURE");
    EXPECT_EQ(righe.size(), 2 * quanti);
    QSet<QString> numeri;
    int perUtente[3] = {0, 0, 0};
    for (const QVariantList &r : righe) {
        EXPECT_FALSE(r[0].isNull()) << "documento senza numero";
        EXPECT_EQ(r[0].toString().size(), 5) << r[0].toString().toStdString();
        numeri << r[0].toString();
        ++perUtente[qBound(0, r[1].toInt(), 2)];
    }
    EXPECT_EQ(numeri.size(), 2 * quanti) << "numero dato due volte";
    EXPECT_EQ(perUtente[1], quanti);
    EXPECT_EQ(perUtente[2], quanti);
    // a number taken back leaves a gap, never more than one per repetition
    int piuAlto = 0;
    for (const QString &n : numeri)
        piuAlto = std::max(piuAlto, n.toInt());
    EXPECT_LE(piuAlto, 2 * quanti + ripetuti);
}

} // namespace curavel::test
