/*
 * Lists the radiology appointments of a date range, lets the user mark some of them, and prints
 * labels for the marked ones or adds them to a worklist archive in a second database.
 * CaricaAnteprima fills TabAnteprima and Selezione, which holds the progressive numbers of the
 * marked rows; mostra redraws the grid from these two and has to follow each change to them.
 * Printing and sending walk TabAnteprima and skip what is not in Selezione, without reading the
 * grid's cells. An appointment without a birth date cannot be marked.
 */
#include "clinical/StEtRXForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "clinical/OperazioniRadiologia.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString NessunRecord = QStringLiteral("Nessun record selezionato");

} // namespace

// Builds the window, writes the given day into both date fields and loads the preview at once.
// That order matters, since CaricaAnteprima takes its range from the fields.
TStEtRXForm::TStEtRXForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QDate &data)
    : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("StEtRXForm"));
    ImpostaTitolo(QStringLiteral("Stampa etichette RX"));
    resize(900, 560);
    auto *v = new QVBoxLayout(this);
    auto *date = new QHBoxLayout;
    EditDataIniziale = CampoEditData(this, QStringLiteral("EditDataIniziale"));
    EditDataFinale = CampoEditData(this, QStringLiteral("EditDataFinale"));
    date->addWidget(PulsanteDidascalia(this, QStringLiteral("ButtonDataIniziale"), QStringLiteral("Data iniziale"),
                                       EditDataIniziale));
    date->addWidget(EditDataIniziale);
    date->addWidget(
        PulsanteDidascalia(this, QStringLiteral("ButtonDataFinale"), QStringLiteral("Data finale"), EditDataFinale));
    date->addWidget(EditDataFinale);
    ButtonAnteprima = Pulsante(this, QStringLiteral("ButtonAnteprima"), QStringLiteral("&Anteprima"));
    date->addWidget(ButtonAnteprima);
    date->addStretch(1);
    v->addLayout(date);
    GridAnteprima = new QTableView(this);
    GridAnteprima->setObjectName(QStringLiteral("GridAnteprima"));
    GridAnteprima->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid's own selection is just the current row; the marks for printing are kept apart in
    // Selezione and shown as a background colour.
    GridAnteprima->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns must stay in the order of the values built in mostra, which fills cells by
    // position. The grid is the model's parent and so deletes it.
    auto *modello = new QStandardItemModel(0, 11, GridAnteprima);
    modello->setHorizontalHeaderLabels({"Data", "CodicePrestazione", "CodiceCliente", "CognomeNome", "Citta",
                                        "DescrizionePrestazione", "OraPrestazione", "DataNascita", "Sesso",
                                        "Progressivo", "IDScheda"});
    GridAnteprima->setModel(modello);
    v->addWidget(GridAnteprima, 1);
    v->addWidget(Etichetta(this, QStringLiteral("LabelSelezione"),
                           QStringLiteral("F3 o doppio click per selezionare/deselezionare")));
    auto *basso = new QHBoxLayout;
    basso->addWidget(Etichetta(this, QStringLiteral("LabelTipoStampa"), QStringLiteral("Tipo stampa:")));
    RadioRettangolari = new QRadioButton(QStringLiteral("Etichette rettangolari"), this);
    RadioRettangolari->setObjectName(QStringLiteral("RadioRettangolari"));
    RadioRettangolari->setChecked(true);
    RadioCD = new QRadioButton(QStringLiteral("Etichette CD"), this);
    RadioCD->setObjectName(QStringLiteral("RadioCD"));
    CheckEditReport = new QCheckBox(QStringLiteral("Edit report"), this);
    CheckEditReport->setObjectName(QStringLiteral("CheckEditReport"));
    ButtonStampa = Pulsante(this, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonInviaFuji = Pulsante(this, QStringLiteral("ButtonInviaFuji"), QStringLiteral("Agg. Worklist FUJI"));
    ButtonInviaFuji->hide();
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("&Chiudi"));
    ButtonSelez = Pulsante(this, QStringLiteral("ButtonSelez"), QStringLiteral("Selez. &Tutto"));
    ButtonDeselez = Pulsante(this, QStringLiteral("ButtonDeselez"), QStringLiteral("&Deselez. Tutto"));
    for (QWidget *w : std::initializer_list<QWidget *>{RadioRettangolari, RadioCD, CheckEditReport, ButtonSelez,
                                                       ButtonDeselez, ButtonStampa, ButtonInviaFuji, ButtonChiudi})
        basso->addWidget(w);
    v->addLayout(basso);

    Collega(ButtonAnteprima, &QPushButton::clicked, this, [this] { ButtonAnteprimaClick(); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { ButtonStampaClick(); });
    Collega(ButtonInviaFuji, &QPushButton::clicked, this, [this] { ButtonInviaFujiClick(); });
    Collega(ButtonSelez, &QPushButton::clicked, this, [this] { ButtonSelezClick(); });
    Collega(ButtonDeselez, &QPushButton::clicked, this, [this] { ButtonDeselezClick(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(GridAnteprima, &QTableView::doubleClicked, this, [this] { CambiaSelezione(); });
    // Keys pressed while the grid has the focus go to the grid, so the window has to filter its
    // events to catch F3.
    GridAnteprima->installEventFilter(this);

    EditDataIniziale->setText(FormatiLibreria().DateToStr(data));
    EditDataFinale->setText(FormatiLibreria().DateToStr(data));
    CaricaIconaCuravel(this);
    TTabXForm *t = TabX();
    // The worklist archive is optional: only with the setting on is its path entered in the
    // context, the connection tried and the hidden button shown. The entry comes first because
    // ConnettiArchiviFuji is given no path.
    if (Impostazione::Attiva(t, Chiave::AbilitaFuji)) {
        t->Inserisci(QStringLiteral("PLX"), ChiaveContesto::ArchivioFuji, QString(),
                     Impostazione::Testo(t, Chiave::ArchivioFuji), QString(), QString(), QString(), QString(),
                     QString::number(t->GetNumUser()));
        MostraEsito(DataModule()->ConnettiArchiviFuji());
        ButtonInviaFuji->show();
    }
    CaricaAnteprima();
}

bool TStEtRXForm::eventFilter(QObject *o, QEvent *e)
{
    // The toggle goes through EseguiComando because this path is not connected with Collega as the
    // double click is. Returning true keeps the key from the grid.
    if (o == GridAnteprima && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        EseguiComando(this, [this] { CambiaSelezione(); });
        return true;
    }
    return TFormCuravel::eventFilter(o, e);
}

// Reads the range again from scratch: earlier marks are dropped and each appointment with a birth
// date starts out marked.
void TStEtRXForm::CaricaAnteprima()
{
    TInfoElabForm info(this);
    info.Label1->setText(QStringLiteral("Caricamento anteprima in corso"));
    info.BarraProgresso->setValue(0);
    info.ButtonAnnulla->hide();
    info.Mostra();
    Selezione.clear();
    TabAnteprima.clear();
    // The fields are not checked here; ButtonAnteprimaClick does that before calling, and the
    // constructor writes them from a date with the same formats.
    const auto inizio = FormatiLibreria().StrToDate(EditDataIniziale->text().trimmed());
    const auto fine = FormatiLibreria().StrToDate(EditDataFinale->text().trimmed());
    int n = 0;
    for (const AppuntamentoRX &a : LeggiAppuntamentiRX(TabX()->IBDatabase1(), inizio, fine)) {
        Riga r;
        r.Data = a.data;
        r.CodicePrestazione = a.codicePrestazione;
        r.CognomeNome = a.cognomeNome;
        r.CodiceCliente = a.codiceCliente;
        r.DescrizionePrestazione = a.descrizionePrestazione;
        r.OraPrestazione = a.ora;
        r.DataNascita = a.nascita;
        r.Sesso = a.sesso;
        r.Citta = a.citta;
        r.IDScheda = a.idScheda;
        // Numbers run from 1 in reading order, so the third row has 3. They are the keys of
        // Selezione and hold only until the next load, which is why both containers are emptied
        // together.
        r.Progressivo = ++n;
        if (r.DataNascita.isValid())
            Selezione.insert(r.Progressivo);
        TabAnteprima.push_back(r);
    }
    mostra();
    info.close();
}

// Rebuilds all the cells from TabAnteprima and Selezione, so even a single toggle redraws the
// whole list. It changes neither of them.
void TStEtRXForm::mostra()
{
    auto *m = static_cast<QStandardItemModel *>(GridAnteprima->model());
    // Read before the row count changes, since shrinking the model can move or clear the current
    // index.
    const int corrente = GridAnteprima->currentIndex().row();
    m->setRowCount(int(TabAnteprima.size()));
    const QColor selezionata = palette().color(QPalette::Highlight);
    for (int i = 0; i < int(TabAnteprima.size()); ++i) {
        const Riga &r = TabAnteprima[i];
        const QStringList valori = {FormatiLibreria().DateToStr(r.Data),
                                    r.CodicePrestazione,
                                    r.CodiceCliente,
                                    r.CognomeNome,
                                    r.Citta,
                                    r.DescrizionePrestazione,
                                    r.OraPrestazione.isValid() ? r.OraPrestazione.toString("hh:mm") : QString(),
                                    r.DataNascita.isValid() ? FormatiLibreria().DateToStr(r.DataNascita) : QString(),
                                    r.Sesso,
                                    QString::number(r.Progressivo),
                                    QString::number(r.IDScheda)};
        const bool scelta = Selezione.contains(r.Progressivo);
        for (int c = 0; c < valori.size(); ++c) {
            auto *it = new QStandardItem(valori[c]);
            it->setBackground(scelta ? QBrush(selezionata) : QBrush());
            it->setForeground(QBrush(Qt::black));
            m->setItem(i, c, it);
        }
    }
    // Keeps the user's place: after a toggle the same row stays current, so F3 can be pressed
    // again on it. If the old index was 7 and the list now has 5 rows, row 0 becomes current; an
    // empty list has none.
    if (corrente >= 0 && corrente < m->rowCount())
        GridAnteprima->setCurrentIndex(m->index(corrente, 0));
    else if (m->rowCount() > 0)
        GridAnteprima->setCurrentIndex(m->index(0, 0));
}

void TStEtRXForm::ButtonAnteprimaClick()
{
    const QString inizio = EditDataIniziale->text().trimmed(), fine = EditDataFinale->text().trimmed();
    if (inizio.isEmpty() || fine.isEmpty()) {
        RifiutaCampo(fine.isEmpty() ? EditDataFinale : EditDataIniziale, QStringLiteral("Specificare un range date"),
                     this);
        return;
    }
    if (!FormatiLibreria().StrToDate(inizio)) {
        RifiutaCampo(EditDataIniziale, QStringLiteral("Indicare una data iniziale valida"), this);
        return;
    }
    if (!FormatiLibreria().StrToDate(fine)) {
        RifiutaCampo(EditDataFinale, QStringLiteral("Indicare una data finale valida"), this);
        return;
    }
    CaricaAnteprima();
}

void TStEtRXForm::CambiaSelezione()
{
    const int r = GridAnteprima->currentIndex().row();
    if (r < 0 || r >= int(TabAnteprima.size()))
        return;
    const Riga &riga = TabAnteprima[r];
    // Unmarking needs no condition, marking needs a birth date, so only rows with one ever reach
    // printing or sending.
    if (Selezione.contains(riga.Progressivo))
        Selezione.remove(riga.Progressivo);
    else if (riga.DataNascita.isValid())
        Selezione.insert(riga.Progressivo);
    else
        Avviso(QStringLiteral("Il cliente selezionato non ha la data di nascita"), this);
    mostra();
}

void TStEtRXForm::ButtonSelezClick()
{
    // The marks are rebuilt and not added to, under the same birth date rule as the loading: of 10
    // rows with 2 undated, 8 are marked and the message reports 2. The message opens after the
    // redraw, so the new marks are already in the grid.
    Selezione.clear();
    int esclusi = 0;
    for (const Riga &r : TabAnteprima) {
        if (r.DataNascita.isValid())
            Selezione.insert(r.Progressivo);
        else
            ++esclusi;
    }
    mostra();
    if (esclusi > 0)
        Avviso("Esclusi " + QString::number(esclusi) + " record per data di nascita mancante", this);
}

void TStEtRXForm::ButtonDeselezClick()
{
    Selezione.clear();
    mostra();
}

void TStEtRXForm::ButtonStampaClick()
{
    if (Selezione.isEmpty()) {
        Avviso(NessunRecord, this);
        return;
    }
    TRichiestaStampa r(TabX());
    r.TabellaUnica = true;
    // The values below follow this order, so columns and values must change together. TIPOSTAMPA
    // has to stay last, as the second copy overwrites the last value.
    r.ColonneRighe = {QStringLiteral("DATA DATE"),
                      QStringLiteral("CODICEPRESTAZIONE VARCHAR(10)"),
                      QStringLiteral("CODICECLIENTE VARCHAR(10)"),
                      QStringLiteral("COGNOMENOME VARCHAR(64)"),
                      QStringLiteral("CITTA VARCHAR(32)"),
                      QStringLiteral("DESCRIZIONEPRESTAZIONE VARCHAR(50)"),
                      QStringLiteral("ORAPRESTAZIONE TIME"),
                      QStringLiteral("DATANASCITA DATE"),
                      QStringLiteral("SESSO VARCHAR(1)"),
                      QStringLiteral("TIPOSTAMPA INTEGER")};
    const bool rettangolari = RadioRettangolari->isChecked();
    for (const Riga &x : TabAnteprima) {
        if (!Selezione.contains(x.Progressivo))
            continue;
        // The birth date is passed without a check because a row without one cannot be marked; the
        // time may be missing and then goes as null.
        const QVariantList valori = {x.Data,
                                     x.CodicePrestazione,
                                     TestoONull(x.CodiceCliente),
                                     TestoONull(x.CognomeNome),
                                     TestoONull(x.Citta),
                                     TestoONull(x.DescrizionePrestazione),
                                     x.OraPrestazione.isValid() ? QVariant(x.OraPrestazione) : QVariant(),
                                     x.DataNascita,
                                     TestoONull(x.Sesso),
                                     1};
        r.Righe.push_back(valori);
        // a rectangular label sheet takes each appointment twice
        if (rettangolari) {
            // The copy differs only in TIPOSTAMPA, 2 in place of 1: three marked appointments give
            // six rows for rectangular labels and three for CD labels.
            QVariantList seconda = valori;
            seconda.last() = 2;
            r.Righe.push_back(seconda);
        }
    }
    r.NomeFileReport = rettangolari ? QStringLiteral("PRETRX.LBL") : QStringLiteral("PRETRX2.LBL");
    r.TitoloStampa = QStringLiteral("Stampa etichette radiografie");
    r.Modo = CheckEditReport->isChecked() ? TRichiestaStampa::Progettazione : TRichiestaStampa::Anteprima;
    r.Esegui();
    if (CheckEditReport->isChecked())
        DataModule()->PuliziaFileTemporaneiStampa(TabX()->GetV(ChiaveContesto::BinDir) + "Report/" + r.NomeFileReport);
}

// Works on two databases: the modality of each study is looked up through the main one, while the
// presence checks and insertions run in one transaction on the worklist archive. Nothing is kept
// until the commit after the loop.
void TStEtRXForm::ButtonInviaFujiClick()
{
    TTabXForm *t = TabX();
    const QString stazione = Impostazione::Testo(t, Chiave::NomeRadioGrafico);
    if (Selezione.isEmpty()) {
        Avviso(NessunRecord, this);
        return;
    }
    if (!Conferma(QStringLiteral("Confermare l'aggiornamento dell'archivio fuji dei record selezionati?"), this))
        return;
    IBDatabase *fuji = t->IBDatabase4();
    IBDatabase *db = t->IBDatabase1();
    int inseriti = 0, presenti = 0, falliti = 0;
    TransazionePropria tr(nullptr, fuji);
    try {
        tr.StartTransaction();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK, this);
        return;
    }
    // Created after the start and before the loop, so an exception that leaves the method undoes
    // all the insertions.
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    {
        // the lookups' snapshot ends before the closing message
        LetturaIsolata letture(db, {});
        for (const Riga &x : TabAnteprima) {
            if (!Selezione.contains(x.Progressivo))
                continue;
            StudioWorklist w;
            w.stazione = TestoONull(stazione);
            // Dates go out as eight digits and times as six, with no separators: half past nine
            // becomes 093000. Missing ones become null.
            w.dataStudio = x.Data.isValid() ? QVariant(x.Data.toString("yyyyMMdd")) : QVariant();
            w.oraStudio = x.OraPrestazione.isValid() ? QVariant(x.OraPrestazione.toString("hhmmss")) : QVariant();
            w.modalita = ModalitaStudio(&letture.Transazione(), x.CodicePrestazione);
            w.descrizione = x.CodicePrestazione.isEmpty() || x.DescrizionePrestazione.isEmpty()
                                ? QVariant()
                                : QVariant(x.CodicePrestazione + " " + x.DescrizionePrestazione);
            // Each space becomes the DICOM separator of name parts: COGNOME NOME is sent as
            // COGNOME^NOME.
            w.paziente = TestoONull(QString(x.CognomeNome).replace(' ', '^'));
            w.idPaziente = TestoONull(x.CodiceCliente);
            w.dataNascita = x.DataNascita.isValid() ? QVariant(x.DataNascita.toString("yyyyMMdd")) : QVariant();
            // O is the DICOM value for other, sent when the sex is not recorded.
            w.sesso = x.Sesso.isEmpty() ? QVariant(QStringLiteral("O")) : QVariant(x.Sesso);
            // The time is part of the identifier, so two appointments with one IDScheda at
            // different times stay distinct: 1234 at half past nine gives 1234_093000. With
            // IDScheda 0 or no valid time it is null.
            w.idStudio = x.IDScheda == 0 || !x.OraPrestazione.isValid()
                             ? QVariant()
                             : QVariant(QString::number(x.IDScheda) + "_" + x.OraPrestazione.toString("hhmmss"));
            try {
                // The check runs in the inserting transaction, so it also sees studies added
                // earlier in this loop.
                if (StudioInWorklist(&tr, w)) {
                    ++presenti;
                    continue;
                }
                InserisciInWorklist(&tr, w);
                ++inseriti;
            } catch (const IBError &e) {
                if (e.ServerNonRaggiungibile())
                    throw; // the window's command wrapper says it
                // One failed record is reported and counted, and the loop goes on with the next;
                // an unreachable server instead stops the whole run.
                MessageDlg(QStringLiteral("Impossibile inserire nell'archivio Fuji"), TipoMsg::Error, mbOK, this);
                ++falliti;
            }
        }
    }
    try {
        // The insertions become permanent here, and the totals are shown only if this succeeds.
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(e.Messaggio(), TipoMsg::Error, mbOK, this);
        return;
    }
    MessageDlg("Aggiornamento completato.\rRecord inseriti: " + QString::number(inseriti) + "\r" +
                   "Record già presenti: " + QString::number(presenti) + "\r" +
                   "Record non inseriti per fallimento operazione: " + QString::number(falliti),
               TipoMsg::Information, mbOK, this);
}

} // namespace curavel
