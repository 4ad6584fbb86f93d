#pragma once
// The documents' facet of the data module: insertion and numbering of the
// five document kinds, their totals and the amount of a row. Each operation
// is written once over the kinds' table (TipiDocumento.h) and takes the kind;
// the members named after a kind are thin calls on it. None shows a dialog:
// what the operator is to be told comes back in the EsitoDocumento, for the
// caller to show.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "document_data/EsitoDocumento.h"
#include "document_data/RipartizioneFatt.h"
#include "document_data/TipiDocumento.h"
#include "foundation/DataModuleCuravelF.h"
#include "platform/Importo.h"

namespace curavel {

class IBError;
class IBTransaction;
class IstruzioneDocumento;

class TDataModuleDocumenti : public EstensioneDataModule {
public:
    explicit TDataModuleDocumenti(TDataModuleCuravelF *dm);
    ~TDataModuleDocumenti() override;

    TDataModuleCuravelF *DataModule() const { return dm_; }
    TTabXForm *TabX() const { return dm_->TabX(); }

    // ---- insertion and numbering (InserimentoDocumenti.cpp)

    // Inserts a header "STD UNO" of the kind with its defaults and numbers it at
    // once; true when the document exists with its number. id receives the new
    // identifier as soon as it is drawn. Every failure gives its message and
    // leaves no document behind. The professional's code is used by kind 4 only.
    EsitoDocumento InserisciDocumento(int tipo, QString &id, int tipoIva, const QDate &data,
                                      const QString &codiceProfessionista = {});
    EsitoDocumento InserisciFattura(QString &id, int tipoIva, const QDate &data)
    {
        return InserisciDocumento(TipoFattura, id, tipoIva, data);
    }
    EsitoDocumento InserisciPreFattura(QString &id, int tipoIva, const QDate &data)
    {
        return InserisciDocumento(TipoPreFattura, id, tipoIva, data);
    }
    EsitoDocumento InserisciFattura2(QString &id, int tipoIva, const QDate &data)
    {
        return InserisciDocumento(TipoFattura2, id, tipoIva, data);
    }
    EsitoDocumento InserisciFattura3(QString &id, int tipoIva, const QDate &data)
    {
        return InserisciDocumento(TipoFattura3, id, tipoIva, data);
    }
    EsitoDocumento InserisciFatturaProf(QString &id, const QString &codiceProfessionista, const QDate &data,
                                        int tipoIva)
    {
        return InserisciDocumento(TipoFatturaProf, id, tipoIva, data, codiceProfessionista);
    }

    // A new document written whole before its one commit: ApriDocumento
    // inserts and numbers the header as InserisciDocumento does (failures told
    // alike) and leaves it in tr (the window's transaction when none is
    // given), where the caller writes its rows; ChiudiDocumento computes its
    // totals (with totali), commits once and is true when the document is
    // there with its numbers, every failure told and taken back whole;
    // AnnullaDocumento takes it back. A unit of work that ends tr with its
    // own guard commits first and then calls ChiudiDocumento, which finds
    // nothing left to commit. The series stays held from ApriDocumento to the
    // end, for every other workstation: nothing in between may wait for the
    // operator. The open document is the unit's own, which no other
    // workstation sees before the commit: its internal documents are made
    // without the document's lock.
    EsitoDocumento ApriDocumento(int tipo, QString &id, int tipoIva, const QDate &data,
                                 const QString &codiceProfessionista = {}, IBTransaction *tr = nullptr);
    EsitoDocumento ChiudiDocumento(bool totali);
    void AnnullaDocumento() noexcept;

    // A new document given up by its creator (Annulla, a failed first save):
    // deleted with its rows, in a transaction of its own, when it is still
    // the last of its year's numbers, so that the next one takes its number;
    // kept as it is otherwise, since the numbers have no gaps. True when it
    // went; kept, the message says why (never a deletion asked of the
    // operator). The series held meanwhile, as a numbering holds it.
    EsitoDocumento AnnullaNuovo(int tipo, const QString &id);

    // Gives the document its NFATTURA, counted in today's year, and commits: a
    // number the archive refuses as given meanwhile to another document is
    // computed again, a bounded number of times. False, nothing written, when
    // the archive keeps refusing, the document is gone, the numbers cannot be
    // read, for a kind outside 0-4 or an identifier that is not one. Shows
    // nothing; a database failure while writing reaches the caller as IBError.
    bool AssegnaNumeroDocumento(const QString &id, int tipo);

