/*
 * Turns a print into a request text for the report library and calls the library with it, once per
 * copy. Esegui makes the tables under one base name, fills them, calls and drops, while
 * EseguiSuTabelle goes straight to the call over tables the caller owns. Both set the table names
 * that Richiesta reads, so a request describes a run only once those names are set. The two free
 * functions near the end serve tables kept by a print window and use the transaction they are
 * given.
 */
#include "foundation/RichiestaStampa.h"

#include <stdexcept>

#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel {

TRichiestaStampa::TRichiestaStampa(TTabXForm *tabX) : tabX_(tabX) {}

QStringList TRichiestaStampa::Tabelle() const
{
    // Without a base name there is nothing to drop, and eliminaTabelle takes the empty list as
    // success.
    if (base_.isEmpty())
        return {};
    // A base of "X" gives "X" for a single table, otherwise "X_T" for the heads and "X_R" for the
    // rows.
    return TabellaUnica ? QStringList{base_} : QStringList{base_ + "_T", base_ + "_R"};
}

QString TRichiestaStampa::Richiesta() const
{
    ScritturaRVM s;
    s.Apri("RVMForm");
    s.Elemento("ParametroArchivio", QStringLiteral("Archivio Curavel"));
    // An empty report name is passed on as empty, so the bare Report folder is never sent as if it
    // were a project file.
    s.Elemento("NomeReport", NomeFileReport.isEmpty()
                                 ? QString()
                                 : ConSeparatore(tabX_->GetV(ChiaveContesto::BinDir)) + "Report/" + NomeFileReport);
    s.Elemento("TitoloStampa", TitoloStampa);
    s.Elemento("PercorsoTemporaneo", tabX_->GetV(ChiaveContesto::TabTempDir));
    if (NascondiOpzioniPrint)
        s.Elemento("NascondiOpzioniPrint", 1);
    // A single table travels as a selection statement, two tables as plain names; a request
    // carries one form or the other.
    if (TabellaUnica)
        s.Elemento("SQLStampa", SelezioneTabellaStampa(TabellaSingola()));
    else {
        s.Elemento("TabellaTestate", TabellaTestate());
        s.Elemento("TabellaRighe", TabellaRighe());
    }
    // At most one of these flags is written. Nessuna writes none, which leaves the PDF copy or the
    // mail below as the only output asked for.
    switch (Modo) {
    case Anteprima: s.Elemento("AnteprimaDiretta", 1); break;
    case Stampa: s.Elemento("StampaDiretta", 1); break;
    case StampaConOpzioni: s.Elemento("StampaMultiOpzDiretta", 1); break;
    case Progettazione: s.Elemento("EditaReportDiretto", 1); break;
    case Nessuna: break;
    }
    if (!FilePDFStorico.isEmpty()) {
        s.Elemento("GeneraPDFStorico", 1);
        s.Elemento("FilePDFStorico", FilePDFStorico);
    }
    // The mail elements do not depend on Modo, so a request can ask for a preview and a mail
    // together.
    if (Mail.Attiva) {
        s.Elemento("OggettoMail", Mail.Oggetto);
        s.Elemento("CorpoMail", Mail.Corpo);
        // no recipients: the operator writes them in the library's mail window
        if (!Mail.Indirizzi.isEmpty())
            s.Elemento("IndirizzoMail", Mail.Indirizzi.join(';'));
        s.Elemento("UsaApplicativoMailDiDefault", Mail.UsaApplicativoDefault);
        s.Elemento("FileExport", Mail.FileExport);
        s.Elemento("TabXInizializzato", 1);
        s.Elemento("MailConPDFDiretta", 1);
    }
    s.Chiudi("RVMForm");
    return s.Testo();
}

bool TRichiestaStampa::Esegui()
{
    // Cleared first, so that a creation that fails before naming its tables does not lead to
    // dropping those of an earlier run.
    base_.clear();
    // The chain stops at the first step that fails: tables that could not be filled are not
    // printed.
    const bool ok = creaTabelle() && riempiTabelle() && chiama();
    // The tables go in every case, also when the print failed half-way.
    const bool eliminate = eliminaTabelle();
    // A failed drop makes the whole run false even when the print itself came out.
    return ok && eliminate;
}

bool TRichiestaStampa::EseguiSuTabelle(const QString &tabellaTestate, const QString &tabellaRighe)
{
    base_.clear();
    // The request must take the branch with two table names. The flag stays false afterwards, so a
    // later Esegui on this object makes two tables unless the caller sets it again.
    TabellaUnica = false;
    testateEsterne_ = tabellaTestate;
    righeEsterne_ = tabellaRighe;
    const bool ok = chiama();
    // The caller's names win over base_ in TabellaTestate and TabellaRighe, so they are forgotten
    // before another run.
    testateEsterne_.clear();
    righeEsterne_.clear();
    return ok;
}

