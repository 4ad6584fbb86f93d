#pragma once
// Fixtures of the internal documents and of the appointment invoicing: two
// professionals with their price lists, mother documents of any kind laid
// out by another workstation, and the internal documents as the archive holds
// them.
#include <QStringList>
#include <QVariant>

#include "../../document_data/documents/Documenti.h"
#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "foundation/Utilita.h"

namespace curavel::test {

inline const QString AvvisoRecord =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

class FatturazioneTest : public DocumentiTest {
protected:
    void SetUp() override
    {
        DocumentiTest::SetUp();
        // P1 and P2 share the visit at different percentages; only P1 does the ultrasound
        for (const char *s : {
                 "INSERT INTO PROFESS (CODICE, RAGSOC, NOTE) VALUES ('P1', 'ROSSI MARIO', 'note')",
                 "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'VERDI ANNA')",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE) VALUES ('P1', 'VIS', 'Visita specialistica', 100, 30)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE) VALUES ('P1', 'ECO', 'Ecografia', 40, 20)",
                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                 "PERCENTUALE) VALUES ('P2', 'VIS', 'Visita (Verdi)', 100, 40)",
             })
            esegui(QString::fromUtf8(s));
        // new documents past the ones the tests write themselves
        for (const DescrittoreDocumento &d : Descrittori())
            esegui(QStringLiteral("SET GENERATOR %1 TO 1000").arg(QLatin1String(d.generatoreId)));
        rinfresca();
    }

    static QString testata(int tipo) { return Descrittore(tipo)->Testata(); }
    // The value of a COUNT(*) or of any whole number.
    int numero(const QString &sql) { return valore(sql).toInt(); }
    static QString tabellaRighe(int tipo) { return Descrittore(tipo)->Righe(); }

    // A mother "STD UNO" of professional P1 on 10/03/2025, numbered, with its
    // rows "amount service" ("-" for a row without service) and its total.
    void madre(int tipo, int id, const QString &numero, const QStringList &righe, const QString &colonne = {},
               const QString &valori = {})
    {
        esegui(QStringLiteral("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, CODICECLIENTE, "
                              "CODICEPROFESSIONISTA, PAGAMENTO, FLAG2, FLAG3%2) VALUES (%3, '2025-03-10', '%4', "
                              "'STD UNO', 0, 'C1', 'P1', 2, 0, 1%5)")
                   .arg(testata(tipo), colonne.isEmpty() ? QString() : QStringLiteral(",") + colonne)
                   .arg(id)
                   .arg(numero, valori.isEmpty() ? QString() : QStringLiteral(",") + valori));
        int n = 0;
        for (const QString &r : righe) {
            const QStringList p = r.split(QLatin1Char(' '));
            const bool servizio = p.value(1) != QLatin1String("-");
            esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, QUANTITA, PREZZOUNITARIO, IMPORTO, "
                                  "CODICEPRESTAZIONE, PERCENTUALE, DESCRIZIONE) VALUES (%2, %3, 1, %4, %4, %5, %6, "
                                  "'riga')")
                       .arg(tabellaRighe(tipo))
                       .arg(id)
                       .arg(++n)
                       .arg(p[0], servizio ? QStringLiteral("'%1'").arg(p[1]) : QStringLiteral("NULL"),
                            servizio ? QStringLiteral("25") : QStringLiteral("NULL")));
        }
        totale(tipo, id);
    }
    // TOTALEIMPORTI as the sum of the rows, as the totals would leave it.
    void totale(int tipo, int id)
    {
        esegui(QStringLiteral("UPDATE %1 SET TOTALEIMPORTI=(SELECT COALESCE(SUM(IMPORTO),0) FROM %2 WHERE "
                              "IDFATTURA=%3) WHERE ID=%3")
                   .arg(testata(tipo), tabellaRighe(tipo))
                   .arg(id));
        rinfresca();
    }

    // The internal documents of a mother number, in number order:
    // "number|professional|service|total|VAT mode|rate|VAT|invoice total" and
    // their one row "n|qty|price|amount|service|share|description".
    QStringList interne(int tipo, const QString &numero)
    {
        QStringList l;
        const auto c = [](const QVariant &v) {
            if (v.isNull())
                return QStringLiteral("-");
            if (v.typeId() == QMetaType::Double)
                return QString::number(v.toDouble(), 'f', 2);
            return v.toString();
        };
        for (const QVariantList &r : LeggiRighe(
                 inst.archivio,
                 QStringLiteral("SELECT A.NFATTURA, A.CODICEPROFESSIONISTA, A.CODICEPRESTAZIONE, A.TOTALEIMPORTI, "
                                "A.TIPOIVA, A.PERCIVA, A.IMPORTOIVA, A.TOTALEFATTURA, B.NRIGA, B.QUANTITA, "
                                "B.PREZZOUNITARIO, B.IMPORTO, B.CODICEPRESTAZIONE, B.PERCENTUALE, B.DESCRIZIONE "
                                "FROM %1 A LEFT JOIN %2 B ON A.ID=B.IDFATTURA WHERE A.NFATTURA STARTING WITH '%3INT' "
                                "AND A.TIPOFATT='INT UNO' ORDER BY A.NFATTURA, B.NRIGA")
                     .arg(testata(tipo), tabellaRighe(tipo), numero))) {
            QStringList t, g;
            for (int i = 0; i < 8; ++i)
                t << c(r[i]);
            for (int i = 8; i < r.size(); ++i)
                g << c(r[i]);
            l << t.join(QLatin1Char('|')) + QStringLiteral(" / ") + g.join(QLatin1Char('|'));
        }
        return l;
    }
    QList<qint64> idInterne(int tipo, const QString &numero)
    {
        QList<qint64> l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT ID FROM %1 WHERE NFATTURA STARTING WITH '%2INT' ORDER "
                                                      "BY ID")
                                           .arg(testata(tipo), numero)))
            l << r.first().toLongLong();
        return l;
    }
    QString tipoFatt(int tipo, int id)
    {
        return testo(QStringLiteral("SELECT TIPOFATT FROM %1 WHERE ID=%2").arg(testata(tipo)).arg(id));
    }
    // Another workstation holding the document's lock (header and rows).
    std::unique_ptr<LockEsterno> bloccaAltrove(int tipo, int id)
    {
        return std::make_unique<LockEsterno>(
            inst.archivio, QStringLiteral("UPDATE %1 SET ID=ID WHERE ID=%2").arg(testata(tipo)).arg(id));
    }
    // Whether another workstation could take the document now.
    bool liberoAltrove(int tipo, int id)
    {
        try {
            bloccaAltrove(tipo, id);
            return true;
        } catch (const std::runtime_error &) {
            return false;
        }
    }
};

} // namespace curavel::test