    // The next NFATTURA of the kind, counted in today's year; failed (numero
    // empty, with its reason) for a kind outside 0-4 or an unusable extension
    // setting. A failed read reaches the caller as IBError.
    EsitoDocumento NumeroDocumento(int tipo, QString &numero);
    bool NumeroDocumentoFattura(QString &numero) { return bool(NumeroDocumento(TipoFattura, numero)); }
    bool NumeroDocumentoPreFattura(QString &numero) { return bool(NumeroDocumento(TipoPreFattura, numero)); }
    bool NumeroDocumentoFattura2(QString &numero) { return bool(NumeroDocumento(TipoFattura2, numero)); }
    bool NumeroDocumentoFattura3(QString &numero) { return bool(NumeroDocumento(TipoFattura3, numero)); }
    bool NumeroDocumentoFatturaProf(QString &numero) { return bool(NumeroDocumento(TipoFatturaProf, numero)); }

    // The professional's next NFTPROF of today's year; failed (numero empty,
    // with its reason) when the year's highest does not begin with a number.
    EsitoDocumento NumeroFatturaProf(const QString &codiceProfessionista, QString &numero);

    // The kind's document lock (header and rows); refused, silently, for a kind outside 0-4.
    EsitoDocumento CheckLockDocumento(int tipo, const QString &id, bool blocca);
    // Lets go of the kind's document lock.
    void RilasciaLockDocumento(int tipo);

    // ---- totals (TotaliDocumenti.cpp)

    // Recomputes the stored totals of the document from its rows in its VAT
    // mode. With commit, commits (or rolls back) itself; without, leaves both to
    // the caller. Every failure gives its message, for the caller to show once
    // (and to pass on): another operator's change met is told as such, never
    // as an internal error. More than three VAT rates is a failure: nothing is
    // written. A lost server reaches the caller as IBError.
    EsitoDocumento CalcolaImportiTotali(int tipo, const QString &id, bool commit);
    // The same in the save's transaction tr, which it neither commits nor
    // rolls back: a failed statement (another operator's change among them)
    // reaches the caller as IBError, for the save to end whole.
    EsitoDocumento CalcolaImportiTotali(int tipo, const QString &id, IBTransaction *tr);
    // The message of that form's failure (not a lost server), as the first tells it.
    static EsitoDocumento EsitoTotaliFalliti(const IBError &e);
    EsitoDocumento CalcolaImportiTotaliFattura(const QString &id, bool commit)
    {
        return CalcolaImportiTotali(TipoFattura, id, commit);
    }
    EsitoDocumento CalcolaImportiTotaliPreFattura(const QString &id, bool commit)
    {
        return CalcolaImportiTotali(TipoPreFattura, id, commit);
    }
    EsitoDocumento CalcolaImportiTotaliFattura2(const QString &id, bool commit)
    {
        return CalcolaImportiTotali(TipoFattura2, id, commit);
    }
    EsitoDocumento CalcolaImportiTotaliFattura3(const QString &id, bool commit)
    {
        return CalcolaImportiTotali(TipoFattura3, id, commit);
    }
    EsitoDocumento CalcolaImportiTotaliFatturaProf(const QString &id, bool commit)
    {
        return CalcolaImportiTotali(TipoFatturaProf, id, commit);
    }

    // Quantity times unit price rounded to two decimals; the same for every kind.
    static Importo ImportoRiga(Importo quantita, Importo prezzoUnitario);
    static Importo ImportoRigaFatture(Importo q, Importo p) { return ImportoRiga(q, p); }
    static Importo ImportoRigaPreFatture(Importo q, Importo p) { return ImportoRiga(q, p); }
    static Importo ImportoRigaFatture2(Importo q, Importo p) { return ImportoRiga(q, p); }
    static Importo ImportoRigaFatture3(Importo q, Importo p) { return ImportoRiga(q, p); }
    static Importo ImportoRigaFattureProf(Importo q, Importo p) { return ImportoRiga(q, p); }

    // ---- internal documents per professional (FattureInterne.cpp)
    //
    // The operations that write take the transaction of the window's unit of
    // work (tr), read in it too (so that they see the rows the same unit just
    // wrote) and end their writes in it with one guard.

