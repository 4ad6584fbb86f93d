#pragma once
// The local SQL of the Paradox query window: the tables a statement names
// between double quotation marks (a file of the answer's folder, or a path)
// are read through the Paradox layer into an in-memory SQLite database, the
// names rewritten to them, and the statement run there. Quoted dates written
// 'mm/dd/yyyy' compare as dates; ASCENDING and DESCENDING are read as ASC and
// DESC. A table may also be one held in memory under a name (the computed
// columns of the main archive's answer). The answer is a read-only table model.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "platform/Esito.h"
#include "platform/Paradox.h"

struct sqlite3;

namespace curavel {

inline const QString MsgScritturaParadox =
    QStringLiteral("La query chiede di scrivere (dati, tabelle, file: ATTACH, VACUUM, PRAGMA...): una consultazione "
                   "delle tabelle può solo leggere, la query non viene eseguita.");
inline const QString MsgEstensioneParadox =
    QStringLiteral("La query chiede di caricare un'estensione di SQLite (load_extension): una consultazione delle "
                   "tabelle usa solo le funzioni proprie di SQLite, la query non viene eseguita.");
inline const QString MsgPiuIstruzioniParadox =
    QStringLiteral("La query contiene più di un'istruzione (altro testo dopo il \";\"): la query non viene eseguita.");

class TRispostaParadox : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRispostaParadox(QObject *parent = nullptr);
    ~TRispostaParadox() override;

    QStringList SQL;  // the statement as lines
    QString Cartella; // folder of the tables named without a path
    // The answer of the next Apri kept as a table of its SQLite database, so
    // that a run over the table it is then written to (LegaTabella) need not
    // load that table again: set for the runs whose answer a chain passes on.
    bool ConservaInSql = false;

    // Runs SQL; fails telling the reason when a table cannot be read or the
    // statement is refused (the answer is then closed): it may only read, and
    // be one statement. The table linked by
    // LegaTabella, when the SQL names it and its file is unchanged, is the
    // kept answer rather than the file loaded again.
    Esito Apri();
    // Apri with the statement's steps in a worker while this thread processes
    // its events (AttendiLavoro): the answer a window waits on. Interrompi,
    // from those events, stops the statement, and the run fails.
    Esito ApriInAttesa();
    void Interrompi();
    // Closes the answer; a kept answer linked to its table stays for the next run.
    void Chiudi();

    // The table `percorso`, of these fields, has just been written from the
    // answer kept by the last Apri, and read back holds its rows unchanged
    // (`impronta`: the file's stamp as written). Linked only when loading the
    // file would give exactly the kept table: the same declared types and
    // values of each column's type; otherwise the kept answer is let go.
    void LegaTabella(const QString &percorso, const std::vector<CampoParadox> &campi, const QByteArray &impronta);
    // Whether the last Apri took the linked table's kept answer.
    bool TabellaRiusata() const { return riusata_; }
    bool Attiva() const { return attiva_; }

    // The tables the statement names, as the paths read (for messages and tests).
    QStringList TabelleLette() const { return tabelle_; }
    const QStringList &NomiCampi() const { return campi_; }
    QVariant Valore(int riga, int colonna) const;
    // Every row of the answer, each with a value for every column.
    const std::vector<std::vector<QVariant>> &Righe() const { return righe_; }
    // The Paradox type of a column read straight from a table's field; for
    // an expression the kind of its first value (Alfa when all are empty).
    TipoCampoParadox TipoColonna(int colonna) const;

    // A table held in memory under `nome`, and the answer made its whole
    // selection ("SELECT *" and "FROM" the name) without running anything.
    void ImpostaTabella(const QString &nome, const QStringList &campi, const std::vector<TipoCampoParadox> &tipi,
                        std::vector<std::vector<QVariant>> righe);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    struct TabellaMemoria {
        QStringList campi;
        std::vector<TipoCampoParadox> tipi;
        std::vector<std::vector<QVariant>> righe;
    };

private:
    struct Conservata;
    Esito apri(bool inAttesa);
    QString riscriviSql(sqlite3 *db, const QString &testo, const Conservata *prima, std::map<QString, QString> &nomi);
    QString tabellaCaricata(sqlite3 *db, const QString &percorso, const TabellaMemoria *m, const Conservata *prima,
                            std::map<QString, QString> &nomi);
    std::unique_ptr<Conservata> conservata_; // the database holding the last answer kept
    // every Apri, Chiudi and ImpostaTabella: a kept answer is linked only to the answer it was run as
    quint64 generazione_ = 0;
    bool riusata_ = false;
    bool attiva_ = false;
    sqlite3 *inCorso_ = nullptr;     // the database whose statement is waited on
    std::atomic<bool> fermo_{false}; // its stop, read by SQLite's steps in the worker
    QStringList campi_, tabelle_;
    std::vector<QString> tipi_;                 // declared types of the columns
    std::map<QString, TabellaMemoria> memoria_; // by upper-case name
    std::vector<std::vector<QVariant>> righe_;
};

} // namespace curavel
