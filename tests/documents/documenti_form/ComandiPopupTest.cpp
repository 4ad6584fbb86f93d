// The corrections of a stored document from the browse frame's popup menu,
// driven through the menu's own actions on a real archive: the four flags,
// the payment kind with and without a collection reference, the client
// chosen in the look-up (the library played by the recording stand-in), the
// 730 consent of printed documents, the client's registry card and the
// therapy plans through their openers. A mother document carries its
// internal documents along; a document of the same day whose number only
// contains the mother's, and an internal document of another year with the
// same number, stay as they were.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <gtest/gtest.h>

#include "../../foundation/richieste/Sostituti.h"
#include "Installazione.h"
#include "Parti.h"
#include "ProprietarioContesto.h"
#include "document_data/TipiDocumento.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/RegistroClienti.h"
#include "foundation/TabXForm.h"
#include "patients/ApritoriClienti.h"
#include "platform/IBDatabase.h"

using namespace curavel;
using namespace curavel::test;

namespace {

const QString PremereNuovo = "Premere Nuovo per inserire un nuovo record";
const QString Contabilizzato = "Il documento corrente è già stato contabilizzato: impossibile modificarlo";
const QString Interna = "Attenzione: non è possibile modificare una fattura interna. Modificare la fattura madre";
const QString AvvisoRecord = "Attenzione: il record corrente è già in uso da parte di un altro operatore";
const QString CorrezioneContesa = "Il documento è in uso o è stato modificato da un altro operatore: la modifica non "
                                  "è stata memorizzata. Ora è mostrato com'è adesso: ripetere l'operazione più tardi.";
const QString Stampata = "Attenzione: la fattura è già stata stampata e lo status che stai provando a cambiare è già "
                         "stato ufficializzato.\rSi consiglia di ristampare il documento dopo le modifiche.";

// The mother 3 and its internal documents 4 and 5.
const QStringList Famiglia{"3", "4", "5"};

class ComandiPopup : public ConContesto {
protected:
    std::unique_ptr<TFattureForm> f;

