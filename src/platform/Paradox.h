#pragma once
// The accounting program's Paradox tables, on pxlib.
//
// pxlib reads and writes single records but keeps no order in a keyed table
// (it fills the first free slot), reads no secondary index, converts text
// only through a table-wide setting and knows nothing of other programs using
// the same file. So a table is read whole into memory in its primary-key
// order, secondary indexes are orders kept here by the fields the caller
// names, and every change rewrites the table in key order with its primary
// index, under an exclusive lock of the table, after re-reading what another
// workstation may have written meanwhile. A write session does that once for
// many changes.
//
// The files belong to the accounting program: where the layer cannot be sure
// of one it refuses it with a message naming the table and writes nothing.
// Every value of the header is checked against the file before pxlib sees it
// (record and header sizes, field count, types and lengths, key fields, the
// data blocks' chain and the records it holds against the header's count);
// an encrypted table is refused by name; a memo reference must match the
// length its block in the memo file records; a code longer than its key field
// is refused, never cut into another code (other text is cut to its field).
// Every failure is a ParadoxError, a lack of memory too.
//
// A write stays whole: the new files are made beside the old ones, then a
// journal (<table>.scrittura) names the files it replaces and keeps a second
// name of each old file while the new ones are renamed into place; removing
// the journal is the moment of the write. Whoever takes the table's lock
// next puts the old files back when a writer died before that, so the three
// files are all old or all new; a refused rename puts them back at once.
// The new files keep the owner, group and mode of those they replace (as far
// as the writing user may); the lock file is readable and writable by all.
#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace curavel {

class ParadoxError : public std::runtime_error {
public:
    explicit ParadoxError(const QString &messaggio);
    const QString &Messaggio() const { return messaggio_; }

private:
    QString messaggio_;
};

// Another workstation holds the table (an exclusive open, or a write under way).
class ParadoxOccupata : public ParadoxError {
public:
    using ParadoxError::ParadoxError;
};

// A table path of the accounting program, "C:\CONTAB\" + "INITAB\BANCHE" +
// "BANCHE.DB", made a path of this machine: "\" becomes "/" and every name is
// found whatever its case. A name not found keeps the spelling given.
QString PercorsoParadox(const QString &cartella, const QString &relativa = QString(), const QString &file = QString());

enum class TipoCampoParadox {
    Alfa,
    Data,
    Breve,
    Lungo,
    Valuta,
    Numero,
    Logico,
    Memo,
    Blob,
    Ora,
    DataOra,
    AutoIncremento,
    BCD,
    Byte
};

// A field's value as the text the older programs' data layer gave for it, so
// that what they copied as text reads the same here: blank for NULL or an
// empty text, whole numbers plain, Number, Currency and BCD with a decimal
// comma and no grouping, dates dd/mm/yyyy, times hh:mm:ss, logical fields "1"
// or "0", text as it stands.
QString TestoParadox(const QVariant &valore, TipoCampoParadox tipo);

struct CampoParadox {
    QString nome;
    TipoCampoParadox tipo = TipoCampoParadox::Alfa;
    int lunghezza = 0; // Alfa: characters; Memo: bytes kept in the record
};

class TabellaParadox {
public:
    enum class Apertura { Condivisa, Esclusiva };

    TabellaParadox();
    ~TabellaParadox();
    TabellaParadox(const TabellaParadox &) = delete;
    TabellaParadox &operator=(const TabellaParadox &) = delete;

    // Creates (or replaces) an empty table; the first `chiavi` fields are the
    // primary key. Text is stored in the given DOS/Windows code page.
    static void Crea(const QString &percorso, const std::vector<CampoParadox> &campi, int chiavi, int codepage = 1252);
    // The same, holding these rows at once (one write, however many rows).
    static void Crea(const QString &percorso, const std::vector<CampoParadox> &campi, int chiavi,
                     std::vector<std::vector<QVariant>> righe, int codepage = 1252);
    // A table without a primary key holding these rows in their order, written
    // from the caller's rows without a copy.
    static void Crea(const QString &percorso, const std::vector<CampoParadox> &campi,
                     const std::vector<std::vector<QVariant>> &righe, int codepage = 1252);
    // The same, this table left open on it holding those rows when each one
    // reads back from the file as it stands (short plain text, whole numbers,
    // numbers), else the rows as read from the file; true in the first case.
    bool CreaEApri(const QString &percorso, const std::vector<CampoParadox> &campi,
                   const std::vector<std::vector<QVariant>> &righe, int codepage = 1252);
    // How long an open or a write waits for another workstation's lock.
    static void SetAttesaBlocco(int ms);
    // A folder of this workstation's own work tables, which its windows make
    // again: writes there stay whole if the program dies, as every write,
    // but are not forced onto the disk.
    static void SetCartellaDiLavoro(const QString &cartella);
    // Whether the table's file is there; Elimina removes the table's files
    // (data, primary index, memo), under its exclusive lock.
    static bool Esiste(const QString &percorso);
    // The fields of a table, without reading its rows.
    static std::vector<CampoParadox> Struttura(const QString &percorso);
    // The fields and the rows (in primary-key order) of a table as they stand
    // on the disk, handed to `uso`: a table open in this thread that holds
    // them unchanged lends its own, else they are read from the file.
    static void LeggiRighe(const QString &percorso,
                           const std::function<void(const std::vector<CampoParadox> &campi,
                                                    const std::vector<std::vector<QVariant>> &righe)> &uso);
    static void Elimina(const QString &percorso);
    // The stamp of a table's data file (size, modification time, inode), which
    // every write replaces: equal stamps, the same table. Impronta() is the
    // stamp of an open table's file as it read or wrote it.
    static QByteArray Impronta(const QString &percorso);
    QByteArray Impronta() const;

