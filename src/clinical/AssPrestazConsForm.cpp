/*
 * Pairs the services recommended to a patient with those on the document just made, and records
 * the recommendations as carried out. The constructor opens both lists and proposes the pairs that
 * match by service and professional. The operator adds or removes others, all held in MemTabAss,
 * which the lower grid mirrors row by row. Nothing is written until confirmation, which stores
 * every pair in one transaction or none. If another workstation got there first, the pairs
 * concerned are dropped and the window stays open.
 */
#include "clinical/AssPrestazConsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "clinical/LetturePrestazConsigliate.h"
#include "document_data/TipiDocumento.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/ProtocolloEditazione.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "registries/ScrittureRegistri.h"

namespace curavel {

namespace {

// The associations' columns (ID, the executing professional's code and S stay hidden).
const char *const ColonneAss[] = {"ID",
                                  "Prestaz. consigliata",
                                  "Medico consigliato",
                                  "Medico inserimento",
                                  "Prestaz. eseguita",
                                  "Medico esecuzione",
                                  "Cod. medico esecuzione",
                                  "Quantità",
                                  "Valore unitario",
                                  "Valore totale",
                                  "Percentuale",
                                  "S"};

// A missing amount becomes a null value and so a blank cell, which keeps it apart from a real zero
// shown with two decimals.
QVariant importoONull(const std::optional<Importo> &v) { return v ? QVariant(v->Formatta(2)) : QVariant(); }

} // namespace

TAssPrestazConsForm::TAssPrestazConsForm(QWidget *owner, TDataModuleCuravelF **rifDataModule,
                                         const QString &idDocumento, int tipoDocumento)
    : TFormCuravel(owner, rifDataModule), idDocumento_(idDocumento), tipo_(tipoDocumento)
{
    setObjectName(QStringLiteral("AssPrestazConsForm"));
    setWindowTitle(QStringLiteral("Associazione prestazioni consigliate"));
    auto *v = new QVBoxLayout(this);
    auto *titoli = new QHBoxLayout;
    LabelPrestazCons =
        Etichetta(this, QStringLiteral("LabelPrestazCons"), QStringLiteral("Prestazioni consigliate non associate"));
    LabelPrestazFT = Etichetta(this, QStringLiteral("LabelPrestazFT"), QStringLiteral("Prestazioni fattura corrente"));
    titoli->addWidget(LabelPrestazCons, 1);
    titoli->addWidget(LabelPrestazFT, 1);
    v->addLayout(titoli);
    auto *griglie = new QHBoxLayout;
    GridPrestazCons = new TRVMGrid(this);
    GridPrestazCons->setObjectName(QStringLiteral("GridPrestazCons"));
    GridPrestazFT = new TRVMGrid(this);
    GridPrestazFT->setObjectName(QStringLiteral("GridPrestazFT"));
    for (TRVMGrid *g : {GridPrestazCons, GridPrestazFT}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->AbilitaRicerca = false;
        griglie->addWidget(g, 1);
    }
    v->addLayout(griglie, 1);
    LabelAss = Etichetta(this, QStringLiteral("LabelAss"), QStringLiteral("Associazioni"));
    v->addWidget(LabelAss);
    GridAss = new QTableView(this);
    GridAss->setObjectName(QStringLiteral("GridAss"));
    GridAss->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAss->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAss->setSelectionMode(QAbstractItemView::SingleSelection);
    // The column order is shared by three places: ColonneAss, the list of values in
    // mostraAssociazioni, and the hidden indexes 0, 6 and 11 in Inizializzazione. A column added
    // or moved in one has to follow in the others.
    modelloAss_ = new QStandardItemModel(0, int(std::size(ColonneAss)), this);
    for (int c = 0; c < int(std::size(ColonneAss)); ++c)
        modelloAss_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(ColonneAss[c]));
    GridAss->setModel(modelloAss_);
    // a few rows: each column as wide as its title and values
    GridAss->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->addWidget(GridAss, 1);
    auto *pulsanti = new QHBoxLayout;
    ButtonAssocia = Pulsante(this, QStringLiteral("ButtonAssocia"), QStringLiteral("A&ssocia"));
    ButtonDissocia = Pulsante(this, QStringLiteral("ButtonDissocia"), QStringLiteral("&Dissocia"));
    ButtonConferma = Pulsante(this, QStringLiteral("ButtonConferma"), QStringLiteral("&Conferma"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("&Annulla"));
    ButtonConferma->setDefault(true);
    pulsanti->addWidget(ButtonAssocia);
    pulsanti->addWidget(ButtonDissocia);
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonConferma);
    pulsanti->addWidget(ButtonAnnulla);
    v->addLayout(pulsanti);
    resize(900, 600);

