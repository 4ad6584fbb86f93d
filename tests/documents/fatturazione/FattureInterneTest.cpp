// Internal documents per professional on a real archive: the split of a
// document, the internal documents made, regenerated, checked and deleted,
// the mother's lock held by another workstation, and the refusals.
#include <QRegularExpression>

#include "Fatturazione.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// Both questions belong to the same operation. This one is expected when the mother has no
// internal documents yet, the next one when it has some and the split differs from them.
const QString DomandaGenera = "Genero le fatture interne ai professionisti inseriti nella ripartizione?";
const QString DomandaAggiorna = "Aggiorno le fatture interne ai professionisti inseriti nella ripartizione?";
// Asked by the consistency check rather than by an edit of the split. A yes discards the internal
// documents and makes them again from the mother's rows.
const QString DomandaDifformita = "Attenzione: sono state rilevate delle difformità nelle fatture interne "
                                  "collegate.\r\nAzzerare le interne e rigenerarle?";
// Expected as a warning beside a positive outcome, so the tests look for it after "sì, avviso: "
// and not as a question to answer.
const QString Contabilizzata = "Attenzione: fattura già contabilizzata. Ripristinare la fattura com'era al momento "
                               "della contabilizzazione";

// Turns a split into plain text, so that a whole table, its order and its size are compared in one
// expectation.
class InterneTest : public FatturazioneTest {
protected:
    // The failure is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value. After a failed composition the caller still goes on with whatever the table holds.
    TabellaRipartizione split(int tipo, int id)
    {
        TabellaRipartizione t;
        EXPECT_TRUE(doc().ComponiRipartizioniFatt(scritture(), QString::number(id), tipo, t));
        return t;
    }
    // Joins the fields as "P1|ROSSI MARIO|60,00|60,00|VIS|25,00|0,00|1": professional, name, share
    // of the total, amount, service, service percentage, VAT rate, row. Formatta writes a decimal
    // comma, while interne() writes a point, so the expected strings of the two are not
    // interchangeable.
    static QString record(const RecordRipartizione &r)
    {
        return QStringList{r.CodiceProfessionista,    r.RagSoc,
                           r.Percentuale.Formatta(2), r.Importo.Formatta(2),
                           r.CodicePrestazione,       r.PercentualePrestazione.Formatta(2),
                           r.AliquotaIva.Formatta(2), QString::number(r.NRiga)}
            .join('|');
    }
    static QStringList records(const TabellaRipartizione &t)
    {
        QStringList l;
        for (const RecordRipartizione &r : t)
            l << record(r);
        return l;
    }
};

} // namespace

