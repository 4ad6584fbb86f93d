#include "documents/FrameFattureTestoEdit.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "document_data/TipiDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "documents/CostiNetForm.h"
#include "documents/InsSconForm.h"
#include "documents/TabellaTesto.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/RicercheAnagrafiche.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

using T = TTableTesto;
const QString Uno = QStringLiteral("1");
const QString ErroreSalvataggio = QStringLiteral("Errore interno durante il salvataggio del testo");
const QString InserirePrimaUnaRiga = QStringLiteral("Inserire prima una riga");
// IMPORTO of the rows tables
constexpr int CifreImporto = 15, DecimaliImporto = 2;

// The fields the descriptive-rows mode locks, basic ones apart.
constexpr int CampiPrestazione[] = {T::Quantita, T::CodicePrestazione, T::Percentuale, T::AliquotaIva};
constexpr int CampiBasic[] = {T::Dente, T::CodiceOperatore, T::PrezzoBase, T::LivelloTariffa, T::CodiceGruppo,
                              T::Urgente};

// A focus lost to another control of the window, not to a message box or another window.
bool uscitaDalCampo(QEvent *e)
{
    if (e->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && motivo != Qt::OtherFocusReason;
}

QVariant testoONull(const QString &t)
{
    return t.isEmpty() ? QVariant() : QVariant(ApostrofoInAcuto(t));
}

QVariant importoONull(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant::fromValue(v.value<Importo>());
}

bool segnato(const IBQuery &q, const char *flag)
{
    return q.FieldByName(QLatin1String(flag)).AsString().trimmed().toInt() > 0;
}

} // namespace

TFrameFattureTestoEdit::TFrameFattureTestoEdit(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameFattureTestoEdit"));
    auto dato = [this](const char *nome) {
        QLineEdit *e = Campo(this, QString::fromLatin1(nome));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, e] { EseguiComando(window(), [&] { scriviCampo(e); }); });
        return e;
    };
    auto didascalia = [this](const char *nome, const char *testo, QWidget *campo) {
        return PulsanteDidascalia(this, QString::fromLatin1(nome), QString::fromUtf8(testo), campo);
    };

    // heading
    EditCodiceCliente = CampoSolaLettura(this, QStringLiteral("EditCodiceCliente"));
    StaticRagSoc = new QPlainTextEdit(this);
    StaticRagSoc->setObjectName(QStringLiteral("StaticRagSoc"));
    StaticRagSoc->setReadOnly(true);
    StaticRagSoc->setTabChangesFocus(true);
    StaticRagSoc->setMaximumHeight(40);
    EditDataDocumento = CampoSolaLettura(this, QStringLiteral("EditDataDocumento"));
    EditNDocumento = CampoSolaLettura(this, QStringLiteral("EditNDocumento"));
    LabelDataNumero = Etichetta(this, QStringLiteral("LabelDataNumero"), QStringLiteral("Data / Numero Fattura:"));
    LabelSolaLettura = Etichetta(this, QStringLiteral("LabelSolaLettura"), QString());
    LabelSolaLettura->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    // the current row
    EditNRiga = dato("EditNRiga");
    EditNRiga->setReadOnly(true);
    EditQuantita = dato("EditQuantita");
    EditDescrizione = dato("EditDescrizione");
    EditCodicePrestazione = dato("EditCodicePrestazione");
    EditCodicePrestazione->setReadOnly(true);
    EditPercentuale = dato("EditPercentuale");
    EditPercentuale->setReadOnly(true);
    EditPrezzoUnitario = dato("EditPrezzoUnitario");
    EditImporto = dato("EditImporto");
    EditAliquotaIva = dato("EditAliquotaIva");
    ButtonNRiga = didascalia("ButtonNRiga", "N° Riga", nullptr);
    ButtonQuantita = didascalia("ButtonQuantita", "Quantità", EditQuantita);
    ButtonDescrizione = didascalia("ButtonDescrizione", "Descrizione", EditDescrizione);
    ButtonCodicePrestazione = didascalia("ButtonCodicePrestazione", "&Cod. Prestaz.", nullptr);
    ButtonPercentuale = didascalia("ButtonPercentuale", "&Perc.", nullptr);
    ButtonPrezzoUnitario = didascalia("ButtonPrezzoUnitario", "Prezzo &unitario", nullptr);
    ButtonImporto = didascalia("ButtonImporto", "Importo", EditImporto);
    ButtonAliquotaIva = didascalia("ButtonAliquotaIva", "Aliquota", EditAliquotaIva);
    Collega(ButtonCodicePrestazione, &QPushButton::clicked, this, [this] { RicercaPrestazione(); });
    Collega(ButtonPercentuale, &QPushButton::clicked, this, [this] { ImpostaPercentuale(); });
    Collega(ButtonPrezzoUnitario, &QPushButton::clicked, this, [this] { PrezzoScontato(); });

    // basic mode
    PanelModalitaOpBasic = new QFrame(this);
    PanelModalitaOpBasic->setObjectName(QStringLiteral("PanelModalitaOpBasic"));
    auto datoBasic = [&](const char *nome) {
        QLineEdit *e = dato(nome);
        e->setParent(PanelModalitaOpBasic);
        return e;
    };
    EditDente = datoBasic("EditDente");
    EditCodiceOperatore = datoBasic("EditCodiceOperatore");
    EditPrezzoBase = datoBasic("EditPrezzoBase");
    EditLivelloTariffa = datoBasic("EditLivelloTariffa");
    EditGruppo = datoBasic("EditGruppo");
    auto didBasic = [&](const char *nome, const char *testo, QWidget *campo) {
        return PulsanteDidascalia(PanelModalitaOpBasic, QString::fromLatin1(nome), QString::fromUtf8(testo), campo);
    };
    ButtonDente = didBasic("ButtonDente", "Dente", EditDente);
    ButtonCodiceOperatore = didBasic("ButtonCodiceOperatore", "Cod. Op.", EditCodiceOperatore);
    ButtonPrezzoBase = didBasic("ButtonPrezzoBase", "Prezzo base", EditPrezzoBase);
    ButtonLivelloTariffa = didBasic("ButtonLivelloTariffa", "Liv. Tar.", EditLivelloTariffa);
    ButtonGruppo = didBasic("ButtonGruppo", "Gruppo", EditGruppo);
    CheckUrgente = new QCheckBox(QStringLiteral("Urgente"), PanelModalitaOpBasic);
    CheckUrgente->setObjectName(QStringLiteral("CheckUrgente"));
    Collega(CheckUrgente, &QCheckBox::clicked, this, [this](bool spuntato) {
        if (SourceTesto && !SourceTesto->Vuota() && SourceTesto->Imposta(T::Urgente, spuntato ? 1 : 0))
            return;
        mostraRiga();
    });
    auto *gb = new QHBoxLayout(PanelModalitaOpBasic);
    gb->setContentsMargins(0, 0, 0, 0);
    for (auto [b, e] : {std::pair<QWidget *, QWidget *>{ButtonDente, EditDente},
                        {ButtonCodiceOperatore, EditCodiceOperatore},
                        {ButtonPrezzoBase, EditPrezzoBase},
                        {ButtonLivelloTariffa, EditLivelloTariffa},
                        {ButtonGruppo, EditGruppo}}) {
        gb->addWidget(b);
        gb->addWidget(e);
    }
    gb->addWidget(CheckUrgente);
    PanelModalitaOpBasic->hide();

    ButtonMain = Pulsante(this, QStringLiteral("ButtonMain"), QStringLiteral("Main"));
    ButtonMappaDentale = Pulsante(this, QStringLiteral("ButtonMappaDentale"), QStringLiteral("Mappa dentale"));
    // left alone by the read-only mode: the operator still moves between pages
    ButtonMain->setProperty("Tag", 1);
    ButtonMappaDentale->setProperty("Tag", 1);

    edits_ = {EditNRiga,     EditQuantita,        EditDescrizione, EditPrezzoUnitario, EditImporto,
              EditCodicePrestazione, EditPercentuale, EditAliquotaIva, EditDente, EditCodiceOperatore,
              EditPrezzoBase, EditLivelloTariffa, EditGruppo,      nullptr};
    for (int c = 0; c < T::NumeroCampi; ++c)
        if (edits_[c] && T::Larghezza(c) > 0)
            edits_[c]->setMaxLength(T::Larghezza(c));

    auto *g = new QGridLayout;
    g->addWidget(Etichetta(this, QStringLiteral("LabelCliente"), QStringLiteral("Cliente:")), 0, 0);
    g->addWidget(EditCodiceCliente, 0, 1);
    g->addWidget(StaticRagSoc, 0, 2, 1, 3);
    g->addWidget(LabelDataNumero, 1, 0);
    g->addWidget(EditDataDocumento, 1, 1);
    g->addWidget(EditNDocumento, 1, 2);
    g->addWidget(LabelSolaLettura, 1, 3, 1, 2);
    int riga = 2;
    for (auto [b, e] : {std::pair<QWidget *, QWidget *>{ButtonNRiga, EditNRiga},
                        {ButtonQuantita, EditQuantita},
                        {ButtonDescrizione, EditDescrizione},
                        {ButtonCodicePrestazione, EditCodicePrestazione},
                        {ButtonPercentuale, EditPercentuale},
                        {ButtonPrezzoUnitario, EditPrezzoUnitario},
                        {ButtonImporto, EditImporto},
                        {ButtonAliquotaIva, EditAliquotaIva}}) {
        g->addWidget(b, riga, 0);
        g->addWidget(e, riga, 1, 1, e == EditDescrizione ? 4 : 1);
        ++riga;
    }
    g->addWidget(PanelModalitaOpBasic, riga++, 0, 1, 5);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonMain);
    pulsanti->addWidget(ButtonMappaDentale);
    pulsanti->addStretch(1);
    g->addLayout(pulsanti, riga, 0, 1, 5);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    setTabOrder(EditQuantita, EditDescrizione);
    setTabOrder(EditDescrizione, EditPrezzoUnitario);
    setTabOrder(EditPrezzoUnitario, EditImporto);
    setTabOrder(EditImporto, EditAliquotaIva);

    QueryAux1 = new IBQuery(this);
    QueryAux1->setObjectName(QStringLiteral("QueryAux1"));
    QueryAux2 = new IBQuery(this);
    QueryAux2->setObjectName(QStringLiteral("QueryAux2"));
    Transazione2 = new IBTransaction(this);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
}

