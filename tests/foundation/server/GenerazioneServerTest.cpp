// Two workstations, two processes through the server, generating the sheets
// of one professional over the same days at the same moment: one sheet per
// day, never an internal error, and a later run completes what a refused one
// left out.
#include <QDate>
#include <QRegularExpression>

#include "ServerFirebird.h"
#include "agenda/DataModuleAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString Settimana = QStringLiteral("LUN;MAR;MER;GIO;VEN;SAB;DOM");
const QDate Dal(2024, 3, 4), Al(2024, 3, 17); // two weeks from a Monday
// the template: three rows a day from Monday to Friday
constexpr int kGiorniConOrari = 10, kRighePerGiorno = 3;

// The one warning of a workstation that met the other's sheet still being written.
bool soloAvvisoInCorso(const QString &dialoghi)
{
    static const QRegularExpression avviso(
        QStringLiteral("^Attenzione: la scheda del professionista ROSSI del \\d\\d/03/2024 è in corso di creazione da "
                       "parte di un altro utente\\.\r\nRipetere la generazione più tardi$"));
    return avviso.match(dialoghi).hasMatch();
}

// A workstation's generation: ready once its window's context is open, it
// starts on "VIA" and answers its result and the dialogs it showed.
const bool g_genera = RegistraModo("genera", [](CanalePostazione &c) {
    ImpostaCartellaProgramma(c.argomenti.value(0));
    FormatiLibreria().ImpostaFormatiLibreria();
    ContestoFinestra contesto(c.argomenti.value(1).toInt());
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    if (!dm->TabX()->IBDatabase1()->Connected() || Protocollo(dm->TabX()->IBDatabase1()) != "TCPv4") {
        c.Rispondi("ERRORE", "archivio non raggiunto attraverso il server");
        return;
    }
    c.Rispondi("PRONTO");
    if (c.Leggi() != "VIA")
        return;
    const bool esito = MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Dal, Al, QString()));
    c.Rispondi("ESITO", esito ? "1" : "0");
    c.Rispondi("DIALOGHI", CopioneDialoghi::Attivo()->Mostrati().join(QChar(0x1e)));
});

class GenerazioneTraPostazioni : public ConServer {};

} // namespace

TEST_F(GenerazioneTraPostazioni, UnaSchedaPerGiorno)
{
    Installazione inst;
    QStringList righe = {"INSERT INTO PROFAPP (CODICE, DESCRIZIONE, TEMPO) VALUES ('ROSSI', 'Dott. Rossi', 20)"};
    for (const char *giorno : {"LUN", "MAR", "MER", "GIO", "VEN"})
        for (const char *ora : {"09:00", "09:20", "09:40"})
            righe << QStringLiteral("INSERT INTO SETTB VALUES ('ROSSI', '%1', '%2', 1, NULL)")
                         .arg(QLatin1String(giorno), QLatin1String(ora));
    EseguiSuFile(inst.archivio, righe);
    ServiInstallazione(inst);

    // the windows open one after the other; the generations start together
    Postazione a("genera", {inst.host, "1"});
    ASSERT_EQ(a.Attendi("PRONTO"), "");
    Postazione b("genera", {inst.host, "2"});
    ASSERT_EQ(b.Attendi("PRONTO"), "");
    a.Scrivi("VIA");
    b.Scrivi("VIA");
    for (Postazione *p : {&a, &b}) {
        const QString esito = p->Attendi("ESITO", 60000);
        const QString dialoghi = p->Attendi("DIALOGHI");
        // a workstation that met the other's sheet still being written is told so, and nothing else
        if (esito == "1") {
            EXPECT_EQ(dialoghi, "");
        } else {
            EXPECT_TRUE(soloAvvisoInCorso(dialoghi)) << dialoghi.toStdString();
        }
        EXPECT_TRUE(p->Termina());
    }
    EXPECT_TRUE(RigheServer(inst.archivio, "SELECT DATA FROM AGETEST GROUP BY DATA, CODICEPROFESSIONISTA "
                                           "HAVING COUNT(*) > 1")
                    .isEmpty());

    // a third run, once both are done, leaves every day whole
    FormatiLibreria().ImpostaFormatiLibreria();
    {
        ContestoFinestra contesto(1);
        TDataModuleCuravelF *dm = *contesto.CellaDataModule;
        ASSERT_EQ(Protocollo(dm->TabX()->IBDatabase1()), "TCPv4");
        EXPECT_TRUE(MostraEsito(Agenda(dm).GeneraSchede(Settimana, "ROSSI", Dal, Al, QString())));
    }
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*) FROM AGETEST WHERE CODICEPROFESSIONISTA='ROSSI'").toInt(),
              kGiorniConOrari);
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*) FROM AGERIG B JOIN AGETEST A ON A.ID=B.IDSCHEDA "
                                          "WHERE A.CODICEPROFESSIONISTA='ROSSI' AND B.DATA=A.DATA")
                  .toInt(),
              kGiorniConOrari * kRighePerGiorno);
    EXPECT_TRUE(copione->Mostrati().isEmpty()) << copione->Mostrati().join(" | ").toStdString();
}