    void SetUp() override
    {
        for (const char *s : {
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C1', 'ROSSI MARIO')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C2', 'BIANCHI LUCA')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PAGAMENTO, FLAG1) "
                 "VALUES (1, '2025-03-10', '00001', 'C1', 'STD UNO', 0, 2)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PUNTEGGIO) "
                 "VALUES (2, '2025-03-11', '00002', 'C1', 'STD UNO', 1)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PAGAMENTO, STAMPATO, "
                 "CONSENSO730) VALUES (3, '2025-03-12', '00003', 'C1', 'STD MOLTI', 0, 1, 2)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PAGAMENTO, CONSENSO730) "
                 "VALUES (4, '2025-03-12', '00003INT01', 'C1', 'INT UNO', 0, 2)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PAGAMENTO, CONSENSO730) "
                 "VALUES (5, '2025-03-12', '00003INT02', 'C1', 'INT UNO', 0, 2)",
                 // the same day, a number that only contains the mother's
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PAGAMENTO) "
                 "VALUES (6, '2025-03-12', '100003INT01', 'C1', 'STD UNO', 0)",
                 // last year's internal document of the number 00003
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, PAGAMENTO) "
                 "VALUES (7, '2024-03-12', '00003INT01', 'C1', 'INT UNO', 0)",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT) "
                 "VALUES (8, '2025-03-14', '00008', 'STD UNO')",
                 "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, TIPOFATT, STAMPATO) "
                 "VALUES (9, '2025-03-15', '00009', 'CX', 'STD UNO', 1)",
                 "INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('POS', 'Pagamento con carta')",
                 "INSERT INTO RIFINCASSI (CODICE, DESCRIZIONE) VALUES ('BON', 'Bonifico bancario')",
             })
            inst.SQLArchivio(QString::fromUtf8(s));
        ApriContesto();
    }
    void TearDown() override
    {
        f.reset();
        PianoTerapieDocumento() = nullptr;
        InstallaApritoriClienti();
        ConContesto::TearDown();
    }
    void impostazione(const QString &nome, const QString &valore)
    {
        ASSERT_TRUE(dm->TabX()->SettaValoreTabX(nome, valore, false));
    }
    void apri(int tipo = TipoFattura)
    {
        // what the test wrote meanwhile
        Propria(dm->TabX()->IBTransaction1())->Commit();
        Propria(dm->TabX()->IBTransaction1())->StartTransaction();
        f.reset(new TFattureForm(nullptr, contesto->CellaDataModule, tipo));
        f->show();
    }
    void su(const QString &id) { ASSERT_TRUE(f->Posiziona(id)) << id.toStdString(); }
    // One column of every invoice, by ID.
    QMap<QString, QString> tutti(const QString &colonna)
    {
        QMap<QString, QString> m;
        for (const QVariantList &r : LeggiRighe(inst.archivio, "SELECT ID, " + colonna + " FROM FATTURE"))
            m[r.value(0).toString()] = r.value(1).toString();
        return m;
    }
    // The column as it was, with only those documents changed to the value.
    static QMap<QString, QString> con(QMap<QString, QString> prima, const QStringList &ids, const QString &valore)
    {
        for (const QString &id : ids)
            prima[id] = valore;
        return prima;
    }
    // Every column the popup writes, of every invoice.
    QStringList stato()
    {
        QStringList s;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, "SELECT ID, PUNTEGGIO, FLAG3, BOLLOVIRTUALE, FLAG2, PAGAMENTO, RIFINCASSO, "
                                       "CODICECLIENTE, CONSENSO730 FROM FATTURE ORDER BY ID")) {
            QStringList v;
            for (const QVariant &x : r)
                v << (x.isNull() ? QStringLiteral("NULL") : x.toString());
            s << v.join('|');
        }
        return s;
    }
    // The payment dialog answered: the kind clicked, then the reference (-1 none,
    // -2 left as proposed), with a check of what it showed.
    void pagamento(int voce, int riferimento = -2, std::function<void(TTipoPagForm *)> verifica = {})
    {
        copione->Modale("TipoPagForm", [=](QDialog *d) {
            auto *p = static_cast<TTipoPagForm *>(d);
            if (verifica)
                verifica(p);
            p->RadioPagamento->Voce(voce)->click();
            if (riferimento != -2)
                p->ComboRifIncasso->setCurrentIndex(riferimento);
            p->ButtonOk->click();
            return p->result();
        });
    }
    void consenso(int voce, int atteso)
    {
        copione->Modale("Consenso730Form", [=](QDialog *d) {
            auto *c = static_cast<TConsenso730Form *>(d);
            EXPECT_EQ(c->RadioConsenso730->ItemIndex(), atteso);
            c->RadioConsenso730->Voce(voce)->click();
            c->ButtonOk->click();
            return c->result();
        });
    }
};

// Each command's refusals: an empty list, an accounted document (the flags
// excepted), an internal one (the client's card excepted); nothing written.
TEST_F(ComandiPopup, Rifiuti)
{
    impostazione("AbilitaConsenso730", "1");
    impostazione("CollegamentoFtTerapie", "1");
    apri();
    const QStringList prima = stato();
    struct Caso {
        const char *voce;
        const char *nome;
        bool contabilizzato, interna;
    };
    const Caso casi[] = {
        {"FlagContabilizzato1", "contabilizzato", false, true},
        {"FlagSegnalazione1", "segnalazione", false, true},
        {"FlagBolloVirtuale1", "bollo virtuale", false, true},
        {"FlagMedicinaLavoro1", "medicina lavoro", false, true},
        {"CambiaConsenso7301", "consenso", true, true},
        {"CambiaTipoPagamento1", "pagamento", true, true},
        {"CambiaCliente1", "cliente", true, true},
        {"EditaAnagraficaCliente1", "anagrafica", true, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.contabilizzato) {
            su("2");
            copione->Messaggio(Contabilizzato);
            Parte<QAction>(f, c.voce)->trigger();
            VerificaCopione();
        }
        if (c.interna) {
            su("4");
            copione->Messaggio(Interna);
            Parte<QAction>(f, c.voce)->trigger();
            VerificaCopione();
        }
    }
    EXPECT_EQ(stato(), prima);

    // an empty list
    apri(TipoFattura2);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        copione->Messaggio(PremereNuovo);
        Parte<QAction>(f, c.voce)->trigger();
        VerificaCopione();
    }
    copione->Messaggio("La tabella è vuota");
    Parte<QAction>(f, "PianiTerapieCollegati1")->trigger();
    VerificaCopione();
}

