#pragma once
// The data recovery's reads and writes of its two archives, the main one and
// the reference (see SincroDatiForm.h). The analysis reads: the moment the
// main archive's work may be missing from, what tables and columns the
// reference has, its pending agenda log, its documents the main archive
// lacks, its clients matched with the main archive's. The copy: clients,
// agenda rows and documents written into the main archive, the log rows
// marked as applied in the reference; its statements are built once per phase
// from the columns the archives have ("SELECT FIRST 1 *"), its keys read in
// batches of bound values. Everything runs in the transactions given and
// commits nothing. A read of the analysis throws IBError; a statement of the
// copy that fails throws IstruzioneRecuperoFallita.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/IBDatabase.h"

namespace curavel {

// A stored value that is NULL or empty text.
bool SenzaValore(const IBField &f);

// The four document lines: header table, rows table, the headers' generator.
struct LineaRecupero {
    const char *testata, *righe, *generatore;
};
extern const LineaRecupero LineeRecupero[4];

// ---------------------------------------------------------------- analysis

// The earliest of the latest creations and changes of the main archive's
// documents, clients and agenda, in the running transaction given; invalid
// when the archive holds none.
QDateTime UltimaModificaArchivio(IBDatabase *db, IBTransaction *tr);
// Every table of the archive with its columns' names, read in a snapshot of its own.
QHash<QString, QSet<QString>> ColonneArchivio(IBDatabase *db);

// The reference's agenda log rows not yet applied, from the moment.
int ContaModificheAgenda(IBDatabase *rif, IBTransaction *trRif, const QDateTime &momento);
// The same rows, those of one instant in the order they were written: aperte
// once they are open, then azione on each.
void PerModificaAgenda(IBDatabase *rif, IBTransaction *trRif, const QDateTime &momento,
                       const std::function<void()> &aperte, const std::function<void(const IBQuery &riga)> &azione);

// The documents of a line created in the reference from the moment, each
// looked up in the main archive by date and number.
class DocumentiRecupero {
public:
    // The main archive's look-up is prepared here, once.
    DocumentiRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif, const QString &tabella,
                      const QDateTime &momento);
    int Conta();
    // In date and number order: aperti once they are open, then azione on
    // each, with whether the main archive has a document of its date and number.
    void PerDocumento(const std::function<void()> &aperti,
                      const std::function<void(const IBQuery &riga, bool presente)> &azione);

private:
    IBDatabase *rif_;
    IBTransaction *trRif_;
    QString tabella_;
    QDateTime momento_;
    IBQuery ufficiale_;
};

// The reference's clients the analysis looks at: those of the missing
// documents, the new client of every pending agenda change, every client
// created or changed from the moment. A document or change whose client the
// reference lacks stands for one empty client.
struct ClientiCoinvolti {
    QSet<QString> codici;
    bool clienteVuoto = false;
};
// documenti: per header table, the IDs of its missing documents; agenda: the log has pending rows.
ClientiCoinvolti LeggiClientiCoinvolti(IBDatabase *rif, IBTransaction *trRif,
                                       const std::vector<std::pair<QString, std::vector<qint32>>> &documenti,
                                       bool agenda, const QDateTime &momento);

// A reference client and its match in the main archive.
struct AbbinamentoCliente {
    explicit AbbinamentoCliente(const IBQuery &r) : riga(r) {}
    const IBQuery &riga;      // the reference's row
    bool senzaCodici = false; // neither VAT number nor fiscal code: not matched
    // The main archive's first client (by code) of its VAT number, else of its fiscal code.
    std::optional<QString> codiceUfficiale;
    // The match differs in a column both archives have, code and stamps aside.
    bool modificato = false;
};
// The reference's clients of the codes, in code order, each matched in turn.
void PerClienteRiferimento(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                           const QStringList &codici, const std::function<void(const AbbinamentoCliente &)> &azione);

// ---------------------------------------------------------------- copy

