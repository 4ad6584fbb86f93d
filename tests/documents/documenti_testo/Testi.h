#pragma once
// Fixtures of the automatic text rows: documents of any kind laid out by
// another workstation, the professionals, price lists and rules they use,
// and the rows as the archive holds them.
#include <QStringList>
#include <QVariant>

#include "../../document_data/documents/Documenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "foundation/Utilita.h"

namespace curavel::test {

inline const QString ErrorePrestazione =
    QStringLiteral("Errore interno durante l'aggiunta della prestazione nel testo della fattura");
inline const QString ErroreCollegata =
    QStringLiteral("Errore interno durante l'aggiunta della prestazione collegata nel testo della fattura");
inline const QString ErroreTimbro = QStringLiteral("Errore interno durante l'aggiunta del timbro professionista");
inline const QString ErroreComSpe = QStringLiteral("Errore interno durante l'aggiunta della comunicazione speciale");
inline const QString ErroreBollo = QStringLiteral("Errore interno durante la gestione del bollo");
inline const QString ErroreCiclo =
    QStringLiteral("Errore interno durante l'aggiunta della riga supplementare per il ciclo");
inline const QString ErroreAgenda =
    QStringLiteral("Errore interno durante l'aggiunta della riga supplementare per l'agenda");
inline const QString Errore730 = QStringLiteral("Errore interno durante l'aggiunta della frase consenso 730");

// A NULL column in the rows as the tests write them.
inline const QString Nullo = QStringLiteral("-");

class TestiTest : public DocumentiTest {
protected:
    TDataModuleTesti &testi() { return TestiDocumenti(dm); }

    static QString testata(int tipo) { return Descrittore(tipo)->Testata(); }
    static QString tabellaRighe(int tipo) { return Descrittore(tipo)->Righe(); }
    static QString nomeTipo(int tipo) { return QString::fromLatin1(Descrittore(tipo)->suffissoPlurale); }

    // A header of the kind with further columns, committed by another
    // attachment; the default transaction restarted to see it.
    void documento(int tipo, int id, const QString &colonne = {}, const QString &valori = {})
    {
        esegui(QStringLiteral("INSERT INTO %1 (ID%2) VALUES (%3%4)")
                   .arg(testata(tipo), colonne.isEmpty() ? QString() : QStringLiteral(",") + colonne,
                        QString::number(id), valori.isEmpty() ? QString() : QStringLiteral(",") + valori));
        rinfresca();
    }
    // A description row already in the document.
    void riga(int tipo, int id, int n, const QString &descrizione, const QString &importo = QStringLiteral("NULL"))
    {
        esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, DESCRIZIONE, IMPORTO) VALUES (%2, %3, %4, %5)")
                   .arg(tabellaRighe(tipo))
                   .arg(id)
                   .arg(n)
                   .arg(LetteraleSQL(descrizione), importo));
        rinfresca();
    }
    void professionista(const QString &codice, const QString &colonne, const QString &valori)
    {
        esegui(QStringLiteral("INSERT INTO PROFESS (CODICE,%1) VALUES (%2,%3)")
                   .arg(colonne, LetteraleSQL(codice), valori));
        rinfresca();
    }
    // The settings store keeps a typed apostrophe as "´".
    void memo(const QString &nome, const QString &testo) { ASSERT_TRUE(tx()->SettaValoreMTabX(nome, testo, false)); }
    // A global setting written straight into TABX, apostrophes and all, as
    // older installations or other tools may have left it.
    void impostazioneGrezza(const QString &nome, const QString &colonna, const QString &valore)
    {
        esegui(QStringLiteral("DELETE FROM TABX WHERE NOME = %1").arg(LetteraleSQL(nome)));
        esegui(QStringLiteral("INSERT INTO TABX (CODICE, NOME, %1) VALUES (GEN_ID(CODICETABXCOUNTER, 1), %2, %3)")
                   .arg(colonna, LetteraleSQL(nome), LetteraleSQL(valore)));
        rinfresca();
    }

    static QString cella(const QVariant &v)
    {
        if (v.isNull())
            return Nullo;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QString::number(v.toDouble(), 'f', 2);
        return v.toString();
    }
    // The rows in reading order: "n|quantity|description|price|amount|service|share|rate".
    QStringList righe(int tipo, int id)
    {
        QStringList l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                                                      "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA FROM %1 "
                                                      "WHERE IDFATTURA = %2 ORDER BY NRIGA")
                                           .arg(tabellaRighe(tipo))
                                           .arg(id))) {
            QStringList c;
            for (const QVariant &v : r)
                c << cella(v);
            l << c.join(QLatin1Char('|'));
        }
        return l;
    }
    // The descriptions in reading order, NULL as "-".
    QStringList descrizioni(int tipo, int id)
    {
        QStringList l;
        for (const QVariantList &r : LeggiRighe(inst.archivio, QStringLiteral("SELECT DESCRIZIONE FROM %1 WHERE "
                                                                              "IDFATTURA = %2 ORDER BY NRIGA")
                                                                   .arg(tabellaRighe(tipo))
                                                                   .arg(id)))
            l << cella(r.first());
        return l;
    }
    QList<int> numeri(int tipo, int id)
    {
        QList<int> l;
        for (const QVariantList &r :
             LeggiRighe(inst.archivio, QStringLiteral("SELECT NRIGA FROM %1 WHERE IDFATTURA = %2 ORDER BY NRIGA")
                                           .arg(tabellaRighe(tipo))
                                           .arg(id)))
            l << r.first().toInt();
        return l;
    }
    QString colonna(int tipo, int id, const QString &nome)
    {
        const QString t = testo(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(nome, testata(tipo)).arg(id));
        return t == QLatin1String("NULL") ? Nullo : t;
    }
};

} // namespace curavel::test
