// Insertion of a new document and its number. A number is a five-digit
// counter per header table and calendar year (the year of the day of
// insertion, not of the document's date) and an optional suffix. Workstations
// number a series one at a time: each locks the series' row (NUMERAZIONI)
// before it reads the year's highest number and keeps it until its document
// is committed, so the next one reads a number that is already there. The
// archive's unique keys stay as a guard against writers that take no series
// (a number given by hand, another program): a number they refuse is
// computed again; the engine takes a refused statement back whole.
#include <QDate>
#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <exception>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "document_data/ScrittureDocumenti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreInserimento = MessaggiEditazione::ErroreInserimento;
const QString ErroreNumerazione =
    QStringLiteral("Errore interno durante l'assegnazione del numero documento. Ripetere l'operazione");

// The series stayed held by another workstation for the whole wait.
QString serieTenuta(const DescrittoreDocumento &d)
{
    QString tipo = QString::fromLatin1(d.finestra.titolo);
    tipo.remove(QStringLiteral("Gestione "));
    return QStringLiteral("Attenzione: un'altra postazione sta assegnando il numero a un documento dello stesso tipo "
                          "(%1) e non ha ancora terminato. Riprovare tra qualche istante")
        .arg(tipo);
}

constexpr int CifreContatore = 5;
// Attempts on one same number, refused by a writer outside the series,
// before the operator is told; the pause before the next doubles from 1 ms up
// to PausaMassima while the number is read again and refused again (a
// document not committed yet holds it: about two seconds in all). A number
// refused and then a new one means that writer goes on numbering: that goes
// on within TempoMassimoNumerazione, which bounds the series' waits too.
constexpr int TentativiNumerazione = 16;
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
EsitoDocumento estensione(TTabXForm *tx, const DescrittoreDocumento &d, QString &valore)
{
    valore.clear();
    if (!d.impostazioneEstensione)
        return true;
    const QString nome = QString::fromLatin1(d.impostazioneEstensione);
    valore = Impostazione::Testo(tx, Impostazione::PerNome(nome)).trimmed();
    if (valore.size() > LunghezzaNumero - CifreContatore) {
        return EsitoDocumento::Avviso(
            QStringLiteral("Attenzione: l'estensione dei numeri dei documenti impostata in %1 (\"%2\") supera "
                           "i %3 caratteri e non lascia posto al numero. Correggerla nelle impostazioni")
                .arg(nome, valore)
                .arg(LunghezzaNumero - CifreContatore));
    }
    if (valore.contains(QLatin1String("INT"))) {
        return EsitoDocumento::Avviso(
            QStringLiteral("Attenzione: l'estensione dei numeri dei documenti impostata in %1 (\"%2\") contiene "
                           "\"INT\", che contraddistingue i numeri dei documenti interni. Correggerla nelle "
                           "impostazioni")
                .arg(nome, valore));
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

// A refusal of the number just written: the numbers are guarded by unique
// indexes, whose refusal is "duplicate value". A violated constraint is the
// document's own key, never a number, and is not tried again.
bool numeroRifiutato(const IBError &e)
{
    constexpr long valoreDoppio = 335544349;
    return e.HaCodice(valoreDoppio) || e.ConflittoLock();
}

// The first row's number (colonna) and its key in the index's order
// (CHIAVE), read as primoValore reads.
struct PiuAlto {
    QString numero, chiave;
};
std::optional<PiuAlto> piuAltoDi(IBTransaction *tr, IstruzioneDocumento &q, const QString &colonna)
{
    tr->Assicura();
    q.Apri();
    std::optional<PiuAlto> v;
    if (!q.q.Eof())
        v = PiuAlto{q.q.FieldByName(colonna).AsString(), q.q.FieldByName(QStringLiteral("CHIAVE")).AsString()};
    q.q.Close();
    return v;
}

// a above b as the engine orders the keys, told only where that is sure:
// printable ASCII, no trailing blank (which the engine's comparison ignores).
bool sopraChiave(const QString &a, const QString &b)
{
    const auto semplice = [](const QString &t) {
        for (const QChar c : t)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return false;
        return !t.endsWith(QLatin1Char(' '));
    };
    return semplice(a) && semplice(b) && a > b;
}

// A number split into its counter and the text that follows it.
struct Numero {
    qint64 valore = 1;
    QString suffisso;
    QString Testo() const { return contatore(valore) + suffisso; }
};

// The number after the year's highest (in text order), or the first of the
// year when there is none; est: the kind's extension, empty for the kinds
// without one.
Numero prossimoNumero(const std::optional<QString> &piuAlto, const QString &est)
{
    Numero n;
    if (piuAlto) {
        const QString &m = *piuAlto;
        const bool interno = m.contains(QLatin1String("INT"));
        n.suffisso = m.mid(CifreContatore);
        // an internal document's number ends in "INT" and two digits
        if (interno)
            n.suffisso.chop(5);
        if (!interno && !est.isEmpty() && m.contains(est))
            n.suffisso.clear();
        n.valore = intero(m.left(CifreContatore)).value_or(0) + 1;
    }
    if (n.suffisso.isEmpty())
        n.suffisso = est;
    return n;
}

// The professional's number after the year's highest; nullopt when its first
// five characters are not a whole number.
std::optional<Numero> prossimoNumeroProfessionista(const QString &piuAlto)
{
    const std::optional<qint64> n = intero(piuAlto.left(CifreContatore));
    if (!n)
        return std::nullopt;
    return Numero{*n + 1, piuAlto.mid(CifreContatore)};
}

// The rules read one highest number in text order (or, for the professionals'
// invoices, the highest of the latest date): a number typed out of step ("123"
// above "00999"), one that does not begin with a number, or a back-dated
// document can make them give a number the year already holds, which the
// unique keys would refuse on every attempt and block the series. Such a
// number becomes the first free one above the year's highest counter, with
// the same suffix. key: the statements' key of the year's numbers; massima:
// the year's highest key in their index's order when the rule read it (empty
// when the year has none), above which no number needs looking for.
Numero liberoSopra(IBTransaction *tr, IstruzioneDocumento &occupato, IstruzioneDocumento &numeriAnno,
                   const QString &chiave, const QString &colonna, Numero n, const std::optional<QString> &massima)
{
    if (massima && (massima->isEmpty() || sopraChiave(chiave + n.Testo(), *massima)))
        return n;
    occupato.Param(QStringLiteral("CHIAVE"), chiave + n.Testo());
    if (!primoValore(tr, occupato, colonna))
        return n;
    numeriAnno.Param(QStringLiteral("CHIAVE"), chiave);
    QSet<QString> presenti;
    qint64 massimo = 0;
    tr->Assicura();
    numeriAnno.Apri();
    for (; !numeriAnno.q.Eof(); numeriAnno.q.Next()) {
        const QString m = numeriAnno.q.FieldByName(colonna).AsString();
        presenti.insert(m);
        massimo = std::max(massimo, intero(m.left(CifreContatore)).value_or(0));
    }
    numeriAnno.q.Close();
    for (n.valore = massimo + 1; presenti.contains(n.Testo()); ++n.valore) {
    }
    return n;
}

} // namespace

EsitoDocumento TDataModuleDocumenti::numeroDocumento(const DescrittoreDocumento &d, int anno, QString &numero)
{
    numero.clear();
    QString est;
    if (EsitoDocumento e = estensione(TabX(), d, est); !e)
        return e;
    Istruzioni &i = istruzioni(d);
    IstruzioneDocumento &q = i.piuAlto;
    const QString chiaveAnno = QString::number(anno).rightJustified(4, QLatin1Char('0'));
    if (d.numeroPerData)
        q.Param(QStringLiteral("ANNO"), anno);
    else
        q.Param(QStringLiteral("ANNO"), chiaveAnno);
    const QString colonna = QStringLiteral("NFATTURA");
    const std::optional<PiuAlto> m = piuAltoDi(lettura_.get(), q, colonna);
    // by date, the highest is not the highest key
    std::optional<QString> massima;
    if (!d.numeroPerData)
        massima = m ? m->chiave : QString();
    numero = liberoSopra(lettura_.get(), i.occupato, i.numeriAnno, chiaveAnno, colonna,
                         prossimoNumero(m ? std::optional<QString>(m->numero) : std::nullopt, est), massima)
                 .Testo();
    return true;
}

EsitoDocumento TDataModuleDocumenti::NumeroDocumento(int tipo, QString &numero)
{
    numero.clear();
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        return EsitoDocumento::Errore(QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo));
    return numeroDocumento(*d, Oggi().year(), numero);
}

