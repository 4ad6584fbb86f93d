/*
 * Builds a tabbed dialog that edits the PDF folder, PDF name, subject and body used when mailing
 * each kind of document, plus a last page of general options. The constructor makes one page per
 * row of a fixed table and keeps its controls in Linee, which loading, checking and saving all
 * walk in the same order. Stored texts go into the controls on opening, and the controls hold the
 * edits until Ok, which checks the folder and name of every line before writing anything. Tab,
 * stacked page and Linee entry share one index, so the pages must be added in the same order
 * everywhere. A PDF folder may be absolute or relative to the temporary tables folder, and the
 * check and the folder chooser resolve it in the same way.
 */
#include "settings/ImpoMailForm.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <optional>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "settings/SelDirForm.h"

namespace curavel {

namespace {

// First the name used in the stored keys and the object names, then the tab's caption, which the
// error messages also show. The row order fixes the page index of each line.
const char *const NomiLinee[][2] = {{"Fatture", "Fatture"},
                                    {"Fatture2", "Fatture 2"},
                                    {"Fatture3", "Fatture 3"},
                                    {"PreFatture", "Pre-Fatture"},
                                    {"FtProf", "Ft. Prof."}};

// A chosen folder under `base` (a path prefix at a separator): the rest of its
// path; none for a folder elsewhere.
std::optional<QString> sotto(const QString &cartella, const QString &base)
{
    // Cleaning both paths drops trailing and doubled separators, so the comparison does not depend
    // on how either one was typed.
    const QString b = QDir::cleanPath(base), c = QDir::cleanPath(cartella);
    // The base itself gives no result: its relative path would be empty, and an empty field means
    // that no folder is set. An empty base would turn the prefix into "/" and match any path
    // starting with it.
    if (b.isEmpty() || c == b)
        return std::nullopt;
    // The closing separator keeps siblings out: with base "C:/tmp" the folder "C:/tmp/pdf/uno"
    // gives "pdf/uno", while "C:/tmp2/pdf" does not match.
    const QString prefisso = b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
    if (!c.startsWith(prefisso))
        return std::nullopt;
    return c.mid(prefisso.size());
}

// A file name that would put the PDF elsewhere than its folder.
bool nomeConPercorso(const QString &nome)
{
    // Both kinds of slash are refused on every platform, and ".." anywhere in the name, so "a..b"
    // is refused too.
    return nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome.contains(QLatin1String(".."));
}

} // namespace

// Builds the line pages from the table, then the general page, then the buttons. Signals are
// connected and Inizializzazione is called only once the controls exist, because loading fills
// them all.
TImpoMailForm::TImpoMailForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ImpoMailForm"));
    auto *v = new QVBoxLayout(this);
    NotebookImpoMail = new QStackedWidget(this);
    NotebookImpoMail->setObjectName(QStringLiteral("NotebookImpoMail"));
    v->addWidget(NotebookImpoMail, 1);
    TabSetImpoMail = new QTabBar(this);
    TabSetImpoMail->setObjectName(QStringLiteral("TabSetImpoMail"));
    TabSetImpoMail->setShape(QTabBar::RoundedSouth);
    v->addWidget(TabSetImpoMail);