TFrameFattureTestoEdit::~TFrameFattureTestoEdit() = default;

QString TFrameFattureTestoEdit::impostazione(const QString &nome) const { return Impostazione::TestoDi(tabX(), nome); }

bool TFrameFattureTestoEdit::senzaRighe() const
{
    return SourceTesto->Vuota() && SourceTesto->StatoRiga() != T::Stato::Inserimento;
}

// ------------------------------------------------------------ set-up and modes

void TFrameFattureTestoEdit::Inizializza()
{
    const DescrittoreDocumento *d = Descrittore(TipoDocumento);
    if (d) {
        TabellaTestata = d->Testata();
        TabellaTesto = d->Righe();
    }
    ModalitaBasic = TipoDocumento == TipoPreFattura && impostazione(QStringLiteral("ModalitaOpBasic")) == Uno;
    PanelModalitaOpBasic->setVisible(ModalitaBasic);
    if (SourceTesto) {
        connect(SourceTesto, &T::CorrenteCambiata, this, &TFrameFattureTestoEdit::mostraRiga, Qt::UniqueConnection);
        connect(SourceTesto, &T::ValoreRifiutato, this, &TFrameFattureTestoEdit::valoreRifiutato,
                Qt::UniqueConnection);
    }

    TTabXForm *t = tabX();
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    Transazione2->SetDefaultDatabase(t->IBDatabase1);
    Transazione2->Params = OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    Transazione2->StartTransaction();
    QueryAux1->SetDatabase(t->IBDatabase1);
    QueryAux1->SetTransaction(t->IBTransaction1);
    QueryAux2->SetDatabase(t->IBDatabase1);
    QueryAux2->SetTransaction(Transazione2);
    if (impostazione(QStringLiteral("PrefatturePreventivi")) == Uno && TipoDocumento == TipoPreFattura)
        LabelDataNumero->setText(QStringLiteral("Data / Numero Preventivo:"));
    mostraRiga();
}