EsitoDocumento TDataModuleDocumenti::numeroProfessionista(const QString &codiceProfessionista, int anno,
                                                          QString &numero)
{
    numero.clear();
    const DescrittoreDocumento &d = *Descrittore(TipoFatturaProf);
    Istruzioni &i = istruzioni(d);
    IstruzioneDocumento &q = i.piuAltoProfessionista;
    // the index's key: the code in its ten characters, the year, the number
    const QString chiave = codiceProfessionista.leftJustified(10, QLatin1Char(' ')) +
                           QString::number(anno).rightJustified(4, QLatin1Char('0'));
    q.Param(QStringLiteral("CHIAVE"), chiave);
    const std::optional<PiuAlto> piu = piuAltoDi(lettura_.get(), q, QStringLiteral("MAX_NFTPROF"));
    const QString m = piu ? piu->numero : QString();
    if (m.isEmpty()) {
        numero = contatore(1);
        return true;
    }
    const std::optional<Numero> prossimo = prossimoNumeroProfessionista(m);
    if (!prossimo) {
        // the column is typed by the operator: a number we cannot continue stops the invoice
        return EsitoDocumento::Avviso(
            QStringLiteral("Attenzione: il numero più alto dell'anno tra le fatture del professionista %1 è "
                           "\"%2\": i suoi primi cinque caratteri non sono un numero, quindi non si può "
                           "numerare la nuova fattura. Correggere quel numero e ripetere l'operazione")
                .arg(codiceProfessionista, m));
    }
    numero = liberoSopra(lettura_.get(), i.occupatoProfessionista, i.numeriProfessionista, chiave,
                         QStringLiteral("NFTPROF"), *prossimo, piu->chiave)
                 .Testo();
    return true;
}