    // The internal documents of a mother are numbered with two digits.
    static constexpr int MassimoFattureInterne = 99;

    // Refills the split with the document's service rows: its own for "STD
    // UNO", those of its internal documents for "STD MOLTI", none otherwise.
    // Read in tr: the window's unit, which sees what its own saves wrote.
    bool ComponiRipartizioniFatt(IBTransaction *tr, const QString &id, int tipo, TabellaRipartizione &tabella);
    // Makes one internal document per record of the split, in place of the
    // existing ones, when the split differs from them (professional, amount,
    // service, percentage, or a record or document more on either side); with
    // chiedi, after asking it. The old internal documents, the new ones and the
    // mother's type are committed together or not at all, under the mother's
    // lock, which is held on return. A split of more records than the numbers
    // allow is refused with a warning, nothing written.
    EsitoDocumento GeneraFattureInterne(IBTransaction *tr, const QString &id, int tipo, TabellaRipartizione &tabella,
                                        const Domanda &chiedi = {});
    // Deletes the internal documents (rows, then headers) and commits.
    EsitoDocumento EliminaFattureInterne(IBTransaction *tr, const QStringList &ids, int tipo);
    // Compares a mother with its internal documents (per-service sums, totals
    // within a cent, professionals); with chiedi, offers to rebuild them when
    // they differ, except on a mother posted to accounting, which goes through
    // with a warning.
    EsitoDocumento ControllaFattureInterne(IBTransaction *tr, const QString &id, int tipo, const Domanda &chiedi);
    // After a change of a document's rows: a mother is compared (asking
    // through chiedi), a "STD UNO" with more than one service row is split
    // among its rows; that split's failure is told, and the check goes through.
    EsitoDocumento CheckFattureInterne(IBTransaction *tr, const QString &id, int tipo, const Domanda &chiedi);
    // The internal documents of the mother of that date and number, in ID order, read in tr.
    QList<qint64> IdFattureInterne(IBTransaction *tr, int tipo, const QVariant &data, const QString &numero);

    // ---- pre-invoice transfer (TrasferimentoPreFatture.cpp)

    // Makes a new invoice of today from the pre-invoice: inserted and numbered,
    // then its header, rows and internal documents copied (the internal ones
    // numbered after the new invoice), IDPREFT naming what each came from. The
    // copies are committed together: any failure rolls them all back, deletes
    // the new invoice and gives the step's reason, idFattura left empty. A
    // failed insertion gives the insertion's own message. The pre-invoice is
    // left as it is.
    EsitoDocumento RiversaPreFattInFatt(const QString &idPreFatt, QString &idFattura);
    // Deletes the pre-invoice with its internal documents (rows, then
    // headers) in one commit; failed with its reason, nothing deleted.
    EsitoDocumento EliminaPreFatt(const QString &idPreFatt);
    bool EliminaPreFatt(const QString &idPreFatt, QString &errore)
    {
        const EsitoDocumento esito = EliminaPreFatt(idPreFatt);
        errore = esito.Testo();
        return bool(esito);
    }
    // A closed therapy plan of the client that no invoice bills yet, the first
    // the archive gives; empty when there is none.
    void TrovaPrimoPianoTerapiaChiuso(const QString &codiceCliente, QString &idPiano);

    // ---- appointment invoicing (src/documents/FatturazioneAppuntamenti.cpp: it asks through the documents' dialogs)

    // Invoices the appointment of the slot: an invoice, or a professional's
    // own invoice (fatturaProf) when the professional's note asks for it, or
    // the client's document of that day when the operator chooses it; id
    // receives the document. Asks and warns itself, before the writes or
    // after them: the document, its rows, totals, stamp duty, internal
    // documents and the slot's mark are one unit of work in a transaction of
    // its own, committed once or rolled back whole, its number given back.
    // The slot's row lock, when the caller holds it, gives way to the unit's
    // own hold on the row as the unit begins.
    bool FatturaAppuntamentoAgenda(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                   const QString &codiceProfessionista, bool ciclo, bool &fatturaProf, QString &id);
    // CONSENSO730 of the client's latest document of the kind (leaving out
    // idEscluso when given), or -1.
    int DeterminaUltimoConsenso730(const QString &codiceCliente, const QString &idEscluso, int tipo);