    TTabXForm *t = TabX();
    // the recommendations as committed now, in a list transaction of their own:
    // once another workstation has associated some, the list is read again as it
    // then stands (the context's snapshot is not this window's to restart)
    QueryPrestazCons = new IBQuery(this, t->IBDatabase3(), TransazioneLista(this, t->IBDatabase3()));
    QueryPrestazCons->setObjectName(QStringLiteral("QueryPrestazCons"));
    // the document is read as committed now, in a transaction of its own: the
    // context's may have begun before the invoice's unit of work committed
    QueryPrestazFT = new IBQuery(this, t->IBDatabase1(), TransazioneLista(this, t->IBDatabase1()));
    QueryPrestazFT->setObjectName(QStringLiteral("QueryPrestazFT"));

    Collega(ButtonAssocia, &QPushButton::clicked, this, [this] { ButtonAssociaClick(); });
    Collega(ButtonDissocia, &QPushButton::clicked, this, [this] { ButtonDissociaClick(); });
    Collega(ButtonConferma, &QPushButton::clicked, this, [this] { ButtonConfermaClick(); });
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { ButtonAnnullaClick(); });
    // Comes last because it needs the grids, the model and both queries. The lists are therefore
    // loaded when the constructor returns.
    Inizializzazione();
}

TAssPrestazConsForm::~TAssPrestazConsForm() = default;

// Lets the opener decide whether to show the window at all. A list that could not be opened counts
// as zero, the same as no recommendations.
int TAssPrestazConsForm::PrestazioniConsigliate()
{
    return QueryPrestazCons->Active() ? QueryPrestazCons->RecordCount() : 0;
}

void TAssPrestazConsForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    const DescrittoreDocumento *d = Descrittore(tipo_);
    TTabXForm *t = TabX();
    TDataModuleCuravelF *dm = DataModule();
    // the register's archive, or the main one
    t->IBDatabase3()->Close();
    // The archive of the recommendations can be a separate one. When the setting is empty, the
    // third connection goes to the context's own archive instead.
    const QString archivio = Impostazione::Testo(t, Chiave::ArchivioPrestazConsigliate);
    if (!archivio.isEmpty()) {
        // SetV changes the entry when the context already has it. When it reports failure the
        // entry is added, so the connection below finds the name either way.
        if (!t->SetV(ChiaveContesto::ArchivioPrestazConsigliate, archivio))
            t->Inserisci(QStringLiteral("PLX"), ChiaveContesto::ArchivioPrestazConsigliate, QString(), archivio,
                         QString(), QString(), QString(), QString(), QString::number(t->GetNumUser()));
        MostraEsito(dm->ConnettiArchiviPrestazConsigliate());
    } else {
        MostraEsito(t->ConnettiDatabase3(ChiaveContesto::Archivio));
    }
    // curavel-aree: contesto (the recommended-services archive has one transaction, the context's)
    t->IBTransaction3()->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    // Without a connection or a descriptor for this document type the queries stay closed, so
    // PrestazioniConsigliate gives 0 and the opener does not show the window.
    if (!t->IBDatabase3()->Connected() || !d)
        return;
    // The transactions are made ready before the first read. The header just below is read through
    // the one of QueryPrestazFT.
    dm->TransazioneLock(Blocco::PrestCons)->Assicura();
    QueryPrestazCons->Transaction()->Assicura();
    QueryPrestazFT->Transaction()->Assicura();

    // Date, number and client come from the document's header. The client selects the
    // recommendations, while date and number select the document's services and are written on the
    // recommendations at confirmation.
    if (const auto testata = LeggiTestataDaAssociare(QueryPrestazFT->Transaction(), *d, idDocumento_.toLongLong())) {
        data_ = testata->data;
        numero_ = testata->numero;
        cliente_ = testata->cliente;
    }
    PreparaElencoPrestazConsigliate(*QueryPrestazCons, cliente_, t->Ditta());
    PreparaElencoPrestazioniDocumento(*QueryPrestazFT, *d, data_, numero_);
    // the grids' layouts live in the main archive
    GridPrestazCons->SetDatabaseImpostazioni(t->IBDatabase1());
    GridPrestazCons->SetSorgenteDati(QueryPrestazCons);
    GridPrestazFT->SetSorgenteDati(QueryPrestazFT);
    // Set before Apri, so that titles and hidden columns apply at the first opening. It is a
    // callback because ButtonConfermaClick opens this grid again and the same settings are needed
    // then.
    GridPrestazCons->AfterOpen = [this] {
        static const TModelloQuery::TitoloCampo titoli[] = {{"CODICEPRESTAZCONSIGLIATA", "Prestazione"},
                                                            {"NOMEMEDICOCONSIGLIATO", "Medico consigliato"},
                                                            {"NOMEMEDICOINSERIMENTO", "Medico inserimento"}};
        GridPrestazCons->Modello()->ImpostaTitoli(titoli);
        for (const char *c : {"ID", "CODICEMEDICOCONSIGLIATO"})
            if (const int i = GridPrestazCons->Modello()->ColonnaPerNome(QString::fromLatin1(c)); i >= 0)
                GridPrestazCons->setColumnHidden(i, true);
    };
    GridPrestazFT->AfterOpen = [this] {
        static const TModelloQuery::TitoloCampo titoli[] = {
            {"CODICEPRESTAZIONE", "Prestazione"},  {"MEDICOPRESTAZIONE", "Medico"}, {"QUANTITA", "Quantità"},
            {"PREZZOUNITARIO", "Prezzo unitario"}, {"IMPORTO", "Importo"},          {"PERCENTUALE", "Percentuale"}};
        GridPrestazFT->Modello()->ImpostaTitoli(titoli);
    };
    GridPrestazCons->Apri();
    GridPrestazFT->Apri();

    // automatic associations: the first service of the recommended service and professional
    for (QueryPrestazCons->First(); !QueryPrestazCons->Eof(); QueryPrestazCons->Next()) {
        const QString prestazione =
            QueryPrestazCons->FieldByName(QStringLiteral("CODICEPRESTAZCONSIGLIATA")).AsString();
        const QString medico = QueryPrestazCons->FieldByName(QStringLiteral("CODICEMEDICOCONSIGLIATO")).AsString();
        // The services are scanned from the start for each recommendation, so one invoiced service
        // can match several of them. The break stops at the first match, giving at most one
        // automatic pair per recommendation.
        for (QueryPrestazFT->First(); !QueryPrestazFT->Eof(); QueryPrestazFT->Next())
            if (QueryPrestazFT->FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString() == prestazione &&
                QueryPrestazFT->FieldByName(QStringLiteral("CODICE")).AsString() == medico) {
                // dallaCorrente reads the current rows of both queries, which at this point are
                // the matching ones. Moving either cursor before the call would store a wrong
                // pair.
                MemTabAss.push_back(dallaCorrente(QStringLiteral("1")));
                break;
            }
    }
    if (const int i = GridPrestazFT->Modello()->ColonnaPerNome(QStringLiteral("CODICE")); i >= 0)
        GridPrestazFT->setColumnHidden(i, true);
    for (int c : {0, 6, 11})
        GridAss->setColumnHidden(c, true);
    // The search leaves the cursors at the end or on the last match, so both lists go back to
    // their first row before the operator sees them.
    QueryPrestazCons->First();
    QueryPrestazFT->First();
    if (GridPrestazCons->Modello()->rowCount() > 0)
        GridPrestazCons->setCurrentIndex(GridPrestazCons->Modello()->index(0, 1));
    if (GridPrestazFT->Modello()->rowCount() > 0)
        GridPrestazFT->setCurrentIndex(GridPrestazFT->Modello()->index(0, 0));
    mostraAssociazioni();
}

// Copies the current row of each list into one association. The values are copied, so the pair
// stays as it is when the cursors move or the list is opened again. The argument marks its origin:
// "1" automatic, "2" made by the operator.
TAssPrestazConsForm::Associazione TAssPrestazConsForm::dallaCorrente(const QString &s) const
{
    Associazione a;
    IBQuery *c = QueryPrestazCons, *f = QueryPrestazFT;
    a.ID = c->FieldByName(QStringLiteral("ID")).AsInt64();
    a.PrestazConsigliata = c->FieldByName(QStringLiteral("CODICEPRESTAZCONSIGLIATA")).AsString();
    a.MedicoConsigliato = c->FieldByName(QStringLiteral("NOMEMEDICOCONSIGLIATO")).AsString();
    a.MedicoInserimento = c->FieldByName(QStringLiteral("NOMEMEDICOINSERIMENTO")).AsString();
    a.PrestazEsecuzione = f->FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
    a.MedicoEsecuzione = f->FieldByName(QStringLiteral("MEDICOPRESTAZIONE")).AsString();
    a.CodiceMedicoEsecuzione = f->FieldByName(QStringLiteral("CODICE")).AsString();
    // A null quantity leaves the optional unset, so it is shown blank and handed on as missing
    // instead of as zero.
    if (const IBField q = f->FieldByName(QStringLiteral("QUANTITA")); !q.IsNull())
        a.Quantita = q.AsImporto().Scalato(0);
    // Does the same for the amounts: null in the database becomes an empty optional.
    auto importo = [f](const char *nome) -> std::optional<Importo> {
        const IBField x = f->FieldByName(QString::fromLatin1(nome));
        return x.IsNull() ? std::nullopt : std::optional<Importo>(x.AsImporto());
    };
    a.ValoreUnitario = importo("PREZZOUNITARIO");
    a.ValoreTotale = importo("IMPORTO");
    a.Percentuale = importo("PERCENTUALE");
    a.S = s;
    return a;
}

