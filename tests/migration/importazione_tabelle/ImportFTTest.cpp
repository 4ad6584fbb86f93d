// The old-invoice import by range: the proposed range, the run of its four
// phases driven from the window, whole invoices only on a failure or a
// cancellation, and the deletion of a range.
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include "FixtureImport.h"
#include "ProprietarioContesto.h"
#include "foundation/Avvio.h"
#include "foundation/EditData.h"
#include "foundation/InfoElabForm.h"
#include "foundation/TabXForm.h"
#include "migration/ImportFTForm.h"

using namespace curavel;
using namespace curavel::test;

namespace {

using Riga = std::vector<QVariant>;
using T = TipoCampoParadox;

// Values are positional, so their order and number must follow the fields CampiTestata(false,
// false) gives in tabelle(): a field added there needs a value here. The amounts agree with one
// another: 12.5 at 22% is 2.75, total 15.25. The cases check the 12.5 as TOTALEIMPORTI.
Riga testata(int codice, const QDate &data, const QString &numero, const QString &cliente = "C1",
             const QString &prof = "P1", const QString &prest = "VIS")
{
    return {codice,     data,       numero,     cliente,    prof,       prest, 1,    12.5, 22.0,
            2.75,       15.25,      0,          1,          "FT",       12.5,  22.0, 2.75, QVariant(),
            QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 3,     1.5,  1};
}

// fattura is the code of the header row, the first argument of testata(), not the invoice number.
// The total follows the fixed quantity 2.0: a price of 10.25 gives 20.5.
Riga riga(int fattura, int n, const QString &descrizione, double prezzo = 10.5)
{
    return {fattura, n, 2.0, descrizione, prezzo, prezzo * 2, "VIS", 0.0, 22.0};
}

std::vector<CampoParadox> campiRighe(int lunghezzaDescrizione = 50)
{
    std::vector<CampoParadox> c = CampiRighe();
    // Index 3 is the description, the fourth value riga() writes. Widening it lets the old table
    // hold a text longer than the archive column takes, which the failure case relies on.
    c[3].lunghezza = lunghezzaDescrizione;
    return c;
}

// Gives 34 fields: the code, 15 names each followed by its one-character "T" twin, then three
// fields without a twin. professionista() fills by index, so RagSoc must stay at 1 and TRagSoc at
// 2.
std::vector<CampoParadox> campiProfess()
{
    std::vector<CampoParadox> p{{"Codice", T::Alfa, 10}};
    for (const char *c : {"RagSoc", "Titolo", "Specialita", "IscrOM", "Pi", "Cf", "Indirizzo", "Cap", "Citta",
                          "Provincia", "Telefono", "TelAb", "TelUff", "TelCel", "TelFax"}) {
        p.push_back({c, T::Alfa, 20});
        p.push_back({QString("T") + c, T::Alfa, 1});
    }
    p.push_back({"Note", T::Alfa, 20});
    p.push_back({"DataNascita", T::Data, 0});
    p.push_back({"LuogoNascita", T::Alfa, 20});
    return p;
}

Riga professionista(const QString &codice, const QString &ragSoc)
{
    // Parentheses, not braces: this makes one null value per field, so whatever is not set below
    // is written as null. The "S" lands in TRagSoc and is checked later as TRAGSOC.
    Riga p(campiProfess().size());
    p[0] = codice;
    p[1] = ragSoc;
    p[2] = "S";
    return p;
}

class ImportFT : public ConContesto {
protected:
    std::unique_ptr<VecchiaInstallazione> vecchia;
    std::unique_ptr<TImportFTForm> f;

