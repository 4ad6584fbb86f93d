#include "foundation/TabelleStampa.h"

#include <QRegularExpression>
#include <stdexcept>

#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QString nomeColonna(const QString &definizione)
{
    return definizione.trimmed().section(QRegularExpression("\\s+"), 0, 0);
}

// One prepared statement per table, reused for every row.
void riempi(IBDatabase *db, IBTransaction *tr, const QString &tabella, const QStringList &chiave,
            const QStringList &colonne, const std::vector<QVariantList> &righe)
{
    QStringList nomi = chiave, valori;
    if (chiave.contains("NPAGINA"))
        valori << "1";
    if (chiave.contains("NRIGA"))
        valori << ":NRIGA";
    for (int i = 0; i < colonne.size(); ++i) {
        nomi << nomeColonna(colonne[i]);
        valori << ":P" + QString::number(i + 1);
    }
    IBQuery q(nullptr, db, tr);
    // curavel-aree: nome (the user's print tables, named with the user's code)
    q.SQL = {"INSERT INTO " + tabella + " (" + nomi.join(',') + ")", "VALUES (" + valori.join(',') + ")"};
    for (size_t n = 0; n < righe.size(); ++n) {
        const QVariantList &v = righe[n];
        if (v.size() > colonne.size())
            throw std::invalid_argument("troppi valori per " + tabella.toStdString());
        if (chiave.contains("NRIGA"))
            q.SetParam("NRIGA", int(n + 1));
        for (int i = 0; i < colonne.size(); ++i)
            q.SetParam("P" + QString::number(i + 1), i < v.size() ? v[i] : QVariant());
        q.ExecSQL();
    }
}

} // namespace

void CreaTabellaStampa(IBQuery &q, const QString &tabella, const QStringList &colonne, const QStringList &chiave,
                       const QString &nomeChiave)
{
    q.Close();
    q.ParamCheck = false;
    q.SQL = QStringList{"CREATE TABLE " + tabella + " ("};
    for (const QString &c : colonne)
        q.SQL << c + ",";
    if (chiave.isEmpty())
        q.SQL.last().chop(1);
    else
        q.SQL << "CONSTRAINT " + tabella + nomeChiave + " PRIMARY KEY (" + chiave.join(',') + ")";
    q.SQL << ")";
    q.ExecSQL();
}

void EliminaTabellaStampa(IBQuery &q, const QString &tabella)
{
    q.Close();
    q.SQL = {QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NOME")};
    q.SetParam(QStringLiteral("NOME"), tabella);
    q.Open();
    const bool esiste = !q.Eof();
    q.Close();
    if (!esiste)
        return;
    q.ParamCheck = false;
    q.SQL = {"DROP TABLE " + tabella};
    q.ExecSQL();
}

QString SelezioneTabellaStampa(const QString &tabella) { return "SELECT * FROM " + tabella; }

Esito CreaTabelleRichiesta(TTabXForm *tabX, bool unica, const QStringList &colonneTestate,
                           const QStringList &colonneRighe, QString &base)
{
    TransazionePropria tr(nullptr, tabX->IBDatabase1());
    try {
        base = "TMP_ST_USER" + QString::number(tabX->GetNumUser()) + "_" + tabX->ValoreGeneratore("PLEVONCOUNTER");
        auto crea = [&](const QString &tabella, const QStringList &chiave, const QStringList &colonne) {
            IBQuery q(nullptr, tabX->IBDatabase1(), &tr);
            QStringList definite;
            for (const QString &k : chiave)
                definite << k + " INTEGER NOT NULL";
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            CreaTabellaStampa(q, tabella, definite + colonne, chiave, QStringLiteral("_PK"));
            g.Conferma();
        };
        if (unica)
            crea(base, {}, colonneRighe);
        else {
            crea(base + "_T", {"NPAGINA"}, colonneTestate);
            crea(base + "_R", {"NPAGINA", "NRIGA"}, colonneRighe);
        }
        return true;
    } catch (const IBError &) {
        return Esito::Errore("Errore interno durante la creazione delle tabelle di appoggio per la stampa");
    }
}

Esito RiempiTabelleRichiesta(TTabXForm *tabX, const QString &base, bool unica, const QStringList &colonneTestate,
                             const QStringList &colonneRighe, const QVariantList &testata,
                             const std::vector<QVariantList> &righe)
{
    TransazionePropria tr(nullptr, tabX->IBDatabase1());
    try {
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        if (unica)
            riempi(tabX->IBDatabase1(), &tr, base, {}, colonneRighe, righe);
        else {
            riempi(tabX->IBDatabase1(), &tr, base + "_T", {"NPAGINA"}, colonneTestate, {testata});
            riempi(tabX->IBDatabase1(), &tr, base + "_R", {"NPAGINA", "NRIGA"}, colonneRighe, righe);
        }
        g.Conferma();
        return true;
    } catch (const std::exception &) {
        return Esito::Errore("Errore interno durante il riversamento dati nelle tabelle di appoggio per la stampa");
    }
}

Esito EliminaTabelleRichiesta(TTabXForm *tabX, const QStringList &tabelle)
{
    TransazionePropria tr(nullptr, tabX->IBDatabase1());
    try {
        for (const QString &t : tabelle) {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            {
                IBQuery q(nullptr, tabX->IBDatabase1(), &tr);
                EliminaTabellaStampa(q, t);
            }
            g.Conferma();
        }
        return true;
    } catch (const IBError &) {
        return Esito::Errore("Errore interno durante l'eliminazione delle tabelle di appoggio per la stampa");
    }
}

Esito EliminaTabellaFinestra(TTabXForm *tabX, IBTransaction *tr, const QString &tabella, const QString &messaggio)
{
    IBQuery q(nullptr, tabX->IBDatabase1(), tr);
    try {
        GuardiaScrittura g(tr);
        EliminaTabellaStampa(q, tabella);
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return Esito::Errore(messaggio);
    }
}

Esito SvuotaTabellaFinestra(TTabXForm *tabX, IBTransaction *tr, const QString &tabella, const QString &messaggio)
{
    IBQuery q(nullptr, tabX->IBDatabase1(), tr);
    q.ParamCheck = false;
    // curavel-aree: nome (the user's print tables, named with the user's code)
    q.SQL = {"DELETE FROM " + tabella};
    try {
        GuardiaScrittura g(tr);
        q.ExecSQL();
        g.Conferma();
        return true;
    } catch (const IBError &) {
        return Esito::Errore(messaggio);
    }
}

} // namespace curavel