    // The seconds a numbering may wait for a series another workstation
    // holds, all its waits together: beyond the engine's DeadlockTimeout,
    // after which it frees the series of a dead workstation. Replaceable by
    // the tests.
    int AttesaSerieSecondi = 20;

    // ---- the day and the steps of the numbering, replaceable by the tests

    // Numbers count in the year of this day (the workstation's today).
    std::function<QDate()> Oggi = [] { return QDate::currentDate(); };
    // Called between the steps of a numbering, at each attempt: after the
    // numbers were computed (the series held, nothing written yet), after the
    // document was written with them (not committed yet); and in a
    // pre-invoice's transfer, after its copies (not committed yet).
    enum PassoNumerazione { DopoCalcolo, DopoScrittura, DopoCopia };
    std::function<void(PassoNumerazione)> TraIPassi;

private:
    struct Istruzioni;
    // Deletes the internal documents without committing; on failure rolls
    // back and tells it.
    EsitoDocumento eliminaInterne(IBTransaction *tr, const DescrittoreDocumento &d, const QList<qint64> &ids);
    // ComponiRipartizioniFatt, read in tr.
    void componiRipartizione(IBTransaction *tr, const QString &id, int tipo, TabellaRipartizione &tabella);
    Istruzioni &istruzioni(const DescrittoreDocumento &d);
    // Locks the series of the kind's header table in the year (made when
    // missing) in serie_, waiting through the engine while another
    // workstation holds it; false when it stays held beyond the numbering's
    // time. Held until rilasciaSerie, after the document's commit.
    bool prendiSerie(const DescrittoreDocumento &d, int anno);
    void rilasciaSerie() noexcept;
    // The writes' transaction after a numbering: committed with the
    // document (true when committed here), or rolled back after a failure
    // that may have left a write.
    bool confermaNumerato(IBTransaction *tr);
    void annullaNumerato(IBTransaction *tr) noexcept;
    // The document of that kind and identifier is the one ApriDocumento
    // left open, not committed yet.
    bool apertoOra(const DescrittoreDocumento &d, qint64 chiave) const
    {
        return aperto_ && aperto_->d == &d && aperto_->chiave == chiave;
    }
    // ChiudiDocumento; appenaAperto: called right after ApriDocumento, with
    // nothing written in between.
    EsitoDocumento chiudi(bool totali, bool appenaAperto);
    // The document of that identifier is in the archive, committed, with
    // those numbers (nftprof: the professional's, or empty to leave it out).
    bool salvato(const DescrittoreDocumento &d, qint64 chiave, const QString &numero, const QString &nftprof);
    EsitoDocumento numeroDocumento(const DescrittoreDocumento &d, int anno, QString &numero);
    EsitoDocumento numeroProfessionista(const QString &codiceProfessionista, int anno, QString &numero);
    // One numbering in the year given, written by `scrittura` (the insertion
    // or the update of a document) and not committed; professionista: the
    // code whose NFTPROF is given with NFATTURA, or null. Gone through with
    // its numbers; or failed, nothing written: a warning with the reason when
    // the numbers cannot be computed, an error telling to repeat when the
    // archive kept refusing them, they could not be read or the document is
    // gone.
    struct Numerazione {
        Esito esito;
        QString numero, nftprof;
    };
    Numerazione numera(IBTransaction *tr, const DescrittoreDocumento &d, int anno, const QString *professionista,
                       IstruzioneDocumento &scrittura);
    void passo(PassoNumerazione p)
    {
        if (TraIPassi)
            TraIPassi(p);
    }

    TDataModuleCuravelF *dm_;
    // the private transaction of the reads that must see other workstations' latest numbers
    std::unique_ptr<TransazionePropria> lettura_;
    // the private transaction that holds a series while its document is numbered
    std::unique_ptr<TransazionePropria> serie_;
    bool serieCreata_ = false;
    // the document between ApriDocumento and its end
    struct Aperto {
        const DescrittoreDocumento *d = nullptr;
        IBTransaction *tr = nullptr;
        qint64 chiave = 0;
        QString numero, nftprof;
    };
    std::optional<Aperto> aperto_;
    std::array<std::unique_ptr<Istruzioni>, 5> istruzioni_;
};

// The documents' operations of a data module.
inline TDataModuleDocumenti &Documenti(TDataModuleCuravelF *dm) { return dm->Estensione<TDataModuleDocumenti>(); }

} // namespace curavel