EsitoDocumento TDataModuleDocumenti::NumeroFatturaProf(const QString &codiceProfessionista, QString &numero)
{
    return numeroProfessionista(codiceProfessionista, Oggi().year(), numero);
}

namespace {

// An archive made before the series were kept gets their table from its
// first numbering; a workstation that makes it at the same moment wins.
void creaTabellaSerie(IBDatabase *db, IBTransaction *tr)
{
    try {
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        IBQuery q(nullptr, db, tr);
        q.SQL = {QStringLiteral("CREATE TABLE NUMERAZIONI (TABELLA VARCHAR(31) NOT NULL, ANNO SMALLINT NOT NULL,"),
                 QStringLiteral("CONSTRAINT PK_NUMERAZIONI PRIMARY KEY (TABELLA, ANNO))")};
        q.ExecSQL();
        g.Conferma();
    } catch (const IBError &) {
        // made by another meanwhile, or refused: the next lock says which
    }
}

} // namespace

bool TDataModuleDocumenti::prendiSerie(const DescrittoreDocumento &d, int anno)
{
    rilasciaSerie();
    Istruzioni &i = istruzioni(d);
    QElapsedTimer tempo;
    tempo.start();
    const qint64 limite = qint64(AttesaSerieSecondi) * 1000;
    bool creata = false;
    for (;;) {
        // each wait as long as the time left, so that all of them end within the limit
        const qint64 resto = limite - tempo.elapsed();
        if (resto <= 0)
            return false;
        try {
            if (!serie_->InTransaction())
                serie_->LockTimeout = int(std::max<qint64>(1, resto / 1000));
            serie_->Assicura();
            for (IstruzioneDocumento *q : {&i.bloccaSerie, &i.nuovaSerie}) {
                q->Param(QStringLiteral("TABELLA"), d.Testata());
                q->Param(QStringLiteral("ANNO"), anno);
            }
            i.bloccaSerie.Esegui();
            if (i.bloccaSerie.q.RowsAffected() == 1)
                return true;
            i.nuovaSerie.Esegui();
            serieCreata_ = true;
            return true;
        } catch (const IBError &e) {
            // the holder committed while this one waited, or the wait ran
            // out, or another made the same row: nothing is held, again
            rilasciaSerie();
            constexpr long chiaveDoppia = 335544665, tabellaIgnota = 335544580;
            if (e.HaCodice(tabellaIgnota) && !creata) {
                creaTabellaSerie(TabX()->IBDatabase1(), serie_.get());
                creata = true;
                continue;
            }
            if (!e.ConflittoLock() && !e.HaCodice(chiaveDoppia))
                throw;
        }
    }
}