    void SetUp() override
    {
        ConContesto::SetUp();
        vecchia = std::make_unique<VecchiaInstallazione>(inst.path("vecchia"));
    }
    void TearDown() override
    {
        // The window was built on the context's data module, so it has to go before the base class
        // takes the context down.
        f.reset();
        ConContesto::TearDown();
    }
    // The older installation of every case: the given headers and lines,
    // professionals P1 and P'2, the service (P1, VIS), clients in the older archive.
    void tabelle(std::vector<Riga> fatture, std::vector<Riga> righe, int descrizione = 50)
    {
        vecchia->Tabella("FATTURE\\", "FATTURE.DB", CampiTestata(false, false), 0, std::move(fatture));
        vecchia->Tabella("FATTURE\\RIGHE\\", "RIGHE.DB", campiRighe(descrizione), 2, std::move(righe));
        // The Paradox client table exists but is empty, so a client found by the import can only
        // have come from the older archive filled below.
        vecchia->Tabella("CLIENTI\\", "CLIENTI.DB", CampiClientiPX(), 0, {});
        // The apostrophe in both the code and the name of P'2 is deliberate: it exercises the
        // quoting of the statements and the change to ´ on writing.
        vecchia->Tabella("PROFESS\\", "PROFESS.DB", campiProfess(), 1,
                         {professionista("P1", "Dott. Rossi"), professionista("P'2", "Dott. D'Amico")});
        vecchia->Tabella("PROFESS\\PRESTAZ\\", "PRESTAZ.DB",
                         {{"CodiceProfessionista", T::Alfa, 10},
                          {"CodicePrestazione", T::Alfa, 10},
                          {"Descrizione1", T::Alfa, 40},
                          {"Descrizione2", T::Alfa, 40},
                          {"PrezzoUnitario", T::Valuta, 0},
                          {"Percentuale", T::Numero, 0},
                          {"Punteggio", T::Breve, 0}},
                         2, {{"P1", "VIS", "Visita d'ingresso", QVariant(), 12.5, QVariant(), 2}});
        // A case that has already made its older archive keeps it. The client row is inserted in
        // either case, so tabelle() is meant to be called once per case.
        if (vecchia->archivio.isEmpty())
            vecchia->ArchivioVecchio();
        vecchia->SQLVecchio({"INSERT INTO CLIENTI (CODICE, RAGSOC, NUMEROASL) VALUES ('C1', 'D''Angelo Rosa', 12)"});
    }
    void apri(const QStringList &messaggi = {})
    {
        // The parameters are written before ApriContesto(), and the folder takes backslashes, the
        // form in which the window's messages quote it.
        inst.Parametro(1, "Directory di lavoro Curavel", QString(vecchia->lavoro).replace('/', '\\'));
        inst.Parametro(1, "Archivio Vintrel Old", vecchia->archivio);
        ApriContesto();
        // Messages expected while the window opens are queued before it is constructed, because
        // the constructor itself checks the old tables and can show one.
        for (const QString &m : messaggi)
            copione->Messaggio(m);
        f = std::make_unique<TImportFTForm>(nullptr, contesto->CellaDataModule);
        VerificaCopione();
    }
    // The order is start date, start number, end date, end number. intervallo() takes both dates
    // first and then both numbers, so the two lists cannot be swapped.
    QStringList campi() const
    {
        return {f->EditDataInizio->text(), f->EditNumeroInizio->text(), f->EditDataFine->text(),
                f->EditNumeroFine->text()};
    }
    // Numbers left out are cleared, not kept. The window opens with proposed numbers in these
    // fields, and they would otherwise narrow the dates a case sets.
    void intervallo(const QString &da, const QString &a, const QString &nDa = {}, const QString &nA = {})
    {
        f->EditDataInizio->setText(da);
        f->EditDataFine->setText(a);
        f->EditNumeroInizio->setText(nDa);
        f->EditNumeroFine->setText(nA);
    }
    QStringList memo() const { return f->MemoRiepilogo->toPlainText().split('\n'); }
    // Reads through the archive file and not through the window's transaction, so a case sees what
    // has been committed.
    QList<QVariantList> righe(const QString &sql) { return LeggiRighe(inst.archivio, sql); }
    qint64 numero(const QString &sql) { return LeggiValore(inst.archivio, sql).toLongLong(); }
};

TEST_F(ImportFT, IntervalloProposto)
{
    tabelle({testata(1, QDate(2020, 1, 10), "1"), testata(2, QDate(2020, 1, 10), "2"),
             testata(3, QDate(2020, 2, 1), "3"), testata(4, QDate(2020, 3, 5), "4")},
            {});
    // the newest invoice of the archive (none when empty) → the four fields
    const std::vector<std::pair<QStringList, QStringList>> casi{
        {{}, {"10/01/2020", "1", "05/03/2020", "4"}},
        {{"2020-01-10", "2"}, {"01/02/2020", "3", "05/03/2020", "4"}},
        {{"2020-01-20", "9"}, {"01/02/2020", "3", "05/03/2020", "4"}},
        {{"2020-03-05", "4"}, {"", "", "", ""}},
    };
    // The proposal starts at the first old invoice after the newest one in the archive, by date
    // and then number, and ends at the last old one. With 2 of 10/01 present it starts at 3 of
    // 01/02. With 9 of 20/01 it starts there too, although "9" is greater than "3", because the
    // date decides first. With the last one present nothing is left and the fields stay empty.
    for (const auto &[presente, attesi] : casi) {
        inst.SQLArchivio("DELETE FROM FATTURE");
        if (!presente.isEmpty())
            inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (900, '" + presente[0] + "', '" +
                             presente[1] + "')");
        // The proposal is made when the window opens, so every round needs a new window and
        // context. The window goes first because it uses the context.
        f.reset();
        contesto.reset();
        apri();
        EXPECT_EQ(campi(), attesi) << presente.join(' ').toStdString();
        // The 24 characters are exactly the fixed part of the title; the user's name that follows
        // is not compared.
        EXPECT_EQ(f->windowTitle().left(24), "Import fatture - Utente:");
    }
}

TEST_F(ImportFT, TabelleMancantiAllAvvio)
{
    // Only the header table is there, with no rows. It is therefore absent from the list of
    // unreachable tables, and the proposed range is empty.
    vecchia->Tabella("FATTURE\\", "FATTURE.DB", CampiTestata(false, false), 0, {});
    vecchia->ArchivioVecchio();
    vecchia->SQLVecchio({"DROP TABLE CLIENTI"});
    apri({"Attenzione: impossibile effettuare l'import"});
    const QString l = QString(vecchia->lavoro).replace('/', '\\');
    // The whole memo is compared, so the order of the checks counts too. The folder is joined to
    // the table's path with nothing between, so it must end with its own separator.
    EXPECT_EQ(memo(), (QStringList{"Impossibile accedere alla tabella " + l + "FATTURE\\RIGHE\\RIGHE.DB",
                                   "Impossibile accedere alla tabella " + l + "CLIENTI\\CLIENTI.DB",
                                   "Impossibile accedere alla tabella CLIENTI del vecchio vintrel",
                                   "Impossibile accedere alla tabella " + l + "PROFESS\\PROFESS.DB",
                                   "Impossibile accedere alla tabella " + l + "PROFESS\\PRESTAZ\\PRESTAZ.DB"}));
    // Importing needs the old tables and is switched off, with the choice of client source.
    // Deleting works on the new archive alone and stays available.
    EXPECT_FALSE(f->ButtonImporta->isEnabled());
    EXPECT_FALSE(f->CheckClientiPX->isEnabled());
    EXPECT_TRUE(f->ButtonElimina->isEnabled());
    EXPECT_EQ(campi(), (QStringList{"", "", "", ""}));
}

// Three invoices of the range: one already present (skipped with its lines),
// one with lines holding an apostrophe and decimal amounts, one without lines;
// then its client, professionals and service.
TEST_F(ImportFT, CorsaCompleta)
{
    tabelle(
        {testata(1, QDate(2020, 1, 10), "1", "C1", "P1"), testata(2, QDate(2020, 1, 11), "2", "C9", "P'2", "ECO"),
         testata(3, QDate(2020, 1, 12), "3", "C1", "PX"), testata(4, QDate(2021, 1, 1), "4")},
        {riga(1, 1, "Già qui"), riga(2, 1, "Visita d'ingresso", 10.25), riga(2, 2, "Controllo"), riga(4, 1, "Fuori")});
    // The invoice counts as present by its number and date: its ID here is 900, while the old code
    // is 1.
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (900, '2020-01-10', '1')");
    inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'Vecchio nome')");
    apri();
    // The end of 2020 leaves out invoice 4, dated 01/01/2021, so three are found. Number 1 is
    // already there and two are imported, which with the existing one makes the three rows checked
    // below.
    intervallo("10/01/2020", "31/12/2020");
    copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
    copione->Messaggio("Elaborazione completata");
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    // Only the first phase is compared here; the lines of the later phases are checked in
    // ClientiProfessionistiEPrestazioni.
    EXPECT_EQ(memo().mid(0, 4), (QStringList{"Inizio importazione fatture", "1 del 10/01/2020 già presente",
                                             "Fine importazione fatture", "Importate 2 fatture su 3 rilevate"}));
    const auto fatture =
        righe("SELECT NFATTURA, DATAFATTURA, CODICECLIENTE, TOTALEIMPORTI, FLAG3 FROM FATTURE ORDER BY NFATTURA");
    ASSERT_EQ(fatture.size(), 3);
    // Client C9 exists in neither source, yet the invoice is imported and keeps its code: a
    // missing client does not stop the header.
    EXPECT_EQ(fatture[1], (QVariantList{"2", QDate(2020, 1, 11), "C9", 12.5, QVariant()}));
    EXPECT_EQ(fatture[2][0], "3");
    // The new ID is read back because it need not equal the old code 2. The lines must point to
    // this new ID, and the apostrophe in their description becomes ´.
    const qint64 id2 = numero("SELECT ID FROM FATTURE WHERE NFATTURA='2'");
    EXPECT_EQ(righe("SELECT IDFATTURA, NRIGA, DESCRIZIONE, PREZZOUNITARIO FROM RIGHE ORDER BY NRIGA"),
              (QList<QVariantList>{{id2, 1, "Visita d´ingresso", 10.25}, {id2, 2, "Controllo", 10.5}}));
}

