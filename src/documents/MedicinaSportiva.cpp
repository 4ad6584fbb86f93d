#include "documents/MedicinaSportiva.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <memory>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "document_output/StFattureForm.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/StampaConCopie.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

const QString ErroreCompletamento =
    QStringLiteral("Errore interno durante il completamento della fattura con i dati della visita");

// The host's numbers as the shortest decimal text, then exactly as amounts.
std::optional<Importo> importoDi(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    return Importo::DaTesto(QString::number(v, 'f', QLocale::FloatingPointShortest).replace('.', ','));
}

class Visita {
public:
    Visita(TDataModuleCuravelF *dm, int tipo) : dm_(dm), tipo_(tipo), d_(*Descrittore(tipo)) {}

    bool Controlla(const QString &professionista, const QString &cliente, const QString &prestazione,
                   const std::optional<Importo> &importo, const std::optional<Importo> &percentuale)
    {
        if (professionista.isEmpty() || !dm_->VerificaEsistenza(Blocco::Profess, {professionista}))
            return avviso("Attenzione: impostato un codice professionista inesistente");
        if (cliente.isEmpty() || !dm_->VerificaEsistenza(Blocco::Clienti, {cliente}))
            return avviso("Attenzione: il cliente inserito è inesistente");
        if (!prestazione.isEmpty() && !dm_->VerificaEsistenza(Blocco::Prestaz, {professionista, prestazione}))
            return avviso("Attenzione: impostata una prestazione inesistente per il professionista");
        if (!importo || !percentuale)
            return avviso("Attenzione: importo o percentuale della visita non validi");
        return true;
    }

    bool Inserisci(QString &id, const QString &professionista)
    {
        auto &doc = Documenti(dm_);
        const EsitoDocumento inserito = tipo_ == TipoFatturaProf
                                            ? doc.InserisciFatturaProf(id, professionista, doc.Oggi(), 0)
                                            : doc.InserisciFattura(id, 0, doc.Oggi());
        MostraSegnalazione(inserito.Messaggio());
        return bool(inserito);
    }

    bool Completa(qint64 id, int pagamento, const QString &professionista, const QString &cliente,
                  const QString &prestazione)
    {
        return scrivi([&](IBQuery &q) {
            q.SQL = {"UPDATE " + d_.Testata() + " SET"};
            // a professional's invoice has its professional from the insertion
            if (tipo_ != TipoFatturaProf)
                q.SQL << QStringLiteral("CODICEPROFESSIONISTA=:PROFESSIONISTA,");
            q.SQL << QStringLiteral("CODICECLIENTE=:CLIENTE,") << QStringLiteral("CODICEPRESTAZIONE=:PRESTAZIONE,")
                  << QStringLiteral("PAGAMENTO=:PAGAMENTO") << QStringLiteral("WHERE ID=:ID");
            if (tipo_ != TipoFatturaProf)
                q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
            q.SetParam(QStringLiteral("CLIENTE"), cliente);
            q.SetParam(QStringLiteral("PRESTAZIONE"), TestoONull(prestazione));
            q.SetParam(QStringLiteral("PAGAMENTO"), pagamento);
            q.SetParam(QStringLiteral("ID"), id);
            q.ExecSQL();
            return q.RowsAffected() == 1;
        });
    }

    bool Riga(qint64 id, const QString &descrizione, Importo importo, const QString &prestazione, Importo percentuale)
    {
        return scrivi([&](IBQuery &q) {
            q.SQL = {
                "INSERT INTO " + d_.Righe() + "(", QStringLiteral("IDFATTURA,NRIGA,QUANTITA,"),
                QStringLiteral("DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"),
                QStringLiteral("PERCENTUALE) VALUES(:ID,1,1,:DESCRIZIONE,:PREZZO,:IMPORTO,:PRESTAZIONE,:PERCENTUALE)")};
            q.SetParam(QStringLiteral("ID"), id);
            q.SetParam(QStringLiteral("DESCRIZIONE"), descrizione);
            q.SetParam(QStringLiteral("PREZZO"), importo);
            q.SetParam(QStringLiteral("IMPORTO"), importo);
            q.SetParam(QStringLiteral("PRESTAZIONE"), TestoONull(prestazione));
            q.SetParam(QStringLiteral("PERCENTUALE"), percentuale);
            q.ExecSQL();
            return true;
        });
    }

