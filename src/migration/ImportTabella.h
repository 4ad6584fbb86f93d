#pragma once
// The table import of the migration: what one old table becomes in the main
// archive. A member names its target, the head of its INSERT, its columns
// (source field and value rule) and the optional steps (duplicate check,
// generator, clean-up of orphan rows); the migration window runs it
// (TImportDatiForm::ImportaTabella). Values are bound, never written into
// the statement: a failing statement is shown with its values written in.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/Paradox.h"

namespace curavel {

enum class Regola {
    Chiave,       // the field's text, also when empty
    ChiaveIntera, // the same, for a whole-number column: any other text is refused
    ChiaveAcuto,  // the same, apostrophes as "´"
    Testo,        // the field's text; NULL when empty
    TestoAcuto,   // the same, apostrophes as "´"
    Data,         // the field's date; NULL when empty
    DataPassata,  // the same for a date never in the future (a birth): a two-digit year in the century that says so
    Ora,          // the field's time as hh:nn; 00:00 when empty
    OraONull,     // the same, NULL when empty
    Decimale,     // the field's number, exactly; NULL when empty
    Fissa,        // a constant of the statement (GEN_ID(...))
    // The clients' incomplete-data option ("Importa check"): with it the flag
    // is NULL and the first classification the archive's incomplete-data
    // classification for a client flagged exactly "1"; without it both are
    // copied by the column's `altrimenti` rule.
    DatiIncompleti,
    Classificazione1,
    DecimaleTesto, // the field's text with its decimal comma as a point; NULL when empty
};

struct ColonnaImport {
    QString campo; // the old table's field (any case)
    Regola regola = Regola::Testo;
    QString fissa;                     // Fissa: the statement's text; otherwise the value taken when the text is empty
    bool facoltativo = false;          // NULL when the old table has no such field
    Regola altrimenti = Regola::Testo; // the option's rule when the option is off
};

struct MembroImport {
    QString tabella;   // target table, also the name in the memo lines
    QStringList testa; // the INSERT's lines up to "VALUES("
    std::vector<ColonnaImport> colonne;
    QString campoDuplicati;      // the key whose duplicates are left out; empty: no check
    QString generatore;          // set to the highest key after the rows; empty: none
    QString campoGeneratore;     // the old key read for the generator
    QString colonnaGeneratore;   // the target's column of that key
    QStringList pulizia;         // the orphan clean-up statement; empty: none
    qint64 generatoreMinimo = 1; // the generator's value when no code is higher
    // The generator keeps its value unless an imported code passes it: a
    // window draws new codes from it that the import must never hand out again.
    bool generatoreSoloInAlto = false;
    // A table of the older archive: its count and its rows, in order.
    QStringList conteggioVecchio, selezioneVecchio;
    // Rows of a document: the header table and the rows' link column, to
    // list the rows left without a header once they are imported.
    QString testata, colonnaTestata;
    // Records whose field is empty are left out; the summary then counts
    // the rows inserted against the records found.
    QString campoObbligatorio;
    // Records whose field is empty are passed over without a statement; the
    // summary still counts the old table's records, as it does for a table
    // without this field.
    QString campoSaltaVuoto;
    // The generator the rows take their identifiers from (GEN_ID in the
    // head): set to 0 once the target is emptied; after a failure it is put
    // back to at least the highest `colonnaGeneratore` the target holds again.
    QString generatoreRighe;
};

// A value by its rule: what is bound, or the reason it cannot be (an empty
// `errore` means it can). `testo` is the field's text (TestoParadox).
struct ValoreImport {
    QVariant valore;
    QString errore;
};
ValoreImport ValoreDaRegola(Regola regola, const QVariant &grezzo, const QString &testo, const QString &fissa = {});
// The same, the text made only where the rule reads it: a date or a time the
// old table holds as such is empty exactly when it is no valid one.
ValoreImport ValoreDaRegola(Regola regola, const QVariant &grezzo, const std::function<QString()> &testo,
                            const QString &fissa = {});

// The statement lines of a member: its head, then one line per value (a
// parameter, or the fixed text), each ending with "," and the last with ")".
QStringList IstruzioneMembro(const MembroImport &m);
// The target's columns, in the order of the statement's values (read from its head).
QStringList ColonneDestinazione(const MembroImport &m);

// The members of the agenda family.
const MembroImport &MembroAGETEST();
const MembroImport &MembroAGERIG();
const MembroImport &MembroSTOAGE();
const MembroImport &MembroSETTB();
const MembroImport &MembroPROFAPP();
const MembroImport &MembroCOLORI();
const MembroImport &MembroC1PAPP();
// Documents: headers and rows.
const MembroImport &MembroFATTURE();
const MembroImport &MembroFATTUR2();
const MembroImport &MembroFTPROF();
const MembroImport &MembroPREFATT();
const MembroImport &MembroRIGHE();
const MembroImport &MembroRIGHE2();
const MembroImport &MembroRFTPROF();
const MembroImport &MembroPRERIGH();
// Clients, from the Paradox table or from the older archive, and their code tables.
const MembroImport &MembroCLIENTIPX();
const MembroImport &MembroCLIENTIFDB();
const MembroImport &MembroASL();
const MembroImport &MembroAZIONE();
const MembroImport &MembroCLCLI1();
const MembroImport &MembroCLCLI2();
const MembroImport &MembroMOTIVI();
const MembroImport &MembroSTATUS();
const MembroImport &MembroTIPIRATE();
// Registries.
const MembroImport &MembroPROFESS();
const MembroImport &MembroPRESTAZ();
const MembroImport &MembroPRESTSTD();
const MembroImport &MembroSTANZE();
const MembroImport &MembroMACCHIN();
const MembroImport &MembroMACPRES();
const MembroImport &MembroPERSONE();
const MembroImport &MembroCONTIPR();
const MembroImport &MembroRICHIAMI();
// Clinical records and radiology.
const MembroImport &MembroTERAPIE();
const MembroImport &MembroRIGHTER();
const MembroImport &MembroREFERTI();
const MembroImport &MembroSTORAD();
const MembroImport &MembroNOMIRAD();
const MembroImport &MembroPETICRX();
const MembroImport &MembroCLRAD1();
const MembroImport &MembroCLRAD2();
const MembroImport &MembroGRPREST();
// Print presets, stamp presets and stock phrases.
const MembroImport &MembroFRASI();
const MembroImport &MembroINTFATT();
const MembroImport &MembroINTFAT2();
const MembroImport &MembroTIMBMUL();

// Counts by field as the log shows them: "NOME (n), ...", their sum in totale.
QString ElencoCampiContati(const std::vector<std::pair<QString, qint64>> &conti, qint64 &totale);
// The log's warnings on a table read through the Paradox layer: a code page
// the layer does not know (read as 1252), and the bytes its code page leaves
// undefined, imported as U+FFFD; empty when there is nothing to say.
QString AvvisoCodepage(const TabellaParadox &t, const QString &tabella);
QString AvvisoByteNonDecodificati(const TabellaParadox &t, const QString &tabella);

} // namespace curavel
