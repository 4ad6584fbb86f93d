// Insertion of a new document and its number. A number is a five-digit
// counter per header table and calendar year (the year of the day of
// insertion, not of the document's date) and an optional suffix. Two
// workstations may number documents of one table at the same moment: the
// document is inserted with its number in the window's transaction and
// committed once, and the archive's unique keys refuse a number that another
// workstation has given meanwhile; the number is then computed again and the
// insertion repeated, here, a bounded number of times.
#include <QDate>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreInserimento = MessaggiEditazione::ErroreInserimento;
const QString ErroreNumerazione =
    QStringLiteral("Errore interno durante l'assegnazione del numero documento. Ripetere l'operazione");

constexpr int CifreContatore = 5;
// Attempts on one same number before the operator is told; the pause before
// the next doubles from 1 ms up to PausaMassima while the number is held by a
// document not committed yet (about six seconds in all: a live workstation
// commits at once, a dead one's is dropped by the engine). A number refused
// and then a new one means other workstations are numbering: that goes on,
// within TempoMassimoNumerazione, however busy the machine.
constexpr int TentativiNumerazione = 40;
constexpr unsigned long PausaMassima = 200;
constexpr qint64 TempoMassimoNumerazioneMs = 30000;
constexpr int LunghezzaNumero = 12; // NFATTURA and NFTPROF

// A whole number written with digits only (blanks around it allowed); a sign
// would make counters like "-0003".
std::optional<qint64> intero(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

// Five digits at least; a counter above 99999 keeps all of its own.
QString contatore(qint64 n) { return QString::number(n).rightJustified(CifreContatore, QLatin1Char('0')); }

// The extension setting of kinds 2 and 3, checked before anything is written:
// it must leave room for the counter and must not read as an internal
// document's number.
bool estensione(TTabXForm *tx, const DescrittoreDocumento &d, QString &valore, QString &errore)
{
    valore.clear();
    if (!d.impostazioneEstensione)
        return true;
    const QString nome = QString::fromLatin1(d.impostazioneEstensione);
    valore = Impostazione::Testo(tx, Impostazione::PerNome(nome)).trimmed();
    if (valore.size() > LunghezzaNumero - CifreContatore) {
        errore = QStringLiteral("Attenzione: l'estensione dei numeri dei documenti impostata in %1 (\"%2\") supera "
                                "i %3 caratteri e non lascia posto al numero. Correggerla nelle impostazioni")
                     .arg(nome, valore)
                     .arg(LunghezzaNumero - CifreContatore);
        return false;
    }
    if (valore.contains(QLatin1String("INT"))) {
        errore = QStringLiteral("Attenzione: l'estensione dei numeri dei documenti impostata in %1 (\"%2\") contiene "
                                "\"INT\", che contraddistingue i numeri dei documenti interni. Correggerla nelle "
                                "impostazioni")
                     .arg(nome, valore);
        return false;
    }
    return true;
}

// A column of the first row, read in the private read-committed transaction:
// it sees every number committed so far; nullopt when there is no row.
std::optional<QString> primoValore(IBTransaction *tr, IstruzioneDocumento &q, const QString &colonna)
{
    tr->Assicura();
    q.Apri();
    std::optional<QString> v;
    if (!q.q.Eof())
        v = q.q.FieldByName(colonna).AsString();
    q.q.Close();
    return v;
}

// What a refusal of the archive says about the number just written: given to
// a committed document, given to one still being written, or neither.
enum class Contesa { Nessuna, Data, InCorso };

Contesa contesa(const IBError &e)
{
    constexpr long chiaveDoppia = 335544665, valoreDoppio = 335544349;
    if (e.ConflittoLock())
        return Contesa::InCorso;
    if (e.HaCodice(chiaveDoppia) || e.HaCodice(valoreDoppio))
        return Contesa::Data;
    return Contesa::Nessuna;
}

// The number after the year's highest (in text order), or the first of the
// year when there is none; est: the kind's extension, empty for the kinds
// without one.
QString prossimoNumero(const std::optional<QString> &piuAlto, const QString &est)
{
    QString suffisso;
    qint64 n = 1;
    if (piuAlto) {
        const QString &m = *piuAlto;
        const bool interno = m.contains(QLatin1String("INT"));
        suffisso = m.mid(CifreContatore);
        // an internal document's number ends in "INT" and two digits
        if (interno)
            suffisso.chop(5);
        if (!interno && !est.isEmpty() && m.contains(est))
            suffisso.clear();
        n = intero(m.left(CifreContatore)).value_or(0) + 1;
    }
    return contatore(n) + (suffisso.isEmpty() ? est : suffisso);
}

// The professional's number after the year's highest; nullopt when its first
// five characters are not a whole number.
std::optional<QString> prossimoNumeroProfessionista(const QString &piuAlto)
{
    const std::optional<qint64> n = intero(piuAlto.left(CifreContatore));
    if (!n)
        return std::nullopt;
    return contatore(*n + 1) + piuAlto.mid(CifreContatore);
}

} // namespace