// A byte the old table's code page leaves undefined is one U+FFFD in the
// imported line, the characters after it stay, and the summary counts it.
TEST_F(ImportFT, ByteNonDefinitiContatiNelRiepilogo)
{
    tabelle({testata(2, QDate(2020, 1, 11), "2")}, {riga(2, 1, "~A~~Visita")});
    const QString file = vecchia->File("FATTURE\\RIGHE\\", "RIGHE.DB");
    QFile righeDB(file);
    ASSERT_TRUE(righeDB.open(QIODevice::ReadWrite));
    QByteArray contenuto = righeDB.readAll();
    // The marker must occur once in the whole file, or the replacement would also change bytes
    // outside the description.
    ASSERT_EQ(contenuto.count("~A~~"), 1);
    // Four bytes replace four, so the record keeps its length and the table its layout. Only the
    // first is undefined in the code page; the other three come out as °, € and ´.
    contenuto.replace("~A~~", "\x81\xb0\x80\xb4");
    // readAll() leaves the position at the end, so without going back the changed content would be
    // appended instead of written over the old one.
    righeDB.seek(0);
    righeDB.write(contenuto);
    righeDB.close();
    apri();
    intervallo("01/01/2020", "31/12/2020");
    copione->Messaggio("Importare le 1 fatture individuate?", mrYes);
    copione->Messaggio("Elaborazione completata");
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    EXPECT_TRUE(memo().contains("Attenzione: 1 byte che la code page della tabella RIGHE non definisce, importati "
                                "come carattere sostitutivo (U+FFFD), nei campi Descrizione (1)"))
        << memo().join('\n').toStdString();
    EXPECT_EQ(righe("SELECT DESCRIZIONE FROM RIGHE"),
              (QList<QVariantList>{{QString(QChar(0xFFFD)) + QString::fromUtf8("°€´Visita")}}));
}