// Rebuilds the cells from MemTabAss with row r showing element r. ButtonDissociaClick relies on
// this when it uses the grid's row as an index, so the grid must not be sorted on its own.
void TAssPrestazConsForm::mostraAssociazioni()
{
    // Changes the number of rows without clearing the model, so a current row that still exists
    // stays current.
    modelloAss_->setRowCount(int(MemTabAss.size()));
    for (int r = 0; r < int(MemTabAss.size()); ++r) {
        const Associazione &a = MemTabAss[size_t(r)];
        const QVariantList valori = {a.ID,
                                     a.PrestazConsigliata,
                                     a.MedicoConsigliato,
                                     a.MedicoInserimento,
                                     a.PrestazEsecuzione,
                                     a.MedicoEsecuzione,
                                     a.CodiceMedicoEsecuzione,
                                     a.Quantita ? QVariant(*a.Quantita) : QVariant(),
                                     importoONull(a.ValoreUnitario),
                                     importoONull(a.ValoreTotale),
                                     importoONull(a.Percentuale),
                                     a.S};
        // the automatic ones on the button-face colour
        const QBrush sfondo = a.S == QLatin1String("1") ? palette().button() : palette().base();
        for (int c = 0; c < valori.size(); ++c) {
            auto *item = new QStandardItem(valori[c].toString());
            item->setBackground(sfondo);
            item->setForeground(QBrush(Qt::black));
            modelloAss_->setItem(r, c, item);
        }
    }
    // Picks the first row only when none is current. Column 1 is used because column 0, the ID, is
    // hidden.
    if (!MemTabAss.empty() && !GridAss->currentIndex().isValid())
        GridAss->setCurrentIndex(modelloAss_->index(0, 1));
}

// Adds a pair from the current rows of the two lists. It changes only memory and the lower grid.
void TAssPrestazConsForm::ButtonAssociaClick()
{
    if (!QueryPrestazCons->Active() || QueryPrestazCons->IsEmpty()) {
        Avviso(QStringLiteral("Nessuna prestazione consigliata selezionata"), this);
        return;
    }
    if (!QueryPrestazFT->Active() || QueryPrestazFT->IsEmpty()) {
        Avviso(QStringLiteral("Nessuna prestazione fatturata selezionata"), this);
        return;
    }
    // The recommendation's ID is the key: each can be paired once, whether automatically or by
    // hand, while the same invoiced service may be used again for another.
    const qint64 id = QueryPrestazCons->FieldByName(QStringLiteral("ID")).AsInt64();
    for (const Associazione &a : MemTabAss)
        if (a.ID == id) {
            Avviso(QStringLiteral("Questa associazione è già stata effettuata"), this);
            return;
        }
    MemTabAss.push_back(dallaCorrente(QStringLiteral("2")));
    mostraAssociazioni();
    // The new pair was appended, so it is the last row, and it becomes the current one.
    GridAss->setCurrentIndex(modelloAss_->index(int(MemTabAss.size()) - 1, 1));
}

void TAssPrestazConsForm::ButtonDissociaClick()
{
    if (MemTabAss.empty()) {
        Avviso(QStringLiteral("Nessuna associazione selezionata"), this);
        return;
    }
    // With no current cell row() is -1, which max turns into 0, so the first pair is taken.
    const int r = std::max(0, GridAss->currentIndex().row());
    if (r >= int(MemTabAss.size()))
        return;
    // Automatic pairs cannot be removed by hand. Only those marked "2" go past this point.
    if (MemTabAss[size_t(r)].S == QLatin1String("1")) {
        Avviso(QStringLiteral("Attenzione: l'associazione corrente era già presente, non è possibile eliminarla"),
               this);
        return;
    }
    MemTabAss.erase(MemTabAss.begin() + r);
    mostraAssociazioni();
    // Selects the pair that moved into the freed place, or the last one if the end was removed:
    // taking out row 2 of 0 to 2 leaves two rows, and min(2, 1) selects row 1.
    if (!MemTabAss.empty())
        GridAss->setCurrentIndex(modelloAss_->index(std::min(r, int(MemTabAss.size()) - 1), 1));
}