// Follows one mother from "STD UNO" to "STD MOLTI" in three document kinds: split, generation,
// split again, second check. The second split reads different data from the first, which is why
// the same amounts come back with other percentages.
TEST_F(InterneTest, DuePrestazioniDiventanoDueInterneInOgniTipo)
{
    for (int tipo : {TipoFattura, TipoFattura2, TipoFatturaProf}) {
        SCOPED_TRACE(tipo);
        // The NFTPROF column is filled for this kind alone, and the header count further down then
        // expects it copied to the internal documents.
        const bool prof = tipo == TipoFatturaProf;
        // Of five rows only the first and third have a service, and the split keeps their row
        // numbers 1 and 3. Their amounts over the total of 100 give 60,00 and 40,00. The 25,00 is
        // the percentage madre() writes on service rows, not the 30 and 20 of P1's price list.
        madre(tipo, 5, "00012", {"60.00 VIS", "0 -", "40.00 ECO", "0 -", "0 -"}, prof ? "NFTPROF" : QString(),
              prof ? "'00007'" : QString());
        // the split of a "STD UNO": its own rows, its own percentages
        EXPECT_EQ(records(split(tipo, 5)), QStringList({"P1|ROSSI MARIO|60,00|60,00|VIS|25,00|0,00|1",
                                                        "P1|ROSSI MARIO|40,00|40,00|ECO|25,00|0,00|3"}));
        // No question is scripted: with two service rows and no internal documents yet, the check
        // generates them by itself.
        EXPECT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", tipo, ChiediAllOperatore)), "sì");
        VerificaCopione();
        EXPECT_EQ(
            interne(tipo, "00012"),
            QStringList({"00012INT01|P1|VIS|60.00|0|0.00|-|60.00 / 1|1.00|60.00|60.00|VIS|25.00|Visita specialistica",
                         "00012INT02|P1|ECO|40.00|0|0.00|-|40.00 / 1|1.00|40.00|40.00|ECO|25.00|Ecografia"}));
        // The new type changes the source of the next split. Each internal document has one row,
        // so both records come back with row 1, and the percentages become the price list's 30 and
        // 20 although the internal rows store 25.
        EXPECT_EQ(tipoFatt(tipo, 5), "STD MOLTI");
        // Date, client, payment and flags must equal what madre() wrote on the mother. OP1 and OP2
        // are not among the values madre() writes, so those two are not taken from its insert.
        const QString copiate = "SELECT COUNT(*) FROM %1 WHERE TIPOFATT='INT UNO' AND DATAFATTURA='2025-03-10' AND "
                                "CODICECLIENTE='C1' AND PAGAMENTO=2 AND FLAG2=0 AND FLAG3=1 AND OP1=2 AND OP2=2%2";
        EXPECT_EQ(numero(copiate.arg(testata(tipo), prof ? " AND NFTPROF='00007'" : "")), 2);
        // the mother's lock is held when the operation returns
        EXPECT_FALSE(liberoAltrove(tipo, 5));
        // a split of a "STD MOLTI": its internal documents, the price list's percentages
        EXPECT_EQ(records(split(tipo, 5)), QStringList({"P1|ROSSI MARIO|60,00|60,00|VIS|30,00|0,00|1",
                                                        "P1|ROSSI MARIO|40,00|40,00|ECO|20,00|0,00|1"}));
        // checked again: consistent, nothing asked, nothing changed
        const QList<qint64> prima = idInterne(tipo, "00012");
        // Ids are compared rather than contents, because documents deleted and made again with
        // equal contents would still get new ids.
        EXPECT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", tipo, ChiediAllOperatore)), "sì");
        EXPECT_EQ(idInterne(tipo, "00012"), prima);
        // A successful operation leaves the mother locked, so the release is up to the caller.
        doc().RilasciaLockDocumento(tipo);
    }
}

// Covers the cases where there is nothing to divide: a single service row, a total of zero, and a
// document that is itself internal.
TEST_F(InterneTest, UnaSolaPrestazioneOTotaleZero)
{
    // One service row among four leaves the document whole: the check succeeds, makes no internal
    // document and keeps the type "STD UNO".
    madre(TipoFattura, 5, "00003", {"0 -", "80.00 VIS", "0 -", "0 -"});
    EXPECT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    EXPECT_TRUE(interne(TipoFattura, "00003").isEmpty());
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD UNO");
    // a total of nothing gives no percentages
    madre(TipoFattura, 6, "00004", {"0 VIS", "0 ECO"});
    // With a total of zero the share cannot be a quotient. It is reported as 0,00 and the two
    // service rows are still listed.
    EXPECT_EQ(records(split(TipoFattura, 6)),
              QStringList({"P1|ROSSI MARIO|0,00|0,00|VIS|25,00|0,00|1", "P1|ROSSI MARIO|0,00|0,00|ECO|25,00|0,00|2"}));
    // neither a mother nor a single document: nothing to split
    esegui("UPDATE FATTURE SET TIPOFATT='INT UNO' WHERE ID=6");
    // Direct SQL is followed by rinfresca() before the module is called, as the fixtures do after
    // their own writes.
    rinfresca();
    // An empty table is not a failure here: split() also expects the composition to return true.
    EXPECT_TRUE(split(TipoFattura, 6).empty());
}

