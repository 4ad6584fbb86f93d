#pragma once
// A print through the report library (libPlevon.so): the data go into
// per-user temporary tables of the main archive, the library previews, prints,
// writes or designs the report over them, and the tables are dropped again in
// every case. The library is loaded after the tables are filled and freed
// right after the call.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "foundation/TabelleStampa.h"

namespace curavel {

class IBQuery;
class IBTransaction;
class TransazionePropria;
class TTabXForm;

// A print window's heads and rows tables through its own transaction tr,
// restarted first; each table is committed on its own, and a failure is
// rolled back and told. Dropping goes on to the other table; emptying stops.
// False when a table failed.
bool EliminaTabelleStampa(TTabXForm *tabX, TransazionePropria *tr, const QString &testate, const QString &righe);
bool SvuotaTabelleStampa(TTabXForm *tabX, TransazionePropria *tr, const QString &testate, const QString &righe);

class TRichiestaStampa {
public:
    explicit TRichiestaStampa(TTabXForm *tabX);

    // The print's own columns as SQL definitions ("CLIENTE VARCHAR(60)"); the
    // heads table gets them after NPAGINA, the rows table after NPAGINA, NRIGA.
    QStringList ColonneTestate, ColonneRighe;
    // One table without suffix, passed as SQLStampa: its columns are ColonneRighe alone.
    bool TabellaUnica = false;
    // Values in the order of the columns: the one head row (page 1) and the rows.
    QVariantList Testata;
    std::vector<QVariantList> Righe;

    QString NomeFileReport; // project file under BinDir + "Report/"; none when empty
    QString TitoloStampa;
    enum Uscita { Nessuna, Anteprima, Stampa, StampaConOpzioni, Progettazione };
    Uscita Modo = Anteprima;
    bool NascondiOpzioniPrint = true;
    QString FilePDFStorico; // not empty: the invoice's archive copy as PDF
    struct {
        bool Attiva = false;
        QString Oggetto, Corpo;
        QStringList Indirizzi;
        QString UsaApplicativoDefault; // setting AppInvioMail
        QString FileExport;            // the PDF to attach
    } Mail;
    int Copie = 1;                // the library is called once per copy, not at all for 0
    bool DettaglioErrore = false; // the call's failure adds ":" and the error text
    // Through the library's entry that also answers whether output came out
    // (ShowPlevon11UniFormDEsito): Prodotto() tells it after the run.
    bool ChiediProdotto = false;

    // Creates and fills the tables, calls the library, drops the tables.
    // False on any failure, already reported to the user; a missing library
    // or entry gives false without a message.
    bool Esegui();
    // Calls the library over a heads and a rows table that the caller has
    // made and filled, and drops itself: a print with heads per page or rows
    // written in several passes.
    bool EseguiSuTabelle(const QString &tabellaTestate, const QString &tabellaRighe);

    // The request for the tables of the current run.
    QString Richiesta() const;
    // Table names of the current run (empty before Esegui).
    QString TabellaTestate() const
    {
        return !testateEsterne_.isEmpty()        ? testateEsterne_
               : base_.isEmpty() || TabellaUnica ? QString()
                                                 : base_ + "_T";
    }
    QString TabellaRighe() const
    {
        return !righeEsterne_.isEmpty() ? righeEsterne_ : base_.isEmpty() || TabellaUnica ? QString() : base_ + "_R";
    }
    QString TabellaSingola() const { return TabellaUnica ? base_ : QString(); }
    QStringList Tabelle() const;

    // Whether a copy of the last run was shown, printed or written: asked
    // with ChiediProdotto, false otherwise.
    bool Prodotto() const { return prodotto_; }

private:
    bool creaTabelle();
    bool riempiTabelle();
    bool chiama();
    bool eliminaTabelle();

    TTabXForm *tabX_;
    QString base_;
    QString testateEsterne_, righeEsterne_; // the caller's tables of EseguiSuTabelle
    bool prodotto_ = false;
};

} // namespace curavel