void TDataModuleDocumenti::rilasciaSerie() noexcept
{
    // the lock wrote nothing; a series' row made stays for the next ones
    if (!serie_->InTransaction()) {
        serieCreata_ = false;
        return;
    }
    try {
        GuardiaScrittura g(serie_.get(), GuardiaScrittura::Fine::Chiudendo);
        if (serieCreata_)
            g.Conferma();
        else
            g.Annulla();
    } catch (const IBError &) {
        // an ended transaction holds no lock
    }
    serieCreata_ = false;
}

bool TDataModuleDocumenti::confermaNumerato(IBTransaction *tr)
{
    // a unit that ended with its own commit left nothing here
    if (!tr->InTransaction())
        return false;
    // inside a unit's guard, the unit commits
    const bool qui = !tr->InScrittura();
    GuardiaScrittura g(tr);
    g.Conferma();
    return qui;
}

void TDataModuleDocumenti::annullaNumerato(IBTransaction *tr) noexcept
{
    // a failure after a write: nothing of it may reach the window's next
    // commit; a unit that rolled back left nothing
    if (!tr->InTransaction())
        return;
    try {
        GuardiaScrittura g(tr);
        g.Annulla();
    } catch (const IBError &e) {
        qWarning().noquote() << "Annullamento del documento non riuscito:" << e.Messaggio();
    }
}

bool TDataModuleDocumenti::salvato(const DescrittoreDocumento &d, qint64 chiave, const QString &numero,
                                   const QString &nftprof)
{
    IstruzioneDocumento &q = istruzioni(d).salvato;
    q.Param(QStringLiteral("ID"), chiave);
    lettura_->Assicura();
    q.Apri();
    const bool ok = !q.q.Eof() && q.q.FieldByName(QStringLiteral("NFATTURA")).AsString() == numero &&
                    (nftprof.isEmpty() || q.q.FieldByName(QStringLiteral("NFTPROF")).AsString() == nftprof);
    q.q.Close();
    return ok;
}

