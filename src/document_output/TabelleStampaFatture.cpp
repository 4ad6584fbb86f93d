// The invoice print tables of TStFattureForm: made with the columns the
// report projects read by name, filled in the normal layout or in the basic
// mode's layout of service groups (OperazioniStampaFatture.h), emptied and
// dropped.
#include <QCheckBox>
#include <QSpinBox>

#include "document_data/TipiDocumento.h"
#include "document_output/OperazioniStampaFatture.h"
#include "document_output/StFattureForm.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreRiversamento =
    QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");
const QString ErrorePopolamento = QStringLiteral("Errore interno durante il popolamento della tabella di stampa:\r");
const QString DocumentoCancellato = MessaggiEditazione::Cancellato;

QStringList colonneTestateNormale(bool professionista)
{
    return {QStringLiteral("NPAGINA SMALLINT NOT NULL PRIMARY KEY"),
            QStringLiteral("FLAG1 DECIMAL(15,2)"),
            QStringLiteral("FLAG2 SMALLINT"),
            QStringLiteral("TOTALEFATTURA DECIMAL(15,2)"),
            professionista ? QStringLiteral("NFTPROF VARCHAR(12)") : QStringLiteral("PAGAMENTO SMALLINT"),
            QStringLiteral("DATAFATTURA DATE"),
            QStringLiteral("NFATTURA VARCHAR(12)"),
            QStringLiteral("TIPOIVA SMALLINT"),
            QStringLiteral("IMPONIBILE1 DECIMAL(15,2)"),
            QStringLiteral("ALIQUOTA1 DECIMAL(15,2)"),
            QStringLiteral("IMPOSTA1 DECIMAL(15,2)"),
            QStringLiteral("IMPONIBILE2 DECIMAL(15,2)"),
            QStringLiteral("ALIQUOTA2 DECIMAL(15,2)"),
            QStringLiteral("IMPOSTA2 DECIMAL(15,2)"),
            QStringLiteral("IMPONIBILE3 DECIMAL(15,2)"),
            QStringLiteral("ALIQUOTA3 DECIMAL(15,2)"),
            QStringLiteral("IMPOSTA3 DECIMAL(15,2)"),
            QStringLiteral("TOTALEIMPORTI DECIMAL(15,2)"),
            QStringLiteral("PERCIVA DECIMAL(15,2)"),
            QStringLiteral("IMPORTOIVA DECIMAL(15,2)"),
            QStringLiteral("RAGSOCCLIENTE VARCHAR(64)"),
            QStringLiteral("INDIRIZZO VARCHAR(32)"),
            QStringLiteral("CITTA VARCHAR(78)"),
            QStringLiteral("CFPI VARCHAR(28)"),
            QStringLiteral("DATANASCITA DATE"),
            QStringLiteral("LUOGONASCITA VARCHAR(32)"),
            QStringLiteral("CITTARESIDENZA VARCHAR(32)"),
            QStringLiteral("TITOLO VARCHAR(5)"),
            QStringLiteral("RAGSOC VARCHAR(64)"),
            QStringLiteral("SPECIALITA VARCHAR(70)"),
            QStringLiteral("INDIRIZZOPROF VARCHAR(32)"),
            QStringLiteral("CITTAPROF VARCHAR(32)"),
            QStringLiteral("CF VARCHAR(16)"),
            QStringLiteral("PI VARCHAR(11)"),
            QStringLiteral("TITOLO1 VARCHAR(64)"),
            QStringLiteral("DATIDITTA VARCHAR(2)"),
            QStringLiteral("RAGSOCDITTA VARCHAR(64)"),
            QStringLiteral("INDIRIZZODITTA VARCHAR(32)"),
            QStringLiteral("CAPDITTA VARCHAR(5)"),
            QStringLiteral("CITTADITTA VARCHAR(32)"),
            QStringLiteral("PROVINCIADITTA VARCHAR(2)"),
            QStringLiteral("PIDITTA VARCHAR(11)"),
            QStringLiteral("BOLLOVIRTUALE SMALLINT"),
            QStringLiteral("TIPODOCUMENTO VARCHAR(12)"),
            QStringLiteral("INIBIZIONEBOLLO SMALLINT")};
}

const QStringList ColonneRigheNormale = {
    QStringLiteral("NPAGINA INTEGER NOT NULL"),      QStringLiteral("NRIGA SMALLINT NOT NULL"),
    QStringLiteral("QUANTITA DECIMAL(15,2)"),        QStringLiteral("DESCRIZIONE VARCHAR(50)"),
    QStringLiteral("PREZZOUNITARIO DECIMAL(15,2)"),  QStringLiteral("IMPORTO DECIMAL(15,2)"),
    QStringLiteral("CODICEPRESTAZIONE VARCHAR(10)"), QStringLiteral("PERCENTUALE DECIMAL(15,2)"),
    QStringLiteral("ALIQUOTAIVA DECIMAL(15,2)"),     QStringLiteral("PRIMARY KEY (NPAGINA,NRIGA)")};

