/*
 * Carries out the export command of the two query windows: shows the dialog, calls the writer of
 * the chosen format and tells the outcome. The Firebird window tries EsportaNuovo first and, if
 * that throws, falls back on EsportaVecchio, which exports text from the grid. The Paradox window
 * has a single attempt, with one Alterazioni filled by the writer and read by the end message. A
 * lost server is not told here but thrown on to the window's command wrapper.
 * InstallaStrumentiEsporta must run before the command can reach any of this.
 */
#include "query/EsportaQuery.h"

#include <QDir>
#include <QProcess>

#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/EsportaFormati.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel {

using namespace esporta;

namespace {

// ---- the Firebird window's new export ---------------------------------------------------

ScelteEsporta dialogo(TIBLQueryForm &f)
{
    // The dialog lives only as long as this function, so its choices are copied into a plain
    // structure that outlives it.
    TQIBEspForm d(&f, &f, f.Impostazioni().Ditta, f.Impostazioni().CartellaLavoro);
    ExecModal(&d);
    ScelteEsporta s;
    s.esito = d.Esito;
    s.percorso = d.PercorsoFile;
    s.cartella = d.Cartella;
    s.nome = d.NomeFile;
    s.preimpostato = d.Preimpostato;
    s.tipo = d.TipoExport;
    s.tag = d.Tag;
    s.separatore = d.Separatore;
    // The dialog gives this choice as text; anything but exactly "Si" counts as no.
    s.memo = d.MemoEstesi == QStringLiteral("Si");
    s.rtf = d.RTFInChiaro;
    s.fissa = d.LunghezzaFissa;
    s.noIntestazioni = d.NoIntestazioni;
    return s;
}

// Opens the exported file in the program the user has configured; with none set, it says so and
// leaves the file unopened.
void apriExcel(TQueryForm &f, const QString &file)
{
    const QString programma = LeggiChiaveEsporta(f, ChiaviEsporta::ProgrammaRiferimentoExcel);
    if (programma.isEmpty()) {
        MessageDlg(MsgParametroExcel, TipoMsg::Error, mbOK, &f);
        return;
    }
    // the program itself, the file its one argument: no shell in between
    QProcess::startDetached(PercorsoLocale(programma), {PercorsoLocale(file)});
}

void EsportaNuovo(TIBLQueryForm &f)
{
    const ScelteEsporta s = dialogo(f);
    // Two results go on: mrOk exports, 8 exports and then opens the file with apriExcel at the
    // end. Any other leaves without writing.
    if (s.esito != mrOk && s.esito != 8)
        return;
    if (s.tipo == QStringLiteral("Testo")) {
        EsportaTestoFirebird(f, s);
    } else if (s.tipo == QStringLiteral("IB")) {
        // the end is said only of rows written
        if (CreaCopiaTabellaExport(f, s.nome) && s.esito == mrOk)
            MessageDlg(MsgExportIBTerminato, TipoMsg::Information, mbOK, &f);
    } else {
        // Every type other than "Testo" and "IB" ends here; only "ExcelX" sets the last argument.
        // A failure has already been told by the callee, so the result is not looked at.
        EsportaExcelFirebird(f, s, s.tipo == QStringLiteral("ExcelX"));
    }
    if (s.esito == 8)
        apriExcel(f, s.percorso);
}

// The older text export, over the answer grid.
void EsportaVecchio(TIBLQueryForm &f)
{
    // The dialog is shown again: the choices made for the failed attempt are not carried over.
    // This path writes text only, so another type ends it.
    const ScelteEsporta s = dialogo(f);
    if ((s.esito != mrOk && s.esito != 8) || s.tipo != QStringLiteral("Testo"))
        return;
    EsportaTestoGriglia(f, s);
}

// An export that failed: why, and (`ripiego`) that the older text export follows.
void diciNonRiuscita(QWidget *f, const QString &motivo, bool ripiego)
{
    MessageDlg(MsgEsportazioneNonRiuscita + QStringLiteral("\r\n") + motivo +
                   (ripiego ? QStringLiteral("\r\n\r\n") + MsgSegueEsportazioneGriglia : QString()),
               TipoMsg::Error, mbOK, f);
}

void preparaCartella(const QString &cartella)
{
    // Creation is asked for only when the folder is missing, so an existing one is left alone.
    if (!QDir(cartella).exists())
        CreaDirectoryCorrente(cartella);
}

} // namespace