void TFrameFattureTestoEdit::AbilitaControlli(bool valore)
{
    for (QPushButton *b : {ButtonCodicePrestazione, ButtonPercentuale, ButtonPrezzoUnitario, ButtonMain,
                           ButtonMappaDentale})
        b->setEnabled(valore);
}

void TFrameFattureTestoEdit::campiPrestazioneScrivibili(bool valore)
{
    for (int c : CampiPrestazione)
        SourceTesto->SolaLetturaCampo(c, !valore);
    if (ModalitaBasic)
        for (int c : CampiBasic)
            SourceTesto->SolaLetturaCampo(c, !valore);
}

void TFrameFattureTestoEdit::ControlliSolaLettura(bool valore)
{
    for (QLineEdit *e : std::as_const(edits_))
        if (e)
            e->setEnabled(valore);
    CheckUrgente->setEnabled(valore);
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->property("Tag").toInt() != 1)
            b->setEnabled(valore);
    campiPrestazioneScrivibili(true);
    mostraRiga();
}

void TFrameFattureTestoEdit::ControlliSoloRigheDescrittive()
{
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonQuantita, EditQuantita, ButtonCodicePrestazione,
                                                       ButtonPercentuale, ButtonAliquotaIva, EditAliquotaIva})
        w->setEnabled(false);
    campiPrestazioneScrivibili(false);
    mostraRiga();
}

void TFrameFattureTestoEdit::PersonalizzaGridTesto(QTableView *griglia)
{
    QAbstractItemModel *m = griglia->model();
    if (!m)
        return;
    struct Titolo {
        int campo;
        const char *testo;
    };
    static const Titolo titoli[] = {{T::NRiga, "N."},
                                    {T::Quantita, "Quantità"},
                                    {T::Descrizione, "Descrizione"},
                                    {T::PrezzoUnitario, "Prezzo"},
                                    {T::Importo, "Importo"},
                                    {T::CodicePrestazione, "Prestazione"},
                                    {T::Percentuale, "Perc."},
                                    {T::AliquotaIva, "IVA"},
                                    {T::CodiceOperatore, "Op."},
                                    {T::PrezzoBase, "Prezzo base"},
                                    {T::LivelloTariffa, "Liv."},
                                    {T::CodiceGruppo, "Gruppo"}};
    for (const Titolo &t : titoli)
        if (t.campo < T::CampiBase || ModalitaBasic)
            m->setHeaderData(t.campo, Qt::Horizontal, QString::fromUtf8(t.testo));
}

void TFrameFattureTestoEdit::FormattaVisualizzazioneCampi()
{
    for (int c : {T::PrezzoUnitario, T::Importo, T::AliquotaIva})
        SourceTesto->FormatoImporto(c, true);
    if (ModalitaBasic)
        SourceTesto->FormatoImporto(T::PrezzoBase, true);
    mostraRiga();
}

// ------------------------------------------------------------ the data edits

int TFrameFattureTestoEdit::campoDi(const QObject *o) const
{
    for (int c = 0; c < edits_.size(); ++c)
        if (edits_[c] && edits_[c] == o)
            return c;
    return -1;
}

void TFrameFattureTestoEdit::mostraRiga()
{
    if (!SourceTesto || mostrando_)
        return;
    // the row changed under the fields: typing starts afresh
    prima_.reset();
    const int r = SourceTesto->Corrente();
    for (int c = 0; c < edits_.size(); ++c) {
        QLineEdit *e = edits_[c];
        if (!e || c >= SourceTesto->Campi())
            continue;
        const QString testo = e->hasFocus() ? SourceTesto->TestoModifica(r, c) : SourceTesto->TestoVisualizzato(r, c);
        if (e->text() != testo)
            e->setText(testo);
        // the look-up and the percentage have their buttons
        if (e != EditNRiga && e != EditCodicePrestazione && e != EditPercentuale)
            e->setReadOnly(SourceTesto->CampoSolaLettura(c));
    }
    if (SourceTesto->ConCampiBasic())
        CheckUrgente->setChecked(SourceTesto->ValoreRiga(r, T::Urgente).toInt() == 1);
}

void TFrameFattureTestoEdit::scriviCampo(QLineEdit *e)
{
    const int c = campoDi(e);
    if (c < 0 || !SourceTesto)
        return;
    if (senzaRighe()) {
        mostraRiga();
        return;
    }
    if (!prima_ || prima_->campo != c)
        prima_ = ValorePrima{c, SourceTesto->Valore(c)};
    // what the field cannot hold yet (a half-typed number) waits for the next key
    mostrando_ = true;
    scrivendo_ = true;
    rifiuto_.clear();
    const bool scritto = SourceTesto->Imposta(c, e->text());
    scrivendo_ = false;
    // what it can never hold (out of range, decimals in a whole number) gives
    // the field back its value before the typing
    if (!scritto && !rifiuto_.isEmpty())
        SourceTesto->Imposta(c, prima_->valore);
    mostrando_ = false;
}

void TFrameFattureTestoEdit::valoreRifiutato(int campo, const QString &motivo)
{
    if (scrivendo_) {
        campoRifiutato_ = campo;
        rifiuto_ = motivo;
        return;
    }
    MessageDlg(motivo, TipoMsg::Warning, mbOK, window());
}

bool TFrameFattureTestoEdit::eventFilter(QObject *o, QEvent *e)
{
    // in the price and amount edits a typed point is the decimal comma
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->text() == QLatin1String(".")
        && (o == EditPrezzoUnitario || o == EditImporto || o == EditAliquotaIva || o == EditPrezzoBase)) {
        auto *campo = static_cast<QLineEdit *>(o);
        if (!campo->isReadOnly()) {
            campo->insert(QString(FormatiLibreria().DecimalSeparator));
            emit campo->textEdited(campo->text());
        }
        return true;
    }
    if (e->type() == QEvent::FocusIn && campoDi(o) >= 0 && SourceTesto) {
        auto *campo = static_cast<QLineEdit *>(o);
        const QString t = SourceTesto->TestoModifica(SourceTesto->Corrente(), campoDi(o));
        if (campo->text() != t)
            campo->setText(t);
    }
    if (uscitaDalCampo(e) && !inUscita_ && SourceTesto) {
        inUscita_ = true;
        EseguiComando(window(), [&] {
            if (!rifiuto_.isEmpty() && campoRifiutato_ == campoDi(o)) {
                const QString motivo = rifiuto_;
                rifiuto_.clear();
                MessageDlg(motivo, TipoMsg::Warning, mbOK, window());
            }
            if (o == EditQuantita || o == EditPrezzoUnitario || o == EditImporto)
                CalcolaImportoRiga();
        });
        inUscita_ = false;
        QMetaObject::invokeMethod(this, [this] { mostraRiga(); }, Qt::QueuedConnection);
    }
    return QFrame::eventFilter(o, e);
}

