#pragma once
// The documents' writes that other areas need: the therapy plan an invoice is
// tied to, the maintenance's deletion of a document and correction of an
// internal document's professional, the dental chart's service added as a
// row, an estimate accepted from the clinical chart; the document window's
// save of a header and of its rows and its corrections, the data filled in
// by the appointments' and the sports visits' invoicing, the output's stamp
// duty, e-invoice number and printed mark. Each writes in the caller's
// transaction, commits nothing and throws IBError on failure; the tables are
// the kind's, from the kinds' table, never a name from outside.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBTransaction;
struct DescrittoreDocumento;

// The invoice's (FATTURE) therapy plan; none stores NULL.
void AssociaPianoTerapie(IBTransaction *tr, qint64 idFattura, std::optional<qint64> piano);

// The rows of the document of the kind (0-4); a kind outside them throws.
void EliminaRigheDocumento(IBTransaction *tr, int tipo, qint64 id);
// The header of the document of the kind; false when there was none.
bool EliminaTestataDocumento(IBTransaction *tr, int tipo, qint64 id);
// The professional of the document of the kind whose header table is
// testata; false when the document is gone. A table that is no kind's throws.
bool CorreggiProfessionistaDocumento(IBTransaction *tr, const QString &testata, qint64 id,
                                     const QString &professionista);

// One row of quantity 1 of the document of the kind, numbered after its
// highest; empty texts stored as NULL.
struct RigaDaAggiungere {
    QString descrizione;
    Importo prezzo, importo;
    QString codice, dente, livello, gruppo;
};
void AggiungiRigaDocumento(IBTransaction *tr, int tipo, qint64 id, const RigaDaAggiungere &r);
// The state of the estimate of the kind set to "ACCETTATO".
void SegnaPreventivoAccettato(IBTransaction *tr, int tipo, qint64 id);

// ---- the document window, the invoicing of appointments and visits, the outputs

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

// What an invoicing fills in on a document it has just inserted: the client
// and the service (an empty service as NULL), the professional but on the
// professional's invoices, which have theirs from the insertion (empty as
// NULL), and the 730 consent and the payment kind when given.
struct DatiDocumentoNuovo {
    QString professionista, cliente, prestazione;
    std::optional<int> consenso730, pagamento;
};
// False when no document had that key.
bool CompletaDocumentoNuovo(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const DatiDocumentoNuovo &v);

// A row of a document's text as it is stored, each value bound as given (a
// null value stores NULL); the basic mode's columns only where asked.
struct RigaDocumento {
    QVariant nriga, quantita, descrizione, prezzoUnitario, importo, codicePrestazione, percentuale, aliquotaIva;
    QVariant dente, codiceOperatore, prezzoBase, livelloTariffa, codiceGruppo, urgente;
};
// The rows added to the document of the kind, numbered as they say, with
// the basic mode's columns when asked; the first that fails stops the rest.
void InserisciRigheDocumento(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id,
                             const std::vector<RigaDocumento> &righe, bool basic = false);

// The stamp duty (FLAG1) of the document.
void ScriviBolloDocumento(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, const Importo &bollo);
// The e-invoice progressive of the document, when it has none yet: the first
// number stored stays. False when it had one (or the document is gone).
bool ScriviProgressivoFTE(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id, qint64 progressivo);
// The document marked as printed (STAMPATO).
void SegnaStampato(IBTransaction *tr, const DescrittoreDocumento &d, qint64 id);

} // namespace curavel
