// The rows page of the document form ("Testo") and its chart page
// ("Grafica"): entering them under the document lock, the rows' buttons,
// storing and leaving, and the rules of the rows table.
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/FattureForm.h"
#include "documents/FinestreDocumento.h"
#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureEdit2.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/FrasiForm.h"
#include "documents/TabellaTesto.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/TabXForm.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using T = TTableTesto;
const QString NessunaRiga = QStringLiteral("Nessuna riga presente");
const QString RigaConPrestazione =
    QStringLiteral("Non è possibile eliminare una riga con prestazione in questo documento");
const QString ErroreBollo = QStringLiteral("Errore interno durante la gestione del bollo");
const QString BolloConteso =
    QStringLiteral("Il documento è in uso o è stato modificato da un altro operatore: il bollo non è stato "
                   "aggiornato. Ripetere l'operazione.");

// The display of a long table is held while its rows are walked or rewritten.
class AggiornamentiSospesi {
public:
    explicit AggiornamentiSospesi(QWidget *w) : w_(w), prima_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
    ~AggiornamentiSospesi() { w_->setUpdatesEnabled(prima_); }
    AggiornamentiSospesi(const AggiornamentiSospesi &) = delete;
    AggiornamentiSospesi &operator=(const AggiornamentiSospesi &) = delete;

private:
    QWidget *w_;
    bool prima_;
};

} // namespace

void TFattureForm::collegaComandiTesto()
{
    TFrameFattureTestoButton *b = FrameFattureTestoButton1;
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    Collega(FrameFattureEdit1_1->ButtonTesto, &QPushButton::clicked, this, [this] { VaiAlTesto(); });
    Collega(FrameFattureEdit1_1->ButtonMappaDentale, &QPushButton::clicked, this, [this] { VaiAGrafica(); });
    Collega(FrameFattureEdit2_1->ButtonMappaDentale, &QPushButton::clicked, this, [this] {
        if (Memorizzazione())
            VaiAGrafica();
    });
    Collega(b->ButtonMemorizza, &QPushButton::clicked, this, [this] { MemorizzazioneTesto(); });
    Collega(b->ButtonNuovo, &QPushButton::clicked, this, [te] { te->NuovaRiga(); });
    Collega(b->ButtonInserisci, &QPushButton::clicked, this, [te] { te->InserimentoRiga(); });
    Collega(b->ButtonAnnulla, &QPushButton::clicked, this, [this] { AnnullaTesto(); });
    Collega(b->ButtonElimina, &QPushButton::clicked, this, [this] { EliminaRiga(); });
    Collega(b->ButtonAzzeraTutto, &QPushButton::clicked, this, [this] { AzzeraTutto(); });
    Collega(b->ButtonFrasi, &QPushButton::clicked, this, [this] { Frasi(); });
    Collega(b->ButtonAggiungiTimbro, &QPushButton::clicked, this, [this] { AggiungiTimbro(); });
    Collega(b->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiTesto(); });
    Collega(te->ButtonMain, &QPushButton::clicked, this, [this] { ChiudiTesto(); });
    Collega(te->ButtonMappaDentale, &QPushButton::clicked, this, [this] {
        ChiudiTesto();
        // only once the rows are stored and the page is left
        if (NotebookFatture->currentIndex() == 0)
            VaiAGrafica();
    });
    Collega(InserisciSconto1, &QAction::triggered, this, [this] { InserisciScontoPercentuale(); });

    // the rows' description takes the width the other columns leave in sight
    GridTesto->viewport()->installEventFilter(this);
    Collega(TableTesto, &QAbstractItemModel::modelReset, this, [this] { adattaDescrizione(); });

    // ---- the rules of the rows table
    T *t = TableTesto;
    t->PrimaDellEliminazione = [this, t] {
        if (!EliminazioneRighe)
            return false;
        if (BloccoRigheDescrittive && !t->Testo(T::CodicePrestazione).isEmpty()) {
            Avviso(RigaConPrestazione, this);
            return false;
        }
        return true;
    };
    t->PrimaDelPost = [this, t] {
        // a charge always names its service; a cent may stand alone (rounding rows)
        const Importo importo = t->Numero(T::Importo);
        if ((importo > Importo::DaDecimillesimi(100) || importo < Importo::DaDecimillesimi(-100)) &&
            t->Testo(T::CodicePrestazione).isEmpty()) {
            // the operator is told that what he typed is gone
            Avviso(QStringLiteral("Attenzione: ad ogni importo deve risultare associata una prestazione\r\n"
                                  "Prezzo e importo della riga sono stati azzerati"),
                   this);
            t->Imposta(T::Importo, QVariant::fromValue(Importo()));
            t->Imposta(T::PrezzoUnitario, QVariant::fromValue(Importo()));
        }
    };
    t->PrimaDelloScorrimento = [this, t] {
        if (TagTableTesto == 1 && TestoModificato && !t->Vuota() && !t->SolaLettura) {
            FrameFattureTestoEdit1->CalcolaImportoRiga();
            t->Post();
        }
    };
    t->DopoApertura = [this] { FrameFattureTestoEdit1->FormattaVisualizzazioneCampi(); };
}