// VAT is computed on the amount of the internal document: 33.33 at 22% gives 7.3326, and the
// invoice total is 40.6626.
TEST_F(InterneTest, IvaUnicaSullaQuota)
{
    // madre() writes TIPOIVA as 0 and can only add further columns, so the rate goes in here and
    // the VAT mode is changed by the update that follows.
    madre(TipoFattura, 5, "00012", {"33.33 VIS"}, "PERCIVA", "22");
    esegui("UPDATE FATTURE SET TIPOIVA=1 WHERE ID=5");
    rinfresca();
    TabellaRipartizione t = split(TipoFattura, 5);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].AliquotaIva.Formatta(2), "22,00");
    // Unlike the check, an explicit generation asks first, and it makes an internal document even
    // for a single service row.
    copione->Messaggio(DomandaGenera, mrYes);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    // 7.3326 and 40.6626 kept at the columns' two decimals
    EXPECT_EQ(interne(TipoFattura, "00012"),
              QStringList(
                  {"00012INT01|P1|VIS|33.33|1|22.00|7.33|40.66 / 1|1.00|33.33|33.33|VIS|25.00|Visita specialistica"}));
}

// The split fails at each of its writes in turn (the engine refusing the
// Nth statement): the mother and its internal documents stay as they were,
// never a part of the new split; past its last write it goes through whole.
TEST_F(InterneTest, GuastoTraLeScrittureDellaRipartizione)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    ASSERT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    const QStringList prima = interne(TipoFattura, "00012");
    // The split is read back from the internal documents just made, then altered, so that the
    // generation has a real difference to write.
    TabellaRipartizione t = split(TipoFattura, 5);
    t[0].CodiceProfessionista = "P2";
    t[0].PercentualePrestazione = Importo::DaInteri(30);

    // The hook has to sit on the very transaction handed to the generation, since it counts the
    // writes made through it.
    IBTransaction *tr = scritture();
    // The counter is incremented before the comparison, so a guasto of 0 never matches and the
    // hook stays harmless until the loop sets a target.
    int scritte = 0, guasto = 0;
    tr->DopoScrittura = [&] {
        if (++scritte == guasto)
            throw IBError(QStringLiteral("guasto simulato"), -901, {});
    };
    int n = 1;
    // Attempt n lets n-1 writes through and fails at the nth. The first attempt with fewer than n
    // writes succeeds and ends the loop; the bound of 50 keeps it finite.
    for (; n < 50; ++n) {
        SCOPED_TRACE(n);
        scritte = 0;
        guasto = n;
        // Without a callback the generation asks nothing and goes straight to writing, so the
        // attempts need no script.
        if (doc().GeneraFattureInterne(tr, "5", TipoFattura, t))
            break;
        EXPECT_EQ(interne(TipoFattura, "00012"), prima);
        EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD MOLTI");
    }
    // The lambda refers to local variables of this test, so it must be detached before they go out
    // of scope.
    tr->DopoScrittura = nullptr;
    // The loop stops one past the last write, so n of at least 6 means that five or more separate
    // writes were made to fail.
    EXPECT_GE(n, 6) << "the old internal documents, two new ones with their rows, the mother";
    const QStringList dopo = interne(TipoFattura, "00012");
    ASSERT_EQ(dopo.size(), 2);
    EXPECT_TRUE(dopo[0].contains("|P2|VIS|")) << dopo[0].toStdString();
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD MOLTI");
    doc().RilasciaLockDocumento(TipoFattura);
}

