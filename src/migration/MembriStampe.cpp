// The small old tables that belong to documents: the stored settings of the
// invoice-listing prints (two layouts), the stamp presets and the stock phrases.
// curavel-aree: finestre (the migration has no data target: it runs under its window)
#include "migration/ImportTabella.h"

namespace curavel {

namespace {

ColonnaImport col(const QString &campo, Regola r, bool facoltativo = false)
{
    ColonnaImport c;
    c.campo = campo;
    c.regola = r;
    c.facoltativo = facoltativo;
    return c;
}

// The listing prints: a row per title, a record without one left out. Every
// other field may be missing from an older layout of the table.
MembroImport listaFatture(const QString &tabella, bool completa)
{
    MembroImport m;
    m.tabella = tabella;
    QStringList colonne{"TITOLO",
                        "DATASTAMPA",
                        "DATAINIZIALE",
                        "DATAFINALE",
                        "CODICEPROFESSIONISTA",
                        "CODICEPRESTAZIONE",
                        "STANDARDUNO",
                        "STANDARDMOLTI",
                        "INTERNAUNO",
                        "MEDICINALAVORO",
                        "RAGGRUPPAPROFESSIONISTI",
                        "NUMEROINIZIALE",
                        "NUMEROFINALE"};
    m.colonne = {col("Titolo", Regola::TestoAcuto),
                 col("DataStampa", Regola::Data, true),
                 col("DataIniziale", Regola::Data, true),
                 col("DataFinale", Regola::Data, true),
                 col("CodiceProfessionista", Regola::TestoAcuto, true),
                 col("CodicePrestazione", Regola::TestoAcuto, true),
                 col("StandardUno", Regola::Testo, true),
                 col("StandardMolti", Regola::Testo, true),
                 col("InternaUno", Regola::Testo, true),
                 col("MedicinaLavoro", Regola::Testo, true),
                 col("RaggruppaProfessionisti", Regola::Testo, true),
                 col("NumeroIniziale", Regola::TestoAcuto, true),
                 col("NumeroFinale", Regola::TestoAcuto, true)};
    if (completa) {
        colonne << "MOSTRANOMECLIENTE"
                << "MOSTRATIPOINCASSO"
                << "EVIDENZIAFTFLAG3"
                << "RIPORTADATIMON"
                << "OPERATORE"
                << "ESPONIRITENUTACONTR";
        for (const char *c : {"MostraNomeCliente", "MostraTipoIncasso", "EvidenziaFtFlag3", "RiportaDatiMon",
                              "Operatore", "EsponiRitenutaContr"})
            m.colonne.push_back(col(QString::fromLatin1(c), Regola::Testo, true));
    } else {
        colonne << "OPERATORE";
        m.colonne.push_back(col(QStringLiteral("Operatore"), Regola::Testo, true));
    }
    // curavel-aree: nome (the migration loads whole tables of every area)
    m.testa = QStringList{"INSERT INTO " + tabella + "(" + colonne.join(QLatin1Char(',')) + ")", "VALUES("};
    m.campoSaltaVuoto = QStringLiteral("Titolo");
    return m;
}

} // namespace

const MembroImport &MembroINTFATT()
{
    static const MembroImport m = listaFatture(QStringLiteral("INTFATT"), true);
    return m;
}

const MembroImport &MembroINTFAT2()
{
    static const MembroImport m = listaFatture(QStringLiteral("INTFAT2"), false);
    return m;
}

const MembroImport &MembroTIMBMUL()
{
    static const MembroImport m = [] {
        MembroImport t;
        t.tabella = QStringLiteral("TIMBMUL");
        QStringList colonne{"CODICE", "TITOLO", "MEDICO1", "TIMBRO1", "MEDICO2", "TIMBRO2", "MEDICO3", "TIMBRO3"};
        t.colonne = {col("Codice", Regola::Chiave), col("Titolo", Regola::TestoAcuto)};
        for (int i = 1; i <= 3; ++i) {
            t.colonne.push_back(col("Medico" + QString::number(i), Regola::TestoAcuto));
            t.colonne.push_back(col("Timbro" + QString::number(i), Regola::Testo));
        }
        for (int p = 1; p <= 7; ++p) {
            const QString n = QString::number(p);
            colonne << "PRESTAZIONE" + n << "QTP" + n << "PERCP" + n + "M1"
                    << "PERCP" + n + "M2"
                    << "PERCP" + n + "M3";
            t.colonne.push_back(col("Prestazione" + n, Regola::TestoAcuto));
            t.colonne.push_back(col("QtP" + n, Regola::Decimale));
            for (int m = 1; m <= 3; ++m)
                t.colonne.push_back(col("PercP" + n + "M" + QString::number(m), Regola::Decimale));
        }
        for (const char *prefisso : {"PercIvaP", "PrezzoP"})
            for (int p = 1; p <= 7; ++p) {
                const QString campo = QString::fromLatin1(prefisso) + QString::number(p);
                colonne << campo.toUpper();
                t.colonne.push_back(col(campo, Regola::Decimale));
            }
        // the head in lines of a few columns, as the statement is shown after a failure
        for (int i = 0; i < colonne.size(); i += 8) {
            const QString pezzo = colonne.mid(i, 8).join(QLatin1Char(','));
            t.testa << (i == 0 ? "INSERT INTO TIMBMUL(" : QString()) + pezzo +
                           (i + 8 < colonne.size() ? QStringLiteral(",") : QStringLiteral(")"));
        }
        t.testa << QStringLiteral("VALUES(");
        // the presets keep their old codes: a new one must be drawn above all of them
        t.generatore = QStringLiteral("CODICETIMBMULCOUNTER");
        t.campoGeneratore = QStringLiteral("Codice");
        t.colonnaGeneratore = QStringLiteral("CODICE");
        t.generatoreMinimo = 0;
        t.generatoreSoloInAlto = true;
        return t;
    }();
    return m;
}

const MembroImport &MembroFRASI()
{
    // the title is left to the archive
    static const MembroImport m = [] {
        MembroImport t;
        t.tabella = QStringLiteral("FRASI");
        t.testa = QStringList{QStringLiteral("INSERT INTO FRASI(CODICE,MEMOFRASI)"), QStringLiteral("VALUES(")};
        t.colonne = {col(QStringLiteral("Codice"), Regola::ChiaveIntera),
                     col(QStringLiteral("Testo"), Regola::TestoAcuto)};
        return t;
    }();
    return m;
}

} // namespace curavel