// The four flags set and cleared as asked, on an accounted document too;
// occupational medicine carries the internal documents along, the other
// three change the document alone.
TEST_F(ComandiPopup, Flag)
{
    apri();
    EXPECT_EQ(Parte<QMenu>(f, "PopupMenuFattureEdit1")->actions().size(), 9);
    struct Caso {
        const char *voce;
        const char *colonna, *metti, *togli;
        QStringList cambiati;
    };
    const Caso casi[] = {
        {"FlagContabilizzato1",
         "PUNTEGGIO",
         "Mettere il check Contabilizzato?",
         "Togliere il check Contabilizzato?",
         {"3"}},
        {"FlagSegnalazione1", "FLAG3", "Mettere il Flag segnalazione?", "Togliere il Flag segnalazione?", {"3"}},
        {"FlagBolloVirtuale1",
         "BOLLOVIRTUALE",
         "Mettere il Flag Bollo assolto virt.?",
         "Togliere il Flag Bollo assolto virt.?",
         {"3"}},
        {"FlagMedicinaLavoro1", "FLAG2", "Mettere il Flag Medicina lavoro?", "Togliere il Flag Medicina lavoro?",
         Famiglia},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.colonna);
        const auto prima = tutti(c.colonna);
        su("3");
        copione->Messaggio(c.metti, mrYes).Messaggio("Operazione effettuata");
        Parte<QAction>(f, c.voce)->trigger();
        VerificaCopione();
        EXPECT_EQ(tutti(c.colonna), con(prima, c.cambiati, "1"));
        EXPECT_EQ(f->IdCorrente(), "3");
        // the list shows it: the next question is the other one
        copione->Messaggio(c.togli, mrYes).Messaggio("Operazione effettuata");
        Parte<QAction>(f, c.voce)->trigger();
        VerificaCopione();
        EXPECT_EQ(tutti(c.colonna), con(prima, c.cambiati, "0"));
    }

    // an accounted document can be given back
    su("2");
    copione->Messaggio("Togliere il check Contabilizzato?", mrYes).Messaggio("Operazione effettuata");
    Parte<QAction>(f, "FlagContabilizzato1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("PUNTEGGIO").value("2"), "0");
}

// A No writes nothing and lets the document go at once; a document another
// workstation holds is refused before the question.
TEST_F(ComandiPopup, FlagNoEBlocco)
{
    apri();
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    const QStringList prima = stato();
    su("1");
    copione->Messaggio("Mettere il Flag segnalazione?", mrNo);
    Parte<QAction>(f, "FlagSegnalazione1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), prima);
    EXPECT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"1"}, true)));

    copione->Messaggio(AvvisoRecord);
    Parte<QAction>(f, "FlagSegnalazione1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), prima);
    altro->RilasciaLock(Blocco::Fatture);
}