// ------------------------------------------------------------ load and save

void TFrameFattureTestoEdit::CaricaTesto(const QString &idDocumento)
{
    SourceTesto->Apri(ModalitaBasic);
    campiPrestazioneScrivibili(true);
    const qint64 id = IdDocumento(idDocumento).value_or(0);

    QStringList sql = {QStringLiteral("SELECT A.DATAFATTURA,A.NFATTURA,A.CODICECLIENTE,B.RAGSOC,"),
                       QStringLiteral("A.TIPOIVA")};
    if (TipoDocumento != TipoFatturaProf)
        sql << QStringLiteral(",CODICEPROFESSIONISTA");
    sql << QStringLiteral("FROM ") + TabellaTestata + QStringLiteral(" A LEFT JOIN CLIENTI B ON")
        << QStringLiteral("(A.CODICECLIENTE=B.CODICE)") << QStringLiteral("WHERE (A.ID=:ID)");
    QueryAux1->Close();
    QueryAux1->SQL = sql;
    QueryAux1->SetParam(QStringLiteral("ID"), id);
    QueryAux1->Open();
    EditCodiceCliente->setText(QueryAux1->FieldByName(QStringLiteral("CODICECLIENTE")).AsString());
    StaticRagSoc->setPlainText(QueryAux1->FieldByName(QStringLiteral("RAGSOC")).AsString());
    EditDataDocumento->setText(QueryAux1->FieldByName(QStringLiteral("DATAFATTURA")).AsString());
    EditNDocumento->setText(QueryAux1->FieldByName(QStringLiteral("NFATTURA")).AsString());
    IvaPerRiga = QueryAux1->FieldByName(QStringLiteral("TIPOIVA")).AsString() == QLatin1String("2");
    ButtonAliquotaIva->setEnabled(IvaPerRiga);
    EditAliquotaIva->setEnabled(IvaPerRiga);
    if (TipoDocumento != TipoFatturaProf)
        CodiceProfessionista = QueryAux1->FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    QueryAux1->Close();

    QueryAux1->SQL = {QStringLiteral("SELECT * FROM ") + TabellaTesto, QStringLiteral("WHERE IDFATTURA=:ID"),
                      QStringLiteral("ORDER BY NRIGA")};
    QueryAux1->SetParam(QStringLiteral("ID"), id);
    QueryAux1->Open();
    SourceTesto->SolaLetturaCampo(T::NRiga, false);
    SourceTesto->SolaLetturaCampo(T::AliquotaIva, false);
    const int campi = SourceTesto->Campi();
    for (; !QueryAux1->Eof(); QueryAux1->Next()) {
        if (!SourceTesto->Accoda())
            break;
        for (int c = 0; c < campi; ++c) {
            const IBField f = QueryAux1->FieldByName(T::NomeCampo(c));
            if (f.IsNull())
                continue;
            if (T::Decimale(c))
                SourceTesto->Imposta(c, QVariant::fromValue(f.AsImporto()));
            else if (T::Intero(c))
                SourceTesto->Imposta(c, QVariant::fromValue(f.AsImporto()));
            else
                SourceTesto->Imposta(c, f.AsString());
        }
        SourceTesto->Post();
    }
    QueryAux1->Close();
    SourceTesto->SolaLetturaCampo(T::NRiga, true);
    SourceTesto->SolaLetturaCampo(T::AliquotaIva, !IvaPerRiga);
    SourceTesto->Primo();
    mostraRiga();
}

