// The PDF copy of a printed document, kept once in a dated folder tree and
// registered among the external documents with a link to the document; and
// the values of the mail that sends a document's PDF.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "document_data/TipiDocumento.h"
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

// The file's row (found by folder and name, so that a same-numbered document
// of another folder keeps its own) created or time-stamped, and its link to
// the document made once; all in one transaction.
void registra(TTabXForm *t, const QString &base, const QString &cartella, const QString &nome, const QString &tipo,
              const QString &documento)
{
    IBDatabase *db = t->IBDatabase1;
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    tr.StartTransaction();
    try {
        q.SQL = {QStringLiteral("SELECT ID FROM DOCESTERNI"),
                 QStringLiteral("WHERE PERCORSOPARZIALE=:CARTELLA AND NOMEFILE=:NOME")};
        q.SetParam(QStringLiteral("CARTELLA"), cartella);
        q.SetParam(QStringLiteral("NOME"), nome);
        q.Open();
        const bool esiste = !q.Eof();
        qint64 id = esiste ? q.Fields(0).AsInt64() : 0;
        q.Close();
        const QDateTime adesso = QDateTime::currentDateTime();
        if (!esiste) {
            id = t->ValoreGeneratore(QStringLiteral("IDDOCESTERNICOUNTER")).toLongLong();
            q.SQL = {QStringLiteral("INSERT INTO DOCESTERNI(ID,PERCORSOBASE,"),
                     QStringLiteral("PERCORSOPARZIALE,NOMEFILE,DATAORAINSERIMENTO,"),
                     QStringLiteral("OPERATOREINSERIMENTO,TIPO) VALUES("),
                     QStringLiteral(":ID,:BASE,:CARTELLA,:NOME,:ADESSO,:UTENTE,2)")};
            q.SetParam(QStringLiteral("ID"), id);
            q.SetParam(QStringLiteral("BASE"), base);
            q.SetParam(QStringLiteral("CARTELLA"), cartella);
            q.SetParam(QStringLiteral("NOME"), nome);
            q.SetParam(QStringLiteral("ADESSO"), adesso);
            q.SetParam(QStringLiteral("UTENTE"), t->GetNumUser());
            q.ExecSQL();
        } else {
            q.SQL = {QStringLiteral("UPDATE DOCESTERNI SET"), QStringLiteral("DATAORAULTIMOAGGIORNAMENTO=:ADESSO,"),
                     QStringLiteral("OPERATOREAGGIORNAMENTO=:UTENTE"), QStringLiteral("WHERE ID=:ID")};
            q.SetParam(QStringLiteral("ADESSO"), adesso);
            q.SetParam(QStringLiteral("UTENTE"), t->GetNumUser());
            q.SetParam(QStringLiteral("ID"), id);
            q.ExecSQL();
        }
        // the next line number among the file's links, for a document not yet linked
        q.SQL = {QStringLiteral("INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,"),
                 QStringLiteral("TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO)"),
                 QStringLiteral("SELECT GEN_ID(IDDOCESTERNICOLLCOUNTER,1),CAST(:FILE AS INTEGER),"),
                 QStringLiteral("(SELECT COALESCE(MAX(NRIGA),0)+1 FROM DOCESTERNICOLL WHERE IDDOCESTERNO=:FILE),"),
                 QStringLiteral("CAST(:TIPO AS VARCHAR(20)),CAST(:DOCUMENTO AS VARCHAR(40)) FROM RDB$DATABASE"),
                 QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM DOCESTERNICOLL"),
                 QStringLiteral("WHERE IDDOCESTERNO=:FILE AND RIFCOLLEGAMENTO=:DOCUMENTO)")};
        q.SetParam(QStringLiteral("FILE"), id);
        q.SetParam(QStringLiteral("TIPO"), tipo);
        q.SetParam(QStringLiteral("DOCUMENTO"), documento);
        q.ExecSQL();
        tr.Commit();
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
}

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
    } catch (const IBError &) {
        // an identifier that is not a number names no base folder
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
    QueryAux1->SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA"), "FROM " + d_->Testata(),
                      QStringLiteral("WHERE ID=:ID")};
    const auto id = curavel::IdDocumento(id_);
    QueryAux1->SetParam(QStringLiteral("ID"), id ? *id : qint64(0));
    QueryAux1->Open();
    const QDate data = QueryAux1->Eof() ? QDate() : QueryAux1->Fields(0).AsDate();
    const QString numero = QueryAux1->Eof() ? QString() : QueryAux1->Fields(1).AsString().trimmed();
    QueryAux1->Close();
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

    try {
        try {
            registra(t, base, cartella, nome, QString::fromLatin1(a.collegamento), id_);
        } catch (const IBError &) {
            // another workstation registered the same file meanwhile: its row is found now
            registra(t, base, cartella, nome, QString::fromLatin1(a.collegamento), id_);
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
        // an absolute folder stands alone; any other lies under the temporary folder
        if (!Impostazione::CartellaRelativa(cartella))
            v.FileExport = c + file;
        else if (!file.isEmpty())
            v.FileExport = t->GetV(ChiaveContesto::TabTempDir) + c + file;
        else
            v.FileExport = c;
    }
    return v;
}

} // namespace curavel