// The numbers computed from the year's highest committed ones and written by
// the statement given (the insertion, or the update of an existing document),
// not committed; the caller holds the series. No savepoint: the engine undoes
// a refused statement whole, whatever its triggers had stored. A number
// refused by a writer outside the series is computed again, at once when the
// holder committed, after a pause while it is still being written.
TDataModuleDocumenti::Numerazione TDataModuleDocumenti::numera(IBTransaction *tr, const DescrittoreDocumento &d,
                                                               int anno, const QString *professionista,
                                                               IstruzioneDocumento &scrittura)
{
    unsigned long pausa = 1;
    QElapsedTimer tempo;
    tempo.start();
    QString ultimoRifiutato;
    // refused, or the numbers unreadable, or the document gone: to be repeated
    const Numerazione fallita{Esito::Errore(ErroreNumerazione), {}, {}};
    for (int tentativo = 1;; ++tentativo) {
        Numerazione n;
        try {
            Esito calcolo = numeroDocumento(d, anno, n.numero);
            if (calcolo && professionista)
                calcolo = numeroProfessionista(*professionista, anno, n.nftprof);
            // numbers that cannot be computed, and why
            if (!calcolo)
                return calcolo.Testo().isEmpty() ? fallita : Numerazione{Esito::Avviso(calcolo.Testo()), {}, {}};
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // told as numbers that could not be read; a failed statement is in "Errore.sql"
            return fallita;
        }
        const QString &numero = n.numero, &nftprof = n.nftprof;
        passo(DopoCalcolo);
        scrittura.Param(QStringLiteral("NFATTURA"), numero);
        if (d.numeroProfessionista)
            scrittura.Param(QStringLiteral("NFTPROF"), TestoONull(nftprof));
        scrittura.Param(QStringLiteral("ANNONUMERO"), anno);
        tr->Assicura();
        try {
            scrittura.Esegui();
        } catch (const IBError &e) {
            if (!numeroRifiutato(e))
                throw;
            const QString rifiutato = numero + '/' + nftprof;
            const bool stesso = rifiutato == ultimoRifiutato;
            if (!stesso)
                tentativo = 1;
            ultimoRifiutato = rifiutato;
            if (tentativo >= TentativiNumerazione || tempo.elapsed() > TempoMassimoNumerazioneMs)
                return fallita; // the archive kept refusing the numbers
            // refused again when read again: a document not committed yet holds it
            if (stesso) {
                QThread::msleep(pausa);
                pausa = std::min(2 * pausa, PausaMassima);
            }
            continue;
        }
        // the document is gone: the statement wrote nothing. A count that
        // cannot be read reaches the caller, which takes the writes back.
        if (scrittura.q.RowsAffected() != 1)
            return fallita;
        passo(DopoScrittura);
        return n;
    }
}

bool TDataModuleDocumenti::AssegnaNumeroDocumento(const QString &id, int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return false;
    const int anno = Oggi().year();
    if (!prendiSerie(*d, anno))
        return false;
    // curavel-aree: contesto (the document's rows, in the context's when no save hands its own)
    IBTransaction *tr = TabX()->IBTransaction1();
    Istruzioni &i = istruzioni(*d).Scrivendo(tr);
    i.scriviNumero.Param(QStringLiteral("ID"), *chiave);
    bool ok = false, confermato = false;
    QString numero;
    try {
        const Numerazione n = numera(tr, *d, anno, nullptr, i.scriviNumero);
        ok = bool(n.esito);
        numero = n.numero;
        if (ok)
            confermato = confermaNumerato(tr);
    } catch (const IBError &) {
        annullaNumerato(tr);
        rilasciaSerie();
        throw;
    }
    rilasciaSerie();
    // committed here, it is there with its number
    return ok && (confermato || salvato(*d, *chiave, numero, QString()));
}

EsitoDocumento TDataModuleDocumenti::InserisciDocumento(int tipo, QString &id, int tipoIva, const QDate &data,
                                                        const QString &codiceProfessionista)
{
    const EsitoDocumento aperto = ApriDocumento(tipo, id, tipoIva, data, codiceProfessionista);
    if (!aperto)
        return aperto;
    return chiudi(false, true);
}

