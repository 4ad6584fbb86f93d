#pragma once
// The stamp presets' reads and writes (TIMBMUL, the area's own table) and
// what the presets read of their document (the price list's read is
// documents/OperazioniTesto.h). A code is
// compared at any length (a longer one matches nothing). Each works in the
// transaction given, commits nothing and throws IBError on failure; texts
// are bound as given (callers store typed ones with "´").
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "foundation/ProtocolloEditazione.h"
#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
struct DescrittoreDocumento;

// A preset has three doctors and seven services.
constexpr int MediciTimbro = 3;
constexpr int RigheTimbro = 7;

// The presets' list up to its WHERE; the caller adds its criteria as "AND(" lines.
QStringList ElencoTimbri();
// The presets' search, as criteria lines and summary: the code, when it is a
// whole number, compared exactly; the title contained in any case.
void CriteriRicercaTimbri(const QString &codice, const QString &titolo, QStringList &sql, QString &sommario);
// The presets' table as the edit protocol writes and removes a preset's key
// row: the code compared at any length, a new preset's three stamps unset.
TabellaEditazione TabellaEditazioneTimbri(IBDatabase *db, IBTransaction *tr);

// The preset is in the transaction's sight.
bool TimbroPresente(IBDatabase *db, IBTransaction *tr, const QString &codice);
// The preset is committed, as every workstation sees it (a snapshot of its own).
bool TimbroConfermato(IBDatabase *db, const QString &codice);
void InserisciTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice, const QString &titolo);
void EliminaTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice);
// Every doctor, service, share, VAT rate and price of the preset emptied; its title kept.
void SvuotaTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice);

// The preset as its edit page writes it: an empty text and a number not
// given are stored as NULL.
struct ValoriTimbro {
    QString titolo;
    std::array<QString, MediciTimbro> medico;
    std::array<bool, MediciTimbro> timbro{};
    struct Riga {
        QString prestazione;
        std::optional<Importo> quantita, prezzo, aliquotaIva;
        std::array<std::optional<Importo>, MediciTimbro> percentuale;
    };
    std::array<Riga, RigheTimbro> righe;
};
void ScriviTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice, const ValoriTimbro &v);
// The preset as its document's rows take it: a number NULL stays none, a
// stamp is wanted when its flag is above 0. None when there is no preset.
std::optional<ValoriTimbro> LeggiTimbro(IBDatabase *db, IBTransaction *tr, const QString &codice);

// What a preset is checked against: TIPOFATT, CODICEPROFESSIONISTA and
// TIPOIVA of its document (empty texts for none); its professional is the
// preset's doctor 1 at the opening.
struct DocumentoDelTimbro {
    QString tipoFatt, professionista, tipoIva;
};
std::optional<DocumentoDelTimbro> LeggiDocumentoDelTimbro(IBDatabase *db, IBTransaction *tr,
                                                          const DescrittoreDocumento &d, qint64 id);

} // namespace curavel