// One mother goes through a series of generations: unchanged split, professional changed, record
// added, record removed. Ids tell whether the documents were left alone or made again.
TEST_F(InterneTest, RipartizioneCambiataRigeneraLeInterne)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    ASSERT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    const QList<qint64> prime = idInterne(TipoFattura, "00012");

    // the same split: nothing asked, nothing changed
    TabellaRipartizione t = split(TipoFattura, 5);
    // The stored rows carry 25 while this split brings 30 and 20 from the price list, and still
    // nothing is asked: a different percentage alone does not count as a difference.
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    EXPECT_EQ(idInterne(TipoFattura, "00012"), prime);

    // the visit reassigned to P2: a difference, though amounts and services match
    t[0].CodiceProfessionista = "P2";
    // The percentage written is the one in the record: 30 ends up in the row although P2's price
    // list says 40. The description instead comes from P2's price list.
    t[0].PercentualePrestazione = Importo::DaInteri(30);
    // Declining is not an error: the outcome is still "sì" and the ids stay the same.
    copione->Messaggio(DomandaAggiorna, mrNo);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    EXPECT_EQ(idInterne(TipoFattura, "00012"), prime);
    copione->Messaggio(DomandaAggiorna, mrYes);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    EXPECT_EQ(interne(TipoFattura, "00012"),
              QStringList({"00012INT01|P2|VIS|60.00|0|0.00|-|60.00 / 1|1.00|60.00|60.00|VIS|30.00|Visita (Verdi)",
                           "00012INT02|P1|ECO|40.00|0|0.00|-|40.00 / 1|1.00|40.00|40.00|ECO|20.00|Ecografia"}));
    // Regenerating deletes the old documents together with their rows, so nothing may remain under
    // the former ids.
    for (qint64 id : prime)
        EXPECT_EQ(numero(QString("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=%1").arg(id)), 0);

    // a record added after records that match: a difference too
    t = split(TipoFattura, 5);
    // Name and share of the total are left unset, and the expected document does not depend on
    // them. The three amounts add up to 110 against a mother of 100, and the generation accepts
    // that.
    RecordRipartizione altro;
    altro.CodiceProfessionista = "P2";
    altro.Importo = Importo::DaInteri(10);
    altro.CodicePrestazione = "VIS";
    altro.PercentualePrestazione = Importo::DaInteri(40);
    t.push_back(altro);
    copione->Messaggio(DomandaAggiorna, mrYes);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    EXPECT_EQ(interne(TipoFattura, "00012"),
              QStringList({"00012INT01|P2|VIS|60.00|0|0.00|-|60.00 / 1|1.00|60.00|60.00|VIS|40.00|Visita (Verdi)",
                           "00012INT02|P1|ECO|40.00|0|0.00|-|40.00 / 1|1.00|40.00|40.00|ECO|20.00|Ecografia",
                           "00012INT03|P2|VIS|10.00|0|0.00|-|10.00 / 1|1.00|10.00|10.00|VIS|40.00|Visita (Verdi)"}));
    // and one record fewer
    t = split(TipoFattura, 5);
    // The split now has three records. Dropping the last leaves two that still match, so the
    // difference lies in the count, and 00012INT03 must disappear.
    t.pop_back();
    copione->Messaggio(DomandaAggiorna, mrYes);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    EXPECT_EQ(interne(TipoFattura, "00012").size(), 2);
    doc().RilasciaLockDocumento(TipoFattura);
}

// The first new document can be written and the second cannot, so the undo has to cover both the
// deletions and an insertion already made.
TEST_F(InterneTest, UnInserimentoFallitoLasciaLeInterneDiPrima)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    ASSERT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    const QStringList prima = interne(TipoFattura, "00012");
    TabellaRipartizione t = split(TipoFattura, 5);
    t[0].CodiceProfessionista = "P2";
    // a service code longer than its column: the second header cannot be written
    t[1].CodicePrestazione = "ECOGRAFIA-LUNGA";
    // Called without a callback, the operation goes ahead with no question, and the failure comes
    // back as an error rather than a warning.
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t)),
              "no, errore: Errore interno durante l'inserimento delle interne");
    VerificaCopione();
    // the old ones were deleted in the same transaction: they are all still there
    EXPECT_EQ(interne(TipoFattura, "00012"), prima);
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD MOLTI");
    // The recorded statement is the header insert, which confirms that the failure came from the
    // long service code.
    EXPECT_TRUE(erroreSql().contains("INSERT INTO FATTURE"));
    // Undoing the writes does not give up the lock: the mother stays held after the failure and
    // still has to be released.
    EXPECT_FALSE(liberoAltrove(TipoFattura, 5));
    doc().RilasciaLockDocumento(TipoFattura);
}