const QStringList ColonneTestateBasic = {
    QStringLiteral("NPAGINA SMALLINT NOT NULL PRIMARY KEY"), QStringLiteral("DATAFATTURA DATE"),
    QStringLiteral("NFATTURA VARCHAR(12)"), QStringLiteral("RAGSOC VARCHAR(64)"),
    QStringLiteral("INDIRIZZO VARCHAR(32)"), QStringLiteral("CAP VARCHAR(6)"), QStringLiteral("CITTA VARCHAR(32)"),
    QStringLiteral("PROVINCIA VARCHAR(4)"), QStringLiteral("TOTALEFATTURA DECIMAL(15,2)"),
    QStringLiteral("DURATAPIANO INTEGER"), QStringLiteral("PERIODCONTROLLI INTEGER"),
    QStringLiteral("TOTURGENTE DECIMAL(15,2)"), QStringLiteral("TIPOPAGINA INTEGER"),
    // the closing page's services and stamp, which make up the total
    QStringLiteral("TOTALEIMPORTI DECIMAL(15,2)"), QStringLiteral("FLAG1 DECIMAL(15,2)")};

const QStringList ColonneRigheBasic = {
    QStringLiteral("NPAGINA INTEGER NOT NULL"),   QStringLiteral("NRIGA SMALLINT NOT NULL"),
    QStringLiteral("QUANTITA DECIMAL(15,2)"),     QStringLiteral("DESCRIZIONE VARCHAR(50)"),
    QStringLiteral("IMPORTO DECIMAL(15,2)"),      QStringLiteral("DENTE VARCHAR(3)"),
    QStringLiteral("URGENTE SMALLINT"),           QStringLiteral("TIPORIGA SMALLINT"),
    QStringLiteral("PRIMARY KEY (NPAGINA,NRIGA)")};

QStringList creazione(const QString &tabella, const QStringList &colonne)
{
    QStringList sql{"CREATE TABLE " + tabella + " ("};
    for (int i = 0; i < colonne.size(); ++i)
        sql << colonne[i] + (i + 1 < colonne.size() ? QStringLiteral(",") : QString());
    sql << QStringLiteral(")");
    return sql;
}

} // namespace

bool TStFattureForm::EliminaTabelle()
{
    return EliminaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

void TStFattureForm::CreaTabelle()
{
    const QStringList testate = basic_ ? ColonneTestateBasic : colonneTestateNormale(tipo_ == TipoFatturaProf);
    const QStringList righe = basic_ ? ColonneRigheBasic : ColonneRigheNormale;
    if (!Transazione2->InTransaction())
        Transazione2->StartTransaction();
    IBQuery q(nullptr, TabX()->IBDatabase1, Transazione2);
    q.ParamCheck = false;
    const std::pair<QStringList, QString> tabelle[] = {
        {creazione(tabellaTestate_, testate),
         QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa:\r")},
        {creazione(tabellaRighe_, righe),
         QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa:\r")}};
    for (const auto &[sql, messaggio] : tabelle) {
        q.SQL = sql;
        try {
            q.ExecSQL();
        } catch (const IBError &e) {
            MessageDlg(messaggio + e.Messaggio(), TipoMsg::Error, mbOK);
            if (Transazione2->InTransaction())
                Transazione2->Rollback();
            return;
        }
    }
    Transazione2->Commit();
}

bool TStFattureForm::PopolaTabelle()
{
    // a fresh snapshot: the document as it stands now
    riavvia();
    return basic_ ? PopolaTabelleBasic() : PopolaTabelleNormale();
}

bool TStFattureForm::SvuotaTabelle()
{
    return SvuotaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

// ---------------------------------------------------------------- layouts

bool TStFattureForm::PopolaTabelleNormale()
{
    TTabXForm *t = TabX();
    const auto id = curavel::IdDocumento(id_);
    const DatiDittaStampa ditta{CheckDatiDitta->isChecked(),
                                Impostazione::Testo(t, Chiave::RagSocDitta),
                                Impostazione::Testo(t, Chiave::IndirizzoDitta),
                                Impostazione::Testo(t, Chiave::CapDitta),
                                Impostazione::Testo(t, Chiave::CittaDitta),
                                Impostazione::Testo(t, Chiave::ProvinciaDitta),
                                Impostazione::Testo(t, Chiave::PartitaIVADitta)};
    try {
        GuardiaScrittura g(Transazione2);
        // the document first: one deleted meanwhile writes nothing
        if (!PopolaStampaNormale(t->IBDatabase1, Transazione2, *d_, id ? *id : qint64(0),
                                 {tabellaTestate_, tabellaRighe_}, EditRighePerPag->value(), ditta)) {
            Transazione2->Rollback();
            MessageDlg(DocumentoCancellato, TipoMsg::Warning, mbOK);
            return false;
        }
        g.Conferma();
        return true;
    } catch (const IBError &) {
        MessageDlg(ErroreRiversamento, TipoMsg::Error, mbOK);
        return false;
    }
}

bool TStFattureForm::PopolaTabelleBasic()
{
    const auto id = curavel::IdDocumento(id_);
    try {
        GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
        if (!PopolaStampaBasic(TabX()->IBDatabase1, Transazione2, *d_, id ? *id : qint64(0),
                               {tabellaTestate_, tabellaRighe_}, EditRighePerPag->value())) {
            g.Annulla();
            MessageDlg(DocumentoCancellato, TipoMsg::Warning, mbOK);
            return false;
        }
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        MessageDlg(ErrorePopolamento + e.Messaggio(), TipoMsg::Error, mbOK);
        return false;
    }
}

} // namespace curavel
