/*
 * Builds a twelve-page settings window from a catalogue: the constructor makes one widget for each
 * VoceImpVar and keeps the pair in Controlli, which loading and saving both walk. Widgets are
 * found by object name, made of a prefix and the setting's name, so the names in the catalogue and
 * in the code must agree. Loading runs carica and then ApplicaRegola on each control; Ok runs
 * ControllaDati, then SalvaDati, which reads each widget through Valore. The linked-service rules,
 * the expense types and the appointment numbering are written at once by their own buttons, and
 * Cancel does not undo them.
 */
#include "settings/ImpVarForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "agenda/ColoriForm.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/ColoriArchivio.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/EditData.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "settings/ElenchiContabilita.h"
#include "settings/NPrCollForm.h"
#include "settings/OrarioLForm.h"
#include "settings/PrestazioniCollegate.h"
#include "settings/SelDirForm.h"
#include "settings/TipiSpesa.h"

namespace curavel {

namespace {

using K = ControlloImpostazione;

// The position in this list is the page number the catalogue gives in pagina, counted from 0, so
// the page titled "Pagina 3" is index 2. PannelliPagine must keep the same order, and both must
// hold the twelve entries the constructor's loop reads.
const char *const TitoliPagine[] = {"Pagina 1",      "Pagina 2", "Pagina 3", "Pagina 4",   "Pagina 5",   "Pers. Menu",
                                    "Ditta Altern.", "Contatti", "PDF",      "Mail rich.", "Class. Ft.", "FT. Elettr."};
const char *const PannelliPagine[] = {"PanelPagina1", "PanelPagina2",  "PanelPagina3",     "PanelPagina4",
                                      "PanelPagina5", "PanelPersMenu", "PanelDittaAltern", "PanelContatti",
                                      "PanelPDF",     "PanelMail",     "PanelClassFt",     "PanelFTElettroniche"};

// The four PDF lines: key part, the words of their messages.
struct LineaPDF {
    const char *parte, *parola, *minuscola;
};
// parte completes the names of a line's widgets: "Fatture2" gives CheckAbilitaGenPDFFatture2,
// EditDirBasePDFFatture2 and ButtonDirParzPDFFatture2. It must therefore match the catalogue's
// control names letter for letter, while the other two words appear in messages alone.
const LineaPDF LineePDF[] = {{"Fatture", "Fatture", "fatture"},
                             {"Fatture2", "Fatture 2", "fatture 2"},
                             {"Fatture3", "Fatture 3", "fatture 3"},
                             {"FatturePro", "Fatture professionisti", "fatture professionisti"}};

// Cuts the widget prefix off a control name: "EditColoreFerieRig" with 4 gives "ColoreFerieRig",
// from which the names of its button and panel are built.
QString nomeSenza(const char *nome, int prefisso) { return QString::fromLatin1(nome).mid(prefisso); }

// Collects the parts that complete a setting's key when it is saved. A null part is skipped rather
// than passed as empty text, so an entry with neither gives an empty list.
QStringList partiDi(const VoceImpVar &v)
{
    QStringList parti;
    if (v.parte1)
        parti << QString::fromLatin1(v.parte1);
    if (v.parte2)
        parti << QString::fromLatin1(v.parte2);
    return parti;
}

// Splits "A|B|C" into three items. A null pointer gives an empty list, while an empty string gives
// a list with one empty item.
QStringList elenco(const char *testo)
{
    return testo ? QString::fromUtf8(testo).split(QLatin1Char('|')) : QStringList();
}

// Returns nothing unless the whole text is a number that fits an int, so "" and "12a" both fail.
// Each caller chooses what that means: carica falls back to 0, while the folder checks refuse the
// text.
std::optional<int> intero(const QString &testo)
{
    bool ok = false;
    const int v = testo.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The caption buttons that do something of their own (look-ups, choosers) or
// nothing at all: they do not move the focus to their field.
bool pulsanteProprio(const QString &nome)
{
    // Names are listed without their "Edit" prefix. For a match creaControllo passes no field to
    // PulsanteDidascalia. A new look-up button needs its name here and its command in
    // collegaComandi.
    static const QStringList propri = {"DottoreDefault",       "ProfessRigaPersAge",
                                       "Professionista1",      "Professionista2",
                                       "Professionista3",      "Professionista4",
                                       "Professionista5",      "ProfessionistaNote",
                                       "CodIvaDefaultFatt",    "DirBasePDFFatture",
                                       "DirBasePDFFatture2",   "DirBasePDFFatture3",
                                       "DirBasePDFFatturePro", "DirParzPDFFatture",
                                       "DirParzPDFFatture2",   "DirParzPDFFatture3",
                                       "DirParzPDFFatturePro", "EstFattur2",
                                       "EstFattur3",           "RifIncassoDefNoBollo",
                                       "RifIncassoDefBollo",   "NomeDittaAlt",
                                       "DirectoryBrimo",       "ArchivioFuji",
                                       "ArchivioAlt",          "ArchivioPrestazConsigliate",
                                       "NomeReport",           "NomeReportSt3"};
    return propri.contains(nome);
}

// Captions that are plain text beside their field: nothing to click.
bool etichettaSemplice(const QString &nome)
{
    static const QStringList etichette = {"TitoloCliCorr", "TitoloCliAlt", "CodIVAQuarloEs",
                                          "AliquotaIVA1",  "AliquotaIVA2", "AliquotaIVA3"};
    return etichette.contains(nome);
}

// The accounting VAT code of a pair of the VAT table: beside its rate, under its column.
bool codiceDellaCoppia(const QString &nome)
{
    // CodIVAQuarloEs is left out because it has a caption and a row of its own; creaControllo puts
    // the names matched here in the row of the control before them.
    return nome.startsWith(QLatin1String("CodIVAQuarlo")) && nome != QLatin1String("CodIVAQuarloEs");
}

} // namespace

// The order of the steps matters. The pages and their controls come first because collegaComandi
// finds the buttons by name; the queries come before Inizializzazione because it binds QueryPrColl
// to the rules' grid and may open it.
TImpVarForm::TImpVarForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ImpVarForm"));
    auto *v = new QVBoxLayout(this);
    NotebookImpVar = new QStackedWidget(this);
    NotebookImpVar->setObjectName(QStringLiteral("NotebookImpVar"));
    v->addWidget(NotebookImpVar, 1);
    TabSetImpVar = new QTabBar(this);
    TabSetImpVar->setObjectName(QStringLiteral("TabSetImpVar"));
    TabSetImpVar->setShape(QTabBar::RoundedSouth);
    v->addWidget(TabSetImpVar);

    std::vector<QGridLayout *> griglie;
    for (int i = 0; i < 12; ++i) {
        auto *scorri = new QScrollArea(NotebookImpVar);
        scorri->setWidgetResizable(true);
        scorri->setFrameShape(QFrame::NoFrame);
        auto *pannello = new QWidget;
        pannello->setObjectName(QString::fromLatin1(PannelliPagine[i]));
        auto *g = new QGridLayout(pannello);
        // Column 0 holds the captions and keeps its natural width; the fields and descriptions in
        // columns 1 and 2 share the spare space.
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
        griglie.push_back(g);
        scorri->setWidget(pannello);
        NotebookImpVar->addWidget(scorri);
        TabSetImpVar->addTab(QString::fromLatin1(TitoliPagine[i]));
    }
    // the pages' notes
    griglie[8]->addWidget(
        Etichetta(this, QStringLiteral("LabelNotaPDF"),
                  QStringLiteral("In questa sezione è possibile abilitare la generazione dei PDF per le stampe")),
        0, 0, 1, 3);

    // Catalogue order is the order on the page, as each control normally takes the next free row
    // of its grid. aggiungiExtra must run straight after creaControllo, because it takes the last
    // row of the grid to be the one just filled.
    for (const VoceImpVar &voce : Impostazione::VociImpVar()) {
        QGridLayout *g = grigliaGruppo(voce, griglie[std::size_t(voce.pagina)]);
        // For an entry placed in a group box this is the box and not the page, because the grid
        // returned is the box's own layout.
        QWidget *pagina = g->parentWidget();
        QWidget *w = creaControllo(voce, pagina, g);
        // Keeps the address of the catalogue entry, not a copy, so the catalogue must stay in
        // place as long as the window lives.
        Controlli.push_back({&voce, w});
        aggiungiExtra(voce, pagina, g);
    }
    // Adds an empty stretching row below the last one, which takes the spare height and keeps the
    // controls together at the top of a tall page.
    for (QGridLayout *g : griglie)
        g->setRowStretch(g->rowCount(), 1);