TEST_F(ImportFT, NumeriConfrontatiComeTesto)
{
    // As text "10" comes before "9", so the range 10 to 9 is not empty: it holds "10" and "9". "1"
    // sorts before "10" and "90" after "9", which leaves two. Compared as numbers, the range would
    // hold none.
    tabelle({testata(1, QDate(2020, 1, 10), "1"), testata(2, QDate(2020, 1, 10), "10"),
             testata(3, QDate(2020, 1, 10), "9"), testata(4, QDate(2020, 1, 10), "90")},
            {});
    apri();
    intervallo("01/01/2020", "31/01/2020", "10", "9");
    copione->Messaggio("Importare le 2 fatture individuate?", mrNo);
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    // Answering no to the confirmation must leave the archive untouched.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 0);
}

TEST_F(ImportFT, DateMancantiONonValide)
{
    tabelle({testata(1, QDate(2020, 1, 10), "1")}, {});
    apri();
    // The first tuple names its type so that the braced ones after it can take it. Each case has
    // one thing wrong, and the run must stop at that message without asking for confirmation; in
    // the last the dates are valid but no invoice falls between them.
    for (auto [da, a, messaggio] :
         {std::tuple<QString, QString, QString>{"", "31/01/2020",
                                                "Attenzione: è necessario specificare almeno un range di date"},
          {"32/13/2020", "31/01/2020", "Attenzione: specificare una data inizio valida"},
          {"01/01/2020", "xx", "Attenzione: specificare una data fine valida"},
          {"01/01/2019", "31/01/2019", "Nessuna fattura trovata con i criteri impostati"}}) {
        intervallo(da, a);
        copione->Messaggio(messaggio);
        QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
        VerificaCopione();
    }
}

