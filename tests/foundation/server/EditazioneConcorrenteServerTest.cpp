// One card edited on two workstations through the server: the card's edit
// starts from the row as committed when its lock is taken, not as the list
// read it before; a save that meets another's change says so, shows the row
// as it is now, and the next save writes.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "Parti.h"
#include "ProprietarioContesto.h"
#include "ServerFirebird.h"
#include "agenda/ColoriForm.h"
#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/FrameTimbMulEdit1.h"
#include "documents/FrameTimbMulEdit2.h"
#include "documents/TabellaTesto.h"
#include "documents/TimbMulForm.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormRegistro.h"
#include "foundation/TabXForm.h"
#include "patients/ClientiForm.h"
#include "patients/FrameClientiPagina1Edit1.h"
#include "patients/FrameClientiPagina1Edit2.h"
#include "platform/Formati.h"

extern "C" int ShowClientiFormX(int utente, int finestra);
extern "C" int ShowColoriFormX(int utente, int finestra);
extern "C" int ShowFattureFormX(int utente, int finestra);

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
        TransazionePropria tr(nullptr, &db);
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

// The other workstation writes and holds its write: "ESITO" "TENUTO" (or
// "RIFIUTATO" when the engine refuses it at once), then, at the next line it
// reads, commits and answers "ESITO" "FATTO".
const bool g_tieni = RegistraModo("tieni", [](CanalePostazione &c) {
    IBDatabase db;
    db.DatabaseName = c.argomenti.value(0);
    db.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
    db.Open();
    TransazionePropria tr(nullptr, &db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, &db, &tr);
    q.SQL = {c.argomenti.value(1)};
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    try {
        q.ExecSQL();
    } catch (const IBError &) {
        c.Rispondi("ESITO", "RIFIUTATO");
        return;
    }
    c.Rispondi("ESITO", "TENUTO");
    c.Leggi();
    g.Conferma();
    c.Rispondi("ESITO", "FATTO");
});