    PanelPulsanti = new QWidget(this);
    PanelPulsanti->setObjectName(QStringLiteral("PanelPulsanti"));
    auto *riga = new QHBoxLayout(PanelPulsanti);
    riga->addStretch(1);
    ButtonOk = Pulsante(PanelPulsanti, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonCancel = Pulsante(PanelPulsanti, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    riga->addWidget(ButtonOk);
    riga->addWidget(ButtonCancel);
    v->addWidget(PanelPulsanti);
    resize(900, 640);

    // curavel-aree: contesto (the linked-service rules' grid reads where the rules are written)
    QueryAux1 = new IBQuery(this, TabX()->IBDatabase1(), TabX()->IBTransaction1());
    // curavel-aree: contesto (the linked-service rules' grid reads where the rules are written)
    QueryPrColl = new IBQuery(this, TabX()->IBDatabase1(), TabX()->IBTransaction1());
    QueryPrColl->setObjectName(QStringLiteral("QueryPrColl"));

    DialogColore = new QColorDialog(this);
    DialogColore->setObjectName(QStringLiteral("DialogColore"));
    DialogColore->setOption(QColorDialog::DontUseNativeDialog);
    // Has to follow the creation of the controls and their extras: a button that does not exist
    // yet is skipped without a message and would stay without a command.
    collegaComandi();
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
    Collega(TabSetImpVar, &QTabBar::currentChanged, this, [this](int i) {
        NotebookImpVar->setCurrentIndex(i);
        NotebookImpVarPageChanged();
    });
    Inizializzazione();
}

TImpVarForm::~TImpVarForm() = default;

int TImpVarForm::SituazioneForm() const { return DataModule()->Situazioni().FormImpVar; }

// Looks up by the setting's name as NomeVoce gives it, not by the widget's object name, and
// returns null when no entry matches.
QWidget *TImpVarForm::ControlloDi(const QString &nome) const
{
    for (const Controllo &c : Controlli)
        if (Impostazione::NomeVoce(*c.voce) == nome)
            return c.widget;
    return nullptr;
}

// The two therapy prints carry the same captions: their group tells them apart.
QGridLayout *TImpVarForm::grigliaGruppo(const VoceImpVar &v, QGridLayout *g)
{
    // Membership is by control name. Entries not listed here go straight into the page's own grid.
    static const struct {
        const char *gruppo, *titolo;
        QStringList controlli;
    } gruppi[] = {{"GroupStampa2Terapie",
                   " Stampa 2 nelle Terapie ",
                   {"EditTitoloPulsante", "EditNomeReport", "RadioTipoReport"}},
                  {"GroupStampa3Terapie", " Stampa 3 nelle Terapie ", {"EditTitoloPulsanteSt3", "EditNomeReportSt3"}}};
    const QString nome = QString::fromLatin1(v.nomeControllo);
    for (const auto &gr : gruppi) {
        if (!gr.controlli.contains(nome))
            continue;
        QWidget *pagina = g->parentWidget();
        // The first entry of a group creates the box and later ones find it by its object name, so
        // the box stands at the row of the first. The search is limited to direct children of the
        // page.
        auto *box = pagina->findChild<QGroupBox *>(QString::fromLatin1(gr.gruppo), Qt::FindDirectChildrenOnly);
        if (!box) {
            box = new QGroupBox(QString::fromLatin1(gr.titolo), pagina);
            box->setObjectName(QString::fromLatin1(gr.gruppo));
            auto *l = new QGridLayout(box);
            l->setColumnStretch(1, 1);
            l->setColumnStretch(2, 1);
            g->addWidget(box, g->rowCount(), 0, 1, 3);
        }
        // The cast holds because the boxes with these names are created just above, with a
        // QGridLayout as their layout.
        return static_cast<QGridLayout *>(box->layout());
    }
    return g;
}

// Creates the widget for the entry's kind and returns the one that carries its value. carica and
// Valore cast that widget back by the same kind, so the class chosen here must match in all three:
// Numero, for instance, is a QSpinBox in each. Captions, buttons and colour panels around it are
// not returned and are found later by name.
QWidget *TImpVarForm::creaControllo(const VoceImpVar &v, QWidget *pagina, QGridLayout *g)
{
    const QString nome = QString::fromLatin1(v.nomeControllo);
    const QString didascalia = QString::fromUtf8(v.didascalia);
    const int r = g->rowCount();
    switch (v.controllo) {
    case K::Flag: {
        auto *c = new QCheckBox(didascalia, pagina);
        c->setObjectName(nome);
        g->addWidget(c, r, 0, 1, 3);
        // clicked comes from the user and not from setChecked, so loading a value does not fire
        // it. CaricaDati applies the rule itself for that reason.
        Collega(c, &QCheckBox::clicked, this, [this, nome] { ApplicaRegola(nome); });
        return c;
    }
    case K::DueScelte:
    case K::Indice: {
        auto *c = new TGruppoRadio(didascalia, elenco(v.voci), pagina);
        c->setObjectName(nome);
        g->addWidget(c, r, 0, 1, 3);
        Collega(c, &TGruppoRadio::Scelta, this, [this, nome] { ApplicaRegola(nome); });
        return c;
    }
    case K::Colore: {
        const QString base = nomeSenza(v.nomeControllo, 5);
        QPushButton *b = Pulsante(pagina, "Button" + base, didascalia);
        QFrame *p = PannelloColore(pagina, nome);
        g->addWidget(b, r, 0);
        g->addWidget(p, r, 1);
        // The panel only shows the colour. The value lives in Colori under the setting's name, and
        // the button beside the panel gets its command in collegaComandi.
        return p;
    }
    case K::CodiceColore: {
        const QString base = nomeSenza(v.nomeControllo, 4);
        QPushButton *b = Pulsante(pagina, "Button" + base, didascalia);
        QLineEdit *e = CampoSolaLettura(pagina, nome);
        QFrame *p = PannelloColore(pagina, "Panel" + base);
        g->addWidget(b, r, 0);
        g->addWidget(e, r, 1);
        g->addWidget(p, r, 2);
        // The edit with the code is the value that is saved. The panel in column 2 shows its
        // colour and is reached through its name, "Panel" followed by the same base.
        return e;
    }
    case K::Testo:
    case K::Segreto:
    case K::Percorso: {
        const QString base = nomeSenza(v.nomeControllo, 4);
        // A path cannot be typed: its edit is read-only and is filled by the chooser behind its
        // button. The other two kinds are typed and limited to the catalogue's massimo.
        QLineEdit *e = v.controllo == K::Percorso ? CampoSolaLettura(pagina, nome) : Campo(pagina, nome, v.massimo);
        if (v.controllo == K::Segreto)
            e->setEchoMode(QLineEdit::Password);
        // r is the next free row, so r - 1 is the row of the control made just before: if that one
        // took row 5, rowCount() is now 6 and the code goes to row 5, column 2. This needs the
        // catalogue to list each code straight after its rate.
        if (codiceDellaCoppia(base)) {
            g->addWidget(e, r - 1, 2);
            return e;
        }
        // Three kinds of caption: a plain button for a path, text for the names in
        // etichettaSemplice, and otherwise a caption button tied to its field. A null field is
        // passed where pulsanteProprio says the button has a job of its own.
        QWidget *b = v.controllo == K::Percorso ? Pulsante(pagina, "Button" + base, didascalia)
                     : etichettaSemplice(base)
                         ? static_cast<QWidget *>(Etichetta(pagina, "Label" + base, didascalia))
                         : PulsanteDidascalia(pagina, "Button" + base, didascalia, pulsanteProprio(base) ? nullptr : e);
        g->addWidget(b, r, 0);
        g->addWidget(e, r, 1);
        return e;
    }
    case K::Memo: {
        const QString base = nomeSenza(v.nomeControllo, 4);
        auto *m = new QPlainTextEdit(pagina);
        m->setObjectName(nome);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setFixedHeight(80);
        g->addWidget(PulsanteDidascalia(pagina, "Button" + base, didascalia, m), r, 0);
        g->addWidget(m, r, 1, 1, 2);
        return m;
    }
    case K::Numero: {
        auto *s = new QSpinBox(pagina);
        s->setObjectName(nome);
        // The spin box clamps what it is given to this range, so a stored -5 is shown as 0 and a
        // later Ok writes 0.
        s->setRange(0, 99999);
        g->addWidget(s, r, 1);
        g->addWidget(Etichetta(pagina, "Label" + nome.mid(4), didascalia), r, 2);
        return s;
    }
    case K::Unita: {
        auto *c = new QComboBox(pagina);
        c->setObjectName(nome);
        // The empty item is index 0 and the letters follow from 1, so index 0 means that no drive
        // is chosen. carica falls back on that position.
        c->addItem(QString());
        for (char l = 'A'; l <= 'Z'; ++l)
            c->addItem(QString(QLatin1Char(l)));
        if (!didascalia.isEmpty())
            g->addWidget(PulsanteDidascalia(pagina, QStringLiteral("ButtonUnitaDiscoAlt"), didascalia), r, 0);
        g->addWidget(c, r, 1);
        return c;
    }
    case K::Lista: {
        auto *c = new QComboBox(pagina);
        c->setObjectName(nome);
        if (!didascalia.isEmpty())
            g->addWidget(Etichetta(pagina, "Label" + nome.mid(5), didascalia), r, 0);
        g->addWidget(c, r, 1);
        // Only the lists of accounting lines have a rule. activated fires on the user's choice and
        // not on setCurrentIndex, so loading the stored line does not pass through here.
        if (nome.startsWith(QLatin1String("ComboLinea")))
            Collega(c, &QComboBox::activated, this, [this, nome] { ApplicaRegola(nome); });
        return c;
    }
    }
    // Reached by a kind with no case above. carica and CaricaDati use the widget without testing
    // it, so a new kind needs its case here first.
    return nullptr;
}

// Adds what a few entries need beyond their own control: decoded descriptions, extra buttons,
// notes, the heads of the VAT table and the group of the linked-service rules. The entry is
// recognised by its control name, and names without a branch get nothing.
void TImpVarForm::aggiungiExtra(const VoceImpVar &v, QWidget *pagina, QGridLayout *g)
{
    const QString nome = QString::fromLatin1(v.nomeControllo);
    // The row creaControllo has just filled. Extras go beside the control in this row or below it
    // at r + 1, and the next entry then starts after them.
    const int r = g->rowCount() - 1;
    // the decoded description beside a code, refreshed after a typing pause
    const auto decodifica = [&](const QString &statico, const QString &timer, int ms,
                                const std::function<QString(const QString &)> &cerca) {
        QLineEdit *e = Cerca<QLineEdit>(nome);
        QLineEdit *d = CampoSolaLettura(pagina, statico);
        g->addWidget(d, r, 2);
        QTimer *t = TimerDigitazione(this, timer);
        t->setInterval(ms);
        // Each change wipes the old description at once and restarts the wait, so typing "123"
        // quickly leads to one look-up, of "123", and not three. Filling the field from the
        // settings also changes its text, so the descriptions appear shortly after opening.
        Collega(e, &QLineEdit::textChanged, this, [d, t] {
            d->clear();
            t->stop();
            t->start();
        });
        // cerca is captured by copy, because the look-up functions defined below are local and are
        // gone when the timer fires.
        Collega(t, &QTimer::timeout, this, [e, d, t, cerca] {
            // Stopping the timer makes it fire once for each pause in typing, whatever its mode.
            // An emptied field is not looked up and its description stays blank.
            t->stop();
            if (!e->text().isEmpty())
                d->setText(cerca(e->text()));
        });
    };
    // The result of the decoding is ignored here, since an unknown code leaves the description
    // empty and that is what the field should show.
    const auto professionista = [this](const QString &codice) {
        QString descrizione;
        DecodificaProfessionista(codice, descrizione);
        return descrizione;
    };
    const auto ragioneSociale = [this](const QString &codice) {
        // Reads in a transaction of its own, unlike DecodificaProfessionista, which uses the
        // context's. A code that is not found gives an empty description.
        LetturaIsolata l(TabX()->IBDatabase1());
        return NomeProfessionista(TabX()->IBDatabase1(), &l.Transazione(), ApostrofoInAcuto(codice))
            .value_or(QString());
    };
    const auto percorsoBase = [this](const QString &id) {
        QString percorso;
        // Text that is no whole number is not sent to the archive; the description just stays
        // empty.
        if (intero(id.trimmed()))
            DataModule()->DecodificaPercorsoBase(id.trimmed(), percorso);
        return percorso;
    };

    if (nome.startsWith(QLatin1String("EditProfessionista"))) {
        // Takes what follows the 18 letters of "EditProfessionista": "1" gives StaticDescrProf1
        // and TimerProfessionista1, while "Note" needs a name of its own for the description,
        // StaticDescrProfNote.
        const QString n = nome.mid(18);
        decodifica(n == QLatin1String("Note") ? QStringLiteral("StaticDescrProfNote") : "StaticDescrProf" + n,
                   "TimerProfessionista" + n, 400, professionista);
    } else if (nome == QLatin1String("EditProfessRigaPersAge")) {
        decodifica(QStringLiteral("StaticProfessRigaPersAge"), QStringLiteral("TimerProfessRigaPersAge"), 400,
                   ragioneSociale);
    } else if (nome == QLatin1String("EditDottoreDefault")) {
        decodifica(QStringLiteral("StaticDottoreDefault"), QStringLiteral("TimerDottoreDefault"), 200, ragioneSociale);
    } else if (nome.startsWith(QLatin1String("EditDirBasePDF"))) {
        decodifica("Static" + nome.mid(4), "Timer" + nome.mid(4), 400, percorsoBase);
    } else if (nome == QLatin1String("EditCodIVAQuarloEs")) {
        // the heads of the VAT table's columns
        g->addWidget(Etichetta(pagina, QStringLiteral("LabelAliquotaIVA"), QStringLiteral("Aliquota IVA")), r + 1, 1);
        // Both heads stand in row r + 1. Adding them raises the grid's row count, so the next
        // controls of the page start underneath.
        g->addWidget(Etichetta(pagina, QStringLiteral("LabelCodIVAQuarlo"), QStringLiteral("Cod. IVA Quarlo")), r + 1,
                     2);
    } else if (nome == QLatin1String("CheckAppNum")) {
        g->addWidget(Pulsante(pagina, QStringLiteral("ButtonAppNum"), QStringLiteral("&Ass. progr. nelle schede app.")),
                     r + 1, 0);
    } else if (nome == QLatin1String("EditPercIncrementoPrest")) {
        VirgolaDecimale(Cerca<QLineEdit>(nome));
        g->addWidget(Pulsante(pagina, QStringLiteral("ButtonEditaTipiSpesa"), QStringLiteral("Edita &Tipi Spesa")),
                     r + 1, 0);
    } else if (nome == QLatin1String("CheckAbGestPrestColl")) {
        auto *gruppo = new QGroupBox(QStringLiteral(" Gestione prestazioni collegate "), pagina);
        gruppo->setObjectName(QStringLiteral("GroupPrColl"));
        auto *l = new QGridLayout(gruppo);
        QCheckBox *c = Cerca<QCheckBox>(nome);
        // creaControllo has already placed the check box on the page. It is taken out and moved
        // into the group box, which then takes its row. The widget stays the same object, so
        // Controlli, loading and saving are not affected.
        g->removeWidget(c);
        c->setParent(gruppo);
        l->addWidget(c, 0, 0, 1, 2);
        // The grid and its two buttons are created here and nowhere else, so they depend on the
        // catalogue holding this entry. preparaGridPrColl, CheckAbGestPrestCollClick and
        // closeEvent use them without a test.
        GridPrColl = new TRVMGrid(gruppo);
        GridPrColl->setObjectName(QStringLiteral("GridPrColl"));
        GridPrColl->setMinimumHeight(160);
        l->addWidget(GridPrColl, 1, 0, 3, 1);
        ButtonNuovo = Pulsante(gruppo, QStringLiteral("ButtonNuovo"), QStringLiteral("&Nuovo"));
        ButtonElimina = Pulsante(gruppo, QStringLiteral("ButtonElimina"), QStringLiteral("&Elimina"));
        l->addWidget(ButtonNuovo, 1, 1);
        l->addWidget(ButtonElimina, 2, 1);
        // The grid spans rows 1 to 3 and the buttons take rows 1 and 2; stretching row 3 keeps the
        // buttons at the top beside the grid.
        l->setRowStretch(3, 1);
        QLabel *nota = Etichetta(gruppo, QStringLiteral("LabelNotaPrColl"),
                                 QStringLiteral("Nota: Questa sezione è nata per automatizzare la gestione dei "
                                                "contributi previdenziali."));
        l->addWidget(nota, 4, 0, 1, 2);
        g->addWidget(gruppo, r, 0, 1, 3);
    } else if (nome == QLatin1String("CheckDatiCompletiF10")) {
        g->addWidget(Pulsante(pagina, QStringLiteral("ButtonAltreOpzAgenda"), QStringLiteral("Altre &opzioni Agenda")),
                     r + 1, 0);
    } else if (nome == QLatin1String("MemoFraseConsenso730_0")) {
        g->addWidget(
            Pulsante(pagina, QStringLiteral("ButtonProponiFraseConsenso730_0"), QStringLiteral("Proponi frase")), r + 1,
            1);
    } else if (nome == QLatin1String("CheckPrezziFissi")) {
        g->addWidget(Etichetta(pagina, QStringLiteral("LabelNotaPrezziFissi"),
                               QStringLiteral("Se settato gestisce i campi Prezzo2 e Prezzo3 delle prestazioni nel "
                                              "seguente modo:\r\nse Prezzo2>0 (generalmente 1) allora Prezzo3 deve "
                                              "essere considerato il prezzo netto spettante al professionista e la "
                                              "percentuale spettante alla struttura deve essere calcolata in base a "
                                              "tale prezzo.")),
                     r + 1, 0, 1, 3);
        Cerca<QLabel>(QStringLiteral("LabelNotaPrezziFissi"))->setWordWrap(true);
    } else if (nome == QLatin1String("CheckOpzioneInfortunistica")) {
        g->addWidget(
            Etichetta(pagina, QStringLiteral("LabelNotaInfortunistica"),
                      QStringLiteral("Se abilitato attiva i seguenti automatismi:\r\n- ribaltamento nelle note "
                                     "di classificazione1/\r\n  progressivi prestazioni fisioterapia (es. "
                                     "nelle note trovo 01/12)")),
            r + 1, 0, 1, 3);
    }
}

void TImpVarForm::Inizializzazione()
{
    AperturaAutonoma = false;
    ImpostaTitolo(QStringLiteral("Impostazioni varie"));
    // The first tab is already current after construction, so this call emits no change signal.
    // That is why the page and its buttons are set by the two calls that follow.
    TabSetImpVar->setCurrentIndex(0);
    NotebookImpVar->setCurrentIndex(0);
    NotebookImpVarPageChanged();
    // Must come before CaricaDati: loading CheckAbGestPrestColl applies its rule, which opens the
    // grid if the box is ticked, and by then the grid needs its query and its callbacks.
    preparaGridPrColl();
    CaricaDati();
    CaricaPosizione();
}

// ---------------------------------------------------------------- load

void TImpVarForm::carica(const Controllo &c)
{
    // A stored text that cannot be read does not stop the loading; it becomes a default, such as a
    // clear box, the first choice or 0. Since SalvaDati writes every control, an Ok then stores
    // that default.
    const VoceImpVar &v = *c.voce;
    TTabXForm *tx = TabX();
    const QString nome = Impostazione::NomeVoce(v);
    const QString testo = Impostazione::TestoDi(tx, nome);
    switch (v.controllo) {
    case K::Flag: static_cast<QCheckBox *>(c.widget)->setChecked(testo == QLatin1String("1")); break;
    case K::DueScelte:
        // valori holds the two texts to store, separated by a bar: with "A|B", a stored "B" picks
        // the second button and "C" or an empty text picks the first.
        static_cast<TGruppoRadio *>(c.widget)->SetItemIndex(testo == elenco(v.valori).value(1) ? 1 : 0);
        break;
    case K::Indice: {
        auto *radio = static_cast<TGruppoRadio *>(c.widget);
        const int i = intero(testo).value_or(0);
        // The index must exist among the buttons: with three choices "2" is kept, while "3", "-1"
        // and "x" all fall back to the first.
        radio->SetItemIndex(i >= 0 && i < radio->Voci().size() ? i : 0);
        break;
    }
    case K::Colore: {
        const int colore = intero(testo).value_or(0);
        // Colori is what Valore reads when saving; the panel is only painted from it. Both have to
        // be updated together, as ButtonColoreClick also does.
        Colori[nome] = colore;
        dipingi(c.widget->objectName(), colore);
        break;
    }
    case K::CodiceColore: {
        static_cast<QLineEdit *>(c.widget)->setText(testo);
        // The code is the stored value, and its colour is looked up only to paint the panel. An
        // empty code is not looked up and counts as 0, no colour.
        const int colore = testo.isEmpty() ? 0 : DataModule()->OttieniColore(testo);
        ColoriRighe[nome] = colore;
        dipingi("Panel" + c.widget->objectName().mid(4), colore);
        break;
    }
    case K::Testo:
    case K::Segreto:
    case K::Percorso: static_cast<QLineEdit *>(c.widget)->setText(testo); break;
    case K::Memo: static_cast<QPlainTextEdit *>(c.widget)->setPlainText(testo); break;
    case K::Numero: static_cast<QSpinBox *>(c.widget)->setValue(intero(testo).value_or(0)); break;
    case K::Unita: {
        auto *lista = static_cast<QComboBox *>(c.widget);
        // the retry of the archives puts this letter in place of a path's first character
        QChar lettera = testo.isEmpty() ? QChar() : testo.at(0).toUpper();
        // With no usable letter stored, the drive of the current archive is proposed: an archive
        // "d:/x" gives D, while "/x" has no letter and leaves the empty item. The proposal is
        // stored like any other value if the user presses Ok.
        if (!(lettera >= QLatin1Char('A') && lettera <= QLatin1Char('Z'))) {
            const QString archivio = tx->GetV(ChiaveContesto::Archivio);
            lettera = archivio.isEmpty() ? QChar() : archivio.at(0).toUpper();
        }
        const int i =
            lettera >= QLatin1Char('A') && lettera <= QLatin1Char('Z') ? lista->findText(QString(lettera)) : 0;
        lista->setCurrentIndex(i < 0 ? 0 : i);
        break;
    }
    case K::Lista: {
        auto *lista = static_cast<QComboBox *>(c.widget);
        int i = lista->findText(testo);
        // a stored value the list does not hold is shown, not dropped: a save keeps it
        if (i < 0 && !testo.isEmpty()) {
            lista->addItem(testo);
            i = lista->count() - 1;
        }
        // i is still -1 when the stored value is empty and the list has no empty item. The list
        // then shows no choice, its current text is empty, and the setting is saved as empty
        // again.
        lista->setCurrentIndex(i);
        break;
    }
    }
}

// Goes through the controls in catalogue order and applies each one's rule straight after loading
// it. The rule of an accounting line clears and refills its two lists of document types, so a line
// must stand before its types in the catalogue; otherwise their loaded values would be lost.
void TImpVarForm::CaricaDati()
{
    for (const Controllo &c : Controlli) {
        // The lines are read when the first list comes up, before its value is loaded, so that
        // carica can find the stored value among the items.
        if (c.voce->controllo == K::Lista && !lineeCaricate_)
            CaricaLinee();
        carica(c);
        ApplicaRegola(c.widget->objectName());
    }
}

void TImpVarForm::CaricaLinee()
{
    // Set before anything can fail, so the reading is tried once for the window and a missing or
    // unreachable archive is not tried again at each following list.
    lineeCaricate_ = true;
    TTabXForm *tx = TabX();
    // The lines are read only if accounting is switched on, its standard is "FB" and its archive
    // file exists. Otherwise the lists stay without items, and carica then adds just the stored
    // value to each.
    if (tx->GetV(ChiaveContesto::AttivaContabilita) != QLatin1String("Si") ||
        tx->GetV(ChiaveContesto::StandardContabilita) != QLatin1String("FB") ||
        !QFileInfo::exists(tx->GetV(ChiaveContesto::ContabArchivioFB)))
        return;
    // A connection still open is dropped first, so the lines come from the archive that the
    // context names now and not from one opened earlier.
    if (tx->IBDatabase5()->Connected())
        tx->IBDatabase5()->Close();
    if (!MostraEsito(tx->ConnettiDatabase5(ChiaveContesto::ContabArchivioFB)))
        return;
    // The leading empty item lets the user choose no line at all.
    QStringList linee{QString()};
    try {
        // curavel-aree: contesto (the accounting archive has one transaction, the context's)
        linee << LineeFattureContabilita(tx->IBDatabase5(), tx->IBTransaction5());
    } catch (const IBError &) {
        // the window opens all the same; the stored values stay shown
        return;
    }
    // Both lists get the same items. Neither gets any, not even the empty one, if the reading
    // above failed.
    for (const char *nome : {"ComboLineaQuarloFatture", "ComboLineaQuarloFattur2"})
        Cerca<QComboBox>(QString::fromLatin1(nome))->addItems(linee);
}

// Refills one list of document types for the given line. Once the list is cleared, the empty item
// becomes the current one, so changing the line also drops the type chosen before. The caller must
// make sure the accounting database is connected.
void TImpVarForm::CaricaTipiDoc(QComboBox *lista, const QString &linea)
{
    lista->clear();
    lista->addItem(QString());
    TTabXForm *tx = TabX();
    QStringList tipi;
    try {
        // curavel-aree: contesto (the accounting archive has one transaction, the context's)
        tipi = TipiDocumentoContabilita(tx->IBDatabase5(), tx->IBTransaction5(), linea);
    } catch (const IBError &) {
        // an accounting archive without its document types: the list keeps its empty
        // item and the window opens all the same, as for a missing list of lines
        return;
    }
    lista->addItems(tipi);
}

void TImpVarForm::dipingi(const QString &pannello, int colore)
{
    // A panel that does not exist is skipped. The value 0 stands for no colour and reaches
    // DipingiPannello as an invalid QColor.
    if (auto *p = Cerca<QFrame>(pannello))
        DipingiPannello(p, colore == 0 ? QColor() : ColoreDaValore(colore));
}

// ---------------------------------------------------------------- rules

void TImpVarForm::ApplicaRegola(const QString &nome)
{
    // Called for each control on loading and again on the user's click or choice; a name with no
    // branch below does nothing. This helper makes the listed widgets follow a check box, skips
    // names not found in the window and returns the state of the box.
    const auto segue = [this](const QString &guida, std::initializer_list<const char *> seguaci) {
        const bool acceso = Cerca<QCheckBox>(guida)->isChecked();
        for (const char *s : seguaci)
            if (QWidget *w = Cerca<QWidget>(QString::fromLatin1(s)))
                w->setEnabled(acceso);
        return acceso;
    };
    if (nome == QLatin1String("CheckCollInfortunistica")) {
        segue(nome, {"CheckAbilitaCodiceInf"});
    } else if (nome == QLatin1String("CheckAbGestPrestColl")) {
        CheckAbGestPrestCollClick();
    } else if (nome == QLatin1String("CheckAttivaBrimo")) {
        segue(nome, {"ButtonDirectoryBrimo", "EditDirectoryBrimo"});
    } else if (nome == QLatin1String("CheckNascondiNomePazienteAuto")) {
        auto *spin = Cerca<QSpinBox>(QStringLiteral("SpinSecondiNascondiNomePazienteAuto"));
        // The focus moves only if the spin box is visible. The constructor loads the values before
        // the window is shown, so a box already ticked does not pull the focus on opening.
        if (segue(nome, {"SpinSecondiNascondiNomePazienteAuto"}) && spin->isVisible())
            spin->setFocus();
    } else if (nome == QLatin1String("CheckAbilitaConsenso730")) {
        segue(nome, {"ButtonFraseConsenso730_0", "MemoFraseConsenso730_0", "ButtonProponiFraseConsenso730_0"});
    } else if (nome == QLatin1String("CheckAbilitaPrestazConsigliate")) {
        segue(nome, {"ButtonArchivioPrestazConsigliate"});
    } else if (nome.startsWith(QLatin1String("CheckAbilitaGenPDF"))) {
        // Takes what follows the 18 letters of "CheckAbilitaGenPDF": "CheckAbilitaGenPDFFatture2"
        // gives "Fatture2", and the two fields and two buttons of that PDF line follow its box.
        const QString linea = nome.mid(18);
        const bool acceso = Cerca<QCheckBox>(nome)->isChecked();
        for (const QString &s : {"ButtonDirBasePDF" + linea, "EditDirBasePDF" + linea, "ButtonDirParzPDF" + linea,
                                 "EditDirParzPDF" + linea})
            Cerca<QWidget>(s)->setEnabled(acceso);
    } else if (nome == QLatin1String("RadioAbilitaGestVociPopup")) {
        // The second choice enables the entries stored under the key VocePopup. They are picked by
        // key and not by name, so another entry added to the catalogue with that key follows too.
        const bool si = Cerca<TGruppoRadio>(nome)->ItemIndex() == 1;
        for (const Controllo &c : Controlli)
            if (c.voce->chiave == Chiave::VocePopup)
                c.widget->setEnabled(si);
    } else if (nome == QLatin1String("ComboLineaQuarloFatture") || nome == QLatin1String("ComboLineaQuarloFattur2")) {
        // Without the accounting database the document types cannot be read, so both lists are
        // left alone and keep showing their stored values.
        if (!TabX()->IBDatabase5()->Connected())
            return;
        const QString tipo = nome.mid(16); // after "ComboLineaQuarlo"
        auto *linea = Cerca<QComboBox>(nome);
        for (const QString &n : {"ComboTipoDoc1Quarlo" + tipo, "ComboTipoDoc2Quarlo" + tipo})
            CaricaTipiDoc(Cerca<QComboBox>(n), linea->currentText());
    }
}

// Switches the command buttons of one page, counted from 0, on or off. Pages without a case have
// no buttons to switch, and a listed name that is not in the window is skipped. A new command
// button that should work on the visible page alone has to be added under its page.
void TImpVarForm::AbilitaControlliPagina(int pagina, bool abilita)
{
    const auto imposta = [this, abilita](std::initializer_list<const char *> nomi) {
        for (const char *n : nomi)
            if (QWidget *w = Cerca<QWidget>(QString::fromLatin1(n)))
                w->setEnabled(abilita);
    };
    switch (pagina) {
    case 1:
        imposta({"ButtonColoreGiroDaAgenda", "ButtonProfessRigaPersAge", "ButtonAppNum", "ButtonEditaTipiSpesa"});
        // Two conditions meet on this button: its page must be showing and its box must be ticked.
        // Without the second, coming back to the page would enable it while the box is clear.
        Cerca<QWidget>(QStringLiteral("ButtonDirectoryBrimo"))
            ->setEnabled(abilita && Cerca<QCheckBox>(QStringLiteral("CheckAttivaBrimo"))->isChecked());
        break;
    case 2:
        imposta({"ButtonColoreFerie", "ButtonColoreIndisp", "ButtonColoreDispSupp", "ButtonColoreFerieRig",
                 "ButtonColoreIndispRig", "ButtonColoreDispSuppRig", "ButtonAltreOpzAgenda", "ButtonNuovo",
                 "ButtonElimina"});
        break;
    case 3:
        imposta({"ButtonArchivioFuji", "ButtonProfessionista1", "ButtonProfessionista2", "ButtonProfessionista3",
                 "ButtonProfessionista4", "ButtonProfessionista5", "ButtonProfessionistaNote"});
        break;
    case 6: imposta({"ButtonArchivioAlt"}); break;
    case 8:
        // a line whose box is clear keeps its buttons as its rule left them
        for (const LineaPDF &l : LineePDF) {
            const QString linea = QString::fromLatin1(l.parte);
            if (Cerca<QCheckBox>("CheckAbilitaGenPDF" + linea)->isChecked()) {
                Cerca<QWidget>("ButtonDirBasePDF" + linea)->setEnabled(abilita);
                Cerca<QWidget>("ButtonDirParzPDF" + linea)->setEnabled(abilita);
            }
        }
        break;
    default: break;
    }
}

void TImpVarForm::NotebookImpVarPageChanged()
{
    // Switches the buttons of every page off before the current page gets its own back. The range
    // reaches the last page that has a case in AbilitaControlliPagina, which is 8; pages 10 and 11
    // have none.
    for (int i = 0; i <= 9; ++i)
        AbilitaControlliPagina(i, false);
    AbilitaControlliPagina(NotebookImpVar->currentIndex(), true);
}

bool TImpVarForm::DecodificaProfessionista(const QString &codice, QString &descrizione)
{
    // Cleared first, so a caller that gets false is not left with the description of an earlier
    // code.
    descrizione.clear();
    if (codice.isEmpty())
        return false;
    // curavel-aree: contesto (a typed code decoded in the settings' snapshot)
    const auto d = DescrizioneProfiloAgenda(TabX()->IBDatabase1(), TabX()->IBTransaction1(), ApostrofoInAcuto(codice));
    if (d)
        descrizione = *d;
    // The result says whether the code exists, not whether it has a description: a profile with an
    // empty description still counts as found.
    return d.has_value();
}

// ---------------------------------------------------------------- check

bool TImpVarForm::controllaPDF(const QString &parola, const QString &minuscola, const QString &linea)
{
    // Each test relies on the ones before it: the ID must be given, be a whole number, be in the
    // archive of base folders and name an existing folder before the partial folder is looked at.
    // With ID 3 standing for "/pdf" and the partial folder "ft", the last test is whether
    // "/pdf/ft" is a folder.
    const QString base = Cerca<QLineEdit>("EditDirBasePDF" + linea)->text();
    const QString parziale = Cerca<QLineEdit>("EditDirParzPDF" + linea)->text();
    const QString inizio =
        "Attenzione: E' necessario impostare una directory base per la generazione PDF " + parola + " (PDF)";
    const QString parz =
        "Attenzione: è necessario specificare una directory parziale dove verranno generati i file PDF delle " +
        minuscola + " (PDF)";
    QString cartella;
    // Returns false so that a failed test can show its message and leave the method in one
    // statement. ControllaDati has the same helper.
    const auto avviso = [this](const QString &testo) {
        MessageDlg(testo, TipoMsg::Warning, mbOK, this);
        return false;
    };
    if (base.isEmpty())
        return avviso(inizio);
    // Caught before the database is asked; the message is the same as for an ID that is not in the
    // archive.
    if (!intero(base.trimmed()))
        return avviso(inizio + " che sia esistente nell'archivio dei percorsi base");
    if (!DataModule()->DecodificaPercorsoBase(base.trimmed(), cartella))
        return avviso(inizio + " che sia esistente nell'archivio dei percorsi base");
    if (!QFileInfo(cartella).isDir())
        return avviso(inizio + " che sia esistente");
    if (parziale.isEmpty())
        return avviso(parz);
    if (!QFileInfo(QDir(cartella).filePath(parziale)).isDir())
        return avviso(parz + " che sia esistente");
    return true;
}

// Stops at the first problem with one warning. ButtonOkClick saves only after this returns true,
// so a refused value means that nothing has been written. An option that hangs on a check box is
// tested only while the box is ticked, whereas codes and report names are tested whenever they are
// filled in.
bool TImpVarForm::ControllaDati()
{
    const auto avviso = [this](const QString &testo) {
        MessageDlg(testo, TipoMsg::Warning, mbOK, this);
        return false;
    };
    const auto testo = [this](const char *nome) { return Cerca<QLineEdit>(QString::fromLatin1(nome))->text(); };
    const auto spuntato = [this](const char *nome) { return Cerca<QCheckBox>(QString::fromLatin1(nome))->isChecked(); };

    // an increase or a decrease of the prices, with cents, in the ten characters the setting had
    if (!VerificaCampoNumero(
            Cerca<QLineEdit>(QStringLiteral("EditPercIncrementoPrest")),
            RegolaNumero::Colonna(QStringLiteral("% inc. prestaz."), 7, 2)
                .ConAvviso(QStringLiteral(
                    "Attenzione: E' necessario impostare una percentuale incrementi prestazioni valida")),
            this))
        return false;
    const std::pair<const char *, const char *> righe[] = {
        {"EditColoreFerieRig", "\"ferie\""},
        {"EditColoreIndispRig", "\"indisponibile\""},
        {"EditColoreDispSuppRig", "\"disponibilità supplementare\""}};
    for (const auto &[nome, parola] : righe) {
        const QString codice = testo(nome);
        // An empty code is accepted as no colour; a code that is filled in must exist in the
        // archive of colours.
        if (!codice.isEmpty() && !DataModule()->VerificaEsistenza(Blocco::Colori, {codice}))
            return avviso("Attenzione: E' stato impostato un colore " + QString::fromUtf8(parola) +
                          " righe (Pagina 3) inesistente");
    }
    if (spuntato("CheckAbilitaFuji")) {
        if (testo("EditArchivioFuji").isEmpty())
            return avviso(QStringLiteral("Attenzione: manca l'impostazione dell'archivio FUJI"));
        // isFile refuses a folder as well as a missing path.
        if (!QFileInfo(testo("EditArchivioFuji")).isFile())
            return avviso(QStringLiteral("Attenzione: l'archivio FUJI non è stato trovato"));
    }
    // n is both the end of the field's name and the word shown in the message. The code is decoded
    // again here, so the check does not depend on the typing timer having already run.
    for (const char *n : {"1", "2", "3", "4", "5", "Note"}) {
        const QString codice = Cerca<QLineEdit>(QStringLiteral("EditProfessionista") + QLatin1String(n))->text();
        QString descrizione;
        if (!codice.isEmpty() && !DecodificaProfessionista(codice, descrizione))
            return avviso("Attenzione: E' stato impostato un professionista " + QLatin1String(n) +
                          " per la stampa giornaliera (Pagina 4) inesistente");
    }
    // BinDir is joined with no separator in between, so it has to end with one. The report fields
    // hold a bare file name, which ButtonNomeReportClick takes care of.
    const QString report = TabX()->GetV(ChiaveContesto::BinDir) + QStringLiteral("Report/");
    if (!testo("EditNomeReport").isEmpty() && !QFileInfo(report + testo("EditNomeReport")).isFile())
        return avviso(QStringLiteral(
            "Attenzione: E' stato impostato un nome report per la stampa 2 Terapie (Pagina 4) inesistente"));
    if (!testo("EditNomeReportSt3").isEmpty() && !QFileInfo(report + testo("EditNomeReportSt3")).isFile())
        return avviso(QStringLiteral(
            "Attenzione: E' stato impostato un nome report per la stampa 3 Terapie (Pagina 4) inesistente"));
    if (spuntato("CheckAbilitaConsenso730") &&
        Cerca<QPlainTextEdit>(QStringLiteral("MemoFraseConsenso730_0"))->toPlainText().isEmpty())
        return avviso(
            QStringLiteral("Attenzione: l'abilitazione della gestione per il Consenso 730 richiede l'inserimento "
                           "della frase automaticamente riportata in fattura in caso di non-consenso"));
    if (spuntato("CheckAbilitaArchiviAlt")) {
        if (testo("EditArchivioAlt").isEmpty())
            return avviso(QStringLiteral("Attenzione: manca l'impostazione dell'archivio ditta alternativa"));
        if (!QFileInfo(testo("EditArchivioAlt")).isFile())
            return avviso(QStringLiteral("Attenzione: l'archivio ditta alternativa non è stato trovato"));
    }
    // Lines whose box is clear are skipped, even if their folders are wrong. controllaPDF shows
    // its own message, so there is nothing to add on failure.
    for (const LineaPDF &l : LineePDF) {
        const QString linea = QString::fromLatin1(l.parte);
        if (Cerca<QCheckBox>("CheckAbilitaGenPDF" + linea)->isChecked() &&
            !controllaPDF(QString::fromLatin1(l.parola), QString::fromLatin1(l.minuscola), linea))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- save

QString TImpVarForm::Valore(const Controllo &c) const
{
    // The counterpart of carica: it turns each widget back into the text to store, with the same
    // kinds and casts.
    const VoceImpVar &v = *c.voce;
    switch (v.controllo) {
    case K::Flag: return static_cast<QCheckBox *>(c.widget)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case K::DueScelte: return elenco(v.valori).value(static_cast<TGruppoRadio *>(c.widget)->ItemIndex() == 1 ? 1 : 0);
    // A negative index, with nothing chosen, is stored as 0, which is the first choice.
    case K::Indice: return QString::number(std::max(0, static_cast<TGruppoRadio *>(c.widget)->ItemIndex()));
    // The colour comes from Colori and not from the panel. value() does not add a missing name to
    // the map and gives 0 for it.
    case K::Colore: return QString::number(Colori.value(Impostazione::NomeVoce(v)));
    case K::CodiceColore:
    case K::Testo:
    case K::Segreto:
    case K::Percorso: return static_cast<QLineEdit *>(c.widget)->text();
    case K::Memo: return static_cast<QPlainTextEdit *>(c.widget)->toPlainText();
    case K::Numero: return QString::number(static_cast<QSpinBox *>(c.widget)->value());
    case K::Unita:
    case K::Lista: return static_cast<QComboBox *>(c.widget)->currentText();
    }
    // A kind with no case here would be stored as empty text, so a new kind needs a case here as
    // well as in creaControllo and carica.
    return {};
}

// Writes every control in catalogue order, disabled ones included, so what stands behind a cleared
// box is kept. The first failure stops the loop, and nothing here undoes the settings written
// before it, hence the request to check all the changes.
bool TImpVarForm::SalvaDati()
{
    for (const Controllo &c : Controlli) {
        // Entries can share one chiave, as those of VocePopup do; the parts from partiDi complete
        // the key so that each is written under its own.
        if (!Impostazione::Scrivi(TabX(), c.voce->chiave, Valore(c), partiDi(*c.voce))) {
            MessageDlg("Errore durante il salvataggio dei parametri in " + Impostazione::ParolaPagina(*c.voce) +
                           "\r\nControllare tutte le modifiche fatte",
                       TipoMsg::Error, mbOK, this);
            return false;
        }
    }
    return true;
}

void TImpVarForm::ButtonOkClick()
{
    if (ControllaDati() && SalvaDati())
        close();
}

// ---------------------------------------------------------------- commands

void TImpVarForm::collegaComandi()
{
    // A button that is not found is skipped, so a catalogue without an entry does not break the
    // others. Each command is bound by name and looks up its fields when it runs.
    const auto clic = [this](const QString &nome, const std::function<void()> &f) {
        if (auto *b = Cerca<QPushButton>(nome))
            Collega(b, &QPushButton::clicked, this, [f] { f(); });
    };
    for (const char *c : {"ColoreFerie", "ColoreIndisp", "ColoreDispSupp", "ColoreGiroDaAgenda"}) {
        // A QString copy is captured by value, because the click comes long after the loop and its
        // variables have ended.
        const QString chiave = QString::fromLatin1(c);
        clic("Button" + chiave, [this, chiave] { ButtonColoreClick(chiave); });
    }
    for (const char *c : {"ColoreFerieRig", "ColoreIndispRig", "ColoreDispSuppRig"}) {
        const QString base = QString::fromLatin1(c);
        clic("Button" + base, [this, base] { ButtonColoreRigClick(base); });
    }
    clic(QStringLiteral("ButtonArchivioAlt"),
         [this] { ButtonArchivioClick(Cerca<QLineEdit>("EditArchivioAlt"), true); });
    clic(QStringLiteral("ButtonArchivioFuji"),
         [this] { ButtonArchivioClick(Cerca<QLineEdit>("EditArchivioFuji"), true); });
    clic(QStringLiteral("ButtonArchivioPrestazConsigliate"),
         [this] { ButtonArchivioClick(Cerca<QLineEdit>("EditArchivioPrestazConsigliate"), false); });
    clic(QStringLiteral("ButtonNomeReport"), [this] { ButtonNomeReportClick(Cerca<QLineEdit>("EditNomeReport")); });
    clic(QStringLiteral("ButtonNomeReportSt3"),
         [this] { ButtonNomeReportClick(Cerca<QLineEdit>("EditNomeReportSt3")); });
    clic(QStringLiteral("ButtonDirectoryBrimo"), [this] { ButtonDirectoryBrimoClick(); });
    // Each name here must have a field whose name differs only in the prefix, as RicercaCodice
    // swaps "Button" for "Edit" to find it. Any name without a branch of its own there is treated
    // as a look-up of base folders.
    for (const char *p :
         {"ButtonProfessionista1", "ButtonProfessionista2", "ButtonProfessionista3", "ButtonProfessionista4",
          "ButtonProfessionista5", "ButtonProfessionistaNote", "ButtonProfessRigaPersAge", "ButtonDottoreDefault",
          "ButtonCodIvaDefaultFatt", "ButtonDirBasePDFFatture", "ButtonDirBasePDFFatture2", "ButtonDirBasePDFFatture3",
          "ButtonDirBasePDFFatturePro"}) {
        const QString nome = QString::fromLatin1(p);
        clic(nome, [this, nome] { RicercaCodice(nome); });
    }
    for (const LineaPDF &l : LineePDF) {
        const QString linea = QString::fromLatin1(l.parte);
        clic("ButtonDirParzPDF" + linea, [this, linea] { ButtonDirParzPDFClick(linea); });
    }
    clic(QStringLiteral("ButtonAltreOpzAgenda"), [this] { ButtonAltreOpzAgendaClick(); });
    clic(QStringLiteral("ButtonAppNum"), [this] { ButtonAppNumClick(); });
    clic(QStringLiteral("ButtonProponiFraseConsenso730_0"), [this] { ButtonProponiFraseConsenso730_0Click(); });
    clic(QStringLiteral("ButtonNuovo"), [this] { ButtonNuovoClick(); });
    clic(QStringLiteral("ButtonElimina"), [this] { ButtonEliminaClick(); });
    clic(QStringLiteral("ButtonEditaTipiSpesa"), [this] { ButtonEditaTipiSpesaClick(); });
    // Only these two fields are checked when the focus leaves them. closeEvent takes the filters
    // off again from the same two names, so the lists must stay equal.
    for (const char *e : {"EditProfessRigaPersAge", "EditDottoreDefault"})
        Cerca<QLineEdit>(QString::fromLatin1(e))->installEventFilter(this);
}

bool TImpVarForm::eventFilter(QObject *o, QEvent *e)
{
    // The event is not consumed: after the check is asked for, the base class handles it as usual,
    // so the field still receives its loss of focus.
    if (e->type() == QEvent::FocusOut) {
        auto *campo = qobject_cast<QLineEdit *>(o);
        // a focus going to a message box of its own does not count as leaving
        if (campo && QApplication::activeModalWidget() == nullptr)
            EseguiComando(this, [this, campo] { UscitaProfessionista(campo); });
    }
    return TFormCuravel::eventFilter(o, e);
}

void TImpVarForm::closeEvent(QCloseEvent *e)
{
    // nothing of the window may run once its context is gone
    for (const char *n : {"EditProfessRigaPersAge", "EditDottoreDefault"})
        Cerca<QLineEdit>(QString::fromLatin1(n))->removeEventFilter(this);
    for (QTimer *t : findChildren<QTimer *>())
        t->stop();
    // the rules' query closes with the window, keeping the grid's layout
    GridPrColl->Chiudi();
    // The base class comes last, because the steps above still need the fields, the grid and its
    // query.
    TFormCuravel::closeEvent(e);
}

bool TImpVarForm::UscitaProfessionista(QLineEdit *campo)
{
    // An empty field is accepted, as the code is optional. A code that is filled in is converted
    // by ApostrofoInAcuto before the look-up, the same way as when it is decoded for its
    // description.
    if (campo->text().isEmpty() || DataModule()->VerificaEsistenza(Blocco::Profess, {ApostrofoInAcuto(campo->text())}))
        return true;
    return RifiutaCampo(campo, QStringLiteral("Attenzione: impostato un codice professionista inesistente"), this);
}

// chiave serves twice: "ColoreFerie" names the entry in Colori that Valore reads on saving, and
// PanelColoreFerie, which shows it. The setting's name in the catalogue must therefore be the same
// text. The archive is not touched until Ok.
void TImpVarForm::ButtonColoreClick(const QString &chiave)
{
    if (ExecModal(DialogColore) != mrOk)
        return;
    const QColor c = DialogColore->currentColor();
    // An invalid colour becomes 0, which dipingi shows as no colour.
    Colori[chiave] = c.isValid() ? ValoreDaColore(c) : 0;
    dipingi("Panel" + chiave, Colori[chiave]);
}

void TImpVarForm::ButtonColoreRigClick(const QString &base)
{
    QLineEdit *campo = Cerca<QLineEdit>("Edit" + base);
    TColoriForm scelta(this, RifDataModule);
    // Opens the list of colours on the code the field holds now. On a choice the code goes into
    // the field, which is what gets saved, and its colour is read again just for the panel.
    scelta.SettaPerRicerca(campo->text());
    if (ExecModal(&scelta) != mrOk)
        return;
    campo->setText(scelta.CodiceScelto());
    ColoriRighe[base] = DataModule()->OttieniColore(campo->text());
    dipingi("Panel" + base, ColoriRighe[base]);
}

void TImpVarForm::ButtonArchivioClick(QLineEdit *campo, bool nellaCartellaArchivio)
{
    QFileDialog d(this, QStringLiteral("Selezione archivio"));
    d.setObjectName(QStringLiteral("DialogApri"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setNameFilter(QStringLiteral("Archivi Interbase (*.gdb *.fdb)"));
    d.setFileMode(QFileDialog::ExistingFile);
    if (nellaCartellaArchivio) {
        // Starts in the folder of the file already chosen if that file exists, and otherwise in
        // the folder of the current archive: a field holding an existing "/a/b.fdb" opens "/a".
        // With the parameter false the dialog keeps its own default folder.
        const QString file = QFileInfo::exists(campo->text()) ? campo->text() : TabX()->GetV(ChiaveContesto::Archivio);
        d.setDirectory(QFileInfo(file).absolutePath());
    }
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    campo->setText(d.selectedFiles().first());
}

// Stores the file name alone: choosing "/x/a.lst" puts "a.lst" in the field, and ControllaDati
// then looks for it in the "Report/" folder under BinDir. A file picked elsewhere therefore passes
// only if that folder holds one of the same name.
void TImpVarForm::ButtonNomeReportClick(QLineEdit *campo)
{
    QFileDialog d(this, QStringLiteral("Selezione archivio"));
    d.setObjectName(QStringLiteral("DialogReport"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setNameFilter(QStringLiteral("Report Combit (*.lst)"));
    d.setFileMode(QFileDialog::ExistingFile);
    if (ExecModal(&d) != mrOk || d.selectedFiles().isEmpty())
        return;
    // the check looks for it in the report folder
    campo->setText(QFileInfo(d.selectedFiles().first()).fileName());
}

void TImpVarForm::ButtonDirectoryBrimoClick()
{
    const QString cartella = ScegliCartella(this, Cerca<QLineEdit>(QStringLiteral("EditDirectoryBrimo"))->text());
    // An empty result means that no folder was chosen, and the field keeps its text.
    if (!cartella.isEmpty())
        Cerca<QLineEdit>(QStringLiteral("EditDirectoryBrimo"))->setText(cartella);
}

// Fills in a search request according to the button, runs it and puts the chosen code in the field
// beside the button. The branches differ in table, columns, saved window and grid layouts, and in
// three flags for the opening position and the focus.
void TImpVarForm::RicercaCodice(const QString &pulsante)
{
    TDataModuleCuravelF *d = DataModule();
    RichiestaRicercaRVM r;
    r.CodiceProgettoForm = r.CodiceProgetto = d->CodiceProgetto;
    // Drops the 6 letters of "Button": "ButtonDottoreDefault" leads to EditDottoreDefault.
    QLineEdit *campo = Cerca<QLineEdit>("Edit" + pulsante.mid(6));
    // sempre positions the search even when the field is empty; focus puts the cursor in the field
    // after the search, and prima also before it.
    bool sempre = true, focus = true, prima = false;
    QString valore = ValoreRVM(campo->text());
    if (pulsante.startsWith(QLatin1String("ButtonProfessionista"))) {
        r.NomeTabella = QStringLiteral("PROFAPP");
        r.SituazioneForm = d->Situazioni().FormRicProfApp;
        r.SituazioneRVMGrid = d->Situazioni().RVMGridRicProfApp;
        r.CampiRic = {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}};
        r.FocusIniziale = QStringLiteral("CODICE");
        prima = true;
    } else if (pulsante == QLatin1String("ButtonProfessRigaPersAge") ||
               pulsante == QLatin1String("ButtonDottoreDefault")) {
        r.NomeTabella = QStringLiteral("PROFESS");
        r.SituazioneForm = d->Situazioni().FormRicProfess;
        r.SituazioneRVMGrid = d->Situazioni().RVMGridRicProfess;
        r.CampiRic = {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}};
        r.FocusIniziale = QStringLiteral("RAGSOC");
        // The two buttons share the table, but the search for the default doctor opens without a
        // position when its field is empty.
        sempre = pulsante == QLatin1String("ButtonProfessRigaPersAge");
    } else if (pulsante == QLatin1String("ButtonCodIvaDefaultFatt")) {
        r.NomeTabella = QStringLiteral("CODIVA");
        r.ParametroArchivio = QStringLiteral("Archivio Quarlo FB");
        r.SituazioneForm = d->Situazioni().FormRicCodIva;
        r.SituazioneRVMGrid = d->Situazioni().RVMGridRicCodIva;
        r.CampiRic = {{"CODICE", "Codice"},
                      {"ALIQUOTA", "Aliquota"},
                      {"DESCRIZIONERIDOTTA", "Descr. Ridotta"},
                      {"DESCRIZIONEESTESA", "Descr. Estesa"}};
        r.FocusIniziale = QStringLiteral("CODICE");
        sempre = false;
        focus = false;
    } else {
        // Every remaining name ends up here as a look-up of base folders, so a new kind of look-up
        // needs its own branch above.
        r.NomeTabella = QStringLiteral("PERCORSIBASE");
        r.SituazioneForm = d->Situazioni().FormRicPercorsiBase;
        r.SituazioneRVMGrid = d->Situazioni().RVMGridRicPercorsiBase;
        r.CampiRic = {{"ID", "ID"}, {"DESCRIZIONE", "Descrizione"}, {"PERCORSO", "Percorso"}};
        r.FocusIniziale = QStringLiteral("PERCORSO");
        focus = false;
        valore = campo->text(); // an ID goes as typed
    }
    // The same column is used to position the search and to return the choice: the ID for base
    // folders and the code for the other tables.
    const QString colonna =
        r.NomeTabella == QLatin1String("PERCORSIBASE") ? QStringLiteral("ID") : QStringLiteral("CODICE");
    r.CampiRitorno = {colonna};
    if (sempre || !campo->text().isEmpty())
        r.Posiziona = {{colonna, valore}};
    if (prima)
        campo->setFocus();
    const QString scelta = EseguiRicercaRVM(TabX()->GetNumUser(), this, r.Testo());
    if (focus)
        campo->setFocus();
    // One return column was asked for, so the first element is the whole answer. An empty answer
    // leaves the field as it was; a new text also starts the typing timer where the field has a
    // description.
    if (!scelta.isEmpty())
        campo->setText(EstraiElementoW(scelta, 1, QLatin1Char(';')));
}

void TImpVarForm::ButtonDirParzPDFClick(const QString &linea)
{
    const QString id = Cerca<QLineEdit>("EditDirBasePDF" + linea)->text();
    if (id.isEmpty()) {
        Avviso(QStringLiteral("E' necessario specificare prima una directory base"), this);
        return;
    }
    // an ID is a whole number: anything else names no base folder
    if (!intero(id.trimmed()) || !DataModule()->DecodificaPercorsoBase(id.trimmed(), PercorsoBasePDF)) {
        Avviso(
            QStringLiteral("Attenzione: E' necessario impostare una directory base che sia esistente nell'archivio dei "
                           "percorsi base"),
            this);
        return;
    }
    if (!QFileInfo(PercorsoBasePDF).isDir()) {
        Avviso(QStringLiteral("Attenzione: E' necessario impostare una directory base che sia esistente"), this);
        return;
    }
    QLineEdit *parziale = Cerca<QLineEdit>("EditDirParzPDF" + linea);
    parziale->setFocus();
    // Brings the base to clean forward slashes with no trailing one, because it is compared as
    // text with the folder chosen and its length is used below to cut the path.
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(PercorsoBasePDF));
    TSelDirForm scelta(this, base);
    // only folders under the base, as a path prefix: what follows it is the partial folder
    scelta.ControlloChiusura = [this, base](TSelDirForm *s) {
        const QString p = s->PercorsoSelezionato;
        // The slash is part of the prefix: with base "/pdf", the folder "/pdf/ft" is inside while
        // "/pdf2" is not. A root base such as "/" already ends in a slash and gets no second one.
        const bool dentro = p == base || p.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
        if (!dentro)
            Avviso("Attenzione: è necessario specificare una directory all'interno di \"" + PercorsoBasePDF + "\"", s);
        else if (p.contains(QLatin1Char('\'')))
            Avviso(QStringLiteral("Attenzione: non sono ammesse directory contenenti il carattere '"), s);
        else
            return true;
        // After a refusal the dialog goes back to its starting folder and the choice is not
        // accepted.
        s->SettaSuPercorsoIni();
        return false;
    };
    if (ExecModal(&scelta) != mrOk)
        return;
    // Cuts off the base and then the leading slashes: "/pdf/ft/a" with base "/pdf" leaves "/ft/a"
    // and then "ft/a". Choosing the base itself leaves an empty text, which controllaPDF reports
    // as a missing partial folder if the line is enabled.
    QString resto = scelta.PercorsoSelezionato.mid(base.size());
    while (resto.startsWith(QLatin1Char('/')))
        resto.remove(0, 1);
    parziale->setText(resto);
}

void TImpVarForm::ButtonAltreOpzAgendaClick()
{
    const QString password = Impostazione::Testo(TabX(), Chiave::PasswordOpzioniAgenda);
    // An empty stored password means that the options are not available at all, so this is tested
    // before anything is asked.
    if (password.isEmpty()) {
        Avviso(QStringLiteral("Le opzioni agenda non sono disponibili: la password di servizio non è impostata"), this);
        return;
    }
    // the service's input box, masked: a modal window through the dialogs service
    QInputDialog richiesta(this);
    richiesta.setObjectName(QStringLiteral("InputPassword"));
    richiesta.setWindowTitle(QStringLiteral("Password"));
    richiesta.setLabelText(QStringLiteral("Inserire la password"));
    richiesta.setTextEchoMode(QLineEdit::Password);
    if (ExecModal(&richiesta) != mrOk)
        return;
    if (richiesta.textValue() != password) {
        Avviso(QStringLiteral("Password errata"), this);
        return;
    }
    TOpzAgeForm opzioni(this, RifDataModule);
    ExecModal(&opzioni);
}

// Renumbers the appointments between two dates, with today proposed for both. It acts as soon as
// the dates are confirmed, whatever is done with the settings window afterwards.
void TImpVarForm::ButtonAppNumClick()
{
    TSelData2Form date(this);
    date.EditGiornoInizio->setDate(QDate::currentDate());
    date.EditGiornoFine->setDate(QDate::currentDate());
    if (ExecModal(&date) != mrOk)
        return;
    const QDate inizio = date.EditGiornoInizio->date(), fine = date.EditGiornoFine->date();
    // Equal dates are accepted and stand for a single day.
    if (fine < inizio) {
        Avviso(QStringLiteral("Attenzione: la data fine non può essere antecedente alla data inizio"), this);
        return;
    }
    QString messaggio;
    // messaggio has two meanings. On failure it is the error to show; on success it lists the
    // appointments that could not be renumbered and is empty if there were none.
    if (!Agenda(DataModule()).RinumeraAppuntamenti(QString(), messaggio, inizio, fine)) {
        Avviso(messaggio, this);
        return;
    }
    if (!messaggio.isEmpty())
        Avviso("Numerazione appuntamenti effettuata\r\rNon è stato possibile rinumerare i seguenti appuntamenti:\r" +
                   messaggio + "\rProbabilmente sono in uso da parte di altri utenti",
               this);
    else
        MessageDlg(QStringLiteral("Numerazione appuntamenti effettuata"), TipoMsg::Information, mbOK, this);
}

// Replaces whatever the memo holds with the standard sentence; like any typed text, it is stored
// only by Ok.
void TImpVarForm::ButtonProponiFraseConsenso730_0Click()
{
    Cerca<QPlainTextEdit>(QStringLiteral("MemoFraseConsenso730_0"))
        ->setPlainText(
            QStringLiteral("I dati della presente fattura, su richiesta dell´interessato, non saranno inviati al "
                           "Sistema Tessera Sanitaria, così come previsto dal D.Lgs.Vo 175/2014 e successivi "
                           "provvedimenti"));
}

// ---------------------------------------------------------------- linked services

void TImpVarForm::preparaGridPrColl()
{
    // Prepares the grid once, while the callbacks set here run at every opening and closing. Tag
    // is 1 from the start to the end of a search, and the callbacks read it to tell the grid's own
    // re-queries from the openings this window asks for.
    TDataModuleCuravelF *d = DataModule();
    TTabXForm *tx = TabX();
    GridPrColl->CodiceProgetto = d->CodiceProgetto;
    GridPrColl->Situazione = d->Situazioni().RVMGridPrColl;
    GridPrColl->Utente = tx->GetNumUser();
    GridPrColl->NomeTabella = QStringLiteral("PRCOLL");
    GridPrColl->TabellaPiccola = true;
    GridPrColl->AbilitaRicerca = true;
    GridPrColl->DirectoryBin = tx->GetV(ChiaveContesto::BinDir);
    GridPrColl->NomeDitta = tx->Ditta();
    // the grid re-queries by itself during a search: its text and layout stay
    GridPrColl->BeforeOpen = [this] {
        if (GridPrColl->Tag == 1)
            return;
        // Each normal opening builds the query text afresh and hands the same text to the grid as
        // its starting SQL.
        PreparaElencoPrestazioniCollegate(*QueryPrColl);
        GridPrColl->SQLIniziale = QueryPrColl->SQL;
    };
    GridPrColl->BeforeClose = [this] {
        // The layout is saved on a real closing only: not during a search, not when the query is
        // already closed, and not while the grid is restoring its layout.
        if (GridPrColl->Tag != 1 && QueryPrColl->Active() && !GridPrColl->RipristinoInCorso())
            GridPrColl->SalvaAspettoGriglia();
    };
    GridPrColl->AfterOpen = [this] {
        // the captions of the dialog that enters a rule
        static const TModelloQuery::TitoloCampo titoli[] = {{"CODICEPROFESSIONISTA", "Cod. profess."},
                                                            {"CODICEPRESTPRINCIPALE", "Cod. Prest. Principale"},
                                                            {"CODICEPRESTCOLLEGATA", "Cod. Prest. Collegata"},
                                                            {"PERCENTUALE", "Percentuale"},
                                                            {"TESTOALTERNATIVO", "Testo alternativo"}};
        // The titles are set after each opening.
        GridPrColl->Modello()->ImpostaTitoli(titoli);
    };
    GridPrColl->OnInizioRicerca = [this] { GridPrColl->Tag = 1; };
    GridPrColl->OnFineRicerca = [this] { GridPrColl->Tag = 0; };
    GridPrColl->SetSorgenteDati(QueryPrColl);
}

// Reached through ApplicaRegola, both on loading and on a click. Clearing the box hides the grid
// with its buttons and closes its query; the rules themselves stay in the archive.
void TImpVarForm::CheckAbGestPrestCollClick()
{
    const bool acceso = Cerca<QCheckBox>(QStringLiteral("CheckAbGestPrestColl"))->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{GridPrColl, ButtonNuovo, ButtonElimina})
        w->setVisible(acceso);
    if (!acceso) {
        GridPrColl->Chiudi();
        return;
    }
    // A grid that is already open is left alone, which keeps its current row and any search in it.
    if (QueryPrColl->Active())
        return;
    // curavel-aree: contesto (the linked-service rules' grid reads where the rules are written)
    TabX()->IBTransaction1()->Assicura();
    // The query reads in the context's transaction, which the line above starts if it is not
    // running.
    GridPrColl->Apri();
}

// Adds a linked-service rule in four steps: the dialog, a guarded write, a reopening of the grid
// and the selection of the new row. The rule is stored at once and does not wait for Ok.
void TImpVarForm::ButtonNuovoClick()
{
    TNPrCollForm dialogo(this, RifDataModule);
    if (ExecModal(&dialogo) != mrOk)
        return;
    // The converted codes are kept in variables because they are needed twice, for the insert and
    // for Locate, which must search for the text as it was written.
    const QString professionista = ApostrofoInAcuto(dialogo.EditCodiceProfessionista->text());
    const QString principale = ApostrofoInAcuto(dialogo.EditCodicePrestPrincipale->text());
    const QString percentuale = dialogo.EditPercentuale->text();
    PrestazioneCollegata nuova{professionista, principale, ApostrofoInAcuto(dialogo.EditCodicePrestCollegata->text()),
                               std::nullopt, ApostrofoInAcuto(dialogo.MemoTestoAlternativo->toPlainText())};
    // An empty percentage leaves the value unset, which is not the same as 0.
    if (!percentuale.isEmpty())
        nuova.percentuale = *Importo::DaTesto(percentuale); // checked by the dialog
    TTabXForm *tx = TabX();
    try {
        // curavel-aree: contesto (a linked-service rule written by its guard; its grid reads there)
        GuardiaScrittura g(tx->IBTransaction1());
        // curavel-aree: contesto (a linked-service rule written by its guard; its grid reads there)
        InserisciPrestazioneCollegata(tx->IBTransaction1(), nuova);
        // Reached only if the insert did not throw; otherwise the guard goes out of scope
        // unconfirmed and the catch shows the message.
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the statement's text is in Errore.sql already
        MessageDlg(QStringLiteral("Errore interno durante l'inserimento della prestazione collegata"), TipoMsg::Error,
                   mbOK, this);
        return;
    }
    // The grid is closed and opened again so that it shows the new rule; the transaction is made
    // sure of in between, because the end of the guarded write may have closed it.
    GridPrColl->Chiudi();
    // curavel-aree: contesto (the linked-service rules' grid reads where the rules are written)
    tx->IBTransaction1()->Assicura();
    GridPrColl->Apri();
    // RecNo() counts from 1 and grid rows from 0, so record 1 is row 0. If the pair is not found,
    // the grid stays where it opened.
    if (QueryPrColl->Locate({QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("CODICEPRESTPRINCIPALE")},
                            {professionista, principale}))
        PosizionaRiga(GridPrColl, QueryPrColl->RecNo() - 1);
}

void TImpVarForm::ButtonEliminaClick()
{
    // FieldByName needs a current record, so a closed or empty query is turned away before the
    // keys are read.
    if (!QueryPrColl->Active() || QueryPrColl->IsEmpty()) {
        Avviso(QStringLiteral("La tabella è vuota"), this);
        return;
    }
    // Both keys are copied out now, while the query is open, and are the ones used for the new
    // reading and for the deletion.
    const QString professionista = QueryPrColl->FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    const QString principale = QueryPrColl->FieldByName(QStringLiteral("CODICEPRESTPRINCIPALE")).AsString();
    // read again in a fresh snapshot: another workstation may have deleted it
    if (!PrestazioneCollegataDi(TabX()->IBDatabase1(), professionista, principale)) {
        Avviso(QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"), this);
        return;
    }
    if (!Conferma(QStringLiteral("Eliminare il record selezionato?"), this))
        return;
    // Noted before the grid closes. Once the record is gone, the next one has moved up to this
    // row: deleting record 2 of 3 keeps row 1, where the former third now stands.
    const int riga = QueryPrColl->RecNo() - 1;
    TTabXForm *tx = TabX();
    try {
        // curavel-aree: contesto (a linked-service rule written by its guard; its grid reads there)
        GuardiaScrittura g(tx->IBTransaction1());
        // curavel-aree: contesto (a linked-service rule written by its guard; its grid reads there)
        EliminaPrestazioneCollegata(tx->IBTransaction1(), professionista, principale);
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno: impossibile eliminare il record selezionato"), TipoMsg::Error, mbOK,
                   this);
        return;
    }
    GridPrColl->Chiudi();
    // curavel-aree: contesto (the linked-service rules' grid reads where the rules are written)
    tx->IBTransaction1()->Assicura();
    GridPrColl->Apri();
    PosizionaRiga(GridPrColl, riga);
}

void TImpVarForm::ButtonEditaTipiSpesaClick()
{
    {
        // Lives in an inner block so that the transaction is over before the editing window opens
        // below. The context's transaction is not involved.
        TransazionePropria tr(nullptr, TabX()->IBDatabase1());
        // With NoWait a conflict with another user's lock is reported at once as an error instead
        // of holding up the window.
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        try {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            if (!TabellaTipiSpesaPresente(&tr)) {
                // The write is given up before the message appears, so no transaction stays open
                // while the user reads it.
                g.Annulla();
                Avviso(QStringLiteral("Tabella TIPISPESA mancante: istruzioni DB da eseguire"), this);
                return;
            }
            // Only an empty table is filled, so values the user has entered or changed are not
            // touched, and a second click finds the rows already there.
            if (TipiSpesaVuota(&tr)) {
                Avviso(QStringLiteral("La tabella è vuota: verranno pre-caricati i valori standard"), this);
                PrecaricaTipiSpesa(&tr);
            }
            g.Conferma();
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            MessageDlg("Errore interno durante il precaricamento tabella\r" + e.Messaggio(), TipoMsg::Error, mbOK,
                       this);
            return;
        }
    }
    // Reached only if the table exists and any filling was confirmed, as each failure above
    // returns or throws.
    TDataModuleCuravelF *d = DataModule();
    RichiestaEditazioneRVM r;
    r.NomeTabella = QStringLiteral("TIPISPESA");
    r.SituazioneForm = d->Situazioni().FormTabTipiSpesa;
    r.SituazioneRVMGrid = d->Situazioni().RVMGridTabTipiSpesa;
    r.CampiVis = {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}, {"NOTE", "Note"}};
    EseguiEditazioneRVM(TabX()->GetNumUser(), this, r.Testo(), true);
}

// Only describes the start: AvviaFinestra calls creaForm, which builds the window with no owner
// around the data module it is given.
void AvviaImpVarForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TImpVarForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