    for (const auto &nomi : NomiLinee) {
        Linea l;
        l.nome = QString::fromLatin1(nomi[0]);
        l.pagina = QString::fromLatin1(nomi[1]);
        const QString p = l.nome + QLatin1Char('_');
        auto *pagina = new QWidget;
        pagina->setObjectName("Panel" + l.nome);
        auto *g = new QGridLayout(pagina);
        g->setColumnStretch(1, 1);
        l.EditPercorsoPDF = Campo(pagina, p + "EditPercorsoPDF");
        l.ButtonPercorsoPDF = Pulsante(pagina, p + "ButtonPercorsoPDF",
                                       l.nome == QLatin1String("Fatture") ? QStringLiteral("&Percorso file PDF")
                                                                          : QStringLiteral("Percorso file PDF"));
        QPushButton *aiuto = Pulsante(pagina, p + "ButtonHelpPercorsoPDF", QStringLiteral("?"));
        l.EditNomePDF = Campo(pagina, p + "EditNomePDF");
        l.EditOggettoMail = Campo(pagina, p + "EditOggettoMail");
        l.MemoCorpoMail = new QPlainTextEdit(pagina);
        l.MemoCorpoMail->setObjectName(p + "MemoCorpoMail");
        g->addWidget(l.ButtonPercorsoPDF, 0, 0);
        g->addWidget(l.EditPercorsoPDF, 0, 1);
        g->addWidget(aiuto, 0, 2);
        g->addWidget(PulsanteDidascalia(pagina, p + "ButtonNomePDF", QStringLiteral("Nome file PDF"), l.EditNomePDF), 1,
                     0);
        g->addWidget(l.EditNomePDF, 1, 1, 1, 2);
        g->addWidget(
            PulsanteDidascalia(pagina, p + "ButtonOggettoMail", QStringLiteral("Oggetto mail"), l.EditOggettoMail), 2,
            0);
        g->addWidget(l.EditOggettoMail, 2, 1, 1, 2);
        g->addWidget(PulsanteDidascalia(pagina, p + "ButtonCorpoMail", QStringLiteral("Corpo mail"), l.MemoCorpoMail),
                     3, 0, Qt::AlignTop);
        g->addWidget(l.MemoCorpoMail, 3, 1, 1, 2);
        // The lambda needs its own copy of the pointer: l ends with each turn of the loop, while
        // the field lives as long as its page.
        QLineEdit *campo = l.EditPercorsoPDF;
        Collega(l.ButtonPercorsoPDF, &QPushButton::clicked, this, [this, campo] { SelezionePercorsoPDF(campo); });
        Collega(aiuto, &QPushButton::clicked, this, [this] { Help(); });
        NotebookImpoMail->addWidget(pagina);
        TabSetImpoMail->addTab(l.pagina);
        // The copy shares the widget pointers; the widgets belong to their page, so Linee never
        // deletes them.
        Linee.push_back(l);
    }
    auto *generiche = new QWidget;
    generiche->setObjectName(QStringLiteral("PanelGeneriche"));
    auto *g = new QGridLayout(generiche);
    g->setColumnStretch(1, 1);
    Generiche_RadioAppInvioMail = new TGruppoRadio(
        QStringLiteral(" Applicazione da usare per l'invio mail "),
        {QStringLiteral("Usa Combit"), QStringLiteral("Usa programma di gestione mail di default")}, generiche);
    Generiche_RadioAppInvioMail->setObjectName(QStringLiteral("Generiche_RadioAppInvioMail"));
    Generiche_EditMailPerConoscenza = Campo(generiche, QStringLiteral("Generiche_EditMailPerConoscenza"));
    g->addWidget(Generiche_RadioAppInvioMail, 0, 0, 1, 2);
    g->addWidget(PulsanteDidascalia(generiche, QStringLiteral("Generiche_ButtonMailPerConoscenza"),
                                    QStringLiteral("Mail per conoscenza"), Generiche_EditMailPerConoscenza),
                 1, 0);
    g->addWidget(Generiche_EditMailPerConoscenza, 1, 1);
    g->setRowStretch(2, 1);
    // Added after the lines, this page gets index 5, one past the last entry of Linee.
    NotebookImpoMail->addWidget(generiche);
    TabSetImpoMail->addTab(QStringLiteral("Generiche"));

    PanelImpoMail = new QWidget(this);
    PanelImpoMail->setObjectName(QStringLiteral("PanelImpoMail"));
    auto *riga = new QHBoxLayout(PanelImpoMail);
    riga->addStretch(1);
    ButtonOk = Pulsante(PanelImpoMail, QStringLiteral("ButtonOk"), QStringLiteral("Ok"));
    ButtonOk->setDefault(true);
    ButtonCancel = Pulsante(PanelImpoMail, QStringLiteral("ButtonCancel"), QStringLiteral("Cancel"));
    riga->addWidget(ButtonOk);
    riga->addWidget(ButtonCancel);
    v->addWidget(PanelImpoMail);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });
    // Connected after the tabs are added, so the change of current tab raised by the first addTab
    // does not reach this handler.
    Collega(TabSetImpoMail, &QTabBar::currentChanged, this, [this](int i) {
        NotebookImpoMail->setCurrentIndex(i);
        NotebookImpoMailPageChanged();
    });
    resize(640, 420);
    Inizializzazione();
}

int TImpoMailForm::SituazioneForm() const { return DataModule()->Situazioni().FormImpoMail; }

void TImpoMailForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Impostazioni invio mail documenti"));
    TabSetImpoMail->setCurrentIndex(0);
    NotebookImpoMail->setCurrentIndex(0);
    // Called directly because the tab is already at 0 and setting it again raises no signal;
    // without this the path buttons would keep their initial state.
    NotebookImpoMailPageChanged();
    CaricaDati();
    CaricaPosizione();
}

void TImpoMailForm::CaricaDati()
{
    TTabXForm *tx = TabX();
    for (const Linea &l : Linee) {
        // The line's name completes the key, and SalvaDati must pass the same one to write back to
        // the key read here.
        l.EditPercorsoPDF->setText(Impostazione::Testo(tx, Chiave::PDFTmpDir, {l.nome}));
        l.EditNomePDF->setText(Impostazione::Testo(tx, Chiave::PDFTmpFile, {l.nome}));
        l.EditOggettoMail->setText(Impostazione::Testo(tx, Chiave::PDFTmpOggettoMail, {l.nome}));
        l.MemoCorpoMail->setPlainText(Impostazione::Testo(tx, Chiave::PDFTmpCorpoMail, {l.nome}));
    }
    // Only "1" selects the second choice; any other text, empty included, selects the first and is
    // saved as "0" on Ok.
    Generiche_RadioAppInvioMail->SetItemIndex(Impostazione::Testo(tx, Chiave::AppInvioMail) == QLatin1String("1") ? 1
                                                                                                                  : 0);
    Generiche_EditMailPerConoscenza->setText(Impostazione::Testo(tx, Chiave::MailPerConoscenza));
}