// A line that cannot be written in the third invoice: the two before it stay,
// committed; nothing of the third, header included.
TEST_F(ImportFT, FallimentoNelleRigheLasciaLeFattureIntere)
{
    // 70 characters fit the old table, made 80 wide for this case, but not the archive's column,
    // so the failure comes on writing and not on reading.
    const QString lunga(70, 'x');
    tabelle({testata(1, QDate(2020, 1, 10), "1"), testata(2, QDate(2020, 1, 11), "2"),
             testata(3, QDate(2020, 1, 12), "3"), testata(4, QDate(2020, 1, 13), "4")},
            {riga(1, 1, "a"), riga(2, 1, "b"), riga(3, 1, "c"), riga(3, 2, lunga), riga(4, 1, "d")}, 80);
    apri();
    intervallo("01/01/2020", "31/01/2020");
    copione->Messaggio("Importare le 4 fatture individuate?", mrYes);
    copione->Messaggio("Elaborazione fallita");
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    // a second connection sees the committed ones
    EXPECT_EQ(righe("SELECT NFATTURA FROM FATTURE ORDER BY ID"), (QList<QVariantList>{{"1"}, {"2"}}));
    // One line each for invoices 1 and 2. Line "c" of invoice 3 could be written but is undone
    // with its header, and invoice 4 is not reached.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 2);
    const QStringList m = memo();
    EXPECT_TRUE(m.contains("Errore interno esecuzione script SQL:"));
    EXPECT_TRUE(m.contains("Fattura 3 del 12/01/2020 non importata"));
    // the layer's reason, with the invoice it stops
    const QRegularExpression motivo("^Fattura 3 del 12/01/2020: Il testo del campo \\w+ è troppo lungo: 70 caratteri, "
                                    "al massimo \\d+\\.$");
    // The column name and its limit are left open in the pattern, while the length 70 is fixed.
    // The reason must appear exactly once.
    EXPECT_EQ(m.filter(motivo).size(), 1) << m.join('\n').toStdString();
    EXPECT_TRUE(m.join('\n').contains("'" + lunga + "'")) << "the statement with its values";
    // The closing lines and the count are written after a failure too, but the client phase does
    // not start.
    EXPECT_EQ(m.mid(m.size() - 2), (QStringList{"Fine importazione fatture", "Importate 2 fatture su 4 rilevate"}));
    EXPECT_FALSE(m.contains("Inizio importazione clienti"));
    // nothing left pending: undoing the window's transaction loses nothing
    Propria(f->TabX()->IBTransaction1())->Rollback();
    // Still two after the rollback, so both invoices had been committed during the run and did not
    // depend on a commit at its end.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 2);
}