EsitoDocumento TDataModuleDocumenti::ApriDocumento(int tipo, QString &id, int tipoIva, const QDate &data,
                                                   const QString &codiceProfessionista, IBTransaction *tr)
{
    AnnullaDocumento();
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        return EsitoDocumento::Errore(QStringLiteral("Errore interno: tipo documento non valido (%1)").arg(tipo));
    if (tipoIva < 0 || tipoIva > 2)
        return EsitoDocumento::Errore(QStringLiteral("Errore interno: tipo IVA non valido (%1)").arg(tipoIva));
    if (!data.isValid())
        return EsitoDocumento::Errore(QStringLiteral("Errore: data del documento non valida"));
    TTabXForm *tx = TabX();
    // curavel-aree: contesto (the document's rows, in the context's when no save hands its own)
    if (!tr)
        tr = tx->IBTransaction1();
    Istruzioni &i = istruzioni(*d);
    // the year of the day of insertion, in which both numbers count
    const int anno = Oggi().year();

    // everything that can stop the document is settled before anything is
    // written; the professional's number is computed again with the document's
    {
        QString est, nftprof;
        if (EsitoDocumento e = estensione(tx, *d, est); !e)
            return e;
        try {
            if (d->numeroProfessionista) {
                if (EsitoDocumento e = numeroProfessionista(codiceProfessionista, anno, nftprof); !e)
                    return e;
            }
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            return EsitoDocumento::Errore(ErroreInserimento);
        }
    }

    try {
        if (!prendiSerie(*d, anno))
            return EsitoDocumento::Avviso(serieTenuta(*d));
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return EsitoDocumento::Errore(ErroreInserimento);
    }

    // the document is written with its numbers, the series held until its
    // commit: a process that ends before leaves nothing
    Aperto a;
    a.d = d;
    a.tr = tr;
    Numerazione n;
    try {
        // as TTabXForm::ValoreGeneratore gives it
        i.Scrivendo(tr);
        i.identificativi.Apri();
        id = QString::number(qint32(i.identificativi.q.Fields(0).AsInt64()));
        i.identificativi.q.Close();
        const std::optional<qint64> chiave = IdDocumento(id);
        if (!chiave)
            throw IBError(QStringLiteral("Identificativo non valido: %1").arg(id), 0, {});
        a.chiave = *chiave;
        i.inserisci.Param(QStringLiteral("ID"), *chiave);
        i.inserisci.Param(QStringLiteral("DATAFATTURA"), data);
        if (d->numeroProfessionista)
            i.inserisci.Param(QStringLiteral("CODICEPROFESSIONISTA"), TestoONull(codiceProfessionista));
        i.inserisci.Param(QStringLiteral("TIPOIVA"), tipoIva);
        const bool medicinaLavoro =
            d->impostazioneMedicinaLavoro &&
            Impostazione::Attiva(tx, Impostazione::PerNome(QString::fromLatin1(d->impostazioneMedicinaLavoro)));
        i.inserisci.Param(QStringLiteral("FLAG2"), medicinaLavoro ? 1 : 0);
        i.inserisci.Param(QStringLiteral("OP1"), tx->GetNumUser());
        i.inserisci.Param(QStringLiteral("BOLLOVIRTUALE"), Impostazione::Attiva(tx, Chiave::BolloVirtuale) ? 1 : 0);
        n = numera(tr, *d, anno, d->numeroProfessionista ? &codiceProfessionista : nullptr, i.inserisci);
    } catch (const std::exception &e) {
        annullaNumerato(tr);
        rilasciaSerie();
        if (ServerNonRaggiungibile(e))
            throw; // the window's command wrapper says it
        return EsitoDocumento::Errore(ErroreInserimento);
    }
    if (!n.esito) {
        rilasciaSerie();
        return n.esito;
    }
    a.numero = n.numero;
    a.nftprof = n.nftprof;
    aperto_ = a;
    return true;
}

EsitoDocumento TDataModuleDocumenti::ChiudiDocumento(bool totali) { return chiudi(totali, false); }