// The payment kind of a mother and its internal documents; with the
// references in use, the one proposed for a document with stamp duty, the
// document's own shown again, and "Altro" without a reference written as none.
TEST_F(ComandiPopup, TipoPagamento)
{
    apri();
    const auto prima = tutti("PAGAMENTO");
    su("3");
    pagamento(2, -2, [](TTipoPagForm *p) {
        EXPECT_EQ(p->RadioPagamento->ItemIndex(), 0);
        EXPECT_FALSE(p->RifIncassoInUso);
    });
    copione->Messaggio("Cambio pagamento effettuato");
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("PAGAMENTO"), con(prima, Famiglia, "2"));
    EXPECT_EQ(f->IdCorrente(), "3");
    // without the references "Altro" carries none
    pagamento(3);
    copione->Messaggio("Cambio pagamento effettuato");
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("PAGAMENTO"), con(prima, Famiglia, "3"));
    EXPECT_EQ(tutti("RIFINCASSO").value("3"), "");

    impostazione("AbilitaRifIncasso", "1");
    impostazione("RifIncassoDefBollo", "POS");
    impostazione("RifIncassoDefNoBollo", "BON");
    const QStringList invariato = stato();
    // cancelled: nothing
    copione->Modale("TipoPagForm", [](QDialog *) { return int(mrCancel); });
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), invariato);

    // document 1 carries stamp duty: its reference is proposed
    su("1");
    pagamento(3, -2, [](TTipoPagForm *p) {
        EXPECT_TRUE(p->ConBollo);
        EXPECT_EQ(p->ComboRifIncasso->count(), 2);
        EXPECT_EQ(p->ComboRifIncasso->itemText(0), "Bonifico bancario");
        EXPECT_EQ(p->ComboCodRifIncasso->itemText(0), "BON");
        // none of its own: the default for stamp duty, proposed before it shows
        EXPECT_EQ(p->ComboRifIncasso->currentText(), "Pagamento con carta");
    });
    copione->Messaggio("Cambio pagamento effettuato");
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("PAGAMENTO").value("1"), "3");
    EXPECT_EQ(tutti("RIFINCASSO").value("1"), "POS");

    // its own reference shown again; no description chosen: no reference
    pagamento(3, -1, [](TTipoPagForm *p) {
        EXPECT_EQ(p->RadioPagamento->ItemIndex(), 3);
        EXPECT_EQ(p->ComboRifIncasso->currentText(), "Pagamento con carta");
    });
    copione->Messaggio("Cambio pagamento effettuato");
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("PAGAMENTO").value("1"), "3");
    EXPECT_TRUE(LeggiValore(inst.archivio, "SELECT RIFINCASSO FROM FATTURE WHERE ID=1").isNull());

    // a mother with its reference on its internal documents too
    const auto riferimenti = tutti("RIFINCASSO");
    su("3");
    pagamento(3, 0);
    copione->Messaggio("Cambio pagamento effettuato");
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("RIFINCASSO"), con(riferimenti, Famiglia, "BON"));
}