// Internal numbers end in two digits, from INT01 to INT99, so a hundredth document would have no
// number.
TEST_F(InterneTest, CentoRigheRifiutateNovantanoveAccettate)
{
    madre(TipoFattura, 5, "00012", {"100.00 VIS"});
    TabellaRipartizione t;
    for (int i = 0; i < 100; ++i) {
        RecordRipartizione r;
        r.CodiceProfessionista = "P1";
        r.Importo = Importo::DaInteri(1);
        r.CodicePrestazione = "VIS";
        t.push_back(r);
    }
    // The refusal comes before any question and leaves no trace: no script is needed, the mother
    // remains the one document, and its lock is free.
    const QString rifiuto = Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore));
    EXPECT_TRUE(rifiuto.startsWith("no, avviso: Attenzione: la ripartizione contiene 100 righe") &&
                rifiuto.contains("Ridurre le righe della ripartizione"))
        << rifiuto.toStdString();
    VerificaCopione();
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE"), 1);
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD UNO");
    EXPECT_TRUE(liberoAltrove(TipoFattura, 5));

    t.pop_back();
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t)), "sì");
    EXPECT_EQ(numero("SELECT COUNT(*) FROM FATTURE WHERE TIPOFATT='INT UNO'"), 99);
    EXPECT_EQ(numero("SELECT COUNT(DISTINCT NFATTURA) FROM FATTURE WHERE TIPOFATT='INT UNO'"), 99);
    // The zero-padded suffix makes text order follow numeric order, and the mother's "00012" sorts
    // before its own internal numbers, so MAX gives the last one made.
    EXPECT_EQ(testo("SELECT MAX(NFATTURA) FROM FATTURE"), "00012INT99");
    doc().RilasciaLockDocumento(TipoFattura);
}

// The check compares the mother's total with the sum of its internal documents. With internal
// documents for 100.00, a mother of 100.01 passes and one of 100.02 raises the question.
TEST_F(InterneTest, ControlloEntroUnCentesimo)
{
    struct Caso {
        const char *resto;
        bool difforme;
    };
    for (const Caso c : {Caso{"0.01", false}, Caso{"0.02", true}}) {
        SCOPED_TRACE(c.resto);
        // Both cases build a mother with the same id and number, so the tables are emptied first.
        esegui("DELETE FROM RIGHE");
        esegui("DELETE FROM FATTURE");
        madre(TipoFattura, 5, "00012", {"100.00 VIS"});
        TabellaRipartizione t = split(TipoFattura, 5);
        ASSERT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t)), "sì");
        // The fixture is about to update the mother's header itself, so the lock left by the
        // generation is released first.
        doc().RilasciaLockDocumento(TipoFattura);
        // a row without service takes the mother's total past its internal documents' sum
        esegui(QString("INSERT INTO RIGHE (IDFATTURA, NRIGA, IMPORTO) VALUES (5, 2, %1)").arg(c.resto));
        // Inserting the row does not touch the header, so the total must be recomputed for the
        // difference to show.
        totale(TipoFattura, 5);
        const QList<qint64> prima = idInterne(TipoFattura, "00012");
        // The question is scripted for the larger difference only; in the other case the check has
        // to finish without asking.
        if (c.difforme)
            copione->Messaggio(DomandaDifformita, mrNo);
        EXPECT_EQ(Resoconto(doc().ControllaFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
        VerificaCopione();
        EXPECT_EQ(idInterne(TipoFattura, "00012"), prima);
        // without asking nothing is ever changed
        EXPECT_EQ(Resoconto(doc().ControllaFattureInterne(scritture(), "5", TipoFattura, {})), "sì");
        VerificaCopione();
        doc().RilasciaLockDocumento(TipoFattura);
    }
}

