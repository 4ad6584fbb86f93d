/*
 * Drives the real window against a database private to each test. A test first inserts its headers
 * and rows through the SQL helpers, then opens the window, queues the expected messages and
 * clicks; the queued script is checked after the click. The window pointer is shared by the
 * helpers and is valid only between opening and closing.
 */
#pragma once
// The maintenance window opened through its entry on a fresh installation,
// and the documents its tests lay out.
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QString>

#include "Installazione.h"
#include "foundation/EditData.h"
#include "settings/ManutForm.h"

extern "C" int ShowManutFormX(int utente, int finestra);

namespace curavel::test {

class Manutenzione : public ConCopione {
protected:
    // GoogleTest builds a new fixture object for each test, so rows inserted by one test are not
    // seen by the next.
    Installazione inst;
    TManutForm *f = nullptr;

    void TearDown() override
    {
        // The window goes first, while the installation it was opened on still exists: members are
        // destroyed only after TearDown.
        chiudi();
        ConCopione::TearDown();
    }
    void chiudi()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TManutForm *>(w) && w->isVisible())
                w->close();
        // Deletions posted with deleteLater are delivered here, without waiting for an event loop;
        // f may dangle afterwards, hence the reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = nullptr;
    }
    TManutForm *apri()
    {
        f = nullptr;
        // EXPECT lets the search go on after a failure, so the result can be null: callers assert
        // on it before using f.
        EXPECT_EQ(ShowManutFormX(1, 7), 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TManutForm *>(w); x && x->isVisible())
                f = x;
        return f;
    }
    int conta(const QString &sql) { return ContaRighe(inst.archivio, sql); }

    // A header of one of the five tables; the professional as SQL text ('X' or NULL).
    void documento(const QString &tabella, int id, const QString &data, const QString &numero, const QString &tipo,
                   const QString &professionista, const QString &prestazione, const QString &totaleImporti,
                   const QString &iva, const QString &totaleFattura)
    {
        // The professional's placeholder has no quotes, so NULL can pass; the other texts are
        // quoted here, and an apostrophe in them must arrive doubled, as in D''1.
        inst.SQLArchivio(QString("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, TIPOFATT, CODICECLIENTE, "
                                 "CODICEPROFESSIONISTA, CODICEPRESTAZIONE, TOTALEIMPORTI, IMPORTOIVA, TOTALEFATTURA) "
                                 "VALUES (%2, '%3', '%4', '%5', '000001', %6, '%7', %8, %9, %10)")
                             .arg(tabella)
                             .arg(id)
                             .arg(data, numero, tipo, professionista, prestazione, totaleImporti, iva, totaleFattura));
    }
    void documento(const QString &tabella, int id, const QString &data, const QString &numero, const QString &tipo,
                   const QString &professionista, const QString &prestazione, double totaleImporti, double iva,
                   double totaleFattura)
    {
        // QString::number keeps six significant digits: 122.02 passes intact, but 12345.67 would
        // become 12345.7. Larger amounts need the text overload.
        documento(tabella, id, data, numero, tipo, professionista, prestazione, QString::number(totaleImporti),
                  QString::number(iva), QString::number(totaleFattura));
    }
    void riga(const QString &tabella, int id, int n)
    {
        // Both %3 take the same number: n = 2 gives NRIGA 2 and 'Riga 2'.
        inst.SQLArchivio(QString("INSERT INTO %1 (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, IMPORTO) "
                                 "VALUES (%2, %3, 1, 'Riga %3', 10)")
                             .arg(tabella)
                             .arg(id)
                             .arg(n));
    }

    // Professionals and who offers what: VISORT by one, ECO by two, ORFANA by
    // a professional the registry does not hold, NESSUNA by nobody.
    void professionisti()
    {
        inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('BIANCHI', 'BIANCHI LUCA')");
        inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('VERDI', 'VERDI ANNA')");
        inst.SQLArchivio("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('NERI', 'NERI PAOLO')");
        for (const char *p : {"('BIANCHI', 'VISORT')", "('BIANCHI', 'ECO')", "('VERDI', 'ECO')",
                              "('FANTASMA', 'ORFANA')", "('NERI', 'FISIO')"})
            inst.SQLArchivio(QString("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES %1").arg(p));
    }

    // Dates and a check run over them, as the user types and confirms them.
    void verifica(const QString &inizio = "01/03/2026", const QString &fine = "31/03/2026")
    {
        f->EditDataIniziale->setText(inizio);
        f->EditDataFinale->setText(fine);
        // Queued before the click, because the messages are answered while the click is still
        // running.
        copione->Messaggio("Eseguire la verifica?", mrYes).Messaggio("Elaborazione terminata");
        f->ButtonVerifica->click();
        VerificaCopione();
    }
};

} // namespace curavel::test