TEST_F(ImportFT, AnnullaTieneLeFattureCompletate)
{
    // The first invoice has two lines so that a cancellation taking effect between them would show
    // up as an incomplete invoice.
    tabelle(
        {testata(1, QDate(2020, 1, 10), "1"), testata(2, QDate(2020, 1, 11), "2"), testata(3, QDate(2020, 1, 12), "3")},
        {riga(1, 1, "a"), riga(1, 2, "b"), riga(2, 1, "c")});
    apri();
    intervallo("01/01/2020", "31/01/2020");
    copione->Messaggio("Annullare l'elaborazione?", mrYes);
    copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
    // the operator presses "Annulla" as soon as the progress window shows
    QTimer::singleShot(0, f.get(), [this] {
        // The click on "Importa" returns only when the run is over, so the cancellation has to
        // come from a timer that fires while the run processes events. If the progress window were
        // missing, nothing would be pressed and the counts below would fail.
        if (f->InfoElab)
            f->InfoElab->ButtonAnnulla->click();
    });
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    // The cancellation takes effect between invoices: the first is kept with both its lines, the
    // second is not imported.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 1);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 2);
    const QStringList m = memo();
    // The whole memo is compared, so this also proves that the phases for clients, professionals
    // and services do not run after a cancellation.
    EXPECT_EQ(m, (QStringList{"Inizio importazione fatture", "Fine importazione fatture",
                              "Importate 1 fatture su 3 rilevate", "Elaborazione annullata: importate 1 fatture"}));
}

TEST_F(ImportFT, ClientiProfessionistiEPrestazioni)
{
    // Distinct values drive the later phases. Clients are C1 and C'X, with only C1 in the older
    // archive: 1 of 2. Professionals P1 and P'2 are both found: 2. Of the pairs P1/VIS, P'2/VIS
    // and P1/ECO, only the first is in the old table: 1 service.
    tabelle({testata(1, QDate(2020, 1, 10), "1", "C1", "P1", "VIS"),
             testata(2, QDate(2020, 1, 11), "2", "C'X", "P'2", "VIS"),
             testata(3, QDate(2020, 1, 12), "3", "C1", "P1", "ECO")},
            {});
    inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P1', 'Vecchio nome')");
    inst.SQLArchivio(
        "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'VIS', 'x')");
    apri();
    intervallo("01/01/2020", "31/01/2020");
    copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
    copione->Messaggio("Elaborazione completata");
    QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    // The first three memo lines belong to the invoice phase: start, end and count. None reports
    // an invoice already present, because the archive starts without any.
    EXPECT_EQ(
        memo().mid(3),
        (QStringList{"Inizio importazione clienti", "C'X non trovato", "Fine importazione clienti",
                     "Importati 1 clienti su 2 rilevati", "Inizio importazione professionisti",
                     "Fine importazione professionisti", "Importati e/o aggiornati 2 professionisti",
                     "Inizio importazione prestazioni", "VIS (Prof.: P'2) non trovata", "ECO (Prof.: P1) non trovata",
                     "Fine importazione prestazioni", "Importate e/o aggiornate 1 prestazioni"}));
    // the client as the older archive has it; professionals and services written over
    EXPECT_EQ(righe("SELECT CODICE, RAGSOC, NUMEROASL FROM CLIENTI WHERE CODICE='C1'"),
              (QList<QVariantList>{{"C1", "D'Angelo Rosa", "12"}}));
    // Professionals have the apostrophe changed to ´ in the code as well as the name, so P'2 must
    // be looked up as P´2. The client above keeps its plain apostrophe. P1 has lost the name
    // "Vecchio nome".
    EXPECT_EQ(righe("SELECT CODICE, RAGSOC, TRAGSOC FROM PROFESS WHERE CODICE IN ('P1', 'P´2') ORDER BY RAGSOC"),
              (QList<QVariantList>{{"P´2", "Dott. D´Amico", "S"}, {"P1", "Dott. Rossi", "S"}}));
    // A single row shows that the existing service was updated, with 'x' replaced, and not
    // inserted a second time.
    EXPECT_EQ(righe("SELECT DESCRIZIONE1, PREZZOUNITARIO, PUNTEGGIO FROM PRESTAZ WHERE CODICEPROFESSIONISTA='P1'"),
              (QList<QVariantList>{{"Visita d´ingresso", 12.5, 2.0}}));
}