bool TFrameFattureTestoEdit::SalvaTesto(const QString &idDocumento)
{
    SourceTesto->Post();
    // an amount the archive would keep wrong stops the save before anything is written
    for (int r = 0; r < SourceTesto->Righe(); ++r) {
        const QString motivo = importoNonMemorizzabile(r);
        if (!motivo.isEmpty()) {
            MessageDlg(motivo, TipoMsg::Warning, mbOK, this);
            return false;
        }
    }
    TTabXForm *t = tabX();
    TDataModuleDocumenti &documenti = Documenti(dataModule());
    const qint64 id = IdDocumento(idDocumento).value_or(0);
    documenti.CheckLockDocumento(TipoDocumento, QString(), false);

    bool ok = true;
    // the totals tell their own failure; the save only takes its work back
    bool totaliRifiutati = false;
    try {
        IstruzioneDocumento del(t->IBDatabase1, t->IBTransaction1,
                                {QStringLiteral("DELETE FROM ") + TabellaTesto + QStringLiteral(" WHERE IDFATTURA=:ID")});
        del.Param(QStringLiteral("ID"), id);
        del.Esegui();

        QStringList sql = {QStringLiteral("INSERT INTO ") + TabellaTesto + QStringLiteral(" (IDFATTURA,NRIGA,"),
                           QStringLiteral("QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"),
                           QStringLiteral("CODICEPRESTAZIONE,"), QStringLiteral("PERCENTUALE,"),
                           QStringLiteral("ALIQUOTAIVA")};
        if (ModalitaBasic)
            sql << QStringLiteral(",DENTE,") << QStringLiteral("CODICEOPERATORE,") << QStringLiteral("PREZZOBASE,")
                << QStringLiteral("LIVELLOTARIFFA,") << QStringLiteral("CODICEGRUPPO,") << QStringLiteral("URGENTE");
        sql << QStringLiteral(")") << QStringLiteral("VALUES(:IDFATTURA,:NRIGA,:QUANTITA,:DESCRIZIONE,")
            << QStringLiteral(":PREZZOUNITARIO,:IMPORTO,:CODICEPRESTAZIONE,:PERCENTUALE,:ALIQUOTAIVA");
        if (ModalitaBasic)
            sql << QStringLiteral(",:DENTE,:CODICEOPERATORE,:PREZZOBASE,:LIVELLOTARIFFA,:CODICEGRUPPO,:URGENTE");
        sql << QStringLiteral(")");
        IstruzioneDocumento ins(t->IBDatabase1, t->IBTransaction1, sql);
        const T &tab = *SourceTesto;
        for (int r = 0; r < tab.Righe(); ++r) {
            auto v = [&](int c) { return tab.ValoreRiga(r, c); };
            ins.Param(QStringLiteral("IDFATTURA"), id);
            ins.Param(QStringLiteral("NRIGA"), v(T::NRiga));
            ins.Param(QStringLiteral("QUANTITA"),
                      v(T::Quantita).isNull() ? QVariant()
                                              : QVariant::fromValue(Importo::DaInteri(v(T::Quantita).toLongLong())));
            ins.Param(QStringLiteral("DESCRIZIONE"), testoONull(v(T::Descrizione).toString()));
            ins.Param(QStringLiteral("PREZZOUNITARIO"), importoONull(v(T::PrezzoUnitario)));
            ins.Param(QStringLiteral("IMPORTO"), importoONull(v(T::Importo)));
            ins.Param(QStringLiteral("CODICEPRESTAZIONE"), testoONull(v(T::CodicePrestazione).toString()));
            ins.Param(QStringLiteral("PERCENTUALE"), importoONull(v(T::Percentuale)));
            ins.Param(QStringLiteral("ALIQUOTAIVA"), importoONull(v(T::AliquotaIva)));
            if (ModalitaBasic) {
                ins.Param(QStringLiteral("DENTE"), testoONull(v(T::Dente).toString()));
                ins.Param(QStringLiteral("CODICEOPERATORE"), testoONull(v(T::CodiceOperatore).toString()));
                ins.Param(QStringLiteral("PREZZOBASE"), importoONull(v(T::PrezzoBase)));
                ins.Param(QStringLiteral("LIVELLOTARIFFA"), testoONull(v(T::LivelloTariffa).toString()));
                ins.Param(QStringLiteral("CODICEGRUPPO"), testoONull(v(T::CodiceGruppo).toString()));
                ins.Param(QStringLiteral("URGENTE"), v(T::Urgente).toInt() == 1 ? 1 : 0);
            }
            ins.Esegui();
        }
        QString errore;
        ok = documenti.CalcolaImportiTotali(TipoDocumento, idDocumento, false, errore);
        totaliRifiutati = !ok;
        if (ok)
            documenti.CheckLockDocumento(TipoDocumento, idDocumento, false);
    } catch (const IBError &) {
        ok = false;
    }
    try {
        GuardiaScrittura scrittura(t->IBTransaction1);
        if (ok)
            scrittura.Conferma();
        else
            scrittura.Annulla();
    } catch (const IBError &) {
        ok = false;
    }
    if (!ok && !totaliRifiutati)
        MessageDlg(ErroreSalvataggio, TipoMsg::Error, mbOK, this);
    return ok;
}

bool TFrameFattureTestoEdit::Memorizza(const QString &idDocumento)
{
    if (!SalvaTesto(idDocumento))
        return false;
    if (ModalitaBasic)
        return true;
    return Documenti(dataModule()).CheckFattureInterne(idDocumento, TipoDocumento);
}

// ------------------------------------------------------------ rows

std::optional<Importo> TFrameFattureTestoEdit::prodottoRiga(int riga) const
{
    auto numero = [&](int campo) {
        const QVariant v = SourceTesto->ValoreRiga(riga, campo);
        return v.isNull() ? Importo() : T::Decimale(campo) ? v.value<Importo>() : Importo::DaInteri(v.toLongLong());
    };
    try {
        const Importo p = TDataModuleDocumenti::ImportoRiga(numero(T::Quantita), numero(T::PrezzoUnitario));
        if (EntroNumerico(p, CifreImporto, DecimaliImporto))
            return p;
    } catch (const std::overflow_error &) {
    }
    return std::nullopt;
}

QString TFrameFattureTestoEdit::importoNonMemorizzabile(int riga) const
{
    const QString massimo = MassimoNumerico(CifreImporto, DecimaliImporto).FormattaMigliaia(2);
    const QString nriga = SourceTesto->ValoreRiga(riga, T::NRiga).toString();
    if (!prodottoRiga(riga)) {
        const QVariant q = SourceTesto->ValoreRiga(riga, T::Quantita);
        return QStringLiteral("Attenzione: nella riga %1 l'importo (quantità %2 per prezzo unitario %3) supera il "
                              "massimo memorizzabile di %4. Correggere la quantità o il prezzo")
            .arg(nriga, Importo::DaInteri(q.toLongLong()).FormattaMigliaia(0),
                 SourceTesto->ValoreRiga(riga, T::PrezzoUnitario).value<Importo>().FormattaMigliaia(2), massimo);
    }
    const QVariant importo = SourceTesto->ValoreRiga(riga, T::Importo);
    if (!importo.isNull() && !EntroNumerico(importo.value<Importo>(), CifreImporto, DecimaliImporto))
        return QStringLiteral("Attenzione: nella riga %1 l'importo %2 supera il massimo memorizzabile di %3. "
                              "Correggere l'importo")
            .arg(nriga, importo.value<Importo>().FormattaMigliaia(2), massimo);
    return {};
}

void TFrameFattureTestoEdit::CalcolaImportoRiga()
{
    if (!SourceTesto || senzaRighe())
        return;
    const int r = SourceTesto->Corrente();
    std::optional<Importo> importo = Importo();
    if (Descrittore(TipoDocumento)) {
        importo = prodottoRiga(r);
        if (!importo) {
            MessageDlg(importoNonMemorizzabile(r), TipoMsg::Warning, mbOK, window());
            // the quantity or price just typed is refused: the field gets back
            // what it held; otherwise the row is left without an amount
            if (prima_ && (prima_->campo == T::Quantita || prima_->campo == T::PrezzoUnitario)) {
                SourceTesto->Imposta(prima_->campo, prima_->valore);
                importo = prodottoRiga(r);
            }
        }
    }
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::Importo, importo ? QVariant::fromValue(*importo) : QVariant());
}

