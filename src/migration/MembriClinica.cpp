// The clinical records' and radiology's old tables: therapy plans and their
// lines, reports, the x-ray register and its code tables, the service groups.
// curavel-aree: finestre (the migration has no data target: it runs under its window)
#include "migration/ImportTabella.h"

namespace curavel {

namespace {

// Builds the fixed descriptions that tell an import how each old table goes into the new archive;
// no statement is run here. Each public function fills one MembroImport on its first call, keeps
// it in a local static and hands out the same const object afterwards. The helpers pair a table
// name and the pieces of an INSERT head, cut off at the open "VALUES(", with a list of columns and
// their rules. Values are matched to names by position, so the column list must follow the order
// of the names in the head. Extra settings, such as generators and clean-up, are set after the
// helper returns.
ColonnaImport col(const char *campo, Regola r, bool facoltativo = false)
{
    ColonnaImport c;
    c.campo = QString::fromLatin1(campo);
    c.regola = r;
    c.facoltativo = facoltativo;
    return c;
}

// Leaves campo empty, as no old field is read: the column carries its own text. STORAD uses it for
// a GEN_ID expression.
ColonnaImport fissa(const char *testo)
{
    ColonnaImport c;
    c.regola = Regola::Fissa;
    c.fissa = QString::fromLatin1(testo);
    return c;
}

// Sets just the name, head and columns; the other settings keep their defaults until the caller
// changes them.
MembroImport membro(const char *tabella, const QStringList &testa, std::vector<ColonnaImport> colonne)
{
    MembroImport m;
    m.tabella = QString::fromLatin1(tabella);
    m.testa = testa;
    m.colonne = std::move(colonne);
    return m;
}

// A code and its description.
MembroImport codiceDescrizione(const char *tabella, const QStringList &testa, const char *codice, Regola regolaCodice,
                               const char *descrizione)
{
    // The code always comes first and the description second, so the head passed in must name its
    // two columns in that order. The description's rule is fixed, the code's is the caller's
    // choice.
    return membro(tabella, testa, {col(codice, regolaCodice), col(descrizione, Regola::TestoAcuto)});
}

} // namespace

// Plans keep their old code as ID, because the lines in RIGHTER refer to it through IDTERAPIA.
// Renumbering here would detach every line from its plan.
const MembroImport &MembroTERAPIE()
{
    static const MembroImport m = [] {
        MembroImport t =
            membro("TERAPIE",
                   {"INSERT INTO TERAPIE(ID,DATA,NUMERO,CLIENTE,", "NUMEROIMPEGNATIVAA,NUMEROIMPEGNATIVAB,",
                    "DATAIMPEGNATIVA,DIAGNOSI,DATAINIZIALE,", "DATAFINALE,SOLOESEGUITO) VALUES("},
                   {col("Codice", Regola::ChiaveIntera), col("Data", Regola::Data), col("Numero", Regola::TestoAcuto),
                    col("Cliente", Regola::TestoAcuto), col("NumeroImpegnativaA", Regola::TestoAcuto),
                    col("NumeroImpegnativaB", Regola::TestoAcuto), col("DataImpegnativa", Regola::Data),
                    col("Diagnosi", Regola::TestoAcuto), col("DataIniziale", Regola::Data),
                    col("DataFinale", Regola::Data), col("SoloEseguito", Regola::Testo, true)});
        // a plan without its code has nothing to keep its lines by
        t.campoObbligatorio = QStringLiteral("Codice");
        // These three belong together: the generator, the old field holding the code and the new
        // column that receives it. If one is renamed, the others must still speak of the same
        // number.
        t.generatore = QStringLiteral("IDTERAPIECOUNTER");
        t.campoGeneratore = QStringLiteral("Codice");
        t.colonnaGeneratore = QStringLiteral("ID");
        // Removes lines whose plan is not in TERAPIE. With an empty TERAPIE, NOT IN is true for
        // every row and all the lines go; otherwise a line with a null IDTERAPIA stays, as the
        // comparison is unknown.
        t.pulizia = QStringList{"DELETE FROM RIGHTER", "WHERE (IDTERAPIA NOT IN(SELECT ID FROM TERAPIE))"};
        return t;
    }();
    return m;
}

// IDTERAPIA takes the old CodiceTerapia unchanged, the same number that MembroTERAPIE stores as
// ID.
const MembroImport &MembroRIGHTER()
{
    // the personalised columns and the booked agenda slot stay empty: no
    // imported line is linked to an agenda row
    static const MembroImport m = membro(
        "RIGHTER",
        {"INSERT INTO RIGHTER(IDTERAPIA,NUMERORIGA,DATA,", "ORA,PROFESSIONISTA,PRESTAZIONE,NOTE,PC)", "VALUES("},
        {col("CodiceTerapia", Regola::ChiaveIntera), col("NumeroRiga", Regola::ChiaveIntera), col("Data", Regola::Data),
         col("Ora", Regola::OraONull), col("Professionista", Regola::TestoAcuto),
         col("Prestazione", Regola::TestoAcuto), col("Note", Regola::TestoAcuto), col("PC", Regola::DecimaleTesto)});
    return m;
}

// Old and new names can differ, as with CodiceFattura going to IDFATTURA: the position alone ties
// them.
const MembroImport &MembroREFERTI()
{
    static const MembroImport m =
        membro("REFERTI",
               {"INSERT INTO REFERTI(CODICE,IDFATTURA,", "CODICEPAZIENTE,CODICEPROFESSIONISTA,DATA,",
                "PRESTAZIONE,TESTO) VALUES("},
               {col("Codice", Regola::ChiaveIntera), col("CodiceFattura", Regola::Testo),
                col("CodicePaziente", Regola::TestoAcuto), col("CodiceProfessionista", Regola::TestoAcuto),
                col("Data", Regola::Data), col("Prestazione", Regola::TestoAcuto), col("Testo", Regola::TestoAcuto)});
    return m;
}

// The key is not read from the old table: the first column is a GEN_ID expression, so each
// inserted row draws its own number. The generator named in that expression and the one in
// generatoreRighe must stay the same.
const MembroImport &MembroSTORAD()
{
    static const MembroImport m = [] {
        MembroImport s = membro(
            "STORAD",
            {"INSERT INTO STORAD(ID,DATAPRESTAZIONE,", "CODICECLIENTE,RAGSOC,INDIRIZZO,CAP,CITTA,",
             "PROVINCIA,LIBRETTOSANITARIO,SESSO,ETA,", "TIPORADIOGRAFIA,NUMEROPROIEZIONI,TEMPOSCOPIA,DAP)", "VALUES("},
            {fissa("GEN_ID(IDSTORADCOUNTER,1)"), col("DataPrestazione", Regola::Data),
             col("CodiceCliente", Regola::TestoAcuto), col("RagSoc", Regola::TestoAcuto),
             col("Indirizzo", Regola::TestoAcuto), col("Cap", Regola::TestoAcuto), col("Citta", Regola::TestoAcuto),
             col("Provincia", Regola::TestoAcuto), col("LibrettoSanitario", Regola::TestoAcuto),
             col("Sesso", Regola::Testo), col("Eta", Regola::Testo), col("TipoRadiografia", Regola::TestoAcuto),
             col("NumeroProiezioni", Regola::Testo), col("TempoScopia", Regola::Decimale),
             col("Dap", Regola::Decimale)});
        // the register is numbered anew, 1, 2, 3 ... in the old table's order
        s.generatoreRighe = QStringLiteral("IDSTORADCOUNTER");
        s.colonnaGeneratore = QStringLiteral("ID");
        return s;
    }();
    return m;
}

const MembroImport &MembroNOMIRAD()
{
    static const MembroImport m =
        membro("NOMIRAD",
               {"INSERT INTO NOMIRAD(CODICE,DESCRIZIONE,TARIFFA,", "CODICELISTINO,CLASSIFICAZIONE1,CLASSIFICAZIONE2,",
                "TEMPOSCOPIA,DAP) VALUES("},
               {col("Codice", Regola::ChiaveAcuto), col("Descrizione", Regola::TestoAcuto),
                col("Tariffa", Regola::Decimale), col("CodiceListino", Regola::TestoAcuto),
                col("Classificazione1", Regola::TestoAcuto), col("Classificazione2", Regola::TestoAcuto),
                col("TempoScopia", Regola::Decimale), col("Dap", Regola::Decimale)});
    return m;
}

const MembroImport &MembroPETICRX()
{
    static const MembroImport m =
        codiceDescrizione("PETICRX", {"INSERT INTO PETICRX(CODICEPRESTAZIONE,", "DESCRIZIONEPRESTAZIONE) VALUES("},
                          "CodicePrestazione", Regola::ChiaveAcuto, "DescrizionePrestazione");
    return m;
}

// Same shape as CLRAD2. Both codes go by Regola::Chiave, while PETICRX and GRPREST use
// Regola::ChiaveAcuto.
const MembroImport &MembroCLRAD1()
{
    static const MembroImport m = codiceDescrizione("CLRAD1", {"INSERT INTO CLRAD1(CODICE,DESCRIZIONE)", "VALUES("},
                                                    "Codice", Regola::Chiave, "Descrizione");
    return m;
}

const MembroImport &MembroCLRAD2()
{
    static const MembroImport m = codiceDescrizione("CLRAD2", {"INSERT INTO CLRAD2(CODICE,DESCRIZIONE)", "VALUES("},
                                                    "Codice", Regola::Chiave, "Descrizione");
    return m;
}

const MembroImport &MembroGRPREST()
{
    static const MembroImport m =
        codiceDescrizione("GRPREST", {"INSERT INTO GRPREST(CODICEGRUPPO,", "DESCRIZIONEGRUPPO)", "VALUES("},
                          "CodiceGruppo", Regola::ChiaveAcuto, "DescrizioneGruppo");
    return m;
}

} // namespace curavel