TEST_F(ImportFT, EliminaIntervallo)
{
    tabelle({testata(1, QDate(2020, 1, 10), "1")}, {});
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (901, '2020-01-10', '1')");
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (902, '2020-01-20', 'A´1')");
    inst.SQLArchivio("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (903, '2020-02-01', '2')");
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (902, 1, 'r')");
    inst.SQLArchivio("INSERT INTO RIGHE (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (903, 1, 'r')");
    apri();
    // The number is typed with an apostrophe but must match the stored A´1. Invoice 901 has the
    // right date, but "1" sorts before "A" as text; 903 is outside the dates. Only 902 is left.
    intervallo("01/01/2020", "31/01/2020", "A'1");
    copione->Messaggio("Trovate 1 fatture: procedere con l'eliminazione?", mrYes);
    copione->Messaggio("Eliminazione effettuata");
    QTest::mouseClick(f->ButtonElimina, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(righe("SELECT ID FROM FATTURE ORDER BY ID"), (QList<QVariantList>{{901}, {903}}));
    // The lines of 902 go with its header, while those of 903 stay.
    EXPECT_EQ(righe("SELECT IDFATTURA FROM RIGHE"), (QList<QVariantList>{{903}}));
    // This also clears the start number. An empty range ends with the message, with no
    // confirmation asked.
    intervallo("01/03/2020", "31/03/2020");
    copione->Messaggio("Nessuna fattura trovata con i criteri impostati");
    QTest::mouseClick(f->ButtonElimina, Qt::LeftButton);
    VerificaCopione();
}

// "Elimina" over a range of numbers takes the invoices of the series in it,
// never an internal document whose number falls between them as text.
TEST_F(ImportFT, EliminaIntervalloSenzaDocumentiInterni)
{
    tabelle({testata(1, QDate(2020, 1, 10), "1")}, {});
    int id = 900;
    // As text "00016INT01" falls between "00016" and "00017", so a plain comparison would find
    // four documents up to "00018". The expected count is three.
    for (const char *n : {"00016", "00016INT01", "00017", "00018", "00019"})
        inst.SQLArchivio(QString("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (%1, '2020-01-10', '%2')")
                             .arg(++id)
                             .arg(n));
    apri();
    intervallo("01/01/2020", "31/01/2020", "00016", "00018");
    copione->Messaggio("Trovate 3 fatture: procedere con l'eliminazione?", mrYes);
    copione->Messaggio("Eliminazione effettuata");
    QTest::mouseClick(f->ButtonElimina, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(righe("SELECT NFATTURA FROM FATTURE ORDER BY NFATTURA"),
              (QList<QVariantList>{{"00016INT01"}, {"00019"}}));
}

// The window open on two workstations, both importing the same range: each
// invoice once. The second's import begins from what the first committed
// (its lines too); with the year's series held by another workstation's
// import or numbering, nothing of that year is imported and it says why.
TEST_F(ImportFT, DuePostazioniImportanoOgniFatturaUnaVolta)
{
    tabelle({testata(1, QDate(2020, 1, 10), "00016"), testata(2, QDate(2020, 1, 11), "00017"),
             testata(3, QDate(2020, 1, 12), "00018")},
            {riga(1, 1, "Visita"), riga(2, 1, "Controllo"), riga(3, 1, "Visita")});
    apri();
    ContestoFinestra altro(1);
    // Declared after its context, so it is destroyed before it. Both windows are open before
    // either imports, so the second cannot have seen the first one's invoices when it opened.
    auto b = std::make_unique<TImportFTForm>(nullptr, altro.CellaDataModule);
    // both opened by their entry: each owns its context
    f->AperturaAutonoma = b->AperturaAutonoma = f->ProprietarioDelContesto = b->ProprietarioDelContesto = true;
    for (TImportFTForm *w : {f.get(), b.get()}) {
        // The fields are set directly because intervallo() acts on the fixture's own window only.
        w->EditDataInizio->setText("01/01/2020");
        w->EditDataFine->setText("31/12/2020");
        w->EditNumeroInizio->clear();
        w->EditNumeroFine->clear();
        copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
        copione->Messaggio("Elaborazione completata");
        QTest::mouseClick(w->ButtonImporta, Qt::LeftButton);
        VerificaCopione();
    }
    EXPECT_EQ(righe("SELECT NFATTURA, COUNT(*) FROM FATTURE GROUP BY NFATTURA ORDER BY NFATTURA"),
              (QList<QVariantList>{{"00016", 1}, {"00017", 1}, {"00018", 1}}));
    // Three lines and not six: the second run skips the lines along with the invoices already
    // present.
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE"), 3);
    EXPECT_TRUE(b->MemoRiepilogo->toPlainText().contains("00016 del 10/01/2020 già presente"));

    // another workstation holds the year's series
    inst.SQLArchivio("DELETE FROM RIGHE");
    inst.SQLArchivio("DELETE FROM FATTURE");
    {
        // Setting ANNO to itself changes no data but keeps the row locked while this object's
        // transaction is open. The enclosing block ends the lock before the retry below.
        LockEsterno numerazione(inst.archivio,
                                "UPDATE NUMERAZIONI SET ANNO=ANNO WHERE TABELLA='FATTURE' AND ANNO=2020");
        // The confirmation still comes first: the held series is found only when the import
        // starts, and it ends the run with its own message.
        copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
        copione->Messaggio("Attenzione: le fatture del 2020 sono in uso da parte di un'altra postazione (importazione "
                           "o numerazione in corso, o appena conclusa): le fatture di quell'anno non sono state "
                           "importate. Ripetere l'importazione: quelle già presenti verranno saltate");
        QTest::mouseClick(b->ButtonImporta, Qt::LeftButton);
        VerificaCopione();
        EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 0);
    }
    // The same window can repeat the import once the lock is gone, with no need to reopen it, and
    // this time brings in all three.
    copione->Messaggio("Importare le 3 fatture individuate?", mrYes);
    copione->Messaggio("Elaborazione completata");
    QTest::mouseClick(b->ButtonImporta, Qt::LeftButton);
    VerificaCopione();
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 3);
    // Cleared on both windows while they still exist: b is destroyed on the next line, f only in
    // TearDown().
    b->AperturaAutonoma = f->AperturaAutonoma = false;
    b.reset();
}

} // namespace