// ---------------------------------------------------------------- entering

bool TFattureForm::entraNelDocumento(bool grafica, QString &motivo, QString &tipoFatt)
{
    motivo.clear();
    if (!documentoPresente(MessaggiEditazione::PremereNuovo))
        return false;
    CodiceCorrente = IdCorrente();
    const std::optional<DocumentoRiletto> documento = rileggiDocumento(CodiceCorrente.toLongLong());
    if (!documento) {
        Avviso(QStringLiteral("Il record selezionato è stato cancellato da un altro utente"), this);
        return false;
    }
    const QString punteggio = documento->punteggio;
    tipoFatt = documento->tipoFatt;

    // the lock is held even when the page opens read-only for the other reasons
    bloccoTesto_ = bloccaDocumento(CodiceCorrente);
    if (!bloccoTesto_)
        motivo = grafica ? QStringLiteral("DOCUMENTO OCCUPATO DA ALTRO UTENTE")
                         : QStringLiteral("TESTO OCCUPATO DA UN ALTRO UTENTE");
    else if (punteggio == QLatin1String("1"))
        motivo = QStringLiteral("DOCUMENTO GIA' CONTABILIZZATO");
    else if (tipoFatt == QLatin1String("INT UNO"))
        motivo = QStringLiteral("DOCUMENTO INTERNO NON MODIFICABILE");
    return true;
}

void TFattureForm::righeDescrittive(const QString &tipoFatt)
{
    if (tipoFatt != QLatin1String("STD MOLTI") || Impostazione::Attiva(TabX(), Chiave::SoloRigheDescrittive))
        return;
    FrameFattureTestoEdit1->ControlliSoloRigheDescrittive();
    FrameFattureTestoButton1->ControlliSoloRigheDescrittive();
    BloccoRigheDescrittive = true;
}

void TFattureForm::VaiAlTesto()
{
    QString motivo, tipoFatt;
    if (!entraNelDocumento(false, motivo, tipoFatt))
        return;
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    CaricamentoTesto = true;
    te->LabelSolaLettura->setText(motivo);
    TableTesto->SolaLettura = false;
    te->CaricaTesto(CodiceCorrente);
    CaricamentoTesto = false;
    TestoModificato = false;
    BloccoRigheDescrittive = false;
    te->ControlliSolaLettura(true);
    FrameFattureTestoButton1->ControlliSolaLettura(true);
    CambiaPagina(1);

    if (!motivo.isEmpty()) {
        TableTesto->SolaLettura = true;
        GridTesto->setEditTriggers(QAbstractItemView::NoEditTriggers);
        te->ControlliSolaLettura(false);
        FrameFattureTestoButton1->ControlliSolaLettura(false);
        return;
    }
    righeDescrittive(tipoFatt);
    if (TableTesto->Vuota())
        te->NuovaRiga();
}

// ---------------------------------------------------------------- storing

bool TFattureForm::MemorizzazioneTesto()
{
    if (!TestoModificato) {
        Avviso(QStringLiteral("Nessuna modifica da salvare"), this);
        return false;
    }
    const bool ok = scriviTesto(true);
    if (ok)
        TestoModificato = false;
    return ok;
}

bool TFattureForm::salvaTesto() { return scriviTesto(false); }

bool TFattureForm::verificaBollo()
{
    // the question comes before the stamp's write, with nothing of the unit pending
    const UnitaDiLavoro lavoro = protocollo_.Lavoro();
    IBTransaction *tr = lavoro.Transazione();
    try {
        GuardiaScrittura g(tr);
        if (!MostraEsito(TestiDocumenti(DataModule())
                             .VerificaEAssegnaBollo(TipoDocumento, CodiceCorrente, ChiediRimozioneBollo, tr),
                         this))
            return false;
        g.Conferma();
        return true;
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the stamp and the totals that count it went back together
        MessageDlg(e.ConflittoLock() ? BolloConteso : ErroreBollo,
                   e.ConflittoLock() ? TipoMsg::Warning : TipoMsg::Error, mbOK, this);
    }
    return false;
}