void TFrameFattureTestoEdit::NuovaRiga()
{
    insertoAbilitato(true);
    SourceTesto->Post();
    const int n = SourceTesto->Righe() + 1;
    if (SourceTesto->Accoda()) {
        SourceTesto->SolaLetturaCampo(T::NRiga, false);
        SourceTesto->Imposta(T::NRiga, n);
        SourceTesto->SolaLetturaCampo(T::NRiga, true);
        segnaModificato();
    }
    insertoAbilitato(false);
}

void TFrameFattureTestoEdit::InserimentoRiga()
{
    insertoAbilitato(true);
    SourceTesto->Post();
    const int n = SourceTesto->Vuota() ? 1 : std::max(SourceTesto->Valore(T::NRiga).toInt(), 1);
    if (SourceTesto->Inserisci()) {
        SourceTesto->SolaLetturaCampo(T::NRiga, false);
        SourceTesto->Imposta(T::NRiga, n);
        SourceTesto->Post();
        const int inserita = SourceTesto->Corrente();
        for (int r = inserita + 1; r < SourceTesto->Righe(); ++r) {
            SourceTesto->Vai(r);
            SourceTesto->Imposta(T::NRiga, SourceTesto->Valore(T::NRiga).toInt() + 1);
            SourceTesto->Post();
        }
        SourceTesto->SolaLetturaCampo(T::NRiga, true);
        segnaModificato();
        SourceTesto->Vai(inserita);
    }
    insertoAbilitato(false);
}

void TFrameFattureTestoEdit::appendiRiga(const QString &descrizione)
{
    NuovaRiga();
    SourceTesto->Imposta(T::Descrizione, descrizione);
    SourceTesto->Post();
}

// ------------------------------------------------------------ look-up and prices

void TFrameFattureTestoEdit::RicercaPrestazione()
{
    if (senzaRighe()) {
        MessageDlg(InserirePrimaUnaRiga, TipoMsg::Warning, mbOK, this);
        return;
    }
    if (CodiceProfessionista.isEmpty()) {
        MessageDlg(QStringLiteral("E' necessario specificare prima il professionista nella testata"),
                   TipoMsg::Warning, mbOK, this);
        return;
    }
    const RichiestaRicercaRVM r =
        RicercaPrestazioniProfessionisti(dataModule(), {CodiceProfessionista}, EditCodicePrestazione->text());
    const QString codice = EstraiElementoW(EseguiRicercaRVM(tabX()->GetNumUser(), nullptr, r.Testo()), 1, ';');
    if (codice.isEmpty())
        return;
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::CodicePrestazione, codice);

    RiavviaTransazione(Transazione2);
    QueryAux2->Close();
    QueryAux2->SQL = {QStringLiteral("SELECT PERCENTUALE,DESCRIZIONE1,DESCRIZIONE2,"), QStringLiteral("PREZZOUNITARIO"),
                      QStringLiteral("FROM PRESTAZ"), QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                      QStringLiteral("AND(CODICEPRESTAZIONE=:PRESTAZIONE)")};
    QueryAux2->SetParam(QStringLiteral("PROFESSIONISTA"), CodiceProfessionista);
    QueryAux2->SetParam(QStringLiteral("PRESTAZIONE"), codice);
    QueryAux2->Open();
    // a service missing from the list leaves its fields empty
    auto valore = [this](const char *nome) {
        return QueryAux2->Eof() ? QVariant() : QueryAux2->FieldByName(QLatin1String(nome)).Value();
    };
    auto importo = [this](const char *nome) {
        if (QueryAux2->Eof() || QueryAux2->FieldByName(QLatin1String(nome)).IsNull())
            return QVariant();
        return QVariant::fromValue(QueryAux2->FieldByName(QLatin1String(nome)).AsImporto());
    };
    SourceTesto->Imposta(T::Quantita, 1);
    SourceTesto->Imposta(T::Descrizione, valore("DESCRIZIONE1").toString());
    SourceTesto->Imposta(T::PrezzoUnitario, importo("PREZZOUNITARIO"));
    SourceTesto->Imposta(T::Percentuale, importo("PERCENTUALE"));
    const QString descrizione2 = valore("DESCRIZIONE2").toString();
    QueryAux2->Close();
    SourceTesto->Post();
    CalcolaImportoRiga();

    if (!descrizione2.isEmpty()) {
        if (SourceTesto->Corrente() < SourceTesto->Righe() - 1) {
            SourceTesto->Successivo();
            InserimentoRiga();
        } else {
            NuovaRiga();
        }
        SourceTesto->Imposta(T::Descrizione, descrizione2);
        SourceTesto->Post();
    }
    EditQuantita->setFocus();
}

void TFrameFattureTestoEdit::ImpostaPercentuale()
{
    if (senzaRighe()) {
        MessageDlg(InserirePrimaUnaRiga, TipoMsg::Warning, mbOK, this);
        return;
    }
    const QString codice = SourceTesto->Testo(T::CodicePrestazione);
    if (codice.isEmpty()) {
        MessageDlg(QStringLiteral("Impostare la prestazione"), TipoMsg::Information, mbOK, this);
        return;
    }
    // the row's values: the edits show thousands separators that no number reads
    Importo p = SourceTesto->Numero(T::Percentuale);
    const Importo prezzo = SourceTesto->Numero(T::PrezzoUnitario);

    bool diretta = false;
    if (impostazione(QStringLiteral("PrezziFissi")) != Uno) {
        QueryAux1->Close();
        QueryAux1->SQL = {QStringLiteral("SELECT * FROM PRESTSTD"), QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")};
        QueryAux1->SetParam(QStringLiteral("CODICE"), codice);
        QueryAux1->Open();
        diretta = !QueryAux1->Eof();
        QueryAux1->Close();
    }
    if (diretta) {
        QString testo = TestoBreve(p);
        if (!InputQuery(QStringLiteral("Impostazione percentuale"), QStringLiteral("Inserire la percentuale"), testo,
                        this))
            return;
        const std::optional<Importo> v = Importo::DaTesto(testo.trimmed());
        if (!v) {
            MessageDlg(QStringLiteral("Attenzione: impostare un valore numerico valido per la percentuale"),
                       TipoMsg::Warning, mbOK, this);
            return;
        }
        p = *v;
    } else {
        const std::optional<std::optional<Importo>> scelta = dialogoCostiNetti(p, prezzo);
        // an empty percentage confirmed leaves the row's as it was
        if (!scelta || !*scelta)
            return;
        p = **scelta;
    }
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::Percentuale, QVariant::fromValue(p.Arrotondato(2)));
    SourceTesto->Post();
}