bool TRichiestaStampa::creaTabelle()
{
    // base_ is handed over to receive the name from which all the table names of the run are
    // derived.
    return MostraEsito(CreaTabelleRichiesta(tabX_, TabellaUnica, ColonneTestate, ColonneRighe, base_));
}

bool TRichiestaStampa::riempiTabelle()
{
    return MostraEsito(
        RiempiTabelleRichiesta(tabX_, base_, TabellaUnica, ColonneTestate, ColonneRighe, Testata, Righe));
}

bool TRichiestaStampa::chiama()
{
    // Any copy that gives output raises this and later copies do not lower it: if the first copy
    // prints and the second fails, the run returns false but Prodotto() is true.
    prodotto_ = false;
    // Built once for all the copies, and kept in a variable because the library receives a pointer
    // into it.
    const QByteArray richiesta = Richiesta().toUtf8();
    for (int copia = 0; copia < Copie; ++copia) {
        // Lives for one pass of the loop, so the entry point found below must not be kept beyond
        // it.
        LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
        void *voce = lib.Funzione(ChiediProdotto ? "ShowPlevon11UniFormDEsito" : "ShowPlevon11UniFormD");
        if (!voce)
            return false;
        // Filled with zeros, so a call that writes no error text reads back as an empty string.
        QByteArray testoErrore(4096, '\0');
        QString motivo;
        bool fallita = false;
        bool dettaglio = DettaglioErrore;
        try {
            // Only the entry with the outcome writes this; with the plain one it stays 0 and
            // prodotto_ stays false.
            int uscita = 0;
            const int esito =
                ChiediProdotto
                    ? reinterpret_cast<FunzShowPlevon11UniFormDEsito>(voce)(tabX_->GetNumUser(), 0,
                                                                            richiesta.constData(), &uscita,
                                                                            testoErrore.data(), int(testoErrore.size()))
                    : reinterpret_cast<FunzShowPlevon11UniFormD>(voce)(tabX_->GetNumUser(), 0, richiesta.constData(),
                                                                       testoErrore.data(), int(testoErrore.size()));
            fallita = esito < 0;
            // An invalid project shows its reason even when DettaglioErrore is off. The local copy
            // keeps the setting itself unchanged.
            dettaglio = dettaglio || esito == EsitoProgettoNonValido;
            prodotto_ = prodotto_ || (!fallita && uscita == 1);
            motivo = QString::fromUtf8(testoErrore.constData());
        } catch (const std::exception &e) {
            fallita = true;
            motivo = QString::fromUtf8(e.what());
        } catch (...) {
            // Nothing is known about such an exception, so a detailed message ends after its
            // colon.
            fallita = true;
        }
        if (fallita) {
            MessageDlg(dettaglio ? "Errore nell'accesso alla DLL Plevon:\r\n" + motivo
                                 : QStringLiteral("Errore nell'accesso alla DLL Plevon"),
                       TipoMsg::Error, mbOK);
            // The first copy that fails ends the run; the remaining ones are not tried.
            return false;
        }
    }
    return true;
}

namespace {

const QString ErroreEliminazioneTestate =
    QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa");
const QString ErroreEliminazioneRighe =
    QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa");

} // namespace

bool EliminaTabelleStampa(TTabXForm *tabX, TransazionePropria *tr, const QString &testate, const QString &righe)
{
    bool ok = true;
    {
        // what the print's transaction holds is kept before the tables go
        GuardiaScrittura pendente(tr, GuardiaScrittura::Fine::Chiudendo);
        pendente.Conferma();
    }
    // The guard above has ended with its block, so the drops start in a transaction of their own.
    tr->StartTransaction();
    for (const auto &[tabella, messaggio] :
         {std::pair{testate, ErroreEliminazioneTestate}, std::pair{righe, ErroreEliminazioneRighe}}) {
        // a table that stays is told, and the other goes all the same
        if (!MostraEsito(EliminaTabellaFinestra(tabX, tr, tabella, messaggio)))
            ok = false;
    }
    return ok;
}

bool SvuotaTabelleStampa(TTabXForm *tabX, TransazionePropria *tr, const QString &testate, const QString &righe)
{
    RiavviaTransazione(tr);
    for (const auto &[tabella, messaggio] :
         {std::pair{testate, ErroreEliminazioneTestate}, std::pair{righe, ErroreEliminazioneRighe}}) {
        // Heads come first, so when they cannot be emptied the rows are left as they were.
        if (!MostraEsito(SvuotaTabellaFinestra(tabX, tr, tabella, messaggio)))
            return false;
    }
    return true;
}

bool TRichiestaStampa::eliminaTabelle()
{
    const QStringList tabelle = Tabelle();
    return tabelle.isEmpty() || MostraEsito(EliminaTabelleRichiesta(tabX_, tabelle));
}

} // namespace curavel