bool TFattureForm::scriviTesto(bool interne)
{
    bloccoTesto_.Rilascia();
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    bool scritto = false, conteso = false;
    {
        const UnitaDiLavoro lavoro = protocollo_.Lavoro();
        try {
            scritto = interne ? te->Memorizza(CodiceCorrente, lavoro.Transazione())
                              : te->SalvaTesto(CodiceCorrente, lavoro.Transazione());
        } catch (const IBError &e) {
            if (!e.ConflittoLock())
                throw;
            conteso = true;
        }
    }
    if (conteso) {
        // another operator wrote the document meanwhile: its rows as they are now
        MessageDlg(MessaggiEditazione::ModificatoDaAltri, TipoMsg::Warning, mbOK, this);
        ricaricaTesto();
    }
    // the rows stay on the page either way: nobody else may write them
    // meanwhile (taken quietly after a conflict, which was told once)
    bloccoTesto_ = bloccaDocumento(CodiceCorrente, conteso);
    return scritto;
}

void TFattureForm::ChiudiTesto()
{
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    // a typed text refused keeps the page open, on its field
    if (!te->ScriviCampoDigitato())
        return;
    // an edit's exit handler (the row's amount) runs before the rows are walked
    if (QWidget *w = focusWidget(); w && te->isAncestorOf(w) && TestoModificato)
        GridTesto->setFocus(Qt::TabFocusReason);

    if (TestoModificato) {
        {
            AggiornamentiSospesi sospesi(GridTesto);
            // every move computes and posts the row it leaves
            for (int r = 0; r < TableTesto->Righe(); ++r)
                TableTesto->Vai(r);
            TableTesto->Primo();
        }
        if (!MemorizzazioneTesto())
            return;
    }
    te->CheckPrestazioniCollegate(CodiceCorrente);
    if (TestoModificato && !MemorizzazioneTesto())
        return;

    TestoModificato = false;
    bloccoTesto_.Rilascia();
    ApriLista();
    Posiziona(CodiceCorrente);

    TDataModuleCuravelF *dm = DataModule();
    bool ok = ModalitaBasic;
    if (!ok) {
        const UnitaDiLavoro lavoro = protocollo_.Lavoro();
        const EsitoDocumento interne =
            Documenti(dm).CheckFattureInterne(lavoro.Transazione(), CodiceCorrente, TipoDocumento,
                                              [this](const QString &domanda) { return Conferma(domanda, this); });
        MostraSegnalazione(interne.Messaggio(), this);
        ok = bool(interne);
    }
    if (ok)
        ok = verificaBollo();
    if (!ok) {
        // the page stays open: the document is held again
        bloccoTesto_ = bloccaDocumento(CodiceCorrente);
        return;
    }
    if (NotebookFatture->currentIndex() == 1) {
        bloccoTesto_.Rilascia();
        ApriLista();
        Posiziona(CodiceCorrente);
        CambiaPagina(0);
    }
}

// ---------------------------------------------------------------- the rows' grid

bool TFattureForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == GridTesto->viewport() && e->type() == QEvent::Resize)
        adattaDescrizione();
    return TFormCuravel::eventFilter(o, e);
}

void TFattureForm::adattaDescrizione()
{
    QTableView *g = GridTesto;
    int altre = 0;
    for (int c = 0; c < TableTesto->columnCount(); ++c)
        if (c != T::Descrizione && !g->isColumnHidden(c))
            altre += g->columnWidth(c);
    // never narrower than the grid's own columns
    g->setColumnWidth(T::Descrizione,
                      std::max(g->viewport()->width() - altre, g->horizontalHeader()->defaultSectionSize()));
}

// ---------------------------------------------------------------- the rows' buttons