void TFrameFattureTestoEdit::PrezzoScontato()
{
    if (senzaRighe()) {
        MessageDlg(InserirePrimaUnaRiga, TipoMsg::Warning, mbOK, this);
        return;
    }
    const std::optional<Importo> scontato = dialogoPrezzoScontato(SourceTesto->Numero(T::PrezzoUnitario));
    if (!scontato)
        return;
    SourceTesto->Modifica();
    SourceTesto->Imposta(T::PrezzoUnitario, QVariant::fromValue(scontato->Arrotondato(2)));
    SourceTesto->Imposta(T::Importo, QVariant::fromValue(Importo()));
    SourceTesto->Post();
    CalcolaImportoRiga();
}

std::optional<std::optional<Importo>> TFrameFattureTestoEdit::dialogoCostiNetti(Importo percentuale, Importo prezzo)
{
    // the dialog speaks doubles: four decimals go there and back unchanged
    TCostiNetForm f(this, percentuale.ToDouble(), prezzo.ToDouble());
    if (ExecModal(&f) != mrOk)
        return std::nullopt;
    const std::optional<double> p = f.Percentuale();
    return std::optional<Importo>(p ? std::optional(Importo::DaDouble(*p)) : std::nullopt);
}

std::optional<Importo> TFrameFattureTestoEdit::dialogoPrezzoScontato(Importo prezzo)
{
    TInsSconForm f(this, prezzo.ToDouble());
    if (ExecModal(&f) != mrOk)
        return std::nullopt;
    const std::optional<double> scontato = f.ImportoScontato();
    return scontato ? std::optional(Importo::DaDouble(*scontato)) : std::nullopt;
}

// ------------------------------------------------------------ phrases, linked services, stamp

void TFrameFattureTestoEdit::RiportaFrase(const QString &codiceFrase, bool accoda)
{
    QueryAux1->Close();
    QueryAux1->SQL = {QStringLiteral("SELECT MEMOFRASI FROM FRASI"), QStringLiteral("WHERE CODICE=:CODICE")};
    QueryAux1->SetParam(QStringLiteral("CODICE"), codiceFrase);
    QueryAux1->Open();
    const QString testo = QueryAux1->Eof() ? QString() : QueryAux1->FieldByName(QStringLiteral("MEMOFRASI")).AsString();
    QueryAux1->Close();
    QStringList righe;
    TDataModuleTesti::SuddividiInRigheTesto(testo, righe);
    for (const QString &riga : std::as_const(righe)) {
        if (accoda) {
            NuovaRiga();
        } else {
            SourceTesto->Successivo();
            InserimentoRiga();
        }
        SourceTesto->Modifica();
        SourceTesto->Imposta(T::Descrizione, riga);
        SourceTesto->Post();
    }
}

