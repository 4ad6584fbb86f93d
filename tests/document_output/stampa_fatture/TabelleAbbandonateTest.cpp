// The print tables of a workstation killed with the invoice print form open:
// the next opening drops them; the tables of a form still open elsewhere
// stay until that form closes them.
#include <QStringList>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Documenti.h"
#include "Postazione.h"
#include "foundation/Avvio.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// A workstation with the print form open on invoice 1: it answers its
// tables' names and keeps the form until "CHIUDI" (or its end).
const bool g_formAperto = RegistraModo("formstampafatture", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(1);
    TStFattureForm form(nullptr, contesto.CellaDataModule, QStringLiteral("1"), TipoFattura);
    c.Rispondi("TABELLE", form.TabellaTestate() + "," + form.TabellaRighe());
    if (c.Leggi() != "CHIUDI")
        return;
    form.close();
    c.Rispondi("CHIUSA");
});

class TabelleAbbandonate : public StampaFatture {
protected:
    QStringList tabelle()
    {
        QStringList r;
        for (const QVariantList &v : leggi("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME "
                                           "STARTING WITH 'TMP_ST_USER' ORDER BY RDB$RELATION_NAME"))
            r << v.value(0).toString();
        return r;
    }
};

} // namespace

// A workstation killed with the form open while another keeps it open: the
// next opening here drops the killed one's tables and leaves the open one's;
// every table goes once its form is closed. (The engine notices the killed
// process once its deadlock timeout has passed: the first statement that
// meets its locks waits that long.)
TEST_F(TabelleAbbandonate, UccisaEliminataAllaProssimaApertura)
{
    Sostituto plevon(inst, "libPlevon.so");
    documento(TipoFattura, 1);
    righe(TipoFattura, 1, 2);
    ApriContesto();
    auto ordinate = [](QStringList l) {
        l.sort();
        return l;
    };
    Postazione viva("formstampafatture", {inst.host});
    const QStringList vive = viva.Attendi("TABELLE", 60000).split(',');
    QStringList uccise;
    {
        Postazione p("formstampafatture", {inst.host});
        uccise = p.Attendi("TABELLE", 60000).split(',');
        p.Uccidi();
    }
    EXPECT_EQ(tabelle(), ordinate(vive + uccise));

    apri(TipoFattura, 1);
    EXPECT_EQ(tabelle(), ordinate(vive + QStringList{f->TabellaTestate(), f->TabellaRighe()}));
    // the form prints over its own tables
    f->ButtonAnteprimaClick();
    EXPECT_EQ(plevon.Chiamate().size(), 1);
    EXPECT_EQ(LeggiValore(inst.archivio, "SELECT STAMPATO FROM FATTURE WHERE ID=1"), QVariant(1));

    viva.Scrivi("CHIUDI");
    EXPECT_EQ(viva.Attendi("CHIUSA"), "");
    EXPECT_TRUE(viva.Termina());
    chiudi();
    EXPECT_TRUE(tabelle().isEmpty());
}