    // The incomplete document goes with its rows; when it cannot, the operator
    // is told which one to remove.
    void Rimuovi(qint64 id)
    {
        QString numero;
        const bool rimosso = scrivi([&](IBQuery &q) {
            q.SQL = {"SELECT NFATTURA FROM " + d_.Testata() + " WHERE ID=:ID"};
            q.SetParam(QStringLiteral("ID"), id);
            q.Open();
            numero = q.Eof() ? QString() : q.Fields(0).AsString();
            q.Close();
            q.SQL = {"DELETE FROM " + d_.Righe() + " WHERE IDFATTURA=:ID"};
            q.SetParam(QStringLiteral("ID"), id);
            q.ExecSQL();
            q.SQL = {"DELETE FROM " + d_.Testata() + " WHERE ID=:ID"};
            q.SetParam(QStringLiteral("ID"), id);
            q.ExecSQL();
            return true;
        });
        if (!rimosso)
            MessageDlg("Errore interno: cancellare manualmente il documento incompleto con ID " + QString::number(id) +
                           (numero.isEmpty() ? QString() : " (numero " + numero + ")"),
                       TipoMsg::Error, mbOK);
    }

private:
    bool avviso(const QString &testo)
    {
        MessageDlg(testo, TipoMsg::Warning, mbOK);
        return false;
    }
    // One write on the archive's default transaction, where the data
    // module's routines that follow will read it; false, rolled back, when it
    // fails or touches nothing.
    template <class F>
    bool scrivi(F &&f)
    {
        TTabXForm *t = dm_->TabX();
        IBTransaction *tr = t->IBTransaction1;
        IBQuery q(nullptr, t->IBDatabase1, tr);
        try {
            GuardiaScrittura g(tr);
            if (!f(q)) {
                g.Annulla();
                return false;
            }
            g.Conferma();
            return true;
        } catch (const IBError &) {
            return false;
        }
    }

    TDataModuleCuravelF *dm_;
    int tipo_;
    const DescrittoreDocumento &d_;
};

} // namespace

int AvviaInserisciFtMedSport(int utente, int pagamento, int tipo, const QString &professionista, const QString &cliente,
                             const QString &prestazione, const QString &descrizione, double importo, double percentuale)
{
    ContestoFinestra contesto(utente);
    if (!contesto.Verifica(ControlloArchivio))
        return 0;
    TDataModuleCuravelF *dm = *contesto.CellaDataModule;
    const int tipoDocumento = tipo == 1 ? TipoFatturaProf : TipoFattura;
    // the host's texts as the archive keeps them
    const QString prof = ApostrofoInAcuto(professionista), cli = ApostrofoInAcuto(cliente),
                  prest = ApostrofoInAcuto(prestazione), descr = ApostrofoInAcuto(descrizione);
    const auto somma = importoDi(importo), quota = importoDi(percentuale);
    Visita v(dm, tipoDocumento);
    if (!v.Controlla(prof, cli, prest, somma, quota))
        return 0;

    QString idTesto;
    if (!v.Inserisci(idTesto, prof))
        return 0;
    const qint64 id = idTesto.toLongLong();
    if (id <= 0)
        return 0;

    auto fallita = [&]() {
        v.Rimuovi(id);
        return 0;
    };
    if (!v.Completa(id, pagamento, prof, cli, prest)) {
        MessageDlg(ErroreCompletamento, TipoMsg::Error, mbOK);
        return fallita();
    }
    auto &testi = TestiDocumenti(dm);
    // asked before the row exists: the stamp goes only on a document without rows
    const bool timbro = tipoDocumento == TipoFattura && testi.ValutaGenTestoFattureTimbro(idTesto);
    if (!v.Riga(id, descr, *somma, prest, *quota)) {
        MessageDlg(ErroreCompletamento, TipoMsg::Error, mbOK);
        return fallita();
    }
    QString errore;
    if (timbro && !testi.GeneraTestoFattureTimbro(idTesto, true, errore)) {
        MessageDlg(errore, TipoMsg::Warning, mbOK);
        return fallita();
    }
    // the totals' failure is told as they tell it
    const EsitoDocumento totali = Documenti(dm).CalcolaImportiTotali(tipoDocumento, idTesto, true);
    MostraSegnalazione(totali.Messaggio());
    if (!totali)
        return fallita();
    if (!MostraEsito(testi.VerificaEAssegnaBollo(tipoDocumento, idTesto, ChiediRimozioneBollo)))
        return fallita();
    return int(id);
}

void AvviaStFtMedSport(int utente, int idDocumento, int tipo, const QString &cartellaProgramma, int conferma)
{
    ContestoFinestra contesto(utente);
    if (!contesto.Verifica(ControlloArchivio))
        return;
    TDataModuleCuravelF **cella = contesto.CellaDataModule;
    TTabXForm *t = (*cella)->TabX();
    // the report projects of this call lie under the host's folder
    t->SetV(ChiaveContesto::BinDir, cartellaProgramma);
    const int tipoDocumento = tipo == 1 ? TipoFatturaProf : TipoFattura;
    const QString id = QString::number(idDocumento);
    const bool esiste = tipoDocumento == TipoFatturaProf ? (*cella)->VerificaEsistenza(Blocco::FtProf, {id})
                                                         : (*cella)->VerificaEsistenza(Blocco::Fatture, {id});
    if (!esiste) {
        MessageDlg("Impossibile trovare la fattura con ID " + id, TipoMsg::Warning, mbOK);
        return;
    }
    if (conferma == 0) {
        TStFattureForm stampa(nullptr, cella, id, tipoDocumento);
        stampa.UnaSolaCopia = true;
        ExecModal(&stampa);
        // however the window ended, its tables go with it
        stampa.EliminaTabelle();
        return;
    }
    IBQuery q(nullptr, t->IBDatabase1, t->IBTransaction1);
    t->IBTransaction1->Assicura();
    StampaConCopie(nullptr, cella, id, tipoDocumento, q);
}

} // namespace curavel
