#pragma once
// The list of a registry window (the registry form's, the clients', the stamp
// presets'): its query in a read-committed transaction of its own, so each
// opening shows what is committed then, on a caller's context too; the data
// grid over it, with its layout per user and situation and its own searches
// and sorts; its row found by key or by place; its layout stored on closing.
#include <QString>
#include <QVariant>
#include <functional>

class QObject;

namespace curavel {

class IBDatabase;
class IBQuery;
class TransazionePropria;
class TRVMGrid;
class TTabXForm;

class ListaRegistro {
public:
    struct Impostazioni {
        QString Tabella; // the grid's table: layout, searches, the key's order
        int Situazione = 0;
        int CodiceProgetto = 0;
        // The statement of an opening; a search of the grid's own starts from
        // it and is not rebuilt.
        std::function<void(IBQuery &q)> Prepara;
        // The frames show the current row (after an opening or a positioning).
        std::function<void()> MostraRiga;
    };

    // The query and its transaction belong to `finestra`.
    ListaRegistro(QObject *finestra, TRVMGrid *griglia, IBDatabase *db);
    ~ListaRegistro() { Lascia(); }
    // The grid no longer reads the query; nothing is read on the way out. A
    // window's destructor calls it while what follows the row is still there.
    void Lascia();
    ListaRegistro(const ListaRegistro &) = delete;
    ListaRegistro &operator=(const ListaRegistro &) = delete;

    // Binds the grid to the list with the context's user and company.
    void Configura(TTabXForm *contesto, Impostazioni impostazioni);
    // A table of an archive of its own: the list reads there, the grid's
    // layout stays in `principale`.
    void SuArchivio(IBDatabase *archivio, IBDatabase *principale);

    IBQuery *Query() const { return query_; }
    TransazionePropria *Transazione() const { return transazione_; }
    bool RicercaInCorso() const;

    // Opened again; an archive not reached leaves it empty.
    void Apri();
    // Opened again with its transaction begun anew.
    void Riapri();
    bool Vuota() const;
    // A column of the current row; empty on an empty list.
    QString Valore(const QString &colonna) const;
    // The row whose key column holds the value made current (among the rows
    // read, else the list opened again on it); false when the list lacks it,
    // the current row then staying.
    bool Localizza(const QString &colonna, const QVariant &valore);
    // The key of the row that takes the current one's place once it is
    // deleted: the next row's, else the one before's; null when none. By key,
    // since a list opened on a row numbers its rows from those read.
    QVariant ChiaveSeguente(const QString &colonna);
    // The row at that place (the last one when the list is shorter) made
    // current; false on an empty list.
    bool PosizionaRiga(int riga);
    // On closing; a layout that cannot be stored is logged.
    void SalvaAspetto(const QString &finestra);

private:
    TRVMGrid *griglia_;
    TransazionePropria *transazione_;
    IBQuery *query_;
    Impostazioni impostazioni_;
};

} // namespace curavel
