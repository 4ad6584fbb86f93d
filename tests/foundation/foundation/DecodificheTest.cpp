// The decodings of the registries' codes: each reads one row in the
// transaction it is given, starting it when it is not; an unknown code, or
// one longer than its column, finds nothing without an error.
#include <QStringList>
#include <functional>
#include <optional>

#include "ContestoSuArchivio.h"
#include "foundation/Decodifiche.h"
#include "platform/IBDatabase.h"

using namespace curavel;

namespace {

using Lettura = std::function<std::optional<QStringList>(IBDatabase *, IBTransaction *)>;

// Brings a decoding's optional row to the optional list of strings shared by the whole case table.
// An absent row stays nullopt, so "not found" never mixes with "found, with empty fields". Callers
// must name T: a lambda cannot be deduced to the std::function parameter.
template <class T>
std::optional<QStringList> lista(const std::optional<T> &v, std::function<QStringList(const T &)> f)
{
    return v ? std::optional<QStringList>(f(*v)) : std::nullopt;
}

// The same conversion for decodings that give one string: a found row becomes a list of one, even
// when its text is empty.
std::optional<QStringList> nome(const std::optional<QString> &v)
{
    return v ? std::optional<QStringList>(QStringList{*v}) : std::nullopt;
}

class DecodificheTest : public test::ContestiSuArchivio {
protected:
    void SetUp() override
    {
        // Each row serves a case below. The second professional has only a code and a name, so its
        // other columns are read unset; its code holds an acute accent, not an SQL quote, so the
        // literal needs no escaping but must go through fromUtf8. Only ROSSI has a service 'VIS'
        // in PRESTAZ.
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, ISCROM, SPECIALITA) "
                 "VALUES ('ROSSI', 'ROSSI MARIO', 'Dott.', 'OM123', 'Cardiologia')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('D´ANGELO', 'D´ANGELO LUCA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, DESCRIZIONE2) "
                 "VALUES ('ROSSI', 'VIS', 'Visita', 'cardiologica')",
                 "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE) VALUES ('VIS', 'Visita standard')",
                 "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) VALUES ('AMB1', 'Ambulatorio 1', "
                 "'ROSSI')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
    }
};

TEST_F(DecodificheTest, UnaRigaPerCodice)
{
    const QString lungo(11, QLatin1Char('X'));
    // These helpers only build the reading, which runs later in the loop. The inner lambda
    // therefore captures the codes by value: the helper's parameters are gone by then.
    const auto prestazione = [](const QString &p, const QString &s) -> Lettura {
        return [p, s](IBDatabase *db, IBTransaction *tr) {
            return lista<DescrizioniPrestazione>(DescrizionePrestazione(db, tr, p, s), [](const auto &d) {
                return QStringList{d.descrizione1, d.descrizione2};
            });
        };
    };
    // The order of the fields here is the order the expected lists must follow.
    const auto professionista = [](const QString &c) -> Lettura {
        return [c](IBDatabase *db, IBTransaction *tr) {
            return lista<DatiProfessionista>(Professionista(db, tr, c), [](const auto &d) {
                return QStringList{d.ragioneSociale, d.titolo, d.iscrizioneOrdine, d.specialita};
            });
        };
    };
    const auto profilo = [](const QString &c) -> Lettura {
        return [c](IBDatabase *db, IBTransaction *tr) {
            return lista<DatiProfiloAgenda>(ProfiloAgenda(db, tr, c), [](const auto &d) {
                return QStringList{d.descrizione, d.codiceCollegamento};
            });
        };
    };
    // An atteso of nullopt means no row found. 'VIS' is found under ROSSI and not under D´ANGELO,
    // so the lookup must use both parts of the key. The empty strings expected for the
    // professional without a title match unset columns too, as a null QString equals an empty one.
    const struct {
        const char *caso;
        Lettura leggi;
        std::optional<QStringList> atteso;
    } casi[] = {
        {"prestazione del listino", prestazione("ROSSI", "VIS"), QStringList{"Visita", "cardiologica"}},
        {"prestazione d'un altro listino", prestazione("D´ANGELO", "VIS"), std::nullopt},
        {"prestazione, codice troppo lungo", prestazione("ROSSI", lungo), std::nullopt},
        {"prestazione standard",
         [](IBDatabase *db, IBTransaction *tr) { return nome(DescrizionePrestazioneStandard(db, tr, "VIS")); },
         QStringList{"Visita standard"}},
        {"prestazione standard assente",
         [](IBDatabase *db, IBTransaction *tr) { return nome(DescrizionePrestazioneStandard(db, tr, "ECO")); },
         std::nullopt},
        {"nome, codice con acuto",
         [](IBDatabase *db, IBTransaction *tr) { return nome(NomeProfessionista(db, tr, "D´ANGELO")); },
         QStringList{"D´ANGELO LUCA"}},
        {"nome, codice troppo lungo",
         [lungo](IBDatabase *db, IBTransaction *tr) { return nome(NomeProfessionista(db, tr, lungo)); }, std::nullopt},
        {"professionista", professionista("ROSSI"), QStringList{"ROSSI MARIO", "Dott.", "OM123", "Cardiologia"}},
        {"professionista senza titolo", professionista("D´ANGELO"), QStringList{"D´ANGELO LUCA", "", "", ""}},
        {"professionista assente", professionista("BIANCHI"), std::nullopt},
        {"profilo agenda", profilo("AMB1"), QStringList{"Ambulatorio 1", "ROSSI"}},
        {"profilo agenda assente", profilo("AMB2"), std::nullopt},
        {"descrizione del profilo",
         [](IBDatabase *db, IBTransaction *tr) { return nome(DescrizioneProfiloAgenda(db, tr, "AMB1")); },
         QStringList{"Ambulatorio 1"}},
    };
    const auto t = contesto(1);
    for (const auto &c : casi) {
        // A new transaction for each case, so that no reading can lean on one started by the case
        // before.
        TransazionePropria tr(nullptr, t->IBDatabase1());
        EXPECT_EQ(c.leggi(t->IBDatabase1(), &tr), c.atteso) << c.caso;
        // Checked after the readings that find nothing as well: they too must leave the
        // transaction open for the caller.
        EXPECT_TRUE(tr.InTransaction()) << c.caso;
    }
}

} // namespace
