/*
 * Splits a document's amount among several professionals, each row giving a professional, a
 * service, a percentage and an amount. The rows live in TabProfRip, which the grid's model works
 * on directly; the fields under the grid show the current row and write back through the model,
 * whose signals refresh the fields and the split total. Typed text reaches the row when its field
 * loses the focus or a button is pressed, and percentage and amount are then worked out from each
 * other. Ok posts the active field, runs ControlloValidita and hands the rows to
 * GeneraFattureInterne, closing the window when that succeeds.
 */
#include "documents/ProfRipForm.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/DecodificheDocumento.h"
#include "documents/LettureRipartizione.h"
#include "documents/OperazioniTesto.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunRecord = QStringLiteral("Nessun record presente");
const QString NonNumerico = QStringLiteral("'%1' non è un valore numerico valido");
const QString RigaIncompleta =
    QStringLiteral("Attenzione: Ogni riga deve avere un professionista ed una prestazione da ripartire");
const QString CoppiaRipetuta =
    QStringLiteral("Attenzione: uno stesso medico non può avere ripartita più volte la stessa prestazione");
const QString TotaleErrato =
    QStringLiteral("Attenzione:\r\nIl totale importi non è stato ripartito correttamente.\r\nPer poter continuare, "
                   "è necessario correggere gli importi da ripartire");

// The tolerance of the split's checks and the least amount that counts.
const Importo Centesimo = Importo::DaDecimillesimi(100);

// The part as a percentage of the total, with two decimals, on the exact amounts.
Importo percentualeDi(const Importo &parte, const Importo &totale)
{
    // in hundredths of a percent: parte * 100 * 100 / totale, half away from zero
    const __int128 num = __int128(parte.Decimillesimi()) * 10000;
    // The total must be above zero: it is the divisor, and the rounding test below compares
    // against it without its sign. CalcoloPercentualeImporto ensures this by leaving when the
    // total is 0.01 or less.
    const __int128 den = totale.Decimillesimi();
    __int128 q = num / den;
    const __int128 r = num % den;
    // The division cuts off, so the remainder decides the last digit. For 100.00 of 150.00, q is
    // 6666 with a remainder of 1000000; twice that exceeds 1500000, so q becomes 6667, that is
    // 66.67. For 50.00 the remainder is 500000 and q stays 3333.
    if (2 * (r < 0 ? -r : r) >= den)
        q += (num < 0) ? -1 : 1;
    // Hundredths of a percent become ten-thousandths: 6667 * 100 = 666700, which is 66.67.
    return Importo::DaDecimillesimi(qint64(q) * 100);
}

// The columns whose text must read as a number; codes and names are not checked by rifiutoNumero.
bool decimale(int colonna)
{
    return colonna == TModelloRipartizione::ColPercentuale || colonna == TModelloRipartizione::ColImporto ||
           colonna == TModelloRipartizione::ColPercentualePrestazione ||
           colonna == TModelloRipartizione::ColAliquotaIva;
}

// A typed decimal read whole under its column's rule: a share or a rate from
// 0 to 100, an amount as its NUMERIC(15,2) column; the warning, empty when it is held.
QString rifiutoNumero(const QAbstractItemModel *m, int colonna, const QString &testo)
{
    // An empty text raises no warning here, so a field can be cleared.
    if (!decimale(colonna) || testo.isEmpty())
        return {};
    const QString titolo = m->headerData(colonna, Qt::Horizontal).toString();
    const RegolaNumero regola = colonna == TModelloRipartizione::ColImporto ? RegolaNumero::Colonna(titolo, 15, 2)
                                                                            : RegolaNumero::Percentuale(titolo);
    // Only the warning is used; the number read is dropped, and the model converts the text again
    // in setData.
    return LeggiNumeroDigitato(testo, regola.ConAvviso(NonNumerico.arg(testo))).avviso;
}

// A focus lost to another control of the window, not to a message box or another window.
bool uscitaDalCampo(QEvent *e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
    // Tab and mouse moves count as leaving the field. OtherFocusReason is what setFocus() gives by
    // default, so a focus moved by the code itself posts nothing.
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason;
}