void TFattureForm::AnnullaTesto()
{
    // a text typed and not taken (a refused price, say) goes unchecked
    FrameFattureTestoEdit1->AnnullaCampoDigitato();
    if (!TestoModificato) {
        Avviso(QStringLiteral("Nessuna modifica da annullare"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Annullare le modifiche apportate?"), this))
        return;
    ricaricaTesto();
}

void TFattureForm::ricaricaTesto()
{
    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    // the stored rows come back as they are: no amount worked out on them
    // while they load (a text-only row has none)
    TestoModificato = false;
    CaricamentoTesto = true;
    te->CaricaTesto(CodiceCorrente);
    CaricamentoTesto = false;
    TestoModificato = false;
    te->ControlliSolaLettura(true);
    // the descriptive-rows limit stays in force
    if (BloccoRigheDescrittive)
        te->ControlliSoloRigheDescrittive();
    te->PersonalizzaGridTesto(GridTesto);
}

void TFattureForm::EliminaRiga()
{
    T *t = TableTesto;
    if (t->Vuota() && t->StatoRiga() != T::Stato::Inserimento) {
        Avviso(NessunaRiga, this);
        return;
    }
    if (!Conferma(QStringLiteral("Eliminare la riga selezionata?"), this))
        return;
    if (BloccoRigheDescrittive && !t->Testo(T::CodicePrestazione).isEmpty()) {
        Avviso(RigaConPrestazione, this);
        return;
    }
    // the row goes: what was typed in it and not yet written goes with it
    FrameFattureTestoEdit1->AnnullaCampoDigitato();
    EliminazioneRighe = true;
    {
        AggiornamentiSospesi sospesi(GridTesto);
        t->Post();
        const int riga = t->Corrente();
        t->SolaLetturaCampo(T::NRiga, false);
        for (int r = riga + 1; r < t->Righe(); ++r) {
            t->Vai(r);
            t->Imposta(T::NRiga, t->Valore(T::NRiga).toInt() - 1);
            t->Post();
        }
        t->SolaLetturaCampo(T::NRiga, true);
        t->Vai(riga);
        t->Elimina();
    }
    TestoModificato = true;
    EliminazioneRighe = false;
}

void TFattureForm::AzzeraTutto()
{
    T *t = TableTesto;
    if (t->Vuota() && t->StatoRiga() != T::Stato::Inserimento) {
        Avviso(NessunaRiga, this);
        return;
    }
    const qint64 id = CodiceCorrente.toLongLong();
    const SuddivisioneDocumento documento =
        LeggiSuddivisioneDocumento(QueryAux1->Database(), QueryAux1->Transaction(), *tipo_, id);
    const bool molti = documento.tipoFatt == QLatin1String("STD MOLTI");
    const QVariant data = documento.data;
    const QString numero = documento.numero;
    if (!Conferma(molti ? QStringLiteral("Eliminare tutte le righe e le eventuali interne collegate?")
                        : QStringLiteral("Eliminare tutte le righe?"),
                  this))
        return;

    t->Svuota();
    FrameFattureTestoEdit1->PersonalizzaGridTesto(GridTesto);
    TestoModificato = true;
    if (molti && !singolo(data, numero))
        return;
    BloccoRigheDescrittive = false;
    FrameFattureTestoEdit1->ControlliSolaLettura(true);
    FrameFattureTestoButton1->ControlliSolaLettura(true);
}

bool TFattureForm::singolo(const QVariant &data, const QString &numero)
{
    // the internal documents go at once, and the document is a single one again
    TTabXForm *tx = TabX();
    TDataModuleDocumenti &documenti = Documenti(DataModule());
    bloccoTesto_.Rilascia();
    // the internal documents and the mother's type: one unit of work, which
    // reads them too (on a caller's context the split was written in one of its own)
    const UnitaDiLavoro lavoro = protocollo_.Lavoro();
    IBTransaction *tr = lavoro.Transazione();
    QStringList interne;
    for (const qint64 i : documenti.IdFattureInterne(tr, TipoDocumento, data, numero))
        interne << QString::number(i);
    bool ok = true;
    try {
        GuardiaScrittura g(tr);
        const EsitoDocumento eliminate =
            interne.isEmpty() ? EsitoDocumento(true) : documenti.EliminaFattureInterne(tr, interne, TipoDocumento);
        MostraSegnalazione(eliminate.Messaggio(), this);
        ok = bool(eliminate);
        if (ok) {
            RendiDocumentoSingolo(QueryAux1->Database(), tr, *tipo_, CodiceCorrente.toLongLong(), tx->GetNumUser());
            g.Conferma();
        }
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        ok = false;
        MessageDlg(QStringLiteral("Errore interno durante il settaggio della fattura principale"), TipoMsg::Error, mbOK,
                   this);
    }
    bloccoTesto_ = bloccaDocumento(CodiceCorrente);
    return ok;
}

void TFattureForm::Frasi()
{
    if (!FrameFattureTestoEdit1->ScriviCampoDigitato())
        return;
    TFrasiForm frasi(this, RifDataModule);
    frasi.SettaPerRicerca();
    if (ExecModal(&frasi) != mrOk)
        return;
    T *t = TableTesto;
    t->Post();
    const QString codice = frasi.CodiceScelto();
    // after the last of several rows the phrase is appended; otherwise it follows the current row
    const bool accoda = t->Righe() > 1 && t->Corrente() == t->Righe() - 1;
    AggiornamentiSospesi sospesi(GridTesto);
    FrameFattureTestoEdit1->RiportaFrase(codice, accoda);
}

// ---------------------------------------------------------------- the discount

void TFattureForm::InserisciScontoPercentuale()
{
    T *t = TableTesto;
    if (!t->Post() || (TestoModificato && !salvaTesto()))
        return;
    if (t->Vuota()) {
        Avviso(NessunaRiga, this);
        return;
    }
    // a discount takes off at most the whole: beyond 100 the rows' total would turn negative
    RegolaNumero regola = RegolaNumero::Percentuale(QStringLiteral("Sconto"));
    regola.decimali = Importo::Decimali;
    regola.vuotoAmmesso = false;
    regola.avvisoNonNumero = QStringLiteral("Attenzione: inserire una percentuale valida");
    QString valore;
    Importo sconto;
    for (;;) {
        valore.clear();
        if (!InputQuery(QStringLiteral("Inserisci sconto percentuale"), QStringLiteral("Impostare un valore:"), valore,
                        this))
            return;
        const LetturaNumero l = LeggiNumeroDigitato(valore, regola);
        if (l.Valida()) {
            sconto = *l.valore;
            break;
        }
        Avviso(l.avviso, this);
    }

    Importo totale, pesato;
    for (int r = 0; r < t->Righe(); ++r) {
        const Importo importo = t->ValoreRiga(r, T::Importo).value<Importo>();
        totale += importo;
        pesato += importo.Percentuale(t->ValoreRiga(r, T::Percentuale).value<Importo>());
    }
    if (totale.Zero()) {
        Avviso(QStringLiteral("Attenzione: il totale delle righe è zero, impossibile calcolare uno sconto percentuale"),
               this);
        return;
    }
    const Importo percentuale = PercentualeDi(pesato, totale, 2);
    const Importo importoSconto = PercentualeArrotondata(totale, sconto, 2);

    TFrameFattureTestoEdit *te = FrameFattureTestoEdit1;
    te->NuovaRiga();
    te->NuovaRiga();
    // the discount is a row of its own service, also where only descriptions may be typed
    const bool bloccati = t->CampoSolaLettura(T::CodicePrestazione);
    for (int c : {T::Quantita, T::CodicePrestazione, T::Percentuale})
        t->SolaLetturaCampo(c, false);
    t->Imposta(T::Quantita, 1);
    t->Imposta(T::CodicePrestazione, QStringLiteral("Sconto"));
    t->Imposta(T::Descrizione, QStringLiteral("Sconto ") + valore.trimmed() + QStringLiteral("%"));
    t->Imposta(T::PrezzoUnitario, QVariant::fromValue(-importoSconto));
    t->Imposta(T::Importo, QVariant::fromValue(-importoSconto));
    t->Imposta(T::Percentuale, QVariant::fromValue(percentuale));
    t->Post();
    if (bloccati)
        for (int c : {T::Quantita, T::CodicePrestazione, T::Percentuale})
            t->SolaLetturaCampo(c, true);
    salvaTesto();
}

// ---------------------------------------------------------------- the chart page

void TFattureForm::VaiAGrafica()
{
    // without the clinical records there is no chart, and nothing is held
    if (!GraficaDocumentoForm().Disponibile(this))
        return;
    QString motivo, tipoFatt;
    if (!entraNelDocumento(true, motivo, tipoFatt))
        return;
    if (!FrameFattureGrafica) {
        FrameFattureGrafica = GraficaDocumentoForm()(FrameFattureGrafica1, RifDataModule, TipoDocumento);
        if (!FrameFattureGrafica) {
            bloccoTesto_.Rilascia();
            return;
        }
        if (!FrameFattureGrafica1->layout())
            new QVBoxLayout(FrameFattureGrafica1);
        FrameFattureGrafica1->layout()->addWidget(FrameFattureGrafica->Frame());
        FrameFattureGrafica->Main = [this] { EseguiComando(this, [this] { ChiudiGrafica(); }); };
        FrameFattureGrafica->Testo = [this] {
            EseguiComando(this, [this] {
                ChiudiGrafica();
                VaiAlTesto();
            });
        };
    }
    FrameFattureGrafica->Carica(CodiceCorrente, !motivo.isEmpty(), motivo);
    CambiaPagina(3);
}

void TFattureForm::ChiudiGrafica()
{
    if (FrameFattureGrafica)
        FrameFattureGrafica->Concludi();
    bloccoTesto_.Rilascia();
    ApriLista();
    Posiziona(CodiceCorrente);
    CambiaPagina(0);
}

} // namespace curavel