// Takes one inconsistent mother through the possible outcomes: posted to accounting, locked
// elsewhere, and reset.
TEST_F(InterneTest, DifformitaAzzeraERigenera)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    TabellaRipartizione t = split(TipoFattura, 5);
    t[0].CodiceProfessionista = "P2";
    ASSERT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t)), "sì");
    doc().RilasciaLockDocumento(TipoFattura);
    // the mother's visit changed afterwards
    esegui("UPDATE RIGHE SET IMPORTO=50, PREZZOUNITARIO=50 WHERE IDFATTURA=5 AND NRIGA=1");
    // The mother's total drops to 90 while the internal documents still add up to 100, well past
    // the one-cent tolerance.
    totale(TipoFattura, 5);

    // posted to accounting: only the warning
    esegui("UPDATE FATTURE SET PUNTEGGIO=1 WHERE ID=5");
    rinfresca();
    const QStringList prima = interne(TipoFattura, "00012");
    // The difference exists, yet no question is scripted: for a posted document the warning takes
    // its place and the outcome stays positive.
    EXPECT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)),
              "sì, avviso: " + Contabilizzata);
    VerificaCopione();
    EXPECT_EQ(interne(TipoFattura, "00012"), prima);
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD MOLTI");

    // another workstation editing the mother refuses the reset: nothing changes
    esegui("UPDATE FATTURE SET PUNTEGGIO=0 WHERE ID=5");
    rinfresca();
    {
        // The other lock lasts until the end of this block, so the reset that follows finds the
        // mother free.
        auto altro = bloccaAltrove(TipoFattura, 5);
        // The question is answered before the lock is tried, so even a yes can end in a refusal.
        copione->Messaggio(DomandaDifformita, mrYes);
        EXPECT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)),
                  "no, avviso: " + AvvisoRecord);
        VerificaCopione();
        EXPECT_EQ(interne(TipoFattura, "00012"), prima);
    }

    // reset: one internal document per service row, all of the mother's professional
    copione->Messaggio(DomandaDifformita, mrYes);
    EXPECT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    VerificaCopione();
    // The reset starts from the mother's rows, so the visit given to P2 returns to P1, with the 25
    // stored on the row and the new amount of 50.
    EXPECT_EQ(interne(TipoFattura, "00012"),
              QStringList({"00012INT01|P1|VIS|50.00|0|0.00|-|50.00 / 1|1.00|50.00|50.00|VIS|25.00|Visita specialistica",
                           "00012INT02|P1|ECO|40.00|0|0.00|-|40.00 / 1|1.00|40.00|40.00|ECO|25.00|Ecografia"}));
    EXPECT_EQ(tipoFatt(TipoFattura, 5), "STD MOLTI");
    EXPECT_FALSE(liberoAltrove(TipoFattura, 5));
    doc().RilasciaLockDocumento(TipoFattura);

    // an internal document without professional is a difference as well
    esegui("UPDATE FATTURE SET CODICEPROFESSIONISTA=NULL WHERE NFATTURA='00012INT02'");
    rinfresca();
    // The amounts still agree at 90, so the missing professional is the sole cause of this
    // question.
    copione->Messaggio(DomandaDifformita, mrNo);
    EXPECT_EQ(Resoconto(doc().ControllaFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    VerificaCopione();
}

TEST_F(InterneTest, LaMadreTenutaAltroveRifiutaLaGenerazione)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    ASSERT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    // Our own lock has to go first, otherwise the other workstation could not take the mother.
    doc().RilasciaLockDocumento(TipoFattura);
    const QStringList prima = interne(TipoFattura, "00012");
    TabellaRipartizione t = split(TipoFattura, 5);
    t[1].CodiceProfessionista = "P2";
    auto altro = bloccaAltrove(TipoFattura, 5);
    // As with the reset, the operator answers first and the lock is tried afterwards.
    copione->Messaggio(DomandaAggiorna, mrYes);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)),
              "no, avviso: " + AvvisoRecord);
    VerificaCopione();
    EXPECT_EQ(interne(TipoFattura, "00012"), prima);
    // Destroying the object ends the other lock. The edited split survived the refusal and is
    // passed again as it is.
    altro.reset();
    // once the other lets go
    copione->Messaggio(DomandaAggiorna, mrYes);
    EXPECT_EQ(Resoconto(doc().GeneraFattureInterne(scritture(), "5", TipoFattura, t, ChiediAllOperatore)), "sì");
    VerificaCopione();
    EXPECT_TRUE(interne(TipoFattura, "00012")[1].startsWith("00012INT02|P2|ECO"));
    doc().RilasciaLockDocumento(TipoFattura);
}