    void Apri(const QString &percorso, Apertura apertura = Apertura::Condivisa);
    // Opens only the rows `tieni` keeps, read-only: `tieni` sees the values
    // of the fields named, in that order (invalid for a field the table
    // lacks), and only the rows kept are decoded whole, so a large table
    // costs little when few of its rows are wanted. Writes are refused;
    // Aggiorna, and any read again of a changed file, goes through the same
    // choice, kept until the table closes: it must own what it looks at.
    using SceltaRighe = std::function<bool(const std::vector<QVariant> &valori)>;
    void ApriScelte(const QString &percorso, const QStringList &campi, SceltaRighe tieni);
    // Whether the file is a table the layer can read, without reading its
    // rows: the checks of an opening on its header and blocks. Throws
    // ParadoxError with the reason when it is not.
    static void Verifica(const QString &percorso);
    // An exclusive open that does not wait: false, the table closed, when
    // another workstation holds it.
    bool ApriEsclusivaSeLibera(const QString &percorso);
    void Chiudi();
    bool Aperta() const;
    QString Percorso() const;

    const std::vector<CampoParadox> &Campi() const;
    int IndiceCampo(const QString &nome) const; // -1 when missing; any case
    int NumeroChiavi() const;
    int Codepage() const;
    // Whether the layer knows the code page the table names; an unknown one
    // is read as code page 1252.
    bool CodepageConosciuta() const;
    // The fields whose text, as last read from the file, held bytes its code
    // page leaves undefined, and how many: each was read as one U+FFFD.
    std::vector<std::pair<QString, qint64>> ByteNonDecodificati() const;

    // Reads again what other workstations wrote (nothing when the file is as
    // it was read); the position follows the key.
    void Aggiorna();

    // The order of the cursor: the primary key (empty name), or an order on
    // the named fields kept under the given index name.
    void SetIndice(const QString &nome = QString(), const QStringList &campi = {});
    QString Indice() const;
    QStringList CampiIndice() const; // the fields of the current order; empty for the primary key

    // Exact and nearest search on the fields of the current order (a prefix
    // of them may be given); the cursor moves to the row found.
    bool FindKey(const QVariantList &valori);
    void FindNearest(const QVariantList &valori);
    // Only the rows whose leading index fields lie between the two values.
    void SetRange(const QVariantList &da, const QVariantList &a);
    void CancelRange();

    int RecordCount() const; // in the current range
    int RecNo() const;       // 0-based in the current range, -1 when empty
    void MoveTo(int posizione);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;

    QVariant Valore(int campo) const;
    QVariant Valore(const QString &campo) const;
    QVariant ValoreRiga(int posizione, int campo) const; // a row of the range, cursor unmoved
    QString Testo(const QString &campo) const;           // empty when NULL
    // The field's text by TestoParadox, of the current row or of a row of the range.
    QString TestoCampo(int campo) const;
    QString TestoRiga(int posizione, int campo) const;
    // The values of a field that more than one row of the table holds, in
    // the field's order, each as its TestoParadox (a GROUP BY ... HAVING
    // COUNT(*)>1 over the whole table, ranges aside).
    QStringList ValoriDuplicati(const QString &campo) const;

    // Editing the current row or a new one; Post and Delete write the table
    // at once, or when the write session under way is confirmed.
    void Append();
    void Edit();
    void SetValore(const QString &campo, const QVariant &valore);
    void Post();
    void Cancel();
    void Delete();
    bool InModifica() const;
    // Deletes every row in one write.
    void Svuota();

    // Many changes written as one: the session takes the table's lock once
    // and reads once what another workstation wrote; Post and Delete then
    // change the rows in memory, and Conferma rewrites the table once. A
    // session ended without Conferma (a failure, a throw) writes nothing and
    // gives the rows back as they were. Outside a session each Post and
    // Delete is a session of its own. The table outlives its session; closing
    // the table drops it.
    class SessioneScrittura {
    public:
        explicit SessioneScrittura(TabellaParadox &tabella);
        ~SessioneScrittura();
        SessioneScrittura(const SessioneScrittura &) = delete;
        SessioneScrittura &operator=(const SessioneScrittura &) = delete;
        void Conferma();

    private:
        friend class TabellaParadox;
        void termina(bool ripristina) noexcept;
        TabellaParadox *tabella_;
    };

private:
    struct Dati;
    std::unique_ptr<Dati> d;
    void apri(const QString &percorso, Apertura apertura, const QStringList &campiScelta, SceltaRighe scelta);
};

// A read-only grid model over the rows of the table's current order and range.
class ModelloParadox : public QAbstractTableModel {
    Q_OBJECT
public:
    ModelloParadox(TabellaParadox *tabella, QObject *parent = nullptr);
    void SetColonne(const QStringList &campi, const QStringList &titoli = {});
    const QStringList &Colonne() const { return campi_; }
    void Ricarica(); // after a search, a range or a change of order
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TabellaParadox *tabella_;
    QStringList campi_, titoli_;
    std::vector<int> indici_;
};

} // namespace curavel