bool TDataModuleDocumenti::numeroDocumento(const DescrittoreDocumento &d, int anno, QString &numero, QString &motivo)
{
    numero.clear();
    QString est;
    if (!estensione(TabX(), d, est, motivo))
        return false;
    IstruzioneDocumento &q = istruzioni(d).piuAlto;
    if (d.numeroPerData)
        q.Param(QStringLiteral("ANNO"), anno);
    else
        q.Param(QStringLiteral("ANNO"), QString::number(anno).rightJustified(4, QLatin1Char('0')));
    numero = prossimoNumero(primoValore(lettura_.get(), q, QStringLiteral("NFATTURA")), est);
    return true;
}

bool TDataModuleDocumenti::NumeroDocumento(int tipo, QString &numero, QString *errore)
{
    numero.clear();
    QString motivo;
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        motivo = QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo);
    else if (numeroDocumento(*d, Oggi().year(), numero, motivo))
        return true;
    if (errore)
        *errore = motivo;
    return false;
}

bool TDataModuleDocumenti::numeroProfessionista(const QString &codiceProfessionista, int anno, QString &numero,
                                                QString &errore)
{
    numero.clear();
    const DescrittoreDocumento &d = *Descrittore(TipoFatturaProf);
    IstruzioneDocumento &q = istruzioni(d).piuAltoProfessionista;
    // the index's key: the code in its ten characters, the year, the number
    q.Param(QStringLiteral("CHIAVE"), codiceProfessionista.leftJustified(10, QLatin1Char(' ')) +
                                          QString::number(anno).rightJustified(4, QLatin1Char('0')));
    const QString m = primoValore(lettura_.get(), q, QStringLiteral("MAX_NFTPROF")).value_or(QString());
    if (m.isEmpty()) {
        numero = contatore(1);
        return true;
    }
    const std::optional<QString> prossimo = prossimoNumeroProfessionista(m);
    if (!prossimo) {
        // the column is typed by the operator: a number we cannot continue stops the invoice
        errore = QStringLiteral("Attenzione: il numero più alto dell'anno tra le fatture del professionista %1 è "
                                "\"%2\": i suoi primi cinque caratteri non sono un numero, quindi non si può "
                                "numerare la nuova fattura. Correggere quel numero e ripetere l'operazione")
                     .arg(codiceProfessionista, m);
        return false;
    }
    numero = *prossimo;
    return true;
}

bool TDataModuleDocumenti::NumeroFatturaProf(const QString &codiceProfessionista, QString &numero, QString *errore)
{
    QString motivo;
    if (numeroProfessionista(codiceProfessionista, Oggi().year(), numero, motivo))
        return true;
    if (errore)
        *errore = motivo;
    return false;
}

// The numbers computed from the year's highest committed ones and written by
// the statement given (the insertion, or the update of an existing document),
// not committed. A number the unique keys refuse was given meanwhile to
// another document: computed again, at once when that one is committed, after
// a pause when it is still being written (the other workstation's commit or
// death frees it).
TDataModuleDocumenti::EsitoNumerazione TDataModuleDocumenti::numera(const DescrittoreDocumento &d, int anno,
                                                                    const QString *professionista,
                                                                    IstruzioneDocumento &scrittura, QString &errore)
{
    unsigned long pausa = 1;
    QElapsedTimer tempo;
    tempo.start();
    QString ultimoRifiutato;
    for (int tentativo = 1;; ++tentativo) {
        QString numero, nftprof;
        try {
            if (!numeroDocumento(d, anno, numero, errore))
                return EsitoNumerazione::Fallito;
            if (professionista && !numeroProfessionista(*professionista, anno, nftprof, errore))
                return EsitoNumerazione::Fallito;
        } catch (const IBError &) {
            return EsitoNumerazione::Fallito;
        }
        passo(DopoCalcolo);
        scrittura.Param(QStringLiteral("NFATTURA"), numero);
        if (d.numeroProfessionista)
            scrittura.Param(QStringLiteral("NFTPROF"), nftprof.isEmpty() ? QVariant() : QVariant(nftprof));
        scrittura.Param(QStringLiteral("ANNONUMERO"), anno);
        try {
            scrittura.Esegui();
        } catch (const IBError &e) {
            // the statement failed whole: nothing of it is left to take back
            const Contesa c = contesa(e);
            if (c == Contesa::Nessuna)
                throw;
            const QString rifiutato = numero + '/' + nftprof;
            if (rifiutato != ultimoRifiutato)
                tentativo = 1;
            ultimoRifiutato = rifiutato;
            if (tentativo >= TentativiNumerazione || tempo.elapsed() > TempoMassimoNumerazioneMs)
                return EsitoNumerazione::Rifiutato;
            if (c == Contesa::InCorso) {
                QThread::msleep(pausa);
                pausa = std::min(2 * pausa, PausaMassima);
            }
            continue;
        }
        if (scrittura.q.RowsAffected() != 1)
            return EsitoNumerazione::Fallito; // the document is gone
        passo(DopoScrittura);
        return EsitoNumerazione::Numerato;
    }
}