// Deletes the first and last of three internal documents, so the one in between shows that the
// deletion goes by the ids listed.
TEST_F(InterneTest, EliminaInterne)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO", "10.00 VIS"});
    ASSERT_EQ(Resoconto(doc().CheckFattureInterne(scritture(), "5", TipoFattura, ChiediAllOperatore)), "sì");
    doc().RilasciaLockDocumento(TipoFattura);
    const QList<qint64> ids = idInterne(TipoFattura, "00012");
    ASSERT_EQ(ids.size(), 3);
    // Ids are passed as text, like the mother's id in the other operations. The rows of the
    // deleted documents must go with them.
    EXPECT_EQ(Resoconto(doc().EliminaFattureInterne(scritture(), {QString::number(ids[0]), QString::number(ids[2])},
                                                    TipoFattura)),
              "sì");
    EXPECT_EQ(idInterne(TipoFattura, "00012"), QList<qint64>{ids[1]});
    EXPECT_EQ(numero(QString("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA IN (%1,%2)").arg(ids[0]).arg(ids[2])), 0);
    // the mother and the other one untouched
    EXPECT_EQ(numero("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=5"), 3);
}

TEST_F(InterneTest, IlModelloMostraEModificaLaRipartizione)
{
    madre(TipoFattura, 5, "00012", {"60.00 VIS", "40.00 ECO"});
    TabellaRipartizione t = split(TipoFattura, 5);
    // The model works on the caller's table through a pointer, so edits show up in t at once and t
    // has to outlive the model.
    TModelloRipartizione m(&t);
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 8);
    // titled for the operator, keyed by the split table's field name
    EXPECT_EQ(m.headerData(TModelloRipartizione::ColPercentualePrestazione, Qt::Horizontal).toString(),
              "Perc. prestaz.");
    EXPECT_EQ(TModelloRipartizione::NomeCampo(TModelloRipartizione::ColPercentualePrestazione),
              "PercentualePrestazione");
    EXPECT_EQ(m.data(m.index(0, TModelloRipartizione::ColImporto)).toString(), "60,00");
    // amounts typed in the library's formats
    EXPECT_TRUE(m.setData(m.index(0, TModelloRipartizione::ColImporto), "1.000,00"));
    EXPECT_EQ(t[0].Importo, Importo::DaInteri(1000));
    EXPECT_TRUE(m.setData(m.index(1, TModelloRipartizione::ColImporto), "1000,5"));
    EXPECT_EQ(m.TotaleImporti().Formatta(2), "2000,50");
    // Text that is not an amount is refused and the cell keeps its previous value.
    EXPECT_FALSE(m.setData(m.index(1, TModelloRipartizione::ColImporto), "mille"));
    EXPECT_EQ(t[1].Importo.Formatta(2), "1000,50");
    EXPECT_TRUE(m.setData(m.index(1, TModelloRipartizione::ColCodiceProfessionista), "P2"));
    EXPECT_EQ(t[1].CodiceProfessionista, "P2");
    // Aggiungi returns the index of the new row: 2, after the existing rows 0 and 1.
    const int n = m.Aggiungi();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(t.size(), 3u);
    // Removing the first row shifts the others down by one, so the record given to P2 is now at
    // index 0.
    m.Elimina(0);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].CodiceProfessionista, "P2");
}