// A third party that updates the newest invoice's header again and again,
// each update committed at once (a refused one skipped), until the file
// named by the second argument exists; then "ESITO" and the updates made.
const bool g_aggiorna = RegistraModo("aggiorna", [](CanalePostazione &c) {
    IBDatabase db;
    db.DatabaseName = c.argomenti.value(0);
    db.Params = {"user_name=" + UtenteServer(), "password=" + PasswordServer()};
    db.Open();
    int fatti = 0;
    while (!QFile::exists(c.argomenti.value(1))) {
        TransazionePropria tr(nullptr, &db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, &db, &tr);
        q.SQL = {"UPDATE FATTURE SET CODICECLIENTE='C2' WHERE ID=(SELECT MAX(ID) FROM FATTURE)"};
        try {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            q.ExecSQL();
            g.Conferma();
            ++fatti;
        } catch (const IBError &) {
            // held by its creator, or saved meanwhile: the next round
        }
        QThread::msleep(2);
    }
    c.Rispondi("ESITO", QString::number(fatti));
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
    // what this workstation types: a save, then a first and a second try
    QString nostra = QStringLiteral("DI QUESTA POSTAZIONE"), prima = QStringLiteral("PRIMA PROVA"),
            seconda = QStringLiteral("SECONDA PROVA");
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
    // the document's header, its client the edited field
    {"fatture",
     "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, TOTALEFATTURA) "
     "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 10)",
     "UPDATE FATTURE SET CODICECLIENTE='C2' WHERE ID=1", "C2", "SELECT CODICECLIENTE FROM FATTURE WHERE ID=1",
     ShowFattureFormX, [](TFormCuravel *f) { return static_cast<TFattureForm *>(f)->Posiziona("1"); },
     [](TFormCuravel *f, const char *p) -> QPushButton * {
         return QByteArray(p) == "Edita" ? Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit
                                         : Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonMemorizza;
     },
     [](TFormCuravel *f) { return Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->EditCodiceCliente; },
     [](TFormCuravel *f) { return static_cast<TFattureForm *>(f)->StatoEditazione(); }, Blocco::Fatture, "2", "C3",
     "C4", "C5"},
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
        for (const char *c : {"C1", "C2", "C3", "C4", "C5"})
            inst.SQLArchivio(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('%1', 'CLIENTE %1')")
                                 .arg(QLatin1String(c)));
        inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT) "
                         "VALUES (2, '2025-03-11', '00002', 'C1', 'STD UNO')");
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
    // Invoice 1 with a row of 10 and its totals, under a stamp duty of 2 from 5.
    void documentoConBollo()
    {
        for (const char *s :
             {"INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (900, 'BolloObbligatorio', '1')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (901, 'MinBollo', '5')",
              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (902, 'ValBollo', '2')",
              "INSERT INTO RIGHE (IDFATTURA, NRIGA, IMPORTO, CODICEPRESTAZIONE) VALUES (1, 1, 10, 'VIS')",
              "UPDATE FATTURE SET TOTALEIMPORTI=10, TOTALEFATTURA=10 WHERE ID=1"})
            salvaAltrove(QString::fromUtf8(s));
    }
    // Invoice 1 through the server: client, stamp, rows' count and sum, TOTALEIMPORTI, TOTALEFATTURA.
    QString archivio()
    {
        QStringList r;
        for (const char *sql :
             {"SELECT CODICECLIENTE FROM FATTURE WHERE ID=1", "SELECT FLAG1 FROM FATTURE WHERE ID=1",
              "SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM RIGHE WHERE IDFATTURA=1",
              "SELECT SUM(IMPORTO) FROM RIGHE WHERE IDFATTURA=1", "SELECT TOTALEIMPORTI FROM FATTURE WHERE ID=1",
              "SELECT TOTALEFATTURA FROM FATTURE WHERE ID=1"}) {
            const QVariant v = ValoreServer(inst.archivio, QString::fromLatin1(sql));
            r << (v.isNull()                         ? QStringLiteral("NULL")
                  : v.typeId() == QMetaType::QString ? v.toString().trimmed()
                                                     : QString::number(v.toDouble(), 'f', 2));
        }
        return r.join(' ');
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
        s.campo(f)->setText(s.nostra);
        clic(s.pulsante(f, "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(s.stato(f), StatoEdit::Consultazione);
        EXPECT_EQ(ValoreServer(inst.archivio, s.lettura).toString(), s.nostra);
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

        s.campo(f)->setText(s.prima);
        copione->Messaggio(ModificatoDaAltri);
        clic(s.pulsante(f, "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(s.stato(f), StatoEdit::Editazione);
        EXPECT_EQ(s.campo(f)->text(), s.altraScrive);
        EXPECT_EQ(ValoreServer(inst.archivio, s.lettura).toString(), s.altraScrive);

        s.campo(f)->setText(s.seconda);
        clic(s.pulsante(f, "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(s.stato(f), StatoEdit::Consultazione);
        EXPECT_EQ(ValoreServer(inst.archivio, s.lettura).toString(), s.seconda);
        chiudi(f);
    }
}

// The clients' and the stamp presets' windows opened on a caller's context (a
// picker of the invoice window, the agenda), whose transaction keeps the
// snapshot the caller began before the other workstation's saves: their
// lists, their refresh and the edit's reading show what is committed now,
// and the caller's snapshot is left as it was.
TEST_F(EditazioneConcorrente, FinestraSulContestoDelChiamanteLeggeIlCommittatoOra)
{
    ContestoFinestra chiamante(1);
    IBTransaction *tr = (*chiamante.CellaDataModule)->TabX()->IBTransaction1();
    RiavviaTransazione(Propria(tr));
    const auto nelChiamante = [tr](const QString &sql) {
        IBQuery q(nullptr, tr->DefaultDatabase(), tr);
        q.SQL = {sql};
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields(0).AsString();
    };
    salvaAltrove("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, INVIATODA) "
                 "VALUES ('0000009', 'VERDI NUOVA', 'VIA NUOVA', '0')");
    salvaAltrove("UPDATE CLIENTI SET INDIRIZZO='VIA CAMBIATA' WHERE CODICE='0000002'");
    salvaAltrove(
        "INSERT INTO TIMBMUL (CODICE, TITOLO, TIMBRO1, TIMBRO2, TIMBRO3) VALUES ('7', 'NUOVO', '0', '0', '0')");
    ASSERT_TRUE(nelChiamante("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000009'").isEmpty())
        << "il chiamante doveva leggere prima dei salvataggi";

    {
        // the agenda's picker on the client typed there
        TClientiForm f(nullptr, chiamante.CellaDataModule);
        f.SettaPerModalitaEsterna("0000009");
        ASSERT_EQ(f.CodiceRiga(), "0000009");
        EXPECT_EQ(Parte<IBQuery>(f, "QueryClienti")->FieldByName("RAGSOC").AsString(), "VERDI NUOVA");
        ASSERT_TRUE(f.Localizza("0000002"));
        EXPECT_EQ(Parte<IBQuery>(f, "QueryClienti")->FieldByName("INDIRIZZO").AsString(), "VIA CAMBIATA");
        // saved after the window opened: its refresh shows it
        salvaAltrove("UPDATE CLIENTI SET INDIRIZZO='VIA ULTIMA' WHERE CODICE='0000002'");
        f.Aggiorna();
        EXPECT_EQ(f.CodiceRiga(), "0000002");
        EXPECT_EQ(Parte<IBQuery>(f, "QueryClienti")->FieldByName("INDIRIZZO").AsString(), "VIA ULTIMA");
        // and so does the edit, once its lock is taken
        salvaAltrove("UPDATE CLIENTI SET INDIRIZZO='VIA DELL´EDIT' WHERE CODICE='0000002'");
        f.FrameClientiPagina1Edit1_1->ButtonEdita->click();
        ASSERT_EQ(f.StatoEditazione(), StatoEdit::Editazione);
        EXPECT_EQ(f.FrameClientiPagina1Edit2_1->EditIndirizzo->text(), "VIA DELL´EDIT");
        f.FrameClientiPagina1Edit2_1->ButtonAnnulla->click();
    }
    {
        TTimbMulForm f(nullptr, chiamante.CellaDataModule, "1", 0);
        EXPECT_TRUE(f.Localizza("7"));
    }
    VerificaCopione();
    // the caller's snapshot still runs: its lists were not ended under it
    EXPECT_TRUE(nelChiamante("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000009'").isEmpty());
}

// The same windows on a caller's context whose snapshot began before the
// other workstation's save: the edit shows the row as committed now, so its
// save writes at once, in a transaction of the save's own, and the caller's
// snapshot is left running under it. A save that meets another
// workstation's write still pending on the row says so once; once that
// write is committed the next save writes. On the invoice's window a new
// document follows, held by its creator and given up without a word.
TEST_F(EditazioneConcorrente, SulContestoDelChiamanteLaSecondaProvaScrive)
{
    salvaAltrove("INSERT INTO TIMBMUL (CODICE, TITOLO, TIMBRO1, TIMBRO2, TIMBRO3) VALUES ('5', 'TITOLO VECCHIO', '0', "
                 "'0', '0')");
    salvaAltrove(
        "INSERT INTO TIMBMUL (CODICE, TITOLO, TIMBRO1, TIMBRO2, TIMBRO3) VALUES ('6', 'ALTRO', '0', '0', '0')");
    struct Finestra {
        const char *nome;
        QString salvaAltra, altraScrive, lettura, vecchia;
        std::function<TFormCuravel *(TDataModuleCuravelF **)> apri;
        std::function<bool(TFormCuravel *)> posiziona;
        std::function<QPushButton *(TFormCuravel *, const char *)> pulsante;
        std::function<QLineEdit *(TFormCuravel *)> campo;
        std::function<StatoEdit(TFormCuravel *)> stato;
        Blocco blocco;
        QString altraChiave;
        QString tenuta; // the other workstation's write, pending while this one saves
        QString prima, seconda, terza;
    };
    const Scheda &clienti = kSchede[0], &fatture = kSchede[2];
    const Finestra finestre[] = {
        {"clienti, scelta dell'agenda", clienti.salvaAltra, clienti.altraScrive, clienti.lettura, "VIA VECCHIA",
         [](TDataModuleCuravelF **dm) { return new TClientiForm(nullptr, dm); }, clienti.posiziona, clienti.pulsante,
         clienti.campo, clienti.stato, Blocco::Clienti, "0000002",
         "UPDATE CLIENTI SET INDIRIZZO='VIA TENUTA' WHERE CODICE='0000001'", "PRIMA PROVA", "SECONDA PROVA",
         "TERZA PROVA"},
        {"timbri, scelta della fattura", "UPDATE TIMBMUL SET TITOLO='TITOLO NUOVO' WHERE CODICE='5'", "TITOLO NUOVO",
         "SELECT TITOLO FROM TIMBMUL WHERE CODICE='5'", "TITOLO VECCHIO",
         [](TDataModuleCuravelF **dm) { return new TTimbMulForm(nullptr, dm, "1", 0); },
         [](TFormCuravel *f) { return static_cast<TTimbMulForm *>(f)->Localizza("5"); },
         [](TFormCuravel *f, const char *p) -> QPushButton * {
             auto *t = static_cast<TTimbMulForm *>(f);
             return QByteArray(p) == "Edita" ? t->FrameTimbMulEdit1_1->ButtonEdit
                                             : t->FrameTimbMulEdit2_1->ButtonMemorizza;
         },
         [](TFormCuravel *f) { return static_cast<TTimbMulForm *>(f)->FrameTimbMulEdit2_1->EditTitolo; },
         [](TFormCuravel *f) { return static_cast<TTimbMulForm *>(f)->StatoEditazione(); }, Blocco::TimbMul, "6",
         "UPDATE TIMBMUL SET TITOLO='TITOLO TENUTO' WHERE CODICE='5'", "PRIMA PROVA", "SECONDA PROVA", "TERZA PROVA"},
        {"fattura aperta dall'agenda", fatture.salvaAltra, fatture.altraScrive, fatture.lettura, "C1",
         [](TDataModuleCuravelF **dm) { return new TFattureForm(nullptr, dm, TipoFattura); }, fatture.posiziona,
         fatture.pulsante, fatture.campo, fatture.stato, Blocco::Fatture, "2",
         "UPDATE FATTURE SET CODICECLIENTE='C1' WHERE ID=1", "C3", "C4", "C5"},
    };
    for (const Finestra &w : finestre) {
        SCOPED_TRACE(w.nome);
        ContestoFinestra chiamante(1);
        TDataModuleCuravelF *dm = *chiamante.CellaDataModule;
        IBTransaction *tr = dm->TabX()->IBTransaction1();
        RiavviaTransazione(Propria(tr));
        const auto nelChiamante = [tr, &w] {
            IBQuery q(nullptr, tr->DefaultDatabase(), tr);
            q.SQL = {w.lettura};
            q.Open();
            return q.Fields(0).AsString();
        };
        ASSERT_EQ(nelChiamante(), w.vecchia);
        salvaAltrove(w.salvaAltra);

        const std::unique_ptr<TFormCuravel> f(w.apri(chiamante.CellaDataModule));
        f->show();
        ASSERT_TRUE(w.posiziona(f.get()));
        clic(w.pulsante(f.get(), "Edita"));
        ASSERT_EQ(w.stato(f.get()), StatoEdit::Editazione);
        EXPECT_EQ(w.campo(f.get())->text(), w.altraScrive);
        w.campo(f.get())->setText(w.prima);
        clic(w.pulsante(f.get(), "Memorizza"));
        VerificaCopione();
        ASSERT_EQ(w.stato(f.get()), StatoEdit::Consultazione);
        EXPECT_EQ(ValoreServer(inst.archivio, w.lettura).toString(), w.prima);

        // another workstation's write pending on the row as this one saves
        clic(w.pulsante(f.get(), "Edita"));
        ASSERT_EQ(w.stato(f.get()), StatoEdit::Editazione);
        ASSERT_TRUE(dm->CheckLock(w.blocco, {w.altraChiave}, true));
        ASSERT_TRUE(dm->CheckLock(w.blocco, {w.altraChiave}, false));
        Postazione altra("tieni", {srv().NomeDatabase(inst.archivio), w.tenuta});
        ASSERT_EQ(altra.Attendi("ESITO"), "TENUTO");
        w.campo(f.get())->setText(w.seconda);
        copione->Messaggio(ModificatoDaAltri);
        clic(w.pulsante(f.get(), "Memorizza"));
        VerificaCopione();
        ASSERT_EQ(w.stato(f.get()), StatoEdit::Editazione);
        altra.Scrivi("CONFERMA");
        EXPECT_EQ(altra.Attendi("ESITO"), "FATTO");
        EXPECT_TRUE(altra.Termina());

        w.campo(f.get())->setText(w.terza);
        clic(w.pulsante(f.get(), "Memorizza"));
        VerificaCopione();
        EXPECT_EQ(w.stato(f.get()), StatoEdit::Consultazione);
        EXPECT_EQ(ValoreServer(inst.archivio, w.lettura).toString(), w.terza);
        // the caller's snapshot still runs: nothing ended it under the caller
        EXPECT_TRUE(tr->InTransaction());
        EXPECT_EQ(nelChiamante(), w.vecchia);

        if (w.blocco != Blocco::Fatture)
            continue;
        // a new document after the saves: held by its creator, given up without a word
        salvaAltrove(
            QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(Descrittore(TipoFattura)->generatoreId)));
        clic(Parte<TFrameFattureEdit1>(f.get(), "FrameFattureEdit1_1")->ButtonNuovo);
        VerificaCopione();
        ASSERT_EQ(w.stato(f.get()), StatoEdit::Inserimento);
        const QString nuovo = ValoreServer(inst.archivio, "SELECT MAX(ID) FROM FATTURE").toString();
        Postazione prova(
            "tieni", {srv().NomeDatabase(inst.archivio), "UPDATE FATTURE SET CODICECLIENTE='C2' WHERE ID=" + nuovo});
        EXPECT_EQ(prova.Attendi("ESITO"), "RIFIUTATO") << "the new document is held by its creator";
        EXPECT_TRUE(prova.Termina());
        clic(Parte<TFrameFattureEdit2>(f.get(), "FrameFattureEdit2_1")->ButtonAnnulla);
        VerificaCopione();
        EXPECT_EQ(w.stato(f.get()), StatoEdit::Consultazione);
        EXPECT_FALSE(ValoreServer(inst.archivio, "SELECT ID FROM FATTURE WHERE ID=" + nuovo).isValid())
            << "the last number goes, and the next document takes it";
    }
}

// The invoice window as a clinical record opens it, a picker on the record's
// context whose snapshot began before the other workstation's saves: a save
// that meets another workstation's pending write on the document says so
// once and leaves it as it was; the next save writes the header, its stamp
// duty and the totals that count it, whole. After each step the archive's
// header, rows, totals and stamp agree.
TEST_F(EditazioneConcorrente, FatturaDellaCartellaClinicaSalvataIntera)
{
    documentoConBollo();
    ContestoFinestra cartella(1);
    TDataModuleCuravelF *dm = *cartella.CellaDataModule;
    RiavviaTransazione(Propria(dm->TabX()->IBTransaction1()));
    salvaAltrove("UPDATE FATTURE SET CODICECLIENTE='C2' WHERE ID=1");

    const std::unique_ptr<TFattureForm> f(new TFattureForm(nullptr, cartella.CellaDataModule, TipoFattura));
    f->SettaPerRicerca("1");
    f->show();
    // from the search page to the document's header, as the operator goes
    f->CambiaPagina(0);
    ASSERT_TRUE(f->Posiziona("1"));
    auto *testata = Parte<TFrameFattureEdit2>(f.get(), "FrameFattureEdit2_1");
    clic(Parte<TFrameFattureEdit1>(f.get(), "FrameFattureEdit1_1")->ButtonEdit);
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(testata->EditCodiceCliente->text(), "C2");

    // the lock let go under the edit (another document of the kind taken and
    // given back), and the other workstation's write pending as this one saves
    ASSERT_TRUE(dm->CheckLock(Blocco::Fatture, {"2"}, true));
    ASSERT_TRUE(dm->CheckLock(Blocco::Fatture, {"2"}, false));
    Postazione altra("tieni", {srv().NomeDatabase(inst.archivio), "UPDATE FATTURE SET CODICECLIENTE='C1' WHERE ID=1"});
    ASSERT_EQ(altra.Attendi("ESITO"), "TENUTO");
    testata->EditCodiceCliente->setText("C3");
    copione->Messaggio(ModificatoDaAltri);
    clic(testata->ButtonMemorizza);
    VerificaCopione();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    EXPECT_EQ(archivio(), "C2 NULL 1 10.00 10.00 10.00");
    altra.Scrivi("CONFERMA");
    EXPECT_EQ(altra.Attendi("ESITO"), "FATTO");
    EXPECT_TRUE(altra.Termina());
    EXPECT_EQ(archivio(), "C1 NULL 1 10.00 10.00 10.00");

    testata->EditCodiceCliente->setText("C4");
    clic(testata->ButtonMemorizza);
    VerificaCopione();
    EXPECT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
    EXPECT_EQ(archivio(), "C4 2.00 1 10.00 10.00 12.00");
}

// The rows page of an invoice window on a caller's context (the agenda's):
// a save that meets another workstation's pending write on the rows says so
// once, and shows the rows as they are now; the next save writes the rows
// and the totals they make, whole, and leaving the page puts the stamp duty
// on with them. After each step the archive's rows, totals and stamp agree.
TEST_F(EditazioneConcorrente, RigheSulContestoDelChiamanteInConflittoPoiScritte)
{
    documentoConBollo();
    ContestoFinestra agenda(1);
    TDataModuleCuravelF *dm = *agenda.CellaDataModule;
    RiavviaTransazione(Propria(dm->TabX()->IBTransaction1()));
    const std::unique_ptr<TFattureForm> f(new TFattureForm(nullptr, agenda.CellaDataModule, TipoFattura));
    f->show();
    ASSERT_TRUE(f->Posiziona("1"));
    auto *t = Parte<TTableTesto>(f.get(), "TableTesto");
    auto *pulsanti = Parte<TFrameFattureTestoButton>(f.get(), "FrameFattureTestoButton1");
    clic(Parte<TFrameFattureEdit1>(f.get(), "FrameFattureEdit1_1")->ButtonTesto);
    ASSERT_EQ(t->Righe(), 1);
    const auto nuovaRiga = [&] {
        clic(pulsanti->ButtonNuovo);
        ASSERT_TRUE(t->Imposta(TTableTesto::Descrizione, QStringLiteral("SECONDA")));
        ASSERT_TRUE(t->Post());
    };
    nuovaRiga();

    // the page's lock let go under it, the other workstation's write pending on the rows
    ASSERT_TRUE(dm->CheckLock(Blocco::Fatture, {"2"}, true));
    ASSERT_TRUE(dm->CheckLock(Blocco::Fatture, {"2"}, false));
    Postazione altra("tieni", {srv().NomeDatabase(inst.archivio),
                               "UPDATE RIGHE SET DESCRIZIONE='ALTROVE', IMPORTO=20 WHERE IDFATTURA=1 AND NRIGA=1"});
    ASSERT_EQ(altra.Attendi("ESITO"), "TENUTO");
    copione->Messaggio(ModificatoDaAltri);
    clic(pulsanti->ButtonMemorizza);
    VerificaCopione();
    EXPECT_EQ(t->Righe(), 1) << "the rows as they are now";
    EXPECT_EQ(archivio(), "C1 NULL 1 10.00 10.00 10.00");
    altra.Scrivi("CONFERMA");
    EXPECT_EQ(altra.Attendi("ESITO"), "FATTO");
    EXPECT_TRUE(altra.Termina());

    nuovaRiga();
    clic(pulsanti->ButtonMemorizza);
    VerificaCopione();
    // the rows as the page showed them, over the other's: the operator saw them last
    EXPECT_EQ(archivio(), "C1 NULL 2 10.00 10.00 10.00");
    clic(pulsanti->ButtonChiudi);
    VerificaCopione();
    EXPECT_EQ(archivio(), "C1 2.00 2 10.00 10.00 12.00");
}

// The clients' window's search finds a client another workstation added after
// the window read its list: the list, read again, is put on it.
TEST_F(EditazioneConcorrente, RicercaMostraIlClienteAggiuntoAltrove)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(CURAVEL_BUILD_DIR) + "/libTorvik.so", inst.host + "libTorvik.so"));
    QPointer<TFormCuravel> f = apri(kSchede[0]);
    ASSERT_TRUE(f);
    auto *clienti = static_cast<TClientiForm *>(f.data());
    ASSERT_TRUE(clienti->Localizza("0000002"));
    salvaAltrove("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, INVIATODA) "
                 "VALUES ('0000009', 'VERDI NUOVA', 'VIA NUOVA', '0')");
    copione->Modale("RVMRicercheForm", [](QDialog *d) {
        d->show();
        auto *ricerca = d->findChild<QLineEdit *>("EditRicerca");
        QTest::keyClicks(ricerca, "VERDI N");
        QTest::keyClick(ricerca, Qt::Key_Return);
        return d->result();
    });
    clic(clienti->FrameClientiPagina1Edit1_1->ButtonRicerche);
    VerificaCopione();
    EXPECT_EQ(clienti->CodiceRiga(), "0000009");
    EXPECT_EQ(Parte<IBQuery>(clienti, "QueryClienti")->FieldByName("INDIRIZZO").AsString(), "VIA NUOVA");
    chiudi(f);
}

// Two invoice windows (the agenda's, each on a context of its own) insert 30
// documents each while a third party updates the newest header again and
// again: every save ends written, whole (its stamp duty and the total that
// counts it), after at most the warning of another operator's change; never
// an internal error; the numbers run without gaps.
TEST_F(EditazioneConcorrente, DueFinestreInserisconoMentreUnTerzoAggiorna)
{
    salvaAltrove(QStringLiteral("SET GENERATOR %1 TO 100").arg(QLatin1String(Descrittore(TipoFattura)->generatoreId)));
    QTemporaryDir cartella;
    const QString fine = cartella.filePath("fine");
    Postazione terzo("aggiorna", {srv().NomeDatabase(inst.archivio), fine});
    ContestoFinestra a(1), b(1);
    const std::unique_ptr<TFattureForm> fa(new TFattureForm(nullptr, a.CellaDataModule, TipoFattura));
    const std::unique_ptr<TFattureForm> fb(new TFattureForm(nullptr, b.CellaDataModule, TipoFattura));
    constexpr int Documenti = 30;
    int salvataggi = 0;
    for (int i = 0; i < Documenti; ++i) {
        for (TFattureForm *f : {fa.get(), fb.get()}) {
            SCOPED_TRACE(i);
            f->show();
            clic(Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonNuovo);
            ASSERT_EQ(f->StatoEditazione(), StatoEdit::Inserimento);
            auto *e2 = Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1");
            // a writer that takes no lock may meet each try: the operator tries again
            for (int prova = 0; prova < 100 && f->StatoEditazione() != StatoEdit::Consultazione; ++prova) {
                e2->EditCodiceCliente->setText(f == fa.get() ? "C3" : "C4");
                e2->EditValBolloT0->setText("2");
                clic(e2->ButtonMemorizza);
                ++salvataggi;
            }
            ASSERT_EQ(f->StatoEditazione(), StatoEdit::Consultazione);
        }
    }
    QFile(fine).open(QIODevice::WriteOnly);
    EXPECT_NE(terzo.Attendi("ESITO", 60000), "0");
    EXPECT_TRUE(terzo.Termina());
    // each save that met the third party's write told it once, plainly
    for (const QString &m : copione->Mostrati())
        EXPECT_EQ(m, ModificatoDaAltri);
    EXPECT_EQ(copione->Mostrati().size(), salvataggi - 2 * Documenti);
    copione->Azzera();

    const int anno = QDate::currentDate().year();
    const QString documenti = QStringLiteral(" FROM FATTURE WHERE ANNONUMERO=%1").arg(anno);
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*)" + documenti).toInt(), 2 * Documenti);
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT MAX(NFATTURA)" + documenti).toString(),
              QString::number(2 * Documenti).rightJustified(5, '0'));
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(DISTINCT NFATTURA)" + documenti).toInt(), 2 * Documenti);
    EXPECT_EQ(ValoreServer(inst.archivio, "SELECT COUNT(*)" + documenti +
                                              " AND (FLAG1 IS DISTINCT FROM 2 OR "
                                              "TOTALEFATTURA IS DISTINCT FROM 2)")
                  .toInt(),
              0)
        << "a document saved in part";
}
