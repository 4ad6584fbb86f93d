// "&Visualizza" and "&Stampa" of the document window: the document completed
// and checked (fiscal data, estimate fields, stamp duty, the professional's
// number, special communication, 730 consent phrase, recommended services,
// therapy plan, bank-receipt due dates), then handed to the print form.
#include <QPushButton>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "document_output/StFattureForm.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/StampaConCopie.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
const QString Uno = QStringLiteral("1");

// A copies setting read as a whole number; 1 when empty or not a number.
int copieDa(const QString &testo)
{
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    return ok ? n : 1;
}
const QString Consenso730DaRimuovere =
    QStringLiteral("Attenzione: bisogna rimuovere dal testo la frase di non consenso alla trasmissione dati al "
                   "sistema Tessera Sanitaria");
const QString TestiDiStampaContesi =
    QStringLiteral("Il documento è in uso o è stato modificato da un altro operatore: il testo non è stato "
                   "completato. Ripetere la stampa.");
const QString TestiDiStampaNonScritti =
    QStringLiteral("Errore interno: il testo del documento non è stato completato, la stampa non è stata eseguita");

// The texts a print adds (the special communication, due when comSpe, and
// the 730 phrase of the consent given) as one unit of work in tr, committed
// before the print reads it or rolled back whole; the reason it stops the
// print, when it does. A phrase of non-consent left in a text with the
// consent given stops it too, after what was written is committed.
Esito testiDiStampa(TDataModuleTesti &testi, int tipo, const QString &id, bool comSpe, std::optional<int> consenso,
                    IBTransaction *tr)
{
    Esito esito = true;
    try {
        GuardiaScrittura g(tr);
        if (comSpe && testi.ValutaGenTestoComSpe(tipo, id, tr)) {
            if (Esito scritte = testi.GeneraTestoComSpe(tipo, id, false, tr); !scritte)
                return scritte;
        }
        if (consenso && *consenso != 0) {
            const bool presente = testi.VerificaPresenzaTestoFattureConsenso730(id, tipo, tr);
            if (*consenso == 1 && presente)
                esito = Esito::Avviso(Consenso730DaRimuovere);
            else if (*consenso == 2 && !presente) {
                if (Esito scritta = testi.GeneraTestoFattureConsenso730(id, tipo, false, tr); !scritta)
                    return scritta;
            }
        }
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // a failed statement is in "Errore.sql"
        return e.ConflittoLock() ? Esito::Avviso(TestiDiStampaContesi) : Esito::Errore(TestiDiStampaNonScritti);
    }
    return esito;
}
} // namespace

void StampaConCopie(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &id, int tipo, IBQuery &query)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (!d)
        return;
    // the copies proposed: the kind's setting, or the professional's own number
    TTabXForm *t = (*rifDataModule)->TabX();
    int copieProfessionista = -1;
    if (tipo == TipoFatturaProf) {
        query.Close();
        const QString note = NoteProfessionistaFatturaProf(query.Database(), query.Transaction(), id.toLongLong());
        const int posizione = note.toUpper().indexOf(QLatin1String("<NCOPIEFT "));
        if (posizione >= 0) {
            const QChar cifra = posizione + 10 < note.size() ? note.at(posizione + 10) : QChar();
            if (cifra.isDigit())
                copieProfessionista = cifra.digitValue();
        }
    }
    const QString parametro = QString::fromLatin1(d->finestra.parametroCopie);
    const int proposte = copieProfessionista >= 0 ? copieProfessionista : copieDa(t->CaricaParametro(parametro));
    TConfStFtForm conferma(owner);
    conferma.SpinNCopie->setValue(proposte);
    if (ExecModal(&conferma) != mrOk)
        return;
    const int scelte = conferma.SpinNCopie->value();
    if (copieProfessionista < 0)
        MostraEsito(t->ScriviParametroPlimbar(t->Ditta(), parametro, QString::number(scelte)));

    TStFattureForm stampa(owner, rifDataModule, id, tipo);
    if (copieProfessionista >= 0)
        stampa.NumeroCopie = scelte;
    stampa.ButtonStampa->click();
    stampa.EliminaTabelle();
}