// A write the engine refuses because another workstation holds an internal
// document: nothing changes, the statement with its values is in
// "Errore.sql", the conflict is told plainly (never as an internal error)
// and no confirmation; released, it goes.
TEST_F(ComandiPopup, ScritturaFallita)
{
    apri();
    ContestoFinestra secondo(2);
    TDataModuleCuravelF *altro = *secondo.CellaDataModule;
    ASSERT_TRUE(MostraEsito(altro->CheckLock(Blocco::Fatture, {"5"}, true)));
    const QStringList prima = stato();
    const QString errore = inst.dir.path() + "/Errore.sql";
    QFile::remove(errore);
    su("3");
    pagamento(1);
    copione->Messaggio(CorrezioneContesa);
    Parte<QAction>(f, "CambiaTipoPagamento1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), prima);
    EXPECT_EQ(f->IdCorrente(), "3");
    QFile file(errore);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(testo.contains("UPDATE FATTURE SET")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("STARTING WITH '00003INT'")) << testo.toStdString();
    EXPECT_FALSE(testo.contains(":PREFISSO")) << testo.toStdString();

    copione->Messaggio("Mettere il Flag Medicina lavoro?", mrYes).Messaggio(CorrezioneContesa);
    Parte<QAction>(f, "FlagMedicinaLavoro1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), prima);

    altro->RilasciaLock(Blocco::Fatture);
    copione->Messaggio("Mettere il Flag Medicina lavoro?", mrYes).Messaggio("Operazione effettuata");
    Parte<QAction>(f, "FlagMedicinaLavoro1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("FLAG2").value("5"), "1");
}

// The client chosen in the look-up goes to the mother and its internal
// documents; nothing chosen, or a library that fails, writes nothing and
// confirms nothing.
TEST_F(ComandiPopup, CambiaCliente)
{
    Sostituto torvik(inst, "libTorvik.so");
    apri();
    const QStringList prima = stato();
    const auto clienti = tutti("CODICECLIENTE");
    su("3");
    torvik.Risposta("");
    Parte<QAction>(f, "CambiaCliente1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), prima);
    const QString richiesta = torvik.Richiesta();
    for (const char *parte :
         {"<NomeTabella>CLIENTI</NomeTabella>", "<ParametroArchivio>Archivio Curavel</ParametroArchivio>",
          "<CodiceProgettoForm>511</CodiceProgettoForm>", "<SituazioneForm>0</SituazioneForm>", "<Nome>RAGSOC</Nome>",
          "<Etichetta>Cod. Fiscale</Etichetta>", "<FocusIniziale>RAGSOC</FocusIniziale>",
          "<CampoRitorno>CODICE</CampoRitorno>", "<ValoreCampo>C1</ValoreCampo>"})
        EXPECT_TRUE(richiesta.contains(QString::fromUtf8(parte))) << parte << "\n" << richiesta.toStdString();
    // in the order the look-up reads them
    QList<qsizetype> posizioni;
    for (const char *e : {"<NomeTabella>", "<SituazioneRVMGrid>", "<CampiRic>", "<FocusIniziale>", "<CampiRitorno>",
                          "<PosizionaCampo>"})
        posizioni << richiesta.indexOf(QString::fromLatin1(e));
    EXPECT_TRUE(std::is_sorted(posizioni.begin(), posizioni.end()) && !posizioni.contains(-1))
        << richiesta.toStdString();

    torvik.Risposta("!eccezione");
    copione->Messaggio("Errore nell'accesso alla DLL Torvik\r\nguasto simulato");
    Parte<QAction>(f, "CambiaCliente1")->trigger();
    VerificaCopione();
    EXPECT_EQ(stato(), prima);

    torvik.Risposta("C2;");
    copione->Messaggio("Cambio cliente effettuato");
    Parte<QAction>(f, "CambiaCliente1")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("CODICECLIENTE"), con(clienti, Famiglia, "C2"));
    EXPECT_EQ(f->IdCorrente(), "3");
    EXPECT_EQ(Parte<IBQuery>(f, "QueryFatture")->FieldByName("RAGSOC").AsString(), "BIANCHI LUCA");

    // a document without a client: the look-up opens on no position
    su("8");
    torvik.Risposta("");
    Parte<QAction>(f, "CambiaCliente1")->trigger();
    EXPECT_FALSE(torvik.Richiesta(3).contains("PosizionaCampo"));
}

// The consent of a mother and its internal documents; a printed document
// whose consent was decided warns, with the phrase to remove when a refusal
// becomes a consent; an undecided one opens on "Da decidere".
TEST_F(ComandiPopup, Consenso730)
{
    apri();
    EXPECT_FALSE(Parte<QAction>(f, "CambiaConsenso7301")->isVisible());
    impostazione("AbilitaConsenso730", "1");
    apri();
    EXPECT_TRUE(Parte<QAction>(f, "CambiaConsenso7301")->isVisible());
    const auto prima = tutti("CONSENSO730");

    su("3");
    copione->Modale("Consenso730Form", [](QDialog *) { return int(mrCancel); });
    Parte<QAction>(f, "CambiaConsenso7301")->trigger();
    VerificaCopione();
    EXPECT_EQ(tutti("CONSENSO730"), prima);

    struct Caso {
        const char *id;
        int prima, dopo;
        QString avviso; // empty: none
    };
    const Caso casi[] = {
        {"3", 2, 1,
         Stampata + "\rBisogna rimuovere manualmente la frase di non consenso alla trasmissione dati al sistema "
                    "Tessera Sanitaria"},
        {"3", 1, 0, Stampata},
        {"3", 0, 0, ""}, // unchanged: no warning
        {"1", 0, 2, ""}, // not printed
        {"9", 0, 2, ""}, // printed, undecided until now
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.id + std::string(" ") + std::to_string(c.dopo));
        su(c.id);
        consenso(c.dopo, c.prima);
        if (!c.avviso.isEmpty())
            copione->Messaggio(c.avviso);
        copione->Messaggio("Cambio consenso 730 effettuato");
        Parte<QAction>(f, "CambiaConsenso7301")->trigger();
        VerificaCopione();
        EXPECT_EQ(tutti("CONSENSO730").value(c.id), QString::number(c.dopo));
    }
    auto atteso = con(prima, Famiglia, "0");
    atteso["1"] = atteso["9"] = "2";
    EXPECT_EQ(tutti("CONSENSO730"), atteso);
}

// The client's card: none on the document, an unknown code, or the registry
// opened for editing on the client and the list read again afterwards.
TEST_F(ComandiPopup, AnagraficaCliente)
{
    apri();
    QStringList aperti;
    RegistroClienti() = [&](QWidget *, TDataModuleCuravelF **, const RichiestaRegistroClienti &r, ClienteScelto &) {
        aperti << QString::number(int(r.modo)) + " " + r.codice;
        inst.SQLArchivio("UPDATE CLIENTI SET RAGSOC='ROSSI MARIO ALDO' WHERE CODICE='C1'");
        return false;
    };
    su("8");
    copione->Messaggio("Manca il codice cliente nel documento selezionato");
    Parte<QAction>(f, "EditaAnagraficaCliente1")->trigger();
    VerificaCopione();
    su("9");
    copione->Messaggio("Attenzione: codice cliente inesistente");
    Parte<QAction>(f, "EditaAnagraficaCliente1")->trigger();
    VerificaCopione();
    EXPECT_TRUE(aperti.isEmpty());

    su("1");
    Parte<QAction>(f, "EditaAnagraficaCliente1")->trigger();
    VerificaCopione();
    EXPECT_EQ(aperti, QStringList{QString::number(int(RichiestaRegistroClienti::Editazione)) + " C1"});
    EXPECT_EQ(f->IdCorrente(), "1");
    EXPECT_EQ(Parte<IBQuery>(f, "QueryFatture")->FieldByName("RAGSOC").AsString(), "ROSSI MARIO ALDO");
}

// The therapy plans of an invoice: only where the link is on, refused while
// the header is edited or when the document is gone, otherwise through the
// opener, which says when it is missing.
TEST_F(ComandiPopup, PianiTerapie)
{
    impostazione("CollegamentoFtTerapie", "1");
    apri(TipoFattura2);
    EXPECT_FALSE(Parte<QAction>(f, "PianiTerapieCollegati1")->isVisible());
    apri();
    EXPECT_TRUE(Parte<QAction>(f, "PianiTerapieCollegati1")->isVisible());
    su("1");
    copione->Messaggio("Collegamento ai piani terapie non disponibile");
    Parte<QAction>(f, "PianiTerapieCollegati1")->trigger();
    VerificaCopione();

    QStringList aperti;
    PianoTerapieDocumento() = [&](QWidget *, TDataModuleCuravelF **, const QString &id, int tipo) {
        aperti << id + "/" + QString::number(tipo);
    };
    Parte<QAction>(f, "PianiTerapieCollegati1")->trigger();
    EXPECT_EQ(aperti, QStringList{"1/0"});
    EXPECT_EQ(f->IdCorrente(), "1");

    Parte<TFrameFattureEdit1>(f, "FrameFattureEdit1_1")->ButtonEdit->click();
    ASSERT_EQ(f->StatoEditazione(), StatoEdit::Editazione);
    copione->Messaggio("Memorizzare o annullare le modifiche");
    Parte<QAction>(f, "PianiTerapieCollegati1")->trigger();
    VerificaCopione();
    Parte<TFrameFattureEdit2>(f, "FrameFattureEdit2_1")->ButtonAnnulla->click();

    inst.SQLArchivio("DELETE FROM FATTURE WHERE ID=8");
    su("8");
    copione->Messaggio("Il record selezionato è già stato cancellato da un altro utente");
    Parte<QAction>(f, "PianiTerapieCollegati1")->trigger();
    VerificaCopione();
    EXPECT_EQ(aperti.size(), 1);
}

} // namespace