// The grid's cells: a decimal that is not a number is refused with a warning.
class DelegatoRipartizione : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Checks the text before the model sees it; after a refusal the cell keeps its earlier value.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *campo = qobject_cast<QLineEdit *>(editor);
        if (!campo) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (const QString avviso = rifiutoNumero(model, index.column(), campo->text().trimmed()); !avviso.isEmpty()) {
            MessageDlg(avviso, TipoMsg::Warning, mbOK, editor->window());
            return;
        }
        // The model may still refuse a text that passed the check. A refusal in a text column
        // stays silent, as the message speaks of numbers.
        if (!model->setData(index, campo->text(), Qt::EditRole) && decimale(index.column()))
            MessageDlg(NonNumerico.arg(campo->text()), TipoMsg::Warning, mbOK, editor->window());
    }
};

} // namespace

TProfRipForm::TProfRipForm(QWidget *owner, int tipo, const QString &id, TDataModuleCuravelF **rifDataModule)
    : TFormCuravel(owner, rifDataModule), TipoDocumento(tipo), ID(id)
{
    setObjectName(QStringLiteral("ProfRipForm"));
    setWindowTitle(QStringLiteral("Ripartizione importo fattura fra più professionisti"));
    TTabXForm *t = TabX();
    // the professionals and the price list read as committed now: either may
    // have been saved a moment ago by a registry opened from the document
    Letture = TransazioneLista(this, t->IBDatabase1());
    QueryAux1 = new IBQuery(this, t->IBDatabase1(), Letture);
    QueryAux1->setObjectName(QStringLiteral("QueryAux1"));

    // The model is given the address of TabProfRip, not a copy. Changes should go through the
    // model, whose signals keep grid, fields and total in step; a direct change needs Ricarica
    // afterwards.
    ModelloProfRip = new TModelloRipartizione(&TabProfRip, this);
    GridProfRip = new QTableView(this);
    GridProfRip->setObjectName(QStringLiteral("GridProfRip"));
    GridProfRip->setModel(ModelloProfRip);
    GridProfRip->setItemDelegate(new DelegatoRipartizione(GridProfRip));
    GridProfRip->setSelectionMode(QAbstractItemView::SingleSelection);
    GridProfRip->verticalHeader()->setDefaultSectionSize(20);
    GridProfRip->setMinimumSize(640, 200);

    EditProfessionista = Campo(this, QStringLiteral("EditProfessionista"), 10);
    EditRagSoc = CampoSolaLettura(this, QStringLiteral("EditRagSoc"));
    EditPerc = Campo(this, QStringLiteral("EditPerc"), 18);
    EditImporto = Campo(this, QStringLiteral("EditImporto"), 18);
    EditPrestazione = Campo(this, QStringLiteral("EditPrestazione"), 10);
    EditPercPrestaz = Campo(this, QStringLiteral("EditPercPrestaz"), 18);
    EditIVA = Campo(this, QStringLiteral("EditIVA"), 18);
    for (QLineEdit *e : {EditPerc, EditImporto, EditPercPrestaz, EditIVA})
        VirgolaDecimale(e);

    ButtonProfessionista =
        PulsanteDidascalia(this, QStringLiteral("ButtonProfessionista"), QStringLiteral("&Professionista"));
    ButtonPerc = PulsanteDidascalia(this, QStringLiteral("ButtonPerc"), QStringLiteral("Perc."), EditPerc);
    ButtonImporto = PulsanteDidascalia(this, QStringLiteral("ButtonImporto"), QStringLiteral("Importo"), EditImporto);
    ButtonPrestazione = PulsanteDidascalia(this, QStringLiteral("ButtonPrestazione"), QStringLiteral("P&restaz."));
    ButtonPercPrestaz =
        PulsanteDidascalia(this, QStringLiteral("ButtonPercPrestaz"), QStringLiteral("% Prest."), EditPercPrestaz);
    ButtonIVA = PulsanteDidascalia(this, QStringLiteral("ButtonIVA"), QStringLiteral("IVA"), EditIVA);
    ButtonElimina = Pulsante(this, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
    StaticTotRip = Etichetta(this, QStringLiteral("StaticTotRip"), QString());
    StaticTotImporti = Etichetta(this, QStringLiteral("StaticTotImporti"), QString());

    auto *campi = new QGridLayout;
    campi->addWidget(ButtonProfessionista, 0, 0);
    campi->addWidget(EditProfessionista, 0, 1);
    campi->addWidget(EditRagSoc, 0, 2, 1, 3);
    campi->addWidget(ButtonPerc, 1, 0);
    campi->addWidget(EditPerc, 1, 1);
    campi->addWidget(ButtonImporto, 1, 2);
    campi->addWidget(EditImporto, 1, 3);
    campi->addWidget(ButtonPrestazione, 2, 0);
    campi->addWidget(EditPrestazione, 2, 1);
    campi->addWidget(ButtonPercPrestaz, 2, 2);
    campi->addWidget(EditPercPrestaz, 2, 3);
    campi->addWidget(ButtonIVA, 3, 0);
    campi->addWidget(EditIVA, 3, 1);
    auto *totali = new QGridLayout;
    totali->addWidget(Etichetta(this, QStringLiteral("LabelTotRip"), QStringLiteral("Totale ripartizione:")), 0, 0);
    totali->addWidget(StaticTotRip, 0, 1);
    totali->addWidget(Etichetta(this, QStringLiteral("LabelTotImporti"), QStringLiteral("Totale importi:")), 1, 0);
    totali->addWidget(StaticTotImporti, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->addWidget(GridProfRip);
    v->addLayout(campi);
    v->addLayout(totali);
    QHBoxLayout *pulsanti = RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel"));
    pulsanti->insertWidget(0, ButtonElimina);
    v->addLayout(pulsanti);

    Collega(ButtonProfessionista, &QPushButton::clicked, this, [this] { ButtonProfessionistaClick(); });
    Collega(ButtonPrestazione, &QPushButton::clicked, this, [this] { ButtonPrestazioneClick(); });
    Collega(ButtonElimina, &QPushButton::clicked, this, [this] { ButtonEliminaClick(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // EditRagSoc is left out because it is read-only and has nothing to post. The grid is watched
    // too, for its F3 key.
    for (QLineEdit *e : {EditProfessionista, EditPerc, EditImporto, EditPrestazione, EditPercPrestaz, EditIVA})
        e->installEventFilter(this);
    GridProfRip->installEventFilter(this);

    // Comes last because it fills the grid, the fields and the total labels, which must all exist
    // by then.
    Inizializzazione();
}

void TProfRipForm::Inizializzazione()
{
    const DescrittoreDocumento *d = Descrittore(TipoDocumento);
    // every posted row and every deletion moves the split total
    const auto cambiato = [this] {
        CalcoloTotaleImporti();
        mostraRiga();
    };
    connect(ModelloProfRip, &QAbstractItemModel::dataChanged, this, cambiato);
    connect(ModelloProfRip, &QAbstractItemModel::rowsInserted, this, cambiato);
    connect(ModelloProfRip, &QAbstractItemModel::rowsRemoved, this, cambiato);
    connect(ModelloProfRip, &QAbstractItemModel::modelReset, this, cambiato);
    // Connected to the selection model that setModel created; a later setModel on the grid would
    // replace it and lose this connection.
    connect(GridProfRip->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { mostraRiga(); });

    EseguiComando(this, [this, d] {
        // opened on its caller's context: the rows as committed now, which the caller's snapshot may not see
        // curavel-aree: contesto (a caller's unit of work is joined so that the shares are written with the document)
        const UnitaDiLavoro lettura(TabX()->IBTransaction1(), !AperturaAutonoma);
        Documenti(DataModule()).ComponiRipartizioniFatt(lettura.Transazione(), ID, TipoDocumento, TabProfRip);
        // The rows were put into TabProfRip behind the model's back, so the model has to be told
        // before the grid is measured or a row selected.
        ModelloProfRip->Ricarica();
        // every column's title read whole
        GridProfRip->resizeColumnsToContents();
        vaiA(0);
        // Without a descriptor there is no table to read the total from: the rows are shown, and
        // TotaleImporti keeps the value it had.
        if (!d)
            return;
        // An ID that gives no number is looked up as 0. When no total comes back, TotaleImporti is
        // likewise left as it was.
        if (const auto totale =
                TotaleImportiDocumento(TabX()->IBDatabase1(), lettura.Transazione(), *d, IdDocumento(ID).value_or(0)))
            TotaleImporti = *totale;
    });
    StaticTotImporti->setText(TotaleImporti.Formatta(2));
    CalcoloTotaleImporti();
}

// Gives -1 for an empty split and for nothing else: when the grid has no valid current row, the
// first one counts as current. Callers can therefore index TabProfRip with any result that is not
// negative.
int TProfRipForm::RigaCorrente() const
{
    if (TabProfRip.empty())
        return -1;
    const int r = GridProfRip->currentIndex().row();
    return r >= 0 && r < int(TabProfRip.size()) ? r : 0;
}

void TProfRipForm::vaiA(int riga)
{
    // An index out of range, such as 0 or -1 on an empty split, moves nothing and just brings the
    // fields up to date.
    if (riga < 0 || riga >= int(TabProfRip.size())) {
        mostraRiga();
        return;
    }
    // With no current cell the column is -1, which would make an invalid index, so column 0 is
    // taken; otherwise the operator stays in the same column.
    const int colonna = qMax(0, GridProfRip->currentIndex().column());
    GridProfRip->setCurrentIndex(ModelloProfRip->index(riga, colonna));
    // Needed even after the move, since currentRowChanged is not emitted when the row was already
    // the current one.
    mostraRiga();
}

// The one link between fields and columns, used to show, to post and to recognise fields in
// eventFilter. Any other line edit, such as a cell editor of the grid, gives -1 and is ignored
// there.
int TProfRipForm::colonnaDi(const QLineEdit *campo) const
{
    if (campo == EditProfessionista)
        return TModelloRipartizione::ColCodiceProfessionista;
    if (campo == EditRagSoc)
        return TModelloRipartizione::ColRagSoc;
    if (campo == EditPerc)
        return TModelloRipartizione::ColPercentuale;
    if (campo == EditImporto)
        return TModelloRipartizione::ColImporto;
    if (campo == EditPrestazione)
        return TModelloRipartizione::ColCodicePrestazione;
    if (campo == EditPercPrestaz)
        return TModelloRipartizione::ColPercentualePrestazione;
    if (campo == EditIVA)
        return TModelloRipartizione::ColAliquotaIva;
    return -1;
}

// Overwrites every field with the current row, so text not yet posted is lost; this is why the
// buttons call postaCampoAttivo before they touch the rows. An empty split blanks the fields.
void TProfRipForm::mostraRiga()
{
    const int r = RigaCorrente();
    for (QLineEdit *e :
         {EditProfessionista, EditRagSoc, EditPerc, EditImporto, EditPrestazione, EditPercPrestaz, EditIVA})
        e->setText(r < 0 ? QString() : ModelloProfRip->data(ModelloProfRip->index(r, colonnaDi(e))).toString());
}

// Writes a field into the current row. True means the caller may go on, also when there was
// nothing to write; false means the text was refused and the caller should stop.
bool TProfRipForm::posta(QLineEdit *campo)
{
    const int colonna = colonnaDi(campo);
    if (colonna < 0 || campo->isReadOnly())
        return true;
    // Taken now because vaiA, below, refills the fields from the new row and would wipe what was
    // typed.
    const QString testo = campo->text().trimmed();
    // a refused number stays as typed, for the operator to mend
    if (const QString avviso = rifiutoNumero(ModelloProfRip, colonna, testo); !avviso.isEmpty())
        return RifiutaTesto(campo, avviso, this);
    int r = RigaCorrente();
    if (r < 0) {
        // typing into an empty split starts its first row
        if (testo.isEmpty())
            return true;
        r = ModelloProfRip->Aggiungi();
        vaiA(r);
    }
    const QModelIndex i = ModelloProfRip->index(r, colonna);
    // A field left unchanged does not write to the model, so passing through it sets off no
    // refresh.
    if (ModelloProfRip->data(i).toString() == testo)
        return true;
    if (!ModelloProfRip->setData(i, testo))
        return RifiutaTesto(campo, NonNumerico.arg(testo), this);
    return true;
}

// A button can be triggered by its shortcut while a field still has the focus, so no focus loss
// has posted the text. A focus that is not on a line edit has nothing to post and counts as
// success.
bool TProfRipForm::postaCampoAttivo()
{
    auto *campo = qobject_cast<QLineEdit *>(focusWidget());
    return !campo || posta(campo);
}

void TProfRipForm::CalcoloTotaleImporti() { StaticTotRip->setText(ModelloProfRip->TotaleImporti().Formatta(2)); }

// Fills whichever of percentage and amount is missing from the other, leaving a row that has both
// as it is. With a total of 150.00, an amount of 50.00 and no percentage gives 33.33; a percentage
// of 40 and no amount gives 60.00.
void TProfRipForm::CalcoloPercentualeImporto()
{
    const int r = RigaCorrente();
    if (r < 0 || TotaleImporti <= Centesimo)
        return;
    // A copy, so the values tested do not move while setData changes the row.
    const RecordRipartizione rec = TabProfRip[size_t(r)];
    if (rec.Percentuale.Zero() && rec.Importo > Centesimo)
        ModelloProfRip->setData(ModelloProfRip->index(r, TModelloRipartizione::ColPercentuale),
                                percentualeDi(rec.Importo, TotaleImporti).Formatta(2));
    // Read again because the step above may have changed the row. That step needs an amount above
    // 0.01 and this one needs a zero amount, so a row just given its percentage keeps the amount
    // that was typed.
    const RecordRipartizione dopo = TabProfRip[size_t(r)];
    if (dopo.Importo.Zero() && dopo.Percentuale > Centesimo)
        ModelloProfRip->setData(ModelloProfRip->index(r, TModelloRipartizione::ColImporto),
                                TotaleImporti.Percentuale(dopo.Percentuale).Arrotondato(2).Formatta(2));
}

// Here the percentage wins over the amount already in the row: on 150.00, changing it to 40
// replaces an amount of 50.00 with 60.00.
void TProfRipForm::uscitaPerc()
{
    const int r = RigaCorrente();
    if (r >= 0 && TotaleImporti > Centesimo && TabProfRip[size_t(r)].Percentuale > Importo())
        ModelloProfRip->setData(
            ModelloProfRip->index(r, TModelloRipartizione::ColImporto),
            TotaleImporti.Percentuale(TabProfRip[size_t(r)].Percentuale).Arrotondato(2).Formatta(2));
    // Covers the percentage that was cleared: the step above skips it, and it is worked out again
    // from the amount if there is one.
    CalcoloPercentualeImporto();
    CalcoloTotaleImporti();
}

// A typed amount fills in a missing percentage but does not replace one already there, unlike the
// opposite direction in uscitaPerc.
void TProfRipForm::uscitaImporto()
{
    CalcoloPercentualeImporto();
    CalcoloTotaleImporti();
}

void TProfRipForm::ButtonProfessionistaClick()
{
    if (!postaCampoAttivo())
        return;
    int r = RigaCorrente();
    bool nuova = r < 0;
    // A row that already has a professional asks first for a new row, then for a replacement; two
    // refusals leave everything as it is. A row without one is filled without asking.
    if (r >= 0 && !TabProfRip[size_t(r)].CodiceProfessionista.isEmpty()) {
        if (Conferma(QStringLiteral("Creo nuova riga?"), this))
            nuova = true;
        else if (!Conferma(QStringLiteral("Modifico il professionista?"), this))
            return;
    }
    const RichiestaRicercaRVM richiesta =
        RicercaProfessionisti(DataModule(), r >= 0 ? TabProfRip[size_t(r)].CodiceProfessionista : QString());
    const QString risposta = EseguiRicercaRVM(TabX()->GetNumUser(), this, richiesta.Testo());
    // Placed before the answer is examined, so the focus returns to the field also when the search
    // was cancelled.
    EditProfessionista->setFocus();
    const QString codice = EstraiElementoW(risposta, 1, QLatin1Char(';'));
    if (codice.isEmpty())
        return;
    const QString ragSoc = DecodificaProfessionista(QueryAux1, codice).value(0);
    // The row is added once a code has been chosen, so a cancelled search leaves no blank row
    // behind.
    if (nuova) {
        r = ModelloProfRip->Aggiungi();
        vaiA(r);
    }
    ModelloProfRip->setData(ModelloProfRip->index(r, TModelloRipartizione::ColCodiceProfessionista), codice);
    ModelloProfRip->setData(ModelloProfRip->index(r, TModelloRipartizione::ColRagSoc), ragSoc);
}

void TProfRipForm::ButtonPrestazioneClick()
{
    if (!postaCampoAttivo())
        return;
    const int r = RigaCorrente();
    if (r < 0) {
        Avviso(NessunRecord, this);
        return;
    }
    // The services offered are those of this professional's price list, so the row needs its
    // professional first.
    const QString professionista = TabProfRip[size_t(r)].CodiceProfessionista;
    if (professionista.isEmpty()) {
        RifiutaCampo(EditProfessionista, QStringLiteral("E' necessario specificare prima il professionista"), this);
        return;
    }
    const RichiestaRicercaRVM richiesta =
        RicercaPrestazioniProfessionisti(DataModule(), {professionista}, TabProfRip[size_t(r)].CodicePrestazione);
    const QString risposta = EseguiRicercaRVM(TabX()->GetNumUser(), this, richiesta.Testo());
    const QString codice = EstraiElementoW(risposta, 1, QLatin1Char(';'));
    if (codice.isEmpty())
        return;
    const std::optional<PrestazioneListino> listino =
        LeggiPrestazioneListino(TabX()->IBDatabase1(), Letture, professionista, codice);
    // A service not found in the price list, or one with a NULL percentage, counts as zero. The
    // result replaces the percentage the row had for its earlier service.
    const Importo percentuale = listino ? listino->percentuale.value_or(Importo()) : Importo();
    ModelloProfRip->setData(ModelloProfRip->index(r, TModelloRipartizione::ColCodicePrestazione), codice);
    ModelloProfRip->setData(ModelloProfRip->index(r, TModelloRipartizione::ColPercentualePrestazione),
                            percentuale.Formatta(2));
}

void TProfRipForm::ButtonEliminaClick()
{
    if (!postaCampoAttivo())
        return;
    const int r = RigaCorrente();
    if (r < 0) {
        Avviso(NessunRecord, this);
        return;
    }
    if (!Conferma(QStringLiteral("Elimino il record selezionato?"), this))
        return;
    ModelloProfRip->Elimina(r);
    // Selects the row that moved into the freed place, or the last one: deleting row 2 of rows 0
    // to 2 goes to row 1. After the last deletion the index is -1 and vaiA blanks the fields.
    vaiA(qMin(r, int(TabProfRip.size()) - 1));
    CalcoloTotaleImporti();
}

// Checks in turn that the document's professional appears, that the amounts add up, and that each
// row is complete and not repeated. A failure in one stage keeps the next from running.
bool TProfRipForm::ControlloValidita()
{
    // The row check moves the current row with vaiA, so the grid's repainting is held back until
    // the end.
    GridProfRip->setUpdatesEnabled(false);
    bool valida = true;
    QString professionista, ragSoc;
    // Read again from the document instead of using TotaleImporti. When no document is found it
    // stays zero, and the split must then add up to zero too.
    Importo totale;
    // curavel-aree: contesto (read beside the document's rows, not yet committed)
    if (const DescrittoreDocumento *d = Descrittore(TipoDocumento))
        if (const auto documento = LeggiProfessionistaDocumento(TabX()->IBDatabase1(), TabX()->IBTransaction1(), *d,
                                                                IdDocumento(ID).value_or(0))) {
            professionista = documento->codice;
            ragSoc = documento->ragioneSociale;
            totale = documento->totaleImporti;
        }

    // A document with no professional has none to look for, so this check passes at once.
    bool presente = professionista.isEmpty();
    for (const RecordRipartizione &r : TabProfRip)
        presente = presente || r.CodiceProfessionista == professionista;
    Importo scarto = totale - ModelloProfRip->TotaleImporti();
    // The difference counts both ways. Against 150.00, a split of 149.99 or 150.01 passes and one
    // of 149.98 is refused.
    if (scarto < Importo())
        scarto = -scarto;
    if (!presente) {
        Avviso(QStringLiteral("Attenzione: il professionista inserito nella fattura principale:\r\n") + professionista +
                   QStringLiteral(" ") + ragSoc + QStringLiteral("\r\n") +
                   QStringLiteral("non compare nella ripartizione dell'importo della ") + QStringLiteral("fattura.") +
                   QStringLiteral("\r\n") + QStringLiteral("Per poter continuare, è necessario inserirlo."),
               this);
        valida = false;
    } else if (scarto > Centesimo) {
        Avviso(TotaleErrato, this);
        valida = false;
    } else {
        for (size_t i = 0; i < TabProfRip.size(); ++i) {
            // Brings the fields to the row being checked, so a warning appears with its row on
            // show.
            vaiA(int(i));
            const RecordRipartizione &r = TabProfRip[i];
            if (r.CodiceProfessionista.isEmpty() || r.CodicePrestazione.isEmpty()) {
                Avviso(RigaIncompleta, this);
                valida = false;
                continue;
            }
            // After a failure the remaining rows are still checked for missing codes, each with
            // its own warning, but no longer for repeated pairs.
            if (!valida)
                continue;
            // Comparing with earlier rows alone meets each pair once; the same professional may
            // return with another service.
            for (size_t j = 0; j < i; ++j)
                if (TabProfRip[j].CodiceProfessionista == r.CodiceProfessionista &&
                    TabProfRip[j].CodicePrestazione == r.CodicePrestazione) {
                    Avviso(CoppiaRipetuta, this);
                    valida = false;
                    break;
                }
        }
    }
    vaiA(0);
    GridProfRip->setUpdatesEnabled(true);
    return valida;
}

void TProfRipForm::ButtonOkClick()
{
    // The order matters: the active field must be in its row before the rows are checked, or the
    // check would judge the old value.
    if (!postaCampoAttivo() || !ControlloValidita())
        return;
    GridProfRip->setUpdatesEnabled(false);
    bool fatto = false;
    EseguiComando(this, [this, &fatto] {
        // opened on its caller's context: the split is a unit of work of its own
        // curavel-aree: contesto (a caller's unit of work is joined so that the shares are written with the document)
        const UnitaDiLavoro lavoro(TabX()->IBTransaction1(), !AperturaAutonoma);
        const EsitoDocumento interne =
            Documenti(DataModule())
                .GeneraFattureInterne(lavoro.Transazione(), ID, TipoDocumento, TabProfRip,
                                      [this](const QString &domanda) { return Conferma(domanda, this); });
        MostraSegnalazione(interne.Messaggio(), this);
        // The message is shown for either outcome, but success alone closes the window; otherwise
        // the rows stay open for correction.
        fatto = bool(interne);
    });
    vaiA(0);
    GridProfRip->setUpdatesEnabled(true);
    if (fatto)
        done(mrOk);
}

bool TProfRipForm::eventFilter(QObject *o, QEvent *e)
{
    // F3 posts the active field and completes the current row. The key is consumed, so neither the
    // grid nor the field handles it afterwards.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3 &&
        (o == GridProfRip || o == EditPerc || o == EditImporto)) {
        EseguiComando(this, [this] {
            if (postaCampoAttivo())
                CalcoloPercentualeImporto();
        });
        return true;
    }
    auto *campo = qobject_cast<QLineEdit *>(o);
    if (campo && colonnaDi(campo) >= 0 && uscitaDalCampo(e)) {
        EseguiComando(this, [this, campo] {
            // A refused text stops here, so nothing is worked out from the row's older values.
            if (!posta(campo))
                return;
            if (campo == EditPerc)
                uscitaPerc();
            else if (campo == EditImporto)
                uscitaImporto();
        });
    }
    // The focus loss still goes to the base class and the field, which need it for their own
    // handling.
    return TFormCuravel::eventFilter(o, e);
}

} // namespace curavel
