// The payment-schedule library: one entry per document kind, each given the
// user, the owner window and the document; it opens the user's archives,
// reads the document and shows its instalments. Loaded by the system for one
// call; nothing is answered.
#include <QApplication>
#include <QWidget>

#include "ScadPagForm.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel::orlen {

namespace {

// The entries below differ only in tipo, 0 to 4, which picks the descriptor whose Testata() names
// the table to read. A failed check or a document that is not found returns before any dialog is
// built.
void scadenze(int tipo, int utente, void *finestra, int idDocumento)
{
    // The callers come in through C entries, so a std::exception ends here as a message instead of
    // leaving the library.
    try {
        ContestoFinestra contesto(utente);
        if (!contesto.Verifica(ControlloArchivio))
            return;
        TTabXForm *t = (*contesto.CellaDataModule)->TabX();
        const DescrittoreDocumento *d = Descrittore(tipo);
        IBQuery q(nullptr, t->IBDatabase1(), t->IBTransaction1());
        // The table name is joined into the text because SQL takes no parameter in its place,
        // while the id goes in as one. The LEFT JOIN keeps a document whose client is no longer in
        // CLIENTI.
        q.SQL = {"SELECT D.DATAFATTURA, D.NFATTURA, D.CODICECLIENTE, D.TOTALEFATTURA, C.RAGSOC FROM " + d->Testata() +
                     " D LEFT JOIN CLIENTI C ON C.CODICE=D.CODICECLIENTE",
                 QStringLiteral("WHERE D.ID=:ID")};
        q.SetParam(QStringLiteral("ID"), idDocumento);
        t->IBTransaction1()->Assicura();
        q.Open();
        if (q.Eof()) {
            MessageDlg(QStringLiteral("Il documento non è stato trovato"), TipoMsg::Warning, mbOK);
            return;
        }
        DocumentoScadenze doc;
        doc.data = q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate();
        doc.numero = q.FieldByName(QStringLiteral("NFATTURA")).AsString();
        doc.cliente = q.FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
        doc.ragioneSociale = q.FieldByName(QStringLiteral("RAGSOC")).AsString();
        doc.totale = q.FieldByName(QStringLiteral("TOTALEFATTURA")).AsImporto();
        q.Close();
        QWidget *owner = nullptr;
        // The owner arrives as a native handle and is matched against the top-level widgets; with
        // no match owner stays null and the dialog has no parent.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (reinterpret_cast<void *>(w->winId()) == finestra)
                owner = w;
        // Declared after contesto, so destroyed before it: the dialog keeps t, which was reached
        // through contesto.
        TScadPagForm form(owner, t, doc);
        ExecModal(&form);
    } catch (const std::exception &e) {
        MessageDlg("Errore nelle scadenze di pagamento: " + QString::fromUtf8(e.what()), TipoMsg::Error, mbOK);
    }
}

} // namespace

} // namespace curavel::orlen

// C linkage keeps the names unmangled, so that a lookup by plain name finds them.
#define ORLEN_VOCE extern "C" __attribute__((visibility("default")))

ORLEN_VOCE void ShowScadPagFTForm(int utente, void *finestra, int id)
{
    curavel::orlen::scadenze(0, utente, finestra, id);
}
ORLEN_VOCE void ShowScadPagPreFTForm(int utente, void *finestra, int id)
{
    curavel::orlen::scadenze(1, utente, finestra, id);
}
ORLEN_VOCE void ShowScadPagFT2Form(int utente, void *finestra, int id)
{
    curavel::orlen::scadenze(2, utente, finestra, id);
}
ORLEN_VOCE void ShowScadPagFT3Form(int utente, void *finestra, int id)
{
    curavel::orlen::scadenze(3, utente, finestra, id);
}
ORLEN_VOCE void ShowScadPagFTProfForm(int utente, void *finestra, int id)
{
    curavel::orlen::scadenze(4, utente, finestra, id);
}
