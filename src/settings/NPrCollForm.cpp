/*
 * Runs the entry dialog for a linked-service rule and stores nothing itself: it checks the input
 * and closes with mrOk. The three code fields share one path, in which an edit clears the
 * description beside the field and restarts its timer, and the timer's expiry looks the code up
 * and fills the description again. The search buttons feed the same path, since they end by
 * setting the text of a code field. The descriptions are a visual aid: ButtonOkClick does not read
 * them and checks the codes against the database itself, so it need not wait for a pending timer.
 */
#include "settings/NPrCollForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "settings/PrestazioniCollegate.h"

namespace curavel {

// The order of construction matters: the captions for percentage and text receive the field they
// belong to, RigaOkCancel supplies ButtonOk, and the connections at the end dereference the
// widgets and timers built before them.
TNPrCollForm::TNPrCollForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("NPrCollForm"));
    setWindowTitle(QStringLiteral("Inserimento nuova prestazione collegata"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    // Spare width goes to column 2, which holds the descriptions, so the captions and code fields
    // keep their size when the dialog grows.
    g->setColumnStretch(2, 1);
    v->addLayout(g);

    // By default Qt tabs through widgets in the order they were created, so the edits come first,
    // then the memo, then the buttons. The grid positions assigned further down have no influence
    // on this.
    EditCodiceProfessionista = Campo(this, QStringLiteral("EditCodiceProfessionista"), 10);
    EditCodicePrestPrincipale = Campo(this, QStringLiteral("EditCodicePrestPrincipale"), 10);
    EditCodicePrestCollegata = Campo(this, QStringLiteral("EditCodicePrestCollegata"), 10);
    // a number takes every key typed: Ok reads the whole text
    EditPercentuale = Campo(this, QStringLiteral("EditPercentuale"));
    StaticRagSocProfessionista = new QPlainTextEdit(this);
    StaticRagSocProfessionista->setObjectName(QStringLiteral("StaticRagSocProfessionista"));
    StaticRagSocProfessionista->setReadOnly(true);
    // A read-only text widget can still take the focus, so this is what keeps it out of the Tab
    // chain.
    StaticRagSocProfessionista->setFocusPolicy(Qt::NoFocus);
    StaticRagSocProfessionista->setFixedHeight(40);
    StaticDescr1PrestPrincipale = CampoSolaLettura(this, QStringLiteral("StaticDescr1PrestPrincipale"));
    StaticDescr2PrestPrincipale = CampoSolaLettura(this, QStringLiteral("StaticDescr2PrestPrincipale"));
    StaticDescr1PrestCollegata = CampoSolaLettura(this, QStringLiteral("StaticDescr1PrestCollegata"));
    StaticDescr2PrestCollegata = CampoSolaLettura(this, QStringLiteral("StaticDescr2PrestCollegata"));
    for (QLineEdit *s : {StaticDescr1PrestPrincipale, StaticDescr2PrestPrincipale, StaticDescr1PrestCollegata,
                         StaticDescr2PrestCollegata})
        s->setFocusPolicy(Qt::NoFocus);
    MemoTestoAlternativo = new QPlainTextEdit(this);
    MemoTestoAlternativo->setObjectName(QStringLiteral("MemoTestoAlternativo"));
    // Without this a Tab typed in the memo would be inserted into the text instead of moving on to
    // the next widget.
    MemoTestoAlternativo->setTabChangesFocus(true);

    ButtonCodiceProfessionista =
        PulsanteDidascalia(this, QStringLiteral("ButtonCodiceProfessionista"), QStringLiteral("&Cod. profess."));
    ButtonCodicePrestPrincipale = PulsanteDidascalia(this, QStringLiteral("ButtonCodicePrestPrincipale"),
                                                     QStringLiteral("Cod. Prest. &Principale"));
    ButtonCodicePrestCollegata = PulsanteDidascalia(this, QStringLiteral("ButtonCodicePrestCollegata"),
                                                    QStringLiteral("Cod. Prest. &Collegata"));
    // This caption and the next one are tied to an input widget and have no click handler here,
    // unlike the three code captions above, which open a search.
    ButtonPercentuale =
        PulsanteDidascalia(this, QStringLiteral("ButtonPercentuale"), QStringLiteral("Percentuale"), EditPercentuale);
    ButtonTestoAlternativo = PulsanteDidascalia(this, QStringLiteral("ButtonTestoAlternativo"),
                                                QStringLiteral("Testo alternativo"), MemoTestoAlternativo);

    g->addWidget(ButtonCodiceProfessionista, 0, 0);
    g->addWidget(EditCodiceProfessionista, 0, 1);
    g->addWidget(StaticRagSocProfessionista, 0, 2);
    g->addWidget(ButtonCodicePrestPrincipale, 1, 0);
    g->addWidget(EditCodicePrestPrincipale, 1, 1);
    g->addWidget(StaticDescr1PrestPrincipale, 1, 2);
    g->addWidget(StaticDescr2PrestPrincipale, 2, 2);
    g->addWidget(ButtonCodicePrestCollegata, 3, 0);
    g->addWidget(EditCodicePrestCollegata, 3, 1);
    g->addWidget(StaticDescr1PrestCollegata, 3, 2);
    g->addWidget(StaticDescr2PrestCollegata, 4, 2);
    g->addWidget(ButtonPercentuale, 5, 0);
    g->addWidget(EditPercentuale, 5, 1);
    g->addWidget(ButtonTestoAlternativo, 6, 0, Qt::AlignTop);
    // Spans one row and two columns, so the memo runs under both the code fields and the
    // descriptions.
    g->addWidget(MemoTestoAlternativo, 6, 1, 1, 2);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));

    // One timer per code: typing in one field does not put off the decoding of another.
    TimerCodiceProfessionista = TimerDigitazione(this, QStringLiteral("TimerCodiceProfessionista"));
    TimerCodicePrestPrincipale = TimerDigitazione(this, QStringLiteral("TimerCodicePrestPrincipale"));
    TimerPrestCollegata = TimerDigitazione(this, QStringLiteral("TimerPrestCollegata"));

    // a change clears the shown description and decodes again after a pause
    const auto decodifica = [this](QLineEdit *campo, QTimer *timer, std::initializer_list<QWidget *> mostra) {
        // The initializer_list refers to an array that dies when the call ends, while the inner
        // lambda lives as long as its connection. The pointers are therefore copied into a vector,
        // which the lambda captures by value.
        std::vector<QWidget *> campi(mostra);
        // textChanged also fires on setText, unlike textEdited, so a code chosen in a search or
        // set by the caller is decoded just like a typed one.
        Collega(campo, &QLineEdit::textChanged, this, [timer, campi] {
            for (QWidget *w : campi) {
                // Line edits and plain text edits share no base class with a clear method, so each
                // widget is cast to find the right one.
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    e->clear();
                else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                    m->clear();
            }
            // Restarting gives the full interval again after every change, so a code typed quickly
            // leads to one query at the end and not to one per key.
            timer->stop();
            timer->start();
        });
    };
    decodifica(EditCodiceProfessionista, TimerCodiceProfessionista, {StaticRagSocProfessionista});
    decodifica(EditCodicePrestPrincipale, TimerCodicePrestPrincipale,
               {StaticDescr1PrestPrincipale, StaticDescr2PrestPrincipale});
    decodifica(EditCodicePrestCollegata, TimerPrestCollegata, {StaticDescr1PrestCollegata, StaticDescr2PrestCollegata});
    Collega(TimerCodiceProfessionista, &QTimer::timeout, this, [this] { TimerCodiceProfessionistaTimer(); });
    Collega(TimerCodicePrestPrincipale, &QTimer::timeout, this, [this] { TimerCodicePrestPrincipaleTimer(); });
    Collega(TimerPrestCollegata, &QTimer::timeout, this, [this] { TimerPrestCollegataTimer(); });
    Collega(ButtonCodiceProfessionista, &QPushButton::clicked, this, [this] { ButtonCodiceProfessionistaClick(); });
    Collega(ButtonCodicePrestPrincipale, &QPushButton::clicked, this, [this] { ButtonCodicePrestPrincipaleClick(); });
    Collega(ButtonCodicePrestCollegata, &QPushButton::clicked, this, [this] { ButtonCodicePrestCollegataClick(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    resize(560, 320);
}

void TNPrCollForm::closeEvent(QCloseEvent *e)
{
    // no decoding may run on a closed dialog
    for (QTimer *t : {TimerCodiceProfessionista, TimerCodicePrestPrincipale, TimerPrestCollegata})
        t->stop();
    TFormCuravel::closeEvent(e);
}

// ---------------------------------------------------------------- look-ups

void TNPrCollForm::ButtonCodiceProfessionistaClick()
{
    // The search is described by a request object holding the table, the columns with their
    // captions, the column that gets the focus first, the column to return and the row to start
    // on. It is handed over as text.
    TDataModuleCuravelF *d = DataModule();
    RichiestaRicercaRVM r;
    r.NomeTabella = QStringLiteral("PROFESS");
    r.SituazioneForm = d->Situazioni().FormRicProfess;
    r.SituazioneRVMGrid = d->Situazioni().RVMGridRicProfess;
    r.CampiRic = {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}};
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    r.Posiziona = {{QStringLiteral("CODICE"), ValoreRVM(EditCodiceProfessionista->text())}};
    const QString scelta = EseguiRicercaRVM(TabX()->GetNumUser(), this, r.Testo());
    // The focus goes back to the code field whether or not something was chosen.
    EditCodiceProfessionista->setFocus();
    // An empty result leaves the typed code as it was. Otherwise the single column asked for in
    // CampiRitorno is cut out of the answer, and setting it starts the decoding timer.
    if (!scelta.isEmpty())
        EditCodiceProfessionista->setText(EstraiElementoW(scelta, 1, QLatin1Char(';')));
}

void TNPrCollForm::ricercaPrestazione(QLineEdit *campo, bool delProfessionista)
{
    // Serves both service fields from two tables. The main service is sought in PRESTAZ among the
    // professional's own entries, the linked one in PRESTSTD with no filter. A code picked from
    // PRESTSTD can therefore still be refused by ButtonOkClick, which looks it up together with
    // the professional.
    TDataModuleCuravelF *d = DataModule();
    RichiestaRicercaRVM r;
    // Both tables name their code column CODICEPRESTAZIONE, so the returned column, the initial
    // focus and the starting position are the same for either branch.
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    if (delProfessionista) {
        r.NomeTabella = QStringLiteral("PRESTAZ");
        r.SituazioneForm = d->Situazioni().FormRicPrestaz;
        r.SituazioneRVMGrid = d->Situazioni().RVMGridRicPrestaz;
        r.CampiRic = {
            {"CODICEPRESTAZIONE", "Codice"}, {"DESCRIZIONE1", "Descrizione 1"}, {"DESCRIZIONE2", "Descrizione 2"}};
        // The value belongs to the column named in CampoFiltro. ButtonCodicePrestPrincipaleClick
        // has already turned away an empty professional, so the filter has something to match.
        r.FiltroValori = {EditCodiceProfessionista->text()};
        r.CampoFiltro = QStringLiteral("CODICEPROFESSIONISTA");
    } else {
        r.NomeTabella = QStringLiteral("PRESTSTD");
        r.SituazioneForm = d->Situazioni().FormRicPrestStd;
        r.SituazioneRVMGrid = d->Situazioni().RVMGridRicPrestStd;
        r.CampiRic = {{"CODICEPRESTAZIONE", "Codice"},
                      {"DESCRIZIONEPRESTAZIONE", "Descrizione"},
                      {"GRUPPOPRESTAZIONE", "Gruppo prestaz."},
                      {"PREZZOBASE", "Prezzo base"},
                      {"PREZZO1", "Prezzo 1"},
                      {"PREZZO2", "Prezzo 2"},
                      {"PREZZO3", "Prezzo 3"}};
    }
    // With an empty field no starting row is requested.
    if (!campo->text().isEmpty())
        r.Posiziona = {{QStringLiteral("CODICEPRESTAZIONE"), campo->text()}};
    const QString scelta = EseguiRicercaRVM(TabX()->GetNumUser(), this, r.Testo());
    campo->setFocus();
    if (!scelta.isEmpty())
        campo->setText(EstraiElementoW(scelta, 1, QLatin1Char(';')));
}

void TNPrCollForm::ButtonCodicePrestPrincipaleClick()
{
    // The search for the main service is filtered by professional, so without one there would be
    // nothing meaningful to list.
    if (EditCodiceProfessionista->text().isEmpty()) {
        RifiutaCampo(EditCodiceProfessionista, QStringLiteral("E' necessario specificare prima il professionista"),
                     this);
        return;
    }
    ricercaPrestazione(EditCodicePrestPrincipale, true);
}

// No professional is required here, because the PRESTSTD branch does not filter by one.
void TNPrCollForm::ButtonCodicePrestCollegataClick() { ricercaPrestazione(EditCodicePrestCollegata, false); }

// ---------------------------------------------------------------- decoding

void TNPrCollForm::TimerCodiceProfessionistaTimer()
{
    // Stopping first makes one pause lead to one decoding, however the timer was configured to
    // repeat.
    TimerCodiceProfessionista->stop();
    const QString codice = EditCodiceProfessionista->text();
    // Nothing needs clearing here or when the look-up finds nothing: the change that started the
    // timer has already emptied the name.
    if (codice.isEmpty())
        return;
    // curavel-aree: contesto (a typed code decoded in the settings' snapshot)
    if (const auto nome = NomeProfessionista(TabX()->IBDatabase1(), TabX()->IBTransaction1(), ApostrofoInAcuto(codice)))
        StaticRagSocProfessionista->setPlainText(*nome);
}

bool TNPrCollForm::decodificaPrestazione(const QString &servizio, QLineEdit *descr1, QLineEdit *descr2)
{
    // A service is identified by professional and code together, so with either missing there is
    // nothing to query. Both pass through ApostrofoInAcuto as in ButtonOkClick, which makes the
    // description and the final check look for the same codes.
    const QString professionista = EditCodiceProfessionista->text();
    if (professionista.isEmpty() || servizio.isEmpty())
        return false;
    // curavel-aree: contesto (a typed code decoded in the settings' snapshot)
    const auto d = DescrizionePrestazione(TabX()->IBDatabase1(), TabX()->IBTransaction1(),
                                          ApostrofoInAcuto(professionista), ApostrofoInAcuto(servizio));
    // The descriptions are written only on a hit; after a miss they stay blank because the text
    // change had cleared them. Both timer handlers ignore the returned value.
    if (d) {
        descr1->setText(d->descrizione1);
        descr2->setText(d->descrizione2);
    }
    return d.has_value();
}

void TNPrCollForm::TimerCodicePrestPrincipaleTimer()
{
    TimerCodicePrestPrincipale->stop();
    decodificaPrestazione(EditCodicePrestPrincipale->text(), StaticDescr1PrestPrincipale, StaticDescr2PrestPrincipale);
}

void TNPrCollForm::TimerPrestCollegataTimer()
{
    TimerPrestCollegata->stop();
    decodificaPrestazione(EditCodicePrestCollegata->text(), StaticDescr1PrestCollegata, StaticDescr2PrestCollegata);
}

// ---------------------------------------------------------------- check

void TNPrCollForm::ButtonOkClick()
{
    // The checks run from the professional to the services, and the first failure reports its
    // field and ends the method. The order is needed because the service look-ups use the
    // professional's code as part of their key, and the search for an existing rule makes sense
    // only once professional and main service are known to exist.
    TDataModuleCuravelF *d = DataModule();
    const QString professionista = ApostrofoInAcuto(EditCodiceProfessionista->text());
    const QString principale = ApostrofoInAcuto(EditCodicePrestPrincipale->text());
    const QString collegata = ApostrofoInAcuto(EditCodicePrestCollegata->text());
    const QString percentuale = EditPercentuale->text();
    // The lambda returns void, so "return avviso(...)" warns and leaves the method in one
    // statement.
    const auto avviso = [this](const QString &testo, QWidget *campo) { RifiutaCampo(campo, testo, this); };
    if (professionista.isEmpty())
        return avviso(QStringLiteral("Attenzione: è necessario specificare un professionista"),
                      EditCodiceProfessionista);
    if (!d->VerificaEsistenza(Blocco::Profess, {professionista}))
        return avviso(QStringLiteral("Attenzione: il professionista inserito è inesistente"), EditCodiceProfessionista);
    if (principale.isEmpty())
        return avviso(QStringLiteral("Attenzione: è necessario specificare una prestazione principale"),
                      EditCodicePrestPrincipale);
    // The key is the pair of professional and service: the same service code held by another
    // professional does not satisfy it.
    if (!d->VerificaEsistenza(Blocco::Prestaz, {professionista, principale}))
        return avviso(QStringLiteral("Attenzione: la prestazione principale inserita è inesistente"),
                      EditCodicePrestPrincipale);
    if (collegata.isEmpty())
        return avviso(QStringLiteral("Attenzione: è necessario specificare una prestazione collegata"),
                      EditCodicePrestCollegata);
    if (!d->VerificaEsistenza(Blocco::Prestaz, {professionista, collegata}))
        return avviso(QStringLiteral("Attenzione: la prestazione collegata inserita è inesistente"),
                      EditCodicePrestCollegata);
    // PRCOLL.PERCENTUALE is NUMERIC(15,2): a third decimal would be rounded away
    if (!VerificaCampoNumero(EditPercentuale,
                             RegolaNumero::Colonna(QStringLiteral("Percentuale"), 15, 2)
                                 .ConAvviso(QStringLiteral("Attenzione: inserire una percentuale valida")),
                             this))
        return;
    // the documents use one rule per professional and main service: a second
    // one would be stored and never used
    if (const auto gia = PrestazioneCollegataDi(TabX()->IBDatabase1(), professionista, principale))
        return avviso("Attenzione: per questo professionista la prestazione principale ha già la prestazione "
                      "collegata " +
                          *gia + "; eliminarla prima di inserirne un'altra",
                      EditCodicePrestPrincipale);
    // The converted codes above are local copies, so the code fields still hold the text as it was
    // entered when the dialog closes.
    done(mrOk);
}

} // namespace curavel
