#pragma once
// The document window's reads and writes of a header: the code lists its
// frames offer, the columns of the document list, the header of a document
// just inserted, a date and number already in use, the header's save and the
// change of date and number carried to the internal documents; the fresh read
// of a document its commands check, its deletion and the corrections of a
// stored one; what its print checks of the client and the professional. The tables are
// the kind's, from the kinds' table. Each works in the transaction given
// (started when it is not), commits nothing and throws IBError on failure;
// texts are bound as given (callers store typed ones with "´").
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
class IBQuery;
struct DescrittoreDocumento;

// A code and its description, as a combo box offers them.
struct VoceCodice {
    QString codice, descrizione;
};
// The payment references (RIFINCASSI), by description.
std::vector<VoceCodice> RiferimentiIncasso(IBDatabase *db, IBTransaction *tr);
// The codes of classification 1-3 (CLASSFT1..3), by code.
std::vector<VoceCodice> Classificazioni(IBDatabase *db, IBTransaction *tr, int n);
// The classification search's list of classification n (1-3): the codes or
// descriptions holding the upper-case text (bound as given), every code for
// an empty one; the caller opens it.
void PreparaRicercaClassificazione(IBQuery &q, int n, const QString &testo);

// What the document list shows beside the columns every kind has.
struct OpzioniElencoDocumenti {
    bool pianoTerapie = false;             // the invoice's therapy plan (invoices only)
    std::array<bool, 3> classificazioni{}; // the classifications turned on
    bool basic = false;                    // the basic mode's columns (estimates only)
};
// The document list's statement up to its WHERE, the client's name joined;
// the caller adds its criteria as "AND(" lines.
QStringList ColonneElencoDocumenti(const DescrittoreDocumento &d, const OpzioniElencoDocumenti &o);

// DATAFATTURA, NFATTURA and TOTALEFATTURA (NULL: 0) of a document.
struct TotaleDocumento {
    QDate data;
    QString numero;
    Importo totale;
};
std::optional<TotaleDocumento> LeggiTotaleDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                    qint64 id);

// The columns of a document just inserted and numbered, as texts in the
// library's formats; nftprof and professionista for the professional's invoices.
struct DocumentoInserito {
    QString data, numero, tipoFatt, tipoIva, flag2, bolloVirtuale, nftprof, professionista;
};
std::optional<DocumentoInserito> LeggiDocumentoInserito(IBDatabase *db, IBTransaction *tr,
                                                        const DescrittoreDocumento &d, qint64 id);

// Another document of the kind (not id) has that date and number.
bool DataENumeroInUso(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &data,
                      const QString &numero, qint64 id);

// The header as its editing frame saves it: an empty text and an amount not
// given are stored as NULL.
struct TestataDocumento {
    QDate data;
    QString numero, nftprof; // nftprof: the professional's invoices only
    QString cliente, professionista, prestazione;
    bool medicinaLavoro = false, contabilizzato = false, segnalazione = false, bolloVirtuale = false,
         inibizioneBollo = false;
    std::optional<int> pagamento, consenso730;
    std::optional<QString> rifIncasso;
    // The VAT mode (0-2) chooses the amounts written: the stamp in each, the
    // totals of mode 1, the three groups of mode 2 and its total; another
    // mode writes none of them.
    int modoIva = -1;
    std::optional<Importo> bollo, totaleImporti, percIva, importoIva, totaleFattura;
    std::array<std::optional<Importo>, 3> aliquota, imponibile, imposta;
    int operatore = 0;
    // Only the classifications turned on are written; no code: NULL.
    std::array<bool, 3> classificazioneAttiva{};
    std::array<std::optional<QString>, 3> classificazione;
    // The estimates' basic mode.
    struct Base {
        std::optional<Importo> totalePrezzoBase;
        QString statoDocumento, note;
        std::optional<qint64> durataPiano, periodControlli;
    };
    std::optional<Base> base;
};
void ScriviTestataDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                            const TestataDocumento &t);

// The internal documents of a mother (those of its old date whose number
// begins with its old number and "INT") follow its new date and number and
// its report flag.
void PropagaAlleInterne(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, const QDate &dataVecchia,
                        const QString &numeroVecchio, const QDate &dataNuova, const QString &numeroNuovo,
                        bool segnalazione);

// What a command checks on a fresh read of the document; none when another
// user deleted it.
struct DocumentoRiletto {
    QDate data;
    QString numero, cliente, punteggio, tipoFatt;
};
std::optional<DocumentoRiletto> RileggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id);
// The document has rows of text.
bool DocumentoConTesto(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);
void EliminaDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

// TIPOFATT, DATAFATTURA (as read: null for NULL) and NFATTURA of the
// document; empty values for an unknown one.
struct SuddivisioneDocumento {
    QString tipoFatt;
    QVariant data;
    QString numero;
};
SuddivisioneDocumento LeggiSuddivisioneDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d,
                                                 qint64 id);
// The document is a single one again (TIPOFATT 'STD UNO'), by that operator.
void RendiDocumentoSingolo(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, int operatore);
// NFTPROF of the document and of its internal documents (those of its date
// whose number begins with its number and "INT").
void CambiaNumeroProfessionista(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                                const QDate &data, const QString &numero, const QString &nftprof);

// A correction of a stored document from the list's menu: the column it sets
// and its value (a flag's 0 or 1, the payment kind, the 730 consent) or text
// (the client's code; the payment's reference, empty for none).
enum class CampoCorretto {
    Contabilizzato,
    Segnalazione,
    BolloVirtuale,
    MedicinaLavoro,
    Pagamento,
    Cliente,
    Consenso730
};
struct CorrezioneDocumento {
    CampoCorretto campo = CampoCorretto::Contabilizzato;
    int valore = 0;
    QString testo;
};
// Writes the correction on the document of that date and number and, for
// every correction but the accounted, report and virtual stamp flags, on its
// internal documents; false, with the statement logged, when no row was
// there to take it (another user deleted the document meanwhile).
bool CorreggiDocumento(IBDatabase *db, IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const QDate &data,
                       const QString &numero, const CorrezioneDocumento &c);

// The client has INVIATODA '0'.
bool ClienteInviatoDaZero(IBDatabase *db, IBTransaction *tr, const QString &cliente);
// The client is there with neither fiscal code nor VAT number.
bool ClienteSenzaCFEPI(IBDatabase *db, IBTransaction *tr, const QString &cliente);
// NOTE of the professional of a professional's invoice; empty for none.
QString NoteProfessionistaFatturaProf(IBDatabase *db, IBTransaction *tr, qint64 id);

} // namespace curavel
