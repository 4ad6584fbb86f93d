// A chain's levels read the answer the level before kept in its SQL
// database: each run over a level's answer table takes it instead of loading
// the table, and gives what loading the table afresh gives.
#include "Supporto.h"
#include "query/SQLParadox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class CatenaRiusata : public ConCartelle {
protected:
    // The last run's answer against the same statement over the tables as they stand on the disk.
    static void comeDaFile(TQueryForm &f, const std::string &dove)
    {
        auto *m = dynamic_cast<TFunzQuerForm *>(f.Motore());
        ASSERT_NE(m, nullptr);
        const TRispostaParadox &r = *m->Risposta();
        EXPECT_TRUE(r.TabellaRiusata()) << dove;
        TRispostaParadox fresca;
        fresca.SQL = m->SQLRisposta();
        fresca.Cartella = r.Cartella;
        const Esito aperta = fresca.Apri();
        ASSERT_TRUE(aperta) << aperta.Testo().toStdString();
        EXPECT_FALSE(fresca.TabellaRiusata());
        ASSERT_EQ(r.NomiCampi(), fresca.NomiCampi()) << dove;
        for (int c = 0; c < r.NomiCampi().size(); ++c)
            EXPECT_EQ(int(r.TipoColonna(c)), int(fresca.TipoColonna(c))) << dove;
        ASSERT_EQ(r.Righe().size(), fresca.Righe().size()) << dove;
        for (size_t i = 0; i < r.Righe().size(); ++i)
            for (size_t c = 0; c < r.Righe()[i].size(); ++c) {
                const QVariant &a = r.Righe()[i][c], &b = fresca.Righe()[i][c];
                EXPECT_TRUE(a.typeId() == b.typeId() && a == b) << dove << " riga " << i << " colonna " << c;
            }
    }
};

// Two passages and a run at the last level, each level's run over the answer
// kept by the passage before; then a level's table written anew after its
// passage is read as it stands.
TEST_F(CatenaRiusata, OgniLivelloLeggeLaRispostaConservata)
{
    auto f = finestra();
    scrivi(*f, "CITTA", "ROMA");
    menu(*f, "ButtonPassaSuccessiva");
    scrivi(*f, "ETA", "(ETA > '35')"); // compares as a number only in a column of whole numbers
    menu(*f, "ButtonPassaSuccessiva");
    ASSERT_EQ(f->Stato().LivelloSuccessiva, 2);
    EXPECT_EQ(colonna(rispsucc(1), "CODICE"), QStringList({"001", "004"}));
    scrivi(*f, "NOME", "R");
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"001", "004"}));
    comeDaFile(*f, "livello 2");
    clic(Parte<QPushButton>(f, "ButtonRitornaQuery"));
    VerificaCopione();

    // a third level, its table replaced after the passage wrote it: the run reads the new rows
    menu(*f, "ButtonPassaSuccessiva");
    ASSERT_EQ(f->Stato().LivelloSuccessiva, 3);
    const auto campiLivello = TabellaParadox::Struttura(rispsucc(2));
    std::vector<std::vector<QVariant>> righe;
    for (const char *c : {"004", "009"})
        righe.push_back({QString(c), "NUOVO " + QString(c), "ROMA", 70});
    TabellaParadox::Crea(rispsucc(2), campiLivello, righe);
    clic(Parte<QPushButton>(f, "ButtonEseguiInterrogazione"));
    EXPECT_EQ(risposta(*f, "CODICE"), QStringList({"004", "009"}));
    auto *m = dynamic_cast<TFunzQuerForm *>(f->Motore());
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Risposta()->TabellaRiusata());
    VerificaCopione();
}

} // namespace