bool TFattureForm::completaDocumento()
{
    TTabXForm *t = TabX();
    TDataModuleTesti &testi = TestiDocumenti(DataModule());
    const QString cliente = campoCorrente("CODICECLIENTE");
    // the list comes back on this document whatever stops the print
    CodiceCorrente = IdCorrente();

    if (!cliente.isEmpty() && Impostazione::Attiva(t, Chiave::AbilitaCFPIObbligatoriInStFT)) {
        const bool senzaDati = ClienteSenzaCFEPI(QueryAux1->Database(), QueryAux1->Transaction(), cliente);
        if (senzaDati) {
            Avviso(QStringLiteral("Nel cliente mancano sia il codice fiscale che la partita IVA: impossibile stampare"),
                   this);
            return false;
        }
    }
    if (TipoDocumento == TipoPreFattura && Impostazione::Attiva(t, Chiave::ModalitaOpBasic)) {
        if (QueryFatture->FieldByName(QStringLiteral("DURATAPIANO")).IsNull()) {
            Avviso(QStringLiteral("Manca la durata piano"), this);
            return false;
        }
        if (QueryFatture->FieldByName(QStringLiteral("PERIODCONTROLLI")).IsNull()) {
            Avviso(QStringLiteral("Manca la periodicità controlli"), this);
            return false;
        }
    }
    if (!verificaBollo())
        return false;
    if (TipoDocumento == TipoFatturaProf)
        GestisciNFTProf();
    // told before the unit that writes it begins: no transaction waits on the operator
    const bool comSpe = testi.ValutaGenTestoComSpe(TipoDocumento, CodiceCorrente);
    if (comSpe)
        MessageDlg(QStringLiteral("Attenzione: procedo all'integrazione di una comunicazione speciale nel testo del "
                                  "documento"),
                   TipoMsg::Information, mbOK, this);
    const IBField &campo730 = QueryFatture->FieldByName(QStringLiteral("CONSENSO730"));
    std::optional<int> consenso;
    if (Impostazione::Attiva(t, Chiave::AbilitaConsenso730) &&
        !Impostazione::Testo(t, Chiave::FraseConsenso730_0).isEmpty() &&
        campoCorrente("TIPOFATT") != QLatin1String("INT UNO") && !campo730.IsNull())
        consenso = campo730.AsInteger();
    if (comSpe || consenso) {
        Esito esito = true;
        {
            const UnitaDiLavoro lavoro = protocollo_.Lavoro();
            esito = testiDiStampa(testi, TipoDocumento, CodiceCorrente, comSpe, consenso, lavoro.Transazione());
        }
        // told once the unit has ended
        if (!MostraEsito(esito, this))
            return false;
    }
    ControlloPrestazioniConsigliate(CodiceCorrente);
    if (TipoDocumento == TipoFattura && Impostazione::Attiva(t, Chiave::CollegamentoFtTerapie))
        CheckPianiTerapie();
    return true;
}

void TFattureForm::StampaDocumento(bool anteprima)
{
    if (!QueryFatture->Active() || QueryFatture->IsEmpty()) {
        MessageDlg(QStringLiteral("Nessun record selezionato"), TipoMsg::Confirmation, mbOK, this);
        return;
    }
    stampa(anteprima);
    // the list refreshed on the document, whatever happened
    Aggiorna();
}

void TFattureForm::stampa(bool anteprima)
{
    const bool completo = completaDocumento();
    ApriLista(CodiceCorrente);
    if (!completo)
        return;
    ControlloScadenzeRiba();
    if (anteprima) {
        TStFattureForm stampa(this, RifDataModule, CodiceCorrente, TipoDocumento);
        stampa.UnaSolaCopia = true;
        ExecModal(&stampa);
        // however the window ended, its tables go with it
        stampa.EliminaTabelle();
        return;
    }

    StampaConCopie(this, RifDataModule, CodiceCorrente, TipoDocumento, *QueryAux1);
}

bool TFattureForm::GestisciNFTProf()
{
    if (campoCorrente("TIPOFATT") == QLatin1String("INT UNO"))
        return false;
    const QString prima = campoCorrente("NFTPROF");
    QString numero = prima;
    if (!InputQuery(QStringLiteral("Numero fattura professionista"), QStringLiteral("Inserire il numero"), numero,
                    this))
        return false;
    if (numero == prima)
        return false;
    const UnitaDiLavoro lavoro = protocollo_.Lavoro();
    IBTransaction *tr = lavoro.Transazione();
    try {
        GuardiaScrittura g(tr);
        CambiaNumeroProfessionista(QueryAux1->Database(), tr, *tipo_, CodiceCorrente.toLongLong(),
                                   QueryFatture->FieldByName(QStringLiteral("DATAFATTURA")).AsDate(),
                                   campoCorrente("NFATTURA"), ApostrofoInAcuto(numero));
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        Avviso(
            QStringLiteral("Attenzione: non è stato possibile cambiare N. Ft. Prof. nei documenti interni collegati"),
            this);
    }
    return true;
}

void TFattureForm::ControlloPrestazioniConsigliate(const QString &idDocumento)
{
    if (campoCorrente("CODICECLIENTE").isEmpty() || !Impostazione::Attiva(TabX(), Chiave::AbilitaPrestazConsigliate))
        return;
    PrestazioniConsigliateDocumento()(this, RifDataModule, idDocumento, TipoDocumento);
}

void TFattureForm::CheckPianiTerapie()
{
    const QString cliente = campoCorrente("CODICECLIENTE");
    if (cliente.isEmpty() || !QueryFatture->FieldByName(QStringLiteral("PIANOTERAPIE")).IsNull())
        return;
    QString piano;
    Documenti(DataModule()).TrovaPrimoPianoTerapiaChiuso(cliente, piano);
    if (piano.isEmpty())
        return;
    // only a document nobody is working on
    if (!bloccaDocumento(CodiceCorrente))
        return;
    PianoTerapieDocumento()(this, RifDataModule, CodiceCorrente, TipoDocumento);
}

} // namespace curavel