// Writes all the pairs or none. The window closes only after the commit. After a lock conflict or
// another database error the pairs stay in memory and the operator can try again.
void TAssPrestazConsForm::ButtonConfermaClick()
{
    if (MemTabAss.empty()) {
        Avviso(QStringLiteral("Nessuna associazione presente"), this);
        return;
    }
    // Two lists from the same pass: the full rows for the write, and the bare IDs for the check
    // that the recommendations are still open.
    std::vector<EsecuzioneConsigliata> righe;
    std::vector<qint64> id;
    for (const Associazione &a : MemTabAss) {
        righe.push_back({a.ID, a.PrestazEsecuzione, ApostrofoInAcuto(a.CodiceMedicoEsecuzione), a.Quantita,
                         a.ValoreUnitario, a.ValoreTotale, a.Percentuale});
        id.push_back(a.ID);
    }
    // Declared outside the try, together with associateAltrove, because the messages and the
    // refresh come after the unit of work has ended.
    bool ok = false;
    std::vector<qint64> associateAltrove;
    try {
        // a unit of its own, begun now: it sees what the other workstations
        // committed, so that a confirmation refused because of them can be
        // made again from this window; the associations, or none of them
        // curavel-aree: contesto (names the database of a unit of work of its own, which it does not end)
        const UnitaDiLavoro lavoro(TabX()->IBTransaction3(), true);
        // The check and the write use this same transaction, so both work on one view of the data.
        IBTransaction *tr = lavoro.Transazione();
        GuardiaScrittura g(tr, GuardiaScrittura::Fine::Chiudendo);
        // one associated (or deleted) by another workstation since this window read it keeps that association
        associateAltrove = PrestazConsigliateNonAperte(tr, id);
        // A single recommendation no longer open stops the write of all the others. The block is
        // then left without Conferma, and the list of IDs is handled further down.
        if (associateAltrove.empty()) {
            SegnaEsecuzioniConsigliate(tr, data_, numero_, righe);
            g.Conferma();
            ok = true;
        }
    } catch (const IBError &e) {
        // A lost server is passed on to the caller. The other errors are reported here, and ok
        // stays false.
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // another workstation holds a row, or committed it in the instant since the check
        if (e.ConflittoLock())
            Avviso(QStringLiteral("Attenzione: una o più prestazioni consigliate sono in uso da parte di un'altra "
                                  "postazione: le associazioni non sono state salvate. Riprovare più tardi"),
                   this);
        else
            MessageDlg(QStringLiteral("Errore interno durante il salvataggio delle associazioni"), TipoMsg::Error, mbOK,
                       this);
    }
    // Not reached with IDs after a failed check: an exception from it leaves the list empty and
    // this part is skipped.
    if (!associateAltrove.empty()) {
        // dropped, the list read again: the operator sees what is left before confirming again
        QStringList prestazioni;
        // Removes and collects in one pass, since erase_if calls the predicate once per element.
        // With pairs for 10, 11 and 12, and 11 taken elsewhere, 10 and 12 remain and the text of
        // 11 goes into the message.
        std::erase_if(MemTabAss, [&](const Associazione &a) {
            if (std::find(associateAltrove.begin(), associateAltrove.end(), a.ID) == associateAltrove.end())
                return false;
            prestazioni << a.PrestazConsigliata + QStringLiteral(" (") + a.MedicoConsigliato + QStringLiteral(")");
            return true;
        });
        // Only the recommendations are read again. The document's services have not changed
        // through this, and the remaining pairs hold their own copies.
        GridPrestazCons->Apri();
        mostraAssociazioni();
        Avviso(QStringLiteral("Attenzione: le prestazioni consigliate ") + prestazioni.join(QStringLiteral(", ")) +
                   QStringLiteral(" sono appena state associate, o eliminate, da un'altra postazione e sono state "
                                  "tolte dalle associazioni: nessuna associazione è stata salvata. Verificare le "
                                  "associazioni e confermare di nuovo"),
               this);
    }
    // Rows may have gone, so the current one is set anew. With no pairs left there is nothing to
    // select.
    if (!MemTabAss.empty())
        GridAss->setCurrentIndex(modelloAss_->index(0, 1));
    if (ok)
        done(mrOk);
}

// Nothing has to be undone: until confirmation the pairs exist only in memory.
void TAssPrestazConsForm::ButtonAnnullaClick() { done(mrCancel); }

} // namespace curavel
