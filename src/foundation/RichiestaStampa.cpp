#include "foundation/RichiestaStampa.h"

#include <QRegularExpression>
#include <stdexcept>

#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel {

namespace {

QString nomeColonna(const QString &definizione)
{
    return definizione.trimmed().section(QRegularExpression("\\s+"), 0, 0);
}

void errore(const QString &testo) { MessageDlg(testo, TipoMsg::Error, mbOK); }

} // namespace

TRichiestaStampa::TRichiestaStampa(TTabXForm *tabX) : tabX_(tabX) {}

QStringList TRichiestaStampa::Tabelle() const
{
    if (base_.isEmpty())
        return {};
    return TabellaUnica ? QStringList{base_} : QStringList{base_ + "_T", base_ + "_R"};
}

QString TRichiestaStampa::Richiesta() const
{
    ScritturaRVM s;
    s.Apri("RVMForm");
    s.Elemento("ParametroArchivio", QStringLiteral("Archivio Curavel"));
    s.Elemento("NomeReport", NomeFileReport.isEmpty()
                                 ? QString()
                                 : ConSeparatore(tabX_->GetV(ChiaveContesto::BinDir)) + "Report/" + NomeFileReport);
    s.Elemento("TitoloStampa", TitoloStampa);
    s.Elemento("PercorsoTemporaneo", tabX_->GetV(ChiaveContesto::TabTempDir));
    if (NascondiOpzioniPrint)
        s.Elemento("NascondiOpzioniPrint", 1);
    if (TabellaUnica)
        s.Elemento("SQLStampa", "SELECT * FROM " + TabellaSingola());
    else {
        s.Elemento("TabellaTestate", TabellaTestate());
        s.Elemento("TabellaRighe", TabellaRighe());
    }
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
    base_.clear();
    const bool ok = creaTabelle() && riempiTabelle() && chiama();
    // The tables go in every case, also when the print failed half-way.
    const bool eliminate = eliminaTabelle();
    return ok && eliminate;
}

bool TRichiestaStampa::EseguiSuTabelle(const QString &tabellaTestate, const QString &tabellaRighe)
{
    base_.clear();
    TabellaUnica = false;
    testateEsterne_ = tabellaTestate;
    righeEsterne_ = tabellaRighe;
    const bool ok = chiama();
    testateEsterne_.clear();
    righeEsterne_.clear();
    return ok;
}

bool TRichiestaStampa::creaTabelle()
{
    IBTransaction tr(nullptr, tabX_->IBDatabase1);
    try {
        base_ = "TMP_ST_USER" + QString::number(tabX_->GetNumUser()) + "_" + tabX_->ValoreGeneratore("PLEVONCOUNTER");
        auto crea = [&](const QString &tabella, const QStringList &chiave, const QStringList &colonne) {
            IBQuery q(nullptr, tabX_->IBDatabase1, &tr);
            QStringList definite;
            for (const QString &k : chiave)
                definite << k + " INTEGER NOT NULL";
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            CreaTabellaStampa(q, tabella, definite + colonne, chiave, QStringLiteral("_PK"));
            g.Conferma();
        };
        if (TabellaUnica)
            crea(base_, {}, ColonneRighe);
        else {
            crea(base_ + "_T", {"NPAGINA"}, ColonneTestate);
            crea(base_ + "_R", {"NPAGINA", "NRIGA"}, ColonneRighe);
        }
        return true;
    } catch (const IBError &) {
        errore("Errore interno durante la creazione delle tabelle di appoggio per la stampa");
        return false;
    }
}

bool TRichiestaStampa::riempiTabelle()
{
    IBTransaction tr(nullptr, tabX_->IBDatabase1);
    try {
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        // One prepared statement per table, reused for every row.
        auto inserisci = [&](const QString &tabella, const QStringList &chiave, const QStringList &colonne,
                             const QVariantList *singola) {
            QStringList nomi = chiave, valori;
            if (chiave.contains("NPAGINA"))
                valori << "1";
            if (chiave.contains("NRIGA"))
                valori << ":NRIGA";
            for (int i = 0; i < colonne.size(); ++i) {
                nomi << nomeColonna(colonne[i]);
                valori << ":P" + QString::number(i + 1);
            }
            IBQuery q(nullptr, tabX_->IBDatabase1, &tr);
            q.SQL = {"INSERT INTO " + tabella + " (" + nomi.join(',') + ")", "VALUES (" + valori.join(',') + ")"};
            auto riga = [&](const QVariantList &v, int n) {
                if (v.size() > colonne.size())
                    throw std::invalid_argument("troppi valori per " + tabella.toStdString());
                if (chiave.contains("NRIGA"))
                    q.SetParam("NRIGA", n);
                for (int i = 0; i < colonne.size(); ++i)
                    q.SetParam("P" + QString::number(i + 1), i < v.size() ? v[i] : QVariant());
                q.ExecSQL();
            };
            if (singola)
                riga(*singola, 1);
            else
                for (size_t n = 0; n < Righe.size(); ++n)
                    riga(Righe[n], int(n + 1));
        };
        if (TabellaUnica)
            inserisci(base_, {}, ColonneRighe, nullptr);
        else {
            inserisci(base_ + "_T", {"NPAGINA"}, ColonneTestate, &Testata);
            inserisci(base_ + "_R", {"NPAGINA", "NRIGA"}, ColonneRighe, nullptr);
        }
        g.Conferma();
        return true;
    } catch (const std::exception &) {
        errore("Errore interno durante il riversamento dati nelle tabelle di appoggio per la stampa");
        return false;
    }
}

