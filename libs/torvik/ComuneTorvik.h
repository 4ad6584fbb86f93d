#pragma once
// What the two windows of the look-up library share: the archive named by the
// request, the checks on the table and column names the request carries, and
// the errors that the entries turn into an answer below 0.
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace curavel {
class IBDatabase;
class IBTransaction;
class TTabXForm;
struct NodoRVM;
} // namespace curavel

namespace curavel::torvik {

class Errore : public std::runtime_error {
public:
    explicit Errore(const QString &testo) : std::runtime_error(testo.toStdString()) {}
};

// The codes under which a window keeps its position and its grid its layout.
struct CodiciRVM {
    int ProgettoForm = 0, SituazioneForm = 0, Progetto = 0, SituazioneGriglia = 0;
};
CodiciRVM LeggiCodici(const NodoRVM &r);

// The archive named by the company parameter of the request, for one user,
// and the archive where the system keeps window positions and grid layouts
// (the main one: the same connection when the request names it).
class Archivi {
public:
    Archivi(int utente, const QString &parametro);
    ~Archivi();
    IBDatabase *Dati() const;
    IBDatabase *Impostazioni() const;

private:
    std::unique_ptr<TTabXForm> contesto_;
    std::unique_ptr<IBDatabase> principale_;
};

// A column of a table as the catalogue describes it.
struct ColonnaTabella {
    QString Nome;
    bool Testo = false;  // CHAR / VARCHAR
    bool Chiave = false; // in the primary key
};

// The columns of a real table of the archive, in their order. Throws when the
// table is not one of the archive's own.
class StrutturaTabella {
public:
    StrutturaTabella(IBDatabase *db, const QString &tabella);
    const QString &Tabella() const { return tabella_; }
    const std::vector<ColonnaTabella> &Colonne() const { return colonne_; }
    QStringList Chiave() const;
    // The column's catalogue name for a name of the request; throws when the
    // table has no such column, so that only real names reach a statement.
    QString Colonna(const QString &nome) const;
    const ColonnaTabella &Descrizione(const QString &nome) const;

private:
    QString tabella_;
    std::vector<ColonnaTabella> colonne_;
};

} // namespace curavel::torvik