// Stops at the first line that fails, so one Ok shows at most one message.
bool TImpoMailForm::ControllaDati()
{
    const QString temp = TabX()->GetV(ChiaveContesto::TabTempDir);
    for (const Linea &l : Linee) {
        const QString cartella = l.EditPercorsoPDF->text();
        // An empty folder passes. A relative one is appended to the temporary folder with no
        // separator added, so that value has to end with one. isDir also refuses a path that leads
        // to a file.
        if (!cartella.isEmpty() &&
            !QFileInfo(Impostazione::CartellaRelativa(cartella) ? temp + cartella : cartella).isDir()) {
            MessageDlg("Il percorso file PDF (" + l.pagina + ") impostato non esiste", TipoMsg::Warning, mbOK, this);
            return false;
        }
        // the name goes after the folder: a path in it would write the PDF elsewhere
        if (nomeConPercorso(l.EditNomePDF->text())) {
            return RifiutaCampo(l.EditNomePDF,
                                "Il nome file PDF (" + l.pagina + ") non può contenere \"/\", \"\\\" o \"..\"", this);
        }
    }
    return true;
}

// Writes key by key and stops at the first failure, naming its page; nothing here undoes the keys
// written before it.
bool TImpoMailForm::SalvaDati()
{
    TTabXForm *tx = TabX();
    const auto errore = [this](const QString &pagina) {
        MessageDlg("Errore durante il salvataggio dei parametri in " + pagina +
                       "\r\nControllare tutte le modifiche fatte",
                   TipoMsg::Error, mbOK, this);
        return false;
    };
    for (const Linea &l : Linee) {
        const std::pair<Chiave, QString> valori[] = {{Chiave::PDFTmpDir, l.EditPercorsoPDF->text()},
                                                     {Chiave::PDFTmpFile, l.EditNomePDF->text()},
                                                     {Chiave::PDFTmpOggettoMail, l.EditOggettoMail->text()},
                                                     {Chiave::PDFTmpCorpoMail, l.MemoCorpoMail->toPlainText()}};
        for (const auto &[chiave, valore] : valori)
            if (!Impostazione::Scrivi(tx, chiave, valore, {l.nome}))
                return errore(l.pagina);
    }
    // The address for copies is written only if the first write succeeds.
    if (!Impostazione::Scrivi(tx, Chiave::AppInvioMail,
                              Generiche_RadioAppInvioMail->ItemIndex() == 1 ? QStringLiteral("1")
                                                                            : QStringLiteral("0")) ||
        !Impostazione::Scrivi(tx, Chiave::MailPerConoscenza, Generiche_EditMailPerConoscenza->text()))
        return errore(QStringLiteral("Generiche"));
    return true;
}

void TImpoMailForm::ButtonOkClick()
{
    // Saving starts only after every check has passed, and a failure in either step leaves the
    // window open with the edits still in it.
    if (ControllaDati() && SalvaDati())
        close();
}

// Changes only the text of the field; the key is written later by Ok, so Cancel discards the
// choice.
void TImpoMailForm::SelezionePercorsoPDF(QLineEdit *campo)
{
    campo->setFocus();
    const QString temp = TabX()->GetV(ChiaveContesto::TabTempDir);
    const QString testo = campo->text();
    // The chooser gets the folder the field stands for, resolved as in ControllaDati.
    TSelDirForm d(this, Impostazione::CartellaRelativa(testo) ? temp + testo : testo);
    if (ExecModal(&d) != mrOk)
        return;
    // only a folder under the temporary tables folder becomes relative to it
    campo->setText(sotto(d.PercorsoSelezionato, temp).value_or(d.PercorsoSelezionato));
}

void TImpoMailForm::Help()
{
    MessageDlg(
        QStringLiteral("Inserendo un percorso parziale verrà utilizzata come\r\nradice la directory tabelle "
                       "temporanee. Questa modalità è \r\nconsigliabile per evitare che più utenti sovrascrivano "
                       "\r\nin contemporanea lo stesso file. E' tuttavia possibile \r\ninserire un percorso "
                       "assoluto"),
        TipoMsg::Information, mbOK, this);
}

// Leaves enabled only the path button of the page on show.
void TImpoMailForm::NotebookImpoMailPageChanged()
{
    for (const Linea &l : Linee)
        l.ButtonPercorsoPDF->setEnabled(false);
    const int i = NotebookImpoMail->currentIndex();
    // On the general page the index equals the size of Linee, so all the path buttons stay
    // disabled.
    if (i >= 0 && i < int(Linee.size()))
        Linee[std::size_t(i)].ButtonPercorsoPDF->setEnabled(true);
}

void AvviaImpoMailForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    // The form is created without an owner and handed to AvviaFinestra through this callback,
    // which receives the data module reference the constructor needs.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TImpoMailForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