EsitoDocumento TDataModuleDocumenti::chiudi(bool totali, bool appenaAperto)
{
    if (!aperto_)
        return false;
    const Aperto a = *aperto_;
    bool confermato = false;
    try {
        // the totals' failure is told as they tell it
        if (totali) {
            const EsitoDocumento calcolo = CalcolaImportiTotali(a.d->tipo, QString::number(a.chiave), a.tr);
            if (!calcolo) {
                AnnullaDocumento();
                return calcolo;
            }
        }
        confermato = confermaNumerato(a.tr);
    } catch (const IBError &e) {
        AnnullaDocumento();
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return EsitoDocumento::Errore(ErroreInserimento);
    }
    aperto_.reset();
    rilasciaSerie();
    // told saved only when it is there, with its numbers, for everyone: so
    // when this commit ended the transaction that had just written it, or
    // found it by its totals; read again otherwise
    if (confermato && (appenaAperto || totali))
        return true;
    bool ok = false;
    try {
        ok = salvato(*a.d, a.chiave, a.numero, a.d->numeroProfessionista ? a.nftprof : QString());
    } catch (const IBError &e) {
        // told below as a document not found
        qWarning().noquote() << "Verifica del documento" << a.numero << "salvato non riuscita:" << e.Messaggio();
    }
    if (!ok)
        return EsitoDocumento::Errore(
            QStringLiteral("Errore: il documento %1 non risulta salvato nell'archivio. Ripetere l'operazione")
                .arg(a.numero));
    return true;
}

EsitoDocumento TDataModuleDocumenti::AnnullaNuovo(int tipo, const QString &id)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return false;
    TTabXForm *tx = TabX();
    // its number and year, as committed
    QString numero;
    int anno = 0;
    {
        IBQuery q(nullptr, tx->IBDatabase1(), lettura_.get());
        q.SQL = {QStringLiteral("SELECT NFATTURA,COALESCE(ANNONUMERO,EXTRACT(YEAR FROM DATAFATTURA)) AS ANNO"),
                 QStringLiteral("FROM %1").arg(d->Testata()), QStringLiteral("WHERE ID=:ID")};
        q.SetParam(QStringLiteral("ID"), *chiave);
        lettura_->Assicura();
        q.Open();
        if (q.Eof())
            return true; // gone already
        numero = q.FieldByName(QStringLiteral("NFATTURA")).AsString();
        anno = q.FieldByName(QStringLiteral("ANNO")).AsInteger();
    }
    const QString resta = QStringLiteral("Il documento %1 resta in archivio: ").arg(numero);
    // whether it is still the last cannot be known while another numbers:
    // nothing is left to retry, it stays
    if (!prendiSerie(*d, anno))
        return EsitoDocumento::Avviso(resta + QStringLiteral("un'altra postazione sta assegnando il numero a un "
                                                             "documento dello stesso tipo"));
    struct Serie {
        TDataModuleDocumenti *m;
        ~Serie() { m->rilasciaSerie(); }
    } serie{this};
    // the last number of the year, with the series held: nobody numbers meanwhile
    IstruzioneDocumento &piu = istruzioni(*d).piuAlto;
    if (d->numeroPerData)
        piu.Param(QStringLiteral("ANNO"), anno);
    else
        piu.Param(QStringLiteral("ANNO"), QString::number(anno).rightJustified(4, QLatin1Char('0')));
    if (primoValore(lettura_.get(), piu, QStringLiteral("NFATTURA")).value_or(QString()) != numero)
        return EsitoDocumento::Avviso(resta + QStringLiteral("altri documenti sono stati numerati dopo di esso, e la "
                                                             "numerazione non può avere numeri mancanti"));
    TransazionePropria tr(nullptr, tx->IBDatabase1());
    // curavel-aree: contesto (a transaction of its own with the options of the document's)
    tr.Params = tx->IBTransaction1()->Params;
    try {
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        EliminaRigheDocumento(&tr, tipo, *chiave);
        EliminaTestataDocumento(&tr, tipo, *chiave);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        if (e.ConflittoLock())
            return EsitoDocumento::Avviso(resta + QStringLiteral("un altro operatore lo sta modificando"));
        return EsitoDocumento::Avviso(resta + QStringLiteral("non è stato possibile eliminarlo"));
    }
    return true;
}

void TDataModuleDocumenti::AnnullaDocumento() noexcept
{
    if (!aperto_)
        return;
    IBTransaction *tr = aperto_->tr;
    aperto_.reset();
    annullaNumerato(tr);
    rilasciaSerie();
}

} // namespace curavel