// A statement of the copy that failed: the engine's message and the statement.
class IstruzioneRecuperoFallita : public std::runtime_error {
public:
    IstruzioneRecuperoFallita(const QString &messaggio, const QString &istruzione);
    const QString &Messaggio() const { return messaggio_; }
    const QString &Istruzione() const { return istruzione_; }

private:
    QString messaggio_, istruzione_;
};

// The clients' copy: the reference's rows written over the main archive's by
// code ("UPDATE OR INSERT"), in the columns both have; a column the reference
// lacks keeps the main archive's value.
class CopiaClientiRecupero {
public:
    CopiaClientiRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif);
    // The reference's clients of the codes, in code order, each handed over in turn.
    void PerCliente(const QStringList &codici, const std::function<void(const IBQuery &riga)> &azione);
    // The row handed over, under the main archive's code; the stamps are the archive's.
    void Scrivi(const IBQuery &riga, const QString &codice);

private:
    IBDatabase *rif_;
    IBTransaction *trRif_;
    QStringList scritte_;
    IBQuery scrivi_;
    std::vector<int> sorgente_; // each written column's field in the reference's rows
};

// The agenda's copy: the reference's pending log replayed on the main
// archive's sheets (AGETEST) and time rows (AGERIG), row by row.
class CopiaAgendaRecupero {
public:
    // The log's fields, on its row under way.
    struct CampiLog {
        IBField id{nullptr, -1}, operazione{nullptr, -1}, data{nullptr, -1}, professionista{nullptr, -1},
            vecchiaOra{nullptr, -1}, vecchiaStanza{nullptr, -1}, nuovaOra{nullptr, -1}, nuovaStanza{nullptr, -1},
            cliente{nullptr, -1};
    };

    // The log opened from the moment, the statements prepared.
    CopiaAgendaRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                        const QDateTime &momento);
    int Totale() const { return totale_; }
    bool Fine() const { return log_.Eof(); }
    void Avanti() { log_.Next(); }
    const CampiLog &Log() const { return campi_; }

    // The row's sheet in the main archive (its professional and day): its ID, null when none.
    QVariant CercaScheda();
    bool EsisteRiga(const QVariant &scheda, const IBField &ora, const IBField &stanza);
    // The row's old time row removed from the sheet.
    void Elimina(const QVariant &scheda);
    // A new sheet for the row, its ID from the generator.
    QVariant NuovaScheda();
    // The row's new time row in the sheet, with the client given.
    void Inserisci(const QVariant &scheda, const QVariant &cliente);
    // The row's old time row changed to its new values, with the client given.
    void Modifica(const QVariant &scheda, const QVariant &cliente);
    // The log row marked as applied.
    void Segna();

private:
    IBQuery log_;
    int totale_ = 0;
    QStringList colonneRighe_, colonneSchede_;
    QStringList modificate_; // the columns a change writes
    IBQuery scheda_, riga_, nuovaScheda_, inserisci_, modifica_, elimina_, marca_, generatore_;
    // each column's field in the log
    std::vector<int> daSchede_, daRighe_, daModifica_;
    CampiLog campi_;
};

// The documents' copy of one line: the reference's headers and their rows
// added to the main archive under new IDs.
class CopiaDocumentiRecupero {
public:
    CopiaDocumentiRecupero(IBDatabase *db, IBTransaction *tr, IBDatabase *rif, IBTransaction *trRif,
                           const LineaRecupero &linea);
    // The reference's headers of the IDs, in date and number order, each handed over in turn.
    void PerDocumento(const std::vector<qint32> &ids, const std::function<void(const IBQuery &testata)> &azione);
    QVariant NuovoId();
    // The header handed over under the ID and the client given, then its rows.
    void Copia(const IBQuery &testata, const QVariant &id, const QVariant &cliente);

private:
    IBDatabase *rif_;
    IBTransaction *trRif_;
    QString tabella_;
    QStringList colonneTestata_, colonneRighe_;
    IBQuery testata_, riga_, nuovoId_, righeRif_;
    std::vector<int> daTestata_, daRighe_;
};

} // namespace curavel
