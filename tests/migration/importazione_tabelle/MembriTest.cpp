// Every Paradox member of the list on an old table holding exactly the fields
// its columns read, one row: the statement's columns exist in the archive and
// take the values its rules make.
#include <gtest/gtest.h>

#include "FixtureImport.h"
#include "migration/ElencoTabelle.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// The old tables are built from the members' own column lists, so a new column is covered without
// changing the test, provided its rule gets a suitable field type below.
TEST_F(ImportDati, OgniMembroParadoxScriveLaSuaRiga)
{
    struct Membro {
        QString nome, percorso;
        const MembroImport *m;
    };
    std::vector<Membro> membri;
    for (int i = 0; i < NumeroVociElenco; ++i) {
        // The client entry is taken in its Paradox form, matching the CheckClientiPX click made on
        // the window later.
        const VoceElenco &v = QString(ElencoTabelle[i].nome) == "CLIENTI" ? ElencoClienti(true) : ElencoTabelle[i];
        // The address of the member is kept and used after this loop, so membro() must return a
        // reference to something that outlives it.
        if (v.membro && QString(v.percorso) != "FIREBIRD")
            membri.push_back({v.nome, v.percorso, &v.membro()});
    }
    // Guards against entries silently dropping out of the filter; adding or removing a Paradox
    // entry means updating this count.
    ASSERT_EQ(membri.size(), 44u);
    QStringList nomi;
    for (const Membro &x : membri) {
        std::vector<CampoParadox> campi;
        std::vector<QVariant> riga;
        for (const ColonnaImport &c : x.m->colonne) {
            // A fixed column reads no old field, so the old table gets none for it.
            if (c.regola == Regola::Fissa)
                continue;
            switch (c.regola) {
            case Regola::Data:
            case Regola::DataPassata:
                campi.push_back({c.campo, TipoCampoParadox::Data, 0});
                riga.push_back(QDate(2020, 1, 2));
                break;
            case Regola::Ora:
            case Regola::OraONull:
                campi.push_back({c.campo, TipoCampoParadox::Ora, 0});
                riga.push_back(QTime(9, 30));
                break;
            case Regola::Decimale:
                campi.push_back({c.campo, TipoCampoParadox::Numero, 0});
                riga.push_back(1.5);
                break;
            default:
                if (c.campo.startsWith("Ora")) { // the agenda rows' key and the history's time, times
                    campi.push_back({c.campo, TipoCampoParadox::Ora, 0});
                    riga.push_back(QTime(9, 30));
                    break;
                }
                // Other rules get the text "1" in a ten-character field.
                campi.push_back({c.campo, TipoCampoParadox::Alfa, 10});
                riga.push_back("1");
                break;
            }
        }
        vecchia->Tabella(x.percorso, x.nome, campi, 0, {riga});
        nomi << x.nome;
    }
    apri();
    f->CheckClientiPX->click();
    for (const Membro &x : membri) {
        scegli({x.nome});
        importa("Avviare l'importazione della tabella selezionata?");
        // One old row must give exactly one row in the archive table, which also shows that the
        // statement's columns exist there.
        EXPECT_EQ(numero("SELECT COUNT(*) FROM " + x.m->tabella), 1) << x.m->tabella.toStdString();
        EXPECT_TRUE(memo().contains("Fine elaborazione")) << memo().join('\n').toStdString();
    }
}

} // namespace
