/*
 * Checks for and fills the TIPISPESA table through three free functions that share nothing but the
 * transaction they are given. The count and the inserts name the table directly, so its presence
 * has to be established first. The preload does not look at what the table already holds: run on a
 * filled table it offers the same ten codes again, which is why the emptiness check belongs before
 * it.
 */
#include "settings/TipiSpesa.h"

#include "foundation/CatalogoArchivio.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

struct TipoSpesa {
    const char *codice, *descrizione, *note;
};

// Codes are read as Latin-1 and the texts as UTF-8, so a code has to stay plain ASCII while
// descriptions and notes may carry accents.
const TipoSpesa TipiSpesaStandard[] = {
    {"TK", "Ticket",
     "Quota fissa e/o Differenza con il prezzo di riferimento. Franchigia. Pronto Soccorso e accesso diretto"},
    {"FC", "Farmaco, anche omeopatico. Dispositivi medici CE", nullptr},
    {"FV", "Farmaco per uso veterinario", nullptr},
    {"AD", "Acquisto o affito di dispositivo medico CE", nullptr},
    {"AS", "Spese sanitarie varie",
     "Spese sanitarie relative ad ECG, spirometria, Holter pressorio e cardiaco, test per glicemia, colesterolo e "
     "trigliceridi o misurazione della pressione sanguigna, prestazioni previste dalla farmacia dei servizi e simili "
     "sanguigna"},
    {"SR", "Spese prestazioni assistenza specialistica ambulatoriale",
     "Spese prestazioni assistenza specialistica ambulatoriale esclusi interventi di chirurgia estetica. Visita "
     "medica generica e specialistica o prestazioni diagnostiche e strumentali. Prestazione chirurgica ad "
     "esclusione della chirurgia estetica. Ricoveri ospedalieri, al netto del comfort. Certificazione medica."},
    {"CT", "Cure termali", nullptr},
    {"PI", "Protesica e integrativa", nullptr},
    {"IC", "Intervento di chirurgia estetica ambulatoriale o ospedaliero", nullptr},
    {"AA", "Altre spese", nullptr},
};

} // namespace

bool TabellaTipiSpesaPresente(IBTransaction *tr) { return TabellaPresente(tr, QStringLiteral("TIPISPESA")); }

bool TipiSpesaVuota(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), QStringLiteral("FROM TIPISPESA")};
    q.Open();
    // COUNT gives one row even for an empty table, so the field can be read without testing for
    // end of data.
    const bool vuota = q.FieldByName(QStringLiteral("TOT")).AsInteger() == 0;
    q.Close();
    return vuota;
}

void PrecaricaTipiSpesa(IBTransaction *tr)
{
    IBQuery q(nullptr, tr->DefaultDatabase(), tr);
    q.SQL = {QStringLiteral("INSERT INTO TIPISPESA("),
             QStringLiteral("CODICE,"),
             QStringLiteral("DESCRIZIONE,"),
             QStringLiteral("NOTE"),
             QStringLiteral(")"),
             QStringLiteral("VALUES("),
             QStringLiteral(":CODICE,"),
             QStringLiteral(":DESCRIZIONE,"),
             QStringLiteral(":NOTE"),
             QStringLiteral(")")};
    q.Prepare();
    for (const TipoSpesa &t : TipiSpesaStandard) {
        q.SetParam(QStringLiteral("CODICE"), QString::fromLatin1(t.codice));
        q.SetParam(QStringLiteral("DESCRIZIONE"), QString::fromUtf8(t.descrizione));
        // A kind without a note passes an invalid QVariant, not an empty text, which keeps "no
        // note" distinct from a blank one.
        q.SetParam(QStringLiteral("NOTE"), t.note ? QVariant(QString::fromUtf8(t.note)) : QVariant());
        // An exception here leaves the loop with the earlier kinds already inserted in the
        // caller's transaction, so the caller has to roll back to avoid a partial list.
        q.ExecSQL();
    }
}

} // namespace curavel
