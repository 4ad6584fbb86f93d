#pragma once
// The statements behind a table a window edits directly in a grid with a save
// button (ModificaInGriglia): its generators, a new row's integer key (the
// data set's first column) from a value, the maximum or a generator, the
// deletion of one row or of every row, and the lock taken on a row before its
// edit. Generator, table and column names cannot be bound: each
// is accepted only as a plain identifier. Each runs in the transaction it is
// given or the data set's, commits nothing and throws IBError on failure.
#include <QString>
#include <QVariant>
#include <memory>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// The name trimmed, when it is a plain identifier (a letter, then up to 62
// letters, digits, "_" or "$"); IBError "Nome non valido: <name>" otherwise.
QString IdentificatoreSQL(const QString &nome);

// The generator's next value (it moves on by one); the read starts tr when it is not running.
qint64 ValoreSuccessivoGeneratore(IBDatabase *db, IBTransaction *tr, const QString &generatore);
// The same for a loop that takes one value per row: the read is prepared once.
class ValoriGeneratore {
public:
    ValoriGeneratore(IBDatabase *db, IBTransaction *tr, const QString &generatore);
    ~ValoriGeneratore();
    ValoriGeneratore(const ValoriGeneratore &) = delete;
    ValoriGeneratore &operator=(const ValoriGeneratore &) = delete;
    qint64 Prossimo();

private:
    std::unique_ptr<IBQuery> q_;
};
// The generator is in the archive's catalogue; the read starts tr when it is not running.
bool GeneratorePresente(IBDatabase *db, IBTransaction *tr, const QString &generatore);
void CreaGeneratoreArchivio(IBDatabase *db, IBTransaction *tr, const QString &generatore);
void PortaGeneratore(IBDatabase *db, IBTransaction *tr, const QString &generatore, qint64 valore);

// A new row of tabella with nothing but its key: a value, or the generator's next one.
void InserisciChiaveIntera(IBQuery *ds, const QString &tabella, qint64 valore);
void InserisciChiaveDaGeneratore(IBQuery *ds, const QString &tabella, const QString &generatore);
// The largest key of tabella plus one; 1 for an empty table.
qint64 ChiaveSuccessivaSuMassimo(IBQuery *ds, const QString &tabella);

// The rows of tabella whose campo holds valore deleted.
void EliminaRigaTabella(IBQuery *ds, const QString &tabella, const QString &campo, const QVariant &valore);
// Every row of tabella deleted.
void SvuotaTabella(IBQuery *ds, const QString &tabella);
// The current row of the data set locked for its edit (its key set to itself),
// by the data set's first column.
void BloccaRigaTabella(IBQuery *ds, const QString &tabella);

} // namespace curavel