bool TFrameFattureTestoEdit::CheckPrestazioniCollegate(const QString &idDocumento)
{
    if (impostazione(QStringLiteral("AbGestPrestColl")) != Uno)
        return false;
    QueryAux1->Close();
    QueryAux1->SQL = {QStringLiteral("SELECT NFATTURA,CODICEPROFESSIONISTA"), QStringLiteral("FROM ") + TabellaTestata,
                      QStringLiteral("WHERE ID=:ID")};
    QueryAux1->SetParam(QStringLiteral("ID"), IdDocumento(idDocumento).value_or(0));
    QueryAux1->Open();
    const QString numero = QueryAux1->FieldByName(QStringLiteral("NFATTURA")).AsString();
    const QString professionista = QueryAux1->FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    QueryAux1->Close();
    if (numero.contains(QStringLiteral("INT")))
        return false;

    const bool bloccati = SourceTesto->CampoSolaLettura(T::CodicePrestazione);
    if (bloccati)
        for (int c : CampiPrestazione)
            SourceTesto->SolaLetturaCampo(c, false);

    T &t = *SourceTesto;
    auto codice = [&t](int r) { return t.ValoreRiga(r, T::CodicePrestazione).toString(); };
    auto vuota = [&t, &codice](int r) {
        return codice(r).isEmpty() && t.ValoreRiga(r, T::Descrizione).toString().isEmpty()
               && t.ValoreRiga(r, T::Quantita).isNull();
    };
    int r = std::max(t.Corrente(), 0);
    while (r < t.Righe()) {
        const QString servizio = codice(r);
        if (servizio.isEmpty()) {
            ++r;
            continue;
        }
        QueryAux1->SQL = {QStringLiteral("SELECT CODICEPRESTCOLLEGATA,PERCENTUALE,"),
                          QStringLiteral("TESTOALTERNATIVO FROM PRCOLL"),
                          QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                          QStringLiteral("AND(CODICEPRESTPRINCIPALE=:PRESTAZIONE)")};
        QueryAux1->SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
        QueryAux1->SetParam(QStringLiteral("PRESTAZIONE"), servizio);
        QueryAux1->Open();
        if (QueryAux1->Eof()) {
            QueryAux1->Close();
            ++r;
            continue;
        }
        const QString collegata = QueryAux1->FieldByName(QStringLiteral("CODICEPRESTCOLLEGATA")).AsString();
        const QString alternativo = QueryAux1->FieldByName(QStringLiteral("TESTOALTERNATIVO")).AsString();
        const Importo perc = QueryAux1->FieldByName(QStringLiteral("PERCENTUALE")).AsImporto();
        QueryAux1->Close();
        const Importo prezzo = t.Vai(r) ? t.Numero(T::PrezzoUnitario) : Importo();
        const int quantita = t.Valore(T::Quantita).toInt();

        // where the linked row goes
        int riga = -1;
        if (r == t.Righe() - 1) {
            NuovaRiga();
            NuovaRiga();
            InserimentoRiga();
            riga = t.Corrente();
        } else if (codice(r + 1) == collegata) {
            // the linked row follows the service directly: a second run adds nothing
            r += 2;
            continue;
        } else if (vuota(r + 1)) {
            if (r + 2 < t.Righe() && codice(r + 2) == collegata) {
                r += 3;
                continue;
            }
            t.Vai(r + 2 < t.Righe() ? r + 2 : r + 1);
            InserimentoRiga();
            InserimentoRiga();
            riga = t.Corrente();
        } else {
            t.Vai(r + 1);
            InserimentoRiga();
            InserimentoRiga();
            InserimentoRiga();
            riga = t.Corrente() + 1;
        }

        QueryAux1->SQL = {QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE,PREZZOBASE"), QStringLiteral("FROM PRESTSTD"),
                          QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")};
        QueryAux1->SetParam(QStringLiteral("CODICE"), collegata);
        QueryAux1->Open();
        const bool standard = !QueryAux1->Eof();
        QString testo = alternativo;
        if (testo.isEmpty() && standard)
            testo = QueryAux1->FieldByName(QStringLiteral("DESCRIZIONEPRESTAZIONE")).AsString();
        const Importo prezzoBase = standard ? QueryAux1->FieldByName(QStringLiteral("PREZZOBASE")).AsImporto() : Importo();
        QueryAux1->Close();
        testo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        QStringList righe;
        TDataModuleTesti::SuddividiInRigheTesto(SostituisciACapo(testo), righe);
        // a linked service without any text still gets its row, with no description
        if (righe.isEmpty())
            righe << QString();
        const Importo prezzoCollegato = perc > Importo::DaDecimillesimi(100) ? PercentualeArrotondata(prezzo, perc, 2) : prezzoBase;

        t.Vai(riga);
        t.Modifica();
        t.Imposta(T::CodicePrestazione, collegata);
        t.Imposta(T::Quantita, quantita);
        t.Imposta(T::PrezzoUnitario, QVariant::fromValue(prezzoCollegato));
        t.Imposta(T::Importo, QVariant::fromValue(prezzoCollegato * quantita));
        t.Imposta(T::Descrizione, righe.first());
        t.Post();
        int ultima = riga;
        for (int i = 1; i < righe.size(); ++i) {
            t.Vai(ultima + 1);
            InserimentoRiga();
            ultima = t.Corrente();
            t.Imposta(T::Descrizione, righe[i]);
            t.Post();
        }
        MessageDlg(QStringLiteral("Attenzione: alla prestazione ") + servizio + QStringLiteral(" risulta collegata la prestazione ")
                       + collegata + QStringLiteral(" che comporta un ulteriore adddebito di ")
                       + TestoBreve((prezzoCollegato * quantita).Arrotondato(2)) + QStringLiteral(" euro."),
                   TipoMsg::Warning, mbOK, this);
        r = ultima + 1;
    }
    if (bloccati)
        for (int c : CampiPrestazione)
            SourceTesto->SolaLetturaCampo(c, true);
    return true;
}

void TFrameFattureTestoEdit::AggiungiTimbroProfess(const QString &codiceProfessionista)
{
    RiavviaTransazione(Transazione2);
    QueryAux2->Close();
    QueryAux2->SQL = {QStringLiteral("SELECT * FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")};
    QueryAux2->SetParam(QStringLiteral("CODICE"), codiceProfessionista);
    QueryAux2->Open();
    if (QueryAux2->Eof()) {
        QueryAux2->Close();
        return;
    }
    const IBQuery &q = *QueryAux2;
    auto valore = [&q](const char *colonna) { return q.FieldByName(QLatin1String(colonna)).AsString(); };
    QStringList righe;

    const QString prefisso = segnato(q, "TTITOLO") ? valore("TITOLO") + QLatin1Char(' ') : QString();
    if (segnato(q, "TRAGSOC")) {
        const QString ragSoc = valore("RAGSOC");
        QString primo, secondo;
        const int consumati = EstraiRigaTesto(ragSoc, primo, 0, 32);
        EstraiRigaTesto(ragSoc, secondo, consumati, 32);
        if (!primo.isEmpty())
            righe << prefisso + primo;
        if (!secondo.isEmpty())
            righe << QString(prefisso.size(), QLatin1Char(' ')) + secondo;
    } else if (!prefisso.isEmpty()) {
        righe << prefisso;
    }
    if (segnato(q, "TSPECIALITA"))
        righe << valore("SPECIALITA").left(50);
    if (segnato(q, "TISCROM"))
        righe << QStringLiteral("Iscrizione all'Ordine dei Medici N°: ") + valore("ISCROM");
    if (const QString pi = valore("PI"); segnato(q, "TPI") && !pi.isEmpty()) {
        // a shorter number prints the characters there are
        QString riga = QStringLiteral("Partita IVA ");
        for (const QChar c : pi.left(11))
            riga += c + QLatin1Char(' ');
        righe << riga;
    }
    if (const QString cf = valore("CF").left(16); segnato(q, "TCF") && !cf.isEmpty()) {
        QString riga = QStringLiteral("Cod. Fisc. ");
        for (int i = 0; i < cf.size(); ++i) {
            riga += cf[i];
            if ((i == 2 || i == 5 || i == 10) && i + 1 < cf.size())
                riga += QLatin1Char(' ');
        }
        righe << riga;
    }
    righe << QString();
    if (segnato(q, "TINDIRIZZO"))
        righe << valore("INDIRIZZO");
    QString citta;
    if (segnato(q, "TCAP"))
        citta += valore("CAP") + QLatin1Char(' ');
    if (segnato(q, "TCITTA"))
        citta += valore("CITTA");
    if (segnato(q, "TPROVINCIA"))
        citta += QStringLiteral(" (") + valore("PROVINCIA") + QLatin1Char(')');
    if (!citta.isEmpty())
        righe << citta;
    const struct {
        const char *flag, *colonna, *etichetta;
    } telefoni[] = {{"TTELEFONO", "TELEFONO", "Telefono: "},
                    {"TTELAB", "TELAB", "Telefono abitazione: "},
                    {"TTELUFF", "TELUFF", "Telefono ufficio: "},
                    {"TTELCEL", "TELCEL", "Telefono cellulare: "},
                    {"TTELFAX", "TELFAX", "Fax: "}};
    for (const auto &tel : telefoni)
        if (segnato(q, tel.flag))
            righe << QString::fromUtf8(tel.etichetta) + valore(tel.colonna);
    QueryAux2->Close();
    for (const QString &r : std::as_const(righe))
        appendiRiga(r);
}

} // namespace curavel