// ---- the windows' commands -------------------------------------------------------------------

void EsportaFirebird(TIBLQueryForm &f)
{
    // the older export runs when the new one fails, once the user was told why
    try {
        // Returning straight after success keeps the older export for failures: the code below the
        // handlers is reached only when one of them has finished. RifiutoEsportazione is caught
        // before std::exception, from which it derives; otherwise its reason would be told twice.
        EsportaNuovo(f);
        return;
    } catch (const RifiutoEsportazione &) {
        // told already
    } catch (const IBError &e) {
        // Without the server the older export is not tried; the rethrow leaves the function and
        // skips the handlers beside this one.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        diciNonRiuscita(&f, e.Messaggio(), true);
    } catch (const std::exception &e) {
        diciNonRiuscita(&f, QString::fromUtf8(e.what()), true);
    }
    try {
        EsportaVecchio(f);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        // False here, because no further export follows this one.
        diciNonRiuscita(&f, e.Messaggio(), false);
    } catch (const std::exception &e) {
        diciNonRiuscita(&f, QString::fromUtf8(e.what()), false);
    }
}

// Passes no Alterazioni and catches nothing: changes made to the values are not collected, and a
// failure reaches the caller as an exception.
void ExportQuerySuFileExcel(TQueryForm &f, const QString &file) { EsportaXlsxRisposta(f, file, nullptr); }

void EsportaParadox(TQelQueryForm &f)
{
    TQEsportaForm d(&f, f.Impostazioni().Ditta, f.Impostazioni().NomeTabella);
    ExecModal(&d);
    if (d.Esito != mrOk)
        return;
    const QString percorso = PercorsoLocale(d.PercorsoFile);
    // One object per export: the writer fills it and fine reads it afterwards. A writer that
    // throws skips fine, so the end message appears only after a complete export.
    Alterazioni alterazioni;
    try {
        switch (d.Tipo) {
        case 0:
            EsportaTestoParadox(f, percorso, d.Separatore, d.LunghezzaFissa, d.MemoEstesi, alterazioni);
            fine(&f, alterazioni, MsgFineEsportazione(MsgExportFileTerminato, percorso));
            break;
        case 1:
            // For the two table formats the folder is made first, since EsportaTabellaDBF, for
            // one, puts its temporary folder beside the target and could not do so in a missing
            // one.
            preparaCartella(PercorsoLocale(d.Cartella));
            EsportaTabellaParadox(f, percorso, alterazioni);
            fine(&f, alterazioni, MsgFineEsportazione(MsgExportParadoxTerminato, percorso));
            break;
        case 2:
            preparaCartella(PercorsoLocale(d.Cartella));
            EsportaTabellaDBF(f, percorso, alterazioni);
            fine(&f, alterazioni, MsgFineEsportazione(MsgExportDBFTerminato, percorso));
            break;
        default:
            EsportaXlsxRisposta(f, percorso, &alterazioni);
            fine(&f, alterazioni, MsgFineEsportazione(MsgExportExcelTerminato, percorso));
            break;
        }
    } catch (const RifiutoDBF &e) {
        // Must stay ahead of the std::exception handler, being derived from it. It is shown as a
        // warning, since a value was refused before any file was made.
        MessageDlg(QString::fromUtf8(e.what()), TipoMsg::Warning, mbOK, &f);
    } catch (const IBError &) {
        // Unlike EsportaFirebird, which rethrows only a lost server, this passes on every IBError.
        throw; // the window's command wrapper says it
    } catch (const std::exception &e) {
        // no older export here: the reason ends it
        diciNonRiuscita(&f, QString::fromUtf8(e.what()), false);
    }
}

void InstallaStrumentiEsporta()
{
    // One entry serves both windows: the actual type of the form picks the command, and a form of
    // neither type does nothing.
    TQueryForm::Strumenti()[IdStrumento::Esporta] = [](TQueryForm &f) {
        if (auto *fb = dynamic_cast<TIBLQueryForm *>(&f))
            EsportaFirebird(*fb);
        else if (auto *px = dynamic_cast<TQelQueryForm *>(&f))
            EsportaParadox(*px);
    };
}

} // namespace curavel