bool TRichiestaStampa::chiama()
{
    prodotto_ = false;
    const QByteArray richiesta = Richiesta().toUtf8();
    for (int copia = 0; copia < Copie; ++copia) {
        LibreriaPerChiamata lib(QString::fromLatin1(LibreriaStampe));
        void *voce = lib.Funzione(ChiediProdotto ? "ShowPlevon11UniFormDEsito" : "ShowPlevon11UniFormD");
        if (!voce)
            return false;
        QByteArray testoErrore(4096, '\0');
        QString motivo;
        bool fallita = false;
        try {
            int uscita = 0;
            const int esito =
                ChiediProdotto
                    ? reinterpret_cast<FunzShowPlevon11UniFormDEsito>(voce)(tabX_->GetNumUser(), 0,
                                                                            richiesta.constData(), &uscita,
                                                                            testoErrore.data(), int(testoErrore.size()))
                    : reinterpret_cast<FunzShowPlevon11UniFormD>(voce)(tabX_->GetNumUser(), 0, richiesta.constData(),
                                                                       testoErrore.data(), int(testoErrore.size()));
            fallita = esito < 0;
            prodotto_ = prodotto_ || (!fallita && uscita == 1);
            motivo = QString::fromUtf8(testoErrore.constData());
        } catch (const std::exception &e) {
            fallita = true;
            motivo = QString::fromUtf8(e.what());
        } catch (...) {
            fallita = true;
        }
        if (fallita) {
            errore(DettaglioErrore ? "Errore nell'accesso alla DLL Plevon:\r\n" + motivo
                                   : QStringLiteral("Errore nell'accesso alla DLL Plevon"));
            return false;
        }
    }
    return true;
}

void CreaTabellaStampa(IBQuery &q, const QString &tabella, const QStringList &colonne, const QStringList &chiave,
                       const QString &nomeChiave)
{
    q.Close();
    q.ParamCheck = false;
    q.SQL = QStringList{"CREATE TABLE " + tabella + " ("};
    for (const QString &c : colonne)
        q.SQL << c + ",";
    if (chiave.isEmpty())
        q.SQL.last().chop(1);
    else
        q.SQL << "CONSTRAINT " + tabella + nomeChiave + " PRIMARY KEY (" + chiave.join(',') + ")";
    q.SQL << ")";
    q.ExecSQL();
}

void EliminaTabellaStampa(IBQuery &q, const QString &tabella)
{
    q.Close();
    q.SQL = {QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NOME")};
    q.SetParam(QStringLiteral("NOME"), tabella);
    q.Open();
    const bool esiste = !q.Eof();
    q.Close();
    if (!esiste)
        return;
    q.ParamCheck = false;
    q.SQL = {"DROP TABLE " + tabella};
    q.ExecSQL();
}

namespace {

const QString ErroreEliminazioneTestate =
    QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa");
const QString ErroreEliminazioneRighe =
    QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa");

} // namespace

bool EliminaTabelleStampa(TTabXForm *tabX, IBTransaction *tr, const QString &testate, const QString &righe)
{
    bool ok = true;
    {
        // what the caller's transaction holds is kept before the tables go
        GuardiaScrittura pendente(tr, GuardiaScrittura::Fine::Chiudendo);
        pendente.Conferma();
    }
    tr->StartTransaction();
    for (const auto &[tabella, messaggio] :
         {std::pair{testate, ErroreEliminazioneTestate}, std::pair{righe, ErroreEliminazioneRighe}}) {
        IBQuery q(nullptr, tabX->IBDatabase1, tr);
        try {
            GuardiaScrittura g(tr);
            EliminaTabellaStampa(q, tabella);
            g.Conferma();
        } catch (const IBError &) {
            MessageDlg(messaggio, TipoMsg::Error, mbOK);
            ok = false;
        }
    }
    return ok;
}

bool SvuotaTabelleStampa(TTabXForm *tabX, IBTransaction *tr, const QString &testate, const QString &righe)
{
    RiavviaTransazione(tr);
    for (const auto &[tabella, messaggio] :
         {std::pair{testate, ErroreEliminazioneTestate}, std::pair{righe, ErroreEliminazioneRighe}}) {
        IBQuery q(nullptr, tabX->IBDatabase1, tr);
        q.ParamCheck = false;
        q.SQL = {"DELETE FROM " + tabella};
        try {
            GuardiaScrittura g(tr);
            q.ExecSQL();
            g.Conferma();
        } catch (const IBError &) {
            MessageDlg(messaggio, TipoMsg::Error, mbOK);
            return false;
        }
    }
    return true;
}

bool TRichiestaStampa::eliminaTabelle()
{
    const QStringList tabelle = Tabelle();
    if (tabelle.isEmpty())
        return true;
    IBTransaction tr(nullptr, tabX_->IBDatabase1);
    try {
        for (const QString &t : tabelle) {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            {
                IBQuery q(nullptr, tabX_->IBDatabase1, &tr);
                EliminaTabellaStampa(q, t);
            }
            g.Conferma();
        }
        return true;
    } catch (const IBError &) {
        errore("Errore interno durante l'eliminazione delle tabelle di appoggio per la stampa");
        return false;
    }
}

} // namespace curavel