bool TDataModuleDocumenti::AssegnaNumeroDocumento(const QString &id, int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return false;
    Istruzioni &i = istruzioni(*d);
    i.scriviNumero.Param(QStringLiteral("ID"), *chiave);
    QString errore;
    if (numera(*d, Oggi().year(), nullptr, i.scriviNumero, errore) != EsitoNumerazione::Numerato)
        return false;
    TabX()->IBTransaction1->CommitRetaining();
    return true;
}

bool TDataModuleDocumenti::InserisciDocumento(int tipo, QString &id, int tipoIva, const QDate &data,
                                              const QString &codiceProfessionista)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d) {
        MessageDlg(QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo), TipoMsg::Error, mbOK);
        return false;
    }
    if (tipoIva < 0 || tipoIva > 2) {
        MessageDlg(QStringLiteral("Errore interno: tipo IVA non valido (%1)").arg(tipoIva), TipoMsg::Error, mbOK);
        return false;
    }
    if (!data.isValid()) {
        MessageDlg(QStringLiteral("Errore: data del documento non valida"), TipoMsg::Error, mbOK);
        return false;
    }
    TTabXForm *tx = TabX();
    Istruzioni &i = istruzioni(*d);
    // the year of the day of insertion, in which both numbers count
    const int anno = Oggi().year();

    // everything that can stop the document is settled before anything is
    // written; the professional's number is computed again with the document's
    {
        QString est, errore, nftprof;
        if (!estensione(tx, *d, est, errore)) {
            MessageDlg(errore, TipoMsg::Warning, mbOK);
            return false;
        }
        try {
            if (d->numeroProfessionista && !numeroProfessionista(codiceProfessionista, anno, nftprof, errore)) {
                MessageDlg(errore, TipoMsg::Warning, mbOK);
                return false;
            }
        } catch (const IBError &) {
            MessageDlg(ErroreInserimento, TipoMsg::Error, mbOK);
            return false;
        }
    }

    // the document is written with its numbers and committed once: a process
    // that ends before leaves nothing behind
    std::optional<qint64> chiave;
    EsitoNumerazione esito = EsitoNumerazione::Fallito;
    QString errore;
    try {
        id = tx->ValoreGeneratore(QString::fromLatin1(d->generatoreId));
        chiave = IdDocumento(id);
        if (!chiave)
            throw IBError(QStringLiteral("Identificativo non valido: %1").arg(id), 0, {});
        i.inserisci.Param(QStringLiteral("ID"), *chiave);
        i.inserisci.Param(QStringLiteral("DATAFATTURA"), data);
        if (d->numeroProfessionista)
            i.inserisci.Param(QStringLiteral("CODICEPROFESSIONISTA"),
                              codiceProfessionista.isEmpty() ? QVariant() : QVariant(codiceProfessionista));
        i.inserisci.Param(QStringLiteral("TIPOIVA"), tipoIva);
        const bool medicinaLavoro =
            d->impostazioneMedicinaLavoro &&
            Impostazione::Attiva(tx, Impostazione::PerNome(QString::fromLatin1(d->impostazioneMedicinaLavoro)));
        i.inserisci.Param(QStringLiteral("FLAG2"), medicinaLavoro ? 1 : 0);
        i.inserisci.Param(QStringLiteral("OP1"), tx->GetNumUser());
        i.inserisci.Param(QStringLiteral("BOLLOVIRTUALE"),
                          Impostazione::Attiva(tx, Chiave::BolloVirtuale) ? 1 : 0);
        esito = numera(*d, anno, d->numeroProfessionista ? &codiceProfessionista : nullptr, i.inserisci, errore);
        if (esito == EsitoNumerazione::Numerato) {
            // a failed statement left nothing; a failed commit leaves the document to take back
            GuardiaScrittura g(tx->IBTransaction1);
            g.Conferma();
        }
    } catch (const std::exception &) {
        MessageDlg(ErroreInserimento, TipoMsg::Error, mbOK);
        return false;
    }
    if (esito == EsitoNumerazione::Numerato)
        return true;
    if (!errore.isEmpty())
        MessageDlg(errore, TipoMsg::Warning, mbOK);
    else
        // the archive kept refusing the numbers, or they could not be read
        MessageDlg(ErroreNumerazione, TipoMsg::Error, mbOK);
    return false;
}

} // namespace curavel
