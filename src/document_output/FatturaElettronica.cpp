/*
 * Gives a document its electronic invoice number and works out the path of its XML file, or passes
 * the document to a transfer, as a setting chooses. GestisciFTElettronica makes that choice, and
 * GeneraFTElettronica does the numbering. A number, once stored on the document, is reused by
 * later calls. A new one is drawn from a counter on another database connection, stored in a short
 * transaction and then read back, so the path follows what the document really holds.
 */
#include "document_output/FatturaElettronica.h"

#include <QDir>
#include <QFileInfo>

#include "document_data/ScrittureDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

// For code ABC and number 42 the name is ITABC_00042RVM.xml. Five digits are a minimum: 123456 is
// written whole, not cut.
QString ComponiNomeFileFTE(const QString &codiceFiscale, qint64 progressivo)
{
    return "IT" + codiceFiscale + "_" + QString::number(progressivo).rightJustified(5, QLatin1Char('0')) + "RVM.xml";
}

// Base folder, year and month: a document of 5 March 2024 goes to 2024/03/ under the base. Asking
// for the path also creates the missing folders.
QString TDataModuleFatturaElettronica::ComponiPercorsoFTE(int, const QString &base, const QDate &dataDocumento)
{
    // the accounting program names its folders the Windows way
    QString cartella = PercorsoParadox(base);
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    for (const QString &parte :
         {dataDocumento.toString(QStringLiteral("yyyy")), dataDocumento.toString(QStringLiteral("MM"))}) {
        // The year comes before the month because mkdir makes one level only and needs the parent
        // to exist.
        cartella += parte + QLatin1Char('/');
        // a folder that cannot be made shows when the file is written
        if (!QFileInfo(cartella).isDir())
            QDir().mkdir(cartella);
    }
    return cartella;
}

void TDataModuleFatturaElettronica::ExportFTE(int, const QString &, const QString &) {}

Esito TDataModuleFatturaElettronica::GestisciFTElettronica(int tipo, const QString &idDocumento, bool genera)
{
    // With no value set there is nothing to do, which counts as success, as do the modes and kinds
    // not handled below.
    const std::optional<int> numero = Impostazione::Intero(dm_->TabX(), Chiave::FTE_GenFTElettronica);
    if (!numero)
        return true;
    const int modo = *numero;
    // In mode 1 genera decides whether anything happens; the transfer of modes 2 and 3 does not
    // look at it. Exceptions from the numbering are not caught here and reach the caller.
    if (modo == 1) {
        QString file;
        if (genera)
            return GeneraFTElettronica(tipo, idDocumento, file);
    } else if ((modo == 2 || modo == 3) && (tipo == TipoFattura || tipo == TipoFattura2)) {
        // a refused transfer is told and the output goes on
        try {
            TrasferisciInQuarlo(tipo, idDocumento);
        } catch (const std::exception &e) {
            return Esito::Errore(QString::fromUtf8(e.what()));
        }
    }
    return true;
}

Esito TDataModuleFatturaElettronica::GeneraFTElettronica(int tipo, const QString &idDocumento, QString &file)
{
    // Emptied first, so that a refusal leaves no path from an earlier call in the caller's
    // variable.
    file.clear();
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> id = IdDocumento(idDocumento);
    if (!d || !id)
        return false;
    // The settings are checked before a number is drawn, so a wrong configuration uses none up.
    // The base folder must already exist, since only the levels below it are created.
    const QString base = Impostazione::Testo(dm_->TabX(), Chiave::FTE_Percorso);
    if (base.trimmed().isEmpty())
        return Esito::Avviso(
            QStringLiteral("Attenzione: il percorso per l'export delle fatture elettroniche non è configurato"));
    if (!QFileInfo(PercorsoParadox(base)).isDir())
        return Esito::Avviso(
            QStringLiteral("Attenzione: il percorso configurato per l'export delle fatture elettroniche non è stato "
                           "trovato"));
    const QString codiceFiscale = Impostazione::Testo(dm_->TabX(), Chiave::FTE_CFCedente).trimmed();
    if (codiceFiscale.isEmpty())
        return Esito::Avviso(QStringLiteral("Attenzione: il codice fiscale della ditta (cedente) non è configurato"));
    // the code becomes part of a file name: nothing that would lead elsewhere
    if (codiceFiscale.contains(QLatin1Char('/')) || codiceFiscale.contains(QLatin1Char('\\')) ||
        codiceFiscale.contains(QLatin1String("..")))
        return Esito::Avviso(QStringLiteral("Attenzione: il codice fiscale della ditta (cedente) non è valido: ") +
                             codiceFiscale);

    TTabXForm *t = dm_->TabX();
    // Returns -1 when the document does not exist, 0 when it has no number yet, otherwise its
    // number, and fills in the date. Each call opens a new LetturaIsolata, which lets the second
    // call see what was committed after the first.
    auto leggi = [&](QDate &data) -> qint64 {
        LetturaIsolata lettura(t->IBDatabase1());
        IBQuery &q = lettura.Query();
        q.SQL = {"SELECT DATAFATTURA, COALESCE(PROGRESSIVOFTELETTRONICA,0) AS PROGRESSIVO FROM " + d->Testata() +
                 " WHERE ID=:ID"};
        q.SetParam(QStringLiteral("ID"), *id);
        q.Open();
        qint64 p = -1;
        if (!q.Eof()) {
            data = q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate();
            p = q.FieldByName(QStringLiteral("PROGRESSIVO")).AsInt64();
        }
        q.Close();
        return p;
    };
    QDate data;
    qint64 progressivo = leggi(data);
    if (progressivo < 0)
        return false;
    // Already numbered: no new number is drawn. The path is built from the present date and
    // settings, so a document moved to another month is looked for in that month's folder.
    if (progressivo > 0) {
        file = ComponiPercorsoFTE(tipo, base, data) + ComponiNomeFileFTE(codiceFiscale, progressivo);
        if (!QFileInfo::exists(file))
            ExportFTE(tipo, idDocumento, file);
        return true;
    }

    // in a transaction of its own, ended at once: none stays open on the accounting archive
    const qint64 nuovo =
        LetturaIsolata(t->IBDatabase5())
            .Apri({QStringLiteral("SELECT GEN_ID(PROGRESSIVOFTELETTRONICACOUNTER,1) AS PROGRESSIVO FROM RDB$DATABASE")})
            .FieldByName(QStringLiteral("PROGRESSIVO"))
            .AsInt64();
    // Runs, when set, between drawing the number and storing it, the gap in which another
    // workstation can store its own first.
    if (TraIPassi)
        TraIPassi();
    {
        // the first number stored stays: an output of the same document from
        // another workstation in between keeps its own, and this one uses it
        TransazionePropria tr(nullptr, t->IBDatabase1());
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        (void)ScriviProgressivoFTE(&tr, *d, *id, nuovo);
        // Has to come before the second leggi, which reads in a separate transaction and would not
        // see an uncommitted number.
        g.Conferma();
    }
    // The stored number counts, not nuovo: if this call drew 8 while another stored 7, the file
    // takes 7 and 8 stays unused, since a generator does not go back.
    progressivo = leggi(data);
    // Covers a document deleted in the meantime (-1) and one still without a number (0).
    if (progressivo <= 0)
        return false;
    file = ComponiPercorsoFTE(tipo, base, data) + ComponiNomeFileFTE(codiceFiscale, progressivo);
    ExportFTE(tipo, idDocumento, file);
    return true;
}

} // namespace curavel
