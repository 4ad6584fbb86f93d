#pragma once
// The five document kinds in one table: which header and rows tables a kind
// uses, its generators, its lock, the names of its members and settings, and
// what sets it apart. Every document operation is written once over this
// table; a kind outside 0-4 selects nothing.
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "foundation/Blocchi.h"

namespace curavel {

struct CodiciSituazione;
class TDataModuleCuravelF;

enum TipoDocumento : int {
    TipoFattura = 0,
    TipoPreFattura = 1,
    TipoFattura2 = 2,
    TipoFattura3 = 3,
    TipoFatturaProf = 4,
};

struct DescrittoreDocumento {
    int tipo;
    const char *testata;      // header table
    const char *righe;        // rows table
    const char *generatoreId; // identifiers of the headers
    // The document lock of the kind (header and rows), on the data module.
    Blocco blocco;
    const char *suffisso;           // InserisciFattura2, CalcolaImportiTotaliFattura2
    const char *suffissoPlurale;    // ValutaGenTestoFattur2Prestaz, VerificaEAssegnaBolloFattur2
    const char *parolaImpostazioni; // ClassFT1Fattur2: the kind's word in settings names
    // Setting that turns FLAG2 (occupational medicine) on for new documents; null: always 0.
    const char *impostazioneMedicinaLavoro;
    // Setting of the extension that follows the counter of new numbers; null: none.
    const char *impostazioneEstensione;
    // The highest number is taken among the documents of the year's latest date.
    bool numeroPerData;
    // The header carries the professional's own number NFTPROF and code.
    bool numeroProfessionista;
    // Columns that only this kind's tables have.
    std::span<const char *const> colonneSoloTestata;
    std::span<const char *const> colonneSoloRighe;
    // What the automatic text rows and the stamp duty do for the kind.
    struct RegoleTesti {
        bool timbro;             // the professional's stamp rows exist for the kind
        bool timbroConAcuto;     // the stamp rows carry every apostrophe as "´"
        bool comSpeSoloConRighe; // the special communication waits for the document's first rows
        bool bolloIvaPerRiga;    // stamp duty also with a rate per row, on the exempt taxable amount
        bool rigaSupplementare;  // the supplementary row of appointment invoicing
    } testi;
    // What the document window of the kind shows and keeps.
    struct Finestra {
        const char *titolo;                       // caption, before " - Utente: "
        const char *titoloPreventivi;             // kind 1 when PrefatturePreventivi is "1"; null: the same
        int CodiciSituazione::*situazioneForm;    // stored window position
        int CodiciSituazione::*situazioneGriglia; // stored grid layout
        const char *parametroCopie;               // copies printed
        const char *voceScadenze;                 // entry of the payment-schedule library
    } finestra;
    // What the invoice print form of the kind reads and keeps (copies: finestra.parametroCopie).
    struct Stampa {
        const char *parametroRighe;   // rows per printed page
        const char *parametroCornici; // "Si": printed with the fiscal data
        const char *impostazioneFTE;  // per-user e-invoice check of the form
        const char *titolo;           // request title of the outputs
        const char *titoloEdita;      // request title of the report designer
        const char *titoloPreventivi; // kind 1 when PrefatturePreventivi is "1"; null: the same
        const char *titoloEditaPreventivi;
        const char *tipoDocumento; // TIPODOCUMENTO of the print header
        const char *progetto;      // one project whatever the VAT kind; null: by VAT kind
    } stampa;

    QString Testata() const { return QString::fromLatin1(testata); }
    QString Righe() const { return QString::fromLatin1(righe); }
};

// The kind's row of the table; null for a kind outside 0-4.
const DescrittoreDocumento *Descrittore(int tipo);
// The five rows, in kind order.
std::span<const DescrittoreDocumento> Descrittori();

// A document identifier as the operations take it (decimal text); nullopt for
// anything but a positive whole number that fits the column.
std::optional<qint64> IdDocumento(const QString &id);

} // namespace curavel
