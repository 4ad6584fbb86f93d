// The PDF copy of a printed document, kept once in a dated folder tree and
// registered among the external documents with a link to the document; and
// the values of the mail that sends a document's PDF.
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "document_data/TipiDocumento.h"
#include "document_output/OperazioniStampaFatture.h"
#include "document_output/StFattureForm.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

struct ArchivioTipo {
    const char *parola;       // the kind's word in the archive settings; null: never archived
    const char *collegamento; // TIPOCOLLEGAMENTO of the link
    const char *parolaMail;   // the kind's word in the mail settings
};

const ArchivioTipo archivi[] = {
    {"Fatture", "Fatture", "Fatture"},       {nullptr, nullptr, "PreFatture"},
    {"Fatture2", "Fatture 2", "Fatture2"},   {"Fatture3", "Fatture 3", "Fatture3"},
    {"FatturePro", "Fatture Pro", "FtProf"},
};

const QString SenzaBase = QStringLiteral("Attenzione: non è stato impostata una directory base per la generazione PDF");
const QString BaseInesistente =
    QStringLiteral("Attenzione: è stata impostata una directory base inesistente per la generazione PDF");
const QString ParzialeInesistente =
    QStringLiteral("Attenzione: è stata impostata una directory parziale inesistente per la generazione PDF");
const QString ErroreRegistrazione =
    QStringLiteral("Errore interno durante la storicizzazione del file PDF da generare. Elaborazione interrotta");

void avviso(const QString &testo) { MessageDlg(testo, TipoMsg::Warning, mbOK); }

} // namespace

bool TStFattureForm::AbilitaGeneraPDF(QString &percorso)
{
    percorso.clear();
    const ArchivioTipo &a = archivi[tipo_];
    TTabXForm *t = TabX();
    if (!a.parola || !Impostazione::Attiva(t, Chiave::AbilitaGenPDF, {QString::fromLatin1(a.parola)}))
        return false;

    const QString base = Impostazione::Testo(t, Chiave::DirBasePDF, {QString::fromLatin1(a.parola)});
    if (base.trimmed().isEmpty()) {
        avviso(SenzaBase);
        return false;
    }
    // the reads share the action's snapshot (the print tables were just filled
    // in it), so a registration costs one transaction of its own
    if (!Transazione2->InTransaction())
        Transazione2->StartTransaction();
    QString cartella;
    bool decodificata = false;
    try {
        decodificata = DataModule()->DecodificaPercorsoBase(base, cartella, Transazione2);
    } catch (const IBError &e) {
        // an identifier that is not a number names no base folder
        qWarning().noquote() << "Cartella base dei PDF non decodificata:" << e.Messaggio();
    }
    if (!decodificata || cartella.isEmpty() || !QFileInfo(cartella).isDir()) {
        avviso(BaseInesistente);
        return false;
    }
    const QString parziale = Impostazione::Testo(t, Chiave::DirParzPDF, {QString::fromLatin1(a.parola)});
    if (!parziale.isEmpty()) {
        cartella = ConSeparatore(cartella) + parziale;
        if (!QFileInfo(cartella).isDir()) {
            avviso(ParzialeInesistente);
            return false;
        }
    }

    QueryAux1->Close();
    const auto id = curavel::IdDocumento(id_);
    const DataENumero documento =
        DataENumeroDocumento(QueryAux1->Database(), QueryAux1->Transaction(), *d_, id ? *id : qint64(0));
    const QDate data = documento.data;
    const QString numero = documento.numero;
    // a document gone, undated or unnumbered has no place in the tree; its print refuses it
    if (!data.isValid() || numero.isEmpty() || numero.contains('/') || numero.contains('\\'))
        return false;

    // dated by the document, not by the day of printing
    for (const QString &parte : {data.toString(QStringLiteral("yyyy")), data.toString(QStringLiteral("MM")),
                                 data.toString(QStringLiteral("dd"))}) {
        cartella = ConSeparatore(cartella) + parte;
        if (!QDir().mkpath(cartella)) {
            avviso("Attenzione: impossibile creare la cartella " + cartella + " per la generazione PDF");
            return false;
        }
    }
    cartella = ConSeparatore(cartella);
    const QString nome = numero + ".pdf";
    // a document's copy is written once
    if (QFileInfo::exists(cartella + nome))
        return false;

    const CopiaPDF copia{base, cartella, nome, QString::fromLatin1(a.collegamento), id_};
    const auto nuovoId = [t] { return t->ValoreGeneratore(QStringLiteral("IDDOCESTERNICOUNTER")).toLongLong(); };
    try {
        try {
            RegistraCopiaPDF(t->IBDatabase1(), copia, t->GetNumUser(), nuovoId);
        } catch (const IBError &) {
            // another workstation registered the same file meanwhile: its row is found now
            RegistraCopiaPDF(t->IBDatabase1(), copia, t->GetNumUser(), nuovoId);
        }
    } catch (const IBError &) {
        MessageDlg(ErroreRegistrazione, TipoMsg::Error, mbOK);
        return false;
    }
    percorso = cartella + nome;
    return true;
}

TStFattureForm::ValoriMail TStFattureForm::ValoriMailDocumento()
{
    TTabXForm *t = TabX();
    const QStringList parola{QString::fromLatin1(archivi[tipo_].parolaMail)};
    ValoriMail v;
    v.Oggetto = Impostazione::Testo(t, Chiave::PDFTmpOggettoMail, parola);
    v.Corpo = Impostazione::Testo(t, Chiave::PDFTmpCorpoMail, parola);
    if (!indirizzoCliente_.trimmed().isEmpty()) {
        v.Indirizzi << indirizzoCliente_.trimmed();
        if (!indirizzoConoscenza_.trimmed().isEmpty())
            v.Indirizzi << indirizzoConoscenza_.trimmed();
    }
    v.UsaApplicativo = Impostazione::Testo(t, Chiave::AppInvioMail);
    const QString cartella = Impostazione::Testo(t, Chiave::PDFTmpDir, parola);
    const QString file = Impostazione::Testo(t, Chiave::PDFTmpFile, parola);
    if (!cartella.isEmpty()) {
        const QString c = ConSeparatore(cartella);
        // an absolute folder stands alone; any other lies under the temporary
        // folder, or under the account's own where that one is every account's:
        // one fixed name there would be in another account's way
        if (!Impostazione::CartellaRelativa(cartella))
            v.FileExport = c + file;
        else if (!file.isEmpty())
            v.FileExport = ConSeparatore(CartellaLavoroPropria(t->GetV(ChiaveContesto::TabTempDir))) + c + file;
        else
            v.FileExport = c;
    }
    return v;
}

} // namespace curavel
