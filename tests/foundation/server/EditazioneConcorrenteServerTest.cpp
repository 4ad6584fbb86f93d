// One card edited on two workstations through the server: the card's edit
// starts from the row as committed when its lock is taken, not as the list
// read it before; a save that meets another's change says so, shows the row
// as it is now, and the next save writes.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ServerFirebird.h"
#include "agenda/ColoriForm.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormRegistro.h"
#include "foundation/TabXForm.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "platform/Formati.h"

extern "C" int ShowClientiFormX(int utente, int finestra);
extern "C" int ShowColoriFormX(int utente, int finestra);

using namespace curavel;
using namespace curavel::test;

namespace {

const QString ModificatoDaAltri =
    QStringLiteral("Il record è stato modificato da un altro operatore mentre lo si modificava: ora è mostrato com'è "
                   "adesso. Ripetere le modifiche e memorizzare di nuovo.");

// The other workstation saves: one statement through the server, in a
// transaction of its own, committed; it answers "FATTO", or "ERRORE" with the
// engine's text.
const bool g_salva = RegistraModo("salva", [](CanalePostazione &c) {
    try {
        IBDatabase db;
        db.DatabaseName = c.argomenti.value(0);
        db.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
        db.Open();
        IBTransaction tr(nullptr, &db);
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {c.argomenti.value(1)};
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        q.ExecSQL();
        g.Conferma();
        c.Rispondi("FATTO");
    } catch (const IBError &e) {
        c.Rispondi("ERRORE", e.Messaggio().simplified());
    }
});

// One window that edits a table through the edit protocol, as the operator
// drives it: the row put under the cursor, Edita, the field read and typed,
// Memorizza.
struct Scheda {
    const char *nome;
    QString riga;          // the row both workstations start from
    QString salvaAltra;    // the other workstation's save
    QString altraScrive;   // what it wrote
    QString lettura;       // the edited column, read through the server
    int (*voce)(int, int); // the entry that opens the window
    std::function<bool(TFormCuravel *)> posiziona;
    std::function<QPushButton *(TFormCuravel *, const char *)> pulsante; // "Edita", "Memorizza"
    std::function<QLineEdit *(TFormCuravel *)> campo;
    std::function<StatoEdit(TFormCuravel *)> stato;
    Blocco blocco; // its row-lock kind
    QString altraChiave;
};

const Scheda kSchede[] = {
    {"clienti",
     "INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, INVIATODA) VALUES ('0000001', 'ROSSI MARIO', 'VIA VECCHIA', '0')",
     "UPDATE CLIENTI SET INDIRIZZO='VIA NUOVA' WHERE CODICE='0000001'", "VIA NUOVA",
     "SELECT INDIRIZZO FROM CLIENTI WHERE CODICE='0000001'", ShowClientiFormX,
     [](TFormCuravel *f) { return static_cast<TClientiForm *>(f)->Localizza("0000001"); },
     [](TFormCuravel *f, const char *p) -> QPushButton * {
         auto *c = static_cast<TClientiForm *>(f);
         return QByteArray(p) == "Edita" ? c->FrameClientiPagina1Edit1_1->ButtonEdita
                                         : c->FrameClientiPagina1Edit2_1->ButtonMemorizza;
     },
     [](TFormCuravel *f) { return static_cast<TClientiForm *>(f)->FrameClientiPagina1Edit2_1->EditIndirizzo; },
     [](TFormCuravel *f) { return static_cast<TClientiForm *>(f)->StatoEditazione(); }, Blocco::Clienti, "0000002"},
    {"colori", "INSERT INTO COLORI (CODICE, DESCRIZIONE, COLORE) VALUES ('R', 'ROSSO VECCHIO', 255)",
     "UPDATE COLORI SET DESCRIZIONE='ROSSO NUOVO' WHERE CODICE='R'", "ROSSO NUOVO",
     "SELECT DESCRIZIONE FROM COLORI WHERE CODICE='R'", ShowColoriFormX,
     [](TFormCuravel *f) { return static_cast<TColoriForm *>(f)->Localizza(QStringLiteral("CODICE"), "R"); },
     [](TFormCuravel *f, const char *p) -> QPushButton * {
         return f->findChild<QPushButton *>(QByteArray(p) == "Edita" ? "ButtonEdit" : "ButtonMemorizza");
     },
     [](TFormCuravel *f) { return f->findChild<QLineEdit *>("EditDescrizione2"); },
     [](TFormCuravel *f) { return static_cast<TColoriForm *>(f)->StatoEditazione(); }, Blocco::Colori, "G"},
};

class EditazioneConcorrente : public ConServer {
protected:
    Installazione inst;
    void SetUp() override
    {
        ConServer::SetUp();
        if (IsSkipped())
            return;
        inst.SQLArchivio("INSERT INTO CLIENTI (CODICE, RAGSOC, INVIATODA) VALUES ('0000002', 'BIANCHI', '0')");
        inst.SQLArchivio("INSERT INTO COLORI (CODICE, DESCRIZIONE, COLORE) VALUES ('G', 'GIALLO', 65535)");
        for (const Scheda &s : kSchede)
            inst.SQLArchivio(s.riga);
        ServiInstallazione(inst);
        FormatiLibreria().ImpostaFormatiLibreria();
    }
    // The other workstation's save, through the server.
    QString salvaAltrove(const QString &sql)
    {
        Postazione altra("salva", {srv().NomeDatabase(inst.archivio), sql});
        const QString esito = altra.Attendi("FATTO", 30000);
        EXPECT_TRUE(altra.Termina());
        return esito;
    }
    // The window the entry opened, on a context of its own.
    static QPointer<TFormCuravel> apri(const Scheda &s)
    {
        EXPECT_EQ(s.voce(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormCuravel *>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    static void chiudi(QPointer<TFormCuravel> &f)
    {
        if (f)
            f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void clic(QPushButton *b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace

// The list was read before the other workstation saved: Edita shows the row
// as the other left it, and the save writes over it without a word.
TEST_F(EditazioneConcorrente, EditaMostraLaRigaComeOra)
{
    for (const Scheda &s : kSchede) {
        SCOPED_TRACE(s.nome);
        QPointer<TFormCuravel> f = apri(s);
        ASSERT_TRUE(f);
        ASSERT_TRUE(s.posiziona(f));

        salvaAltrove(s.salvaAltra);
        clic(s.pulsante(f, "Edita"));
        ASSERT_EQ(s.stato(f), StatoEdit::Editazione);
        EXPECT_EQ(s.campo(f)->text(), s.altraScrive);
        s.campo(f)->setText("DI QUESTA POSTAZIONE");
        clic(s.pulsante(f, "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(s.stato(f), StatoEdit::Consultazione);
        EXPECT_EQ(ValoreServer(inst.archivio, s.lettura).toString(), "DI QUESTA POSTAZIONE");
        chiudi(f);
    }
}

// The lock let go under the edit (the same workstation took another row of
// the kind, which restarts the kind's lock transaction), and the other
// workstation saved the row meanwhile: the save says that another operator
// changed it, the edit goes on showing the row as it is now, and the next
// save writes.
TEST_F(EditazioneConcorrente, SalvataggioInConflittoMostraLaRigaEPoiScrive)
{
    for (const Scheda &s : kSchede) {
        SCOPED_TRACE(s.nome);
        QPointer<TFormCuravel> f = apri(s);
        ASSERT_TRUE(f);
        ASSERT_TRUE(s.posiziona(f));
        clic(s.pulsante(f, "Edita"));
        ASSERT_EQ(s.stato(f), StatoEdit::Editazione);
        TDataModuleCuravelF *dm = f->DataModule();
        ASSERT_TRUE(dm->CheckLock(s.blocco, {s.altraChiave}, true));
        ASSERT_TRUE(dm->CheckLock(s.blocco, {s.altraChiave}, false));
        salvaAltrove(s.salvaAltra);

        s.campo(f)->setText("PRIMA PROVA");
        copione->Messaggio(ModificatoDaAltri);
        clic(s.pulsante(f, "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(s.stato(f), StatoEdit::Editazione);
        EXPECT_EQ(s.campo(f)->text(), s.altraScrive);
        EXPECT_EQ(ValoreServer(inst.archivio, s.lettura).toString(), s.altraScrive);

        s.campo(f)->setText("SECONDA PROVA");
        clic(s.pulsante(f, "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(s.stato(f), StatoEdit::Consultazione);
        EXPECT_EQ(ValoreServer(inst.archivio, s.lettura).toString(), "SECONDA PROVA");
        chiudi(f);
    }
}
