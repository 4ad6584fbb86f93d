#pragma once
// The decodings every area shows beside a typed code: a service of a
// professional's price list (PRESTAZ) or of the standard ones (PRESTSTD), a
// professional (PROFESS), an agenda profile (PROFAPP). Each reads one row in
// the transaction given, started when it is not; codes are bound as given
// (callers store typed ones with "´") and compared at any length, so a code
// longer than its column finds nothing. No row: no value.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace curavel {

class IBDatabase;
class IBTransaction;

struct DescrizioniPrestazione {
    QString descrizione1, descrizione2;
};
struct DatiProfessionista {
    QString ragioneSociale, titolo, iscrizioneOrdine, specialita;
};
struct DatiProfiloAgenda {
    QString descrizione, codiceCollegamento;
};

// The first row's fields as text, none when no row matches: a look-up run
// at every move, its statement kept prepared on the attachment and read in tr.
std::optional<QStringList> LeggiDecodifica(IBDatabase *db, IBTransaction *tr, const QStringList &sql,
                                           const std::vector<std::pair<QString, QVariant>> &parametri);

// DESCRIZIONE1, DESCRIZIONE2 of PRESTAZ
std::optional<DescrizioniPrestazione> DescrizionePrestazione(IBDatabase *db, IBTransaction *tr,
                                                             const QString &professionista, const QString &prestazione);
// DESCRIZIONEPRESTAZIONE of PRESTSTD
std::optional<QString> DescrizionePrestazioneStandard(IBDatabase *db, IBTransaction *tr, const QString &prestazione);
// RAGSOC of PROFESS
std::optional<QString> NomeProfessionista(IBDatabase *db, IBTransaction *tr, const QString &codice);
// RAGSOC, TITOLO, ISCROM, SPECIALITA of PROFESS
std::optional<DatiProfessionista> Professionista(IBDatabase *db, IBTransaction *tr, const QString &codice);
// DESCRIZIONE, CODICECOLLEGAMENTO of PROFAPP
std::optional<DatiProfiloAgenda> ProfiloAgenda(IBDatabase *db, IBTransaction *tr, const QString &codice);
std::optional<QString> DescrizioneProfiloAgenda(IBDatabase *db, IBTransaction *tr, const QString &codice);

} // namespace curavel
