// curavel-aree: finestre (writes into the window's text box (QPlainTextEdit))
#include "patients/ComuniClienti.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

void LimitaMemo(QPlainTextEdit *memo, int massimo)
{
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, massimo] {
        const QString t = memo->toPlainText();
        if (t.size() <= massimo)
            return;
        const QSignalBlocker blocco(memo);
        memo->setPlainText(t.left(massimo));
        memo->moveCursor(QTextCursor::End);
    });
}

bool SchedaLeggera(TTabXForm *t) { return Impostazione::Attiva(t, Chiave::TipoSchedaClienti); }

namespace {

// The first column of the one row a typed key finds; widened so that a code
// longer than the column matches nothing instead of failing.
bool leggi(TTabXForm *t, const QString &tabella, const QString &colonne, const QString &codice, QString *a,
           QString *b = nullptr)
{
    if (codice.isEmpty())
        return false;
    // curavel-aree: contesto (a typed code decoded on the card, in the snapshot its save writes in)
    t->IBTransaction1()->Assicura();
    // curavel-aree: contesto (a typed code decoded on the card, in the snapshot its save writes in)
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    q.SQL = {"SELECT " + colonne + " FROM " + tabella, "WHERE CODICE=CAST(:CODICE AS VARCHAR(255))"};
    q.SetParam("CODICE", ApostrofoInAcuto(codice));
    q.Open();
    if (q.Eof())
        return false;
    *a = q.Fields(0).AsString();
    if (b)
        *b = q.Fields(1).AsString();
    return true;
}

} // namespace

bool DecodificaPersona(TTabXForm *t, const QString &codice, QString &ragSoc)
{
    return leggi(t, QStringLiteral("PERSONE"), QStringLiteral("RAGSOC"), codice, &ragSoc);
}

bool DecodificaCliente(TTabXForm *t, const QString &codice, QString &ragSoc)
{
    return leggi(t, QStringLiteral("CLIENTI"), QStringLiteral("RAGSOC"), codice, &ragSoc);
}

bool DecodificaAsl(TTabXForm *t, const QString &codice, QString &descrizione, QString &codiceIstat)
{
    // the authority's code is a number: any other text names none
    const auto numero = FormatiLibreria().StrToInt(codice.trimmed());
    if (!numero || *numero < INT32_MIN || *numero > INT32_MAX)
        return false;
    // curavel-aree: contesto (a typed code decoded on the card, in the snapshot its save writes in)
    t->IBTransaction1()->Assicura();
    // curavel-aree: contesto (a typed code decoded on the card, in the snapshot its save writes in)
    IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
    q.SQL = {"SELECT DESCRIZIONE,CODICEISTAT FROM ASL", "WHERE CODICE=:CODICE"};
    q.SetParam("CODICE", int(*numero));
    q.Open();
    if (q.Eof())
        return false;
    descrizione = q.Fields(0).AsString();
    codiceIstat = q.Fields(1).AsString();
    return true;
}

} // namespace curavel
