/*
 * Lets the user choose which fields of a query's tables stand in its field grid. The work goes in
 * two steps: cv1_ lists the main and the linked tables to be marked, then cv2_ lists the fields of
 * the marked ones with their state. "Aggiorna e chiudi" builds a new set of rows in nuova_ from
 * the old grid and those states and only then replaces the grid, so any other way out leaves it as
 * it was. The base class holds this flow; the two derived ones say where field names come from,
 * and the Paradox one also keeps the lists in work files.
 */
#include "query/CampiVisibili.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/Desktop.h"
#include "foundation/KitForm.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ListeLavoro.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

const QString NomeTabella = QStringLiteral("NomeTabella");
const QString PercorsoTabella = QStringLiteral("PercorsoTabella");
const QString Lettera = QStringLiteral("Lettera");
const QString Selezione = QStringLiteral("Selezione");
const QString NomeCampo = QStringLiteral("NomeCampo");

// The size is settled first, since the position is worked out from the dialog's own rectangle.
void centra(QWidget *w)
{
    w->adjustSize();
    if (const QWidget *sopra = w->parentWidget())
        w->move(sopra->window()->frameGeometry().center() - w->rect().center());
    else
        CentraSulloSchermo(w, nullptr);
}

} // namespace

// Builds both lists and all the controls but loads no table. Filling needs functions the derived
// classes supply, and during this constructor a virtual call would not reach them, so each derived
// constructor calls RiempiTabCVTmp1 itself.
TCamVisForm::TCamVisForm(QWidget *owner, const QString &ditta, const QString &cartellaTemp, const QString &cartellaDati,
                         TGrigliaCampi *griglia)
    : QDialog(owner), griglia_(griglia), cartellaTemp_(cartellaTemp), cartellaDati_(cartellaDati)
{
    setWindowTitle(QStringLiteral("Elaborazione Campi Visibili - Ditta: ") + ditta);
    // table names held whole: a name of the archive reaches 31 characters
    cv1_ = new TListaLavoro({{NomeTabella, TipoCampoParadox::Alfa, 31, NomeTabella, 31},
                             {PercorsoTabella, TipoCampoParadox::Alfa, 255, QString(), 0},
                             {Lettera, TipoCampoParadox::Alfa, 1, QStringLiteral("L"), 1},
                             {Selezione, TipoCampoParadox::Breve, 0, QStringLiteral("S"), 1}},
                            this);
    cv2_ = new TListaLavoro({{NomeCampo, TipoCampoParadox::Alfa, 27, NomeCampo, 27},
                             {Selezione, TipoCampoParadox::Breve, 0, QStringLiteral("S"), 1}},
                            this);
    cv1_->Colore = [this](int r) { return cv1_->Intero(r, Selezione) == 1 ? ColoreRiga(Mostra::Mostrato) : QColor(); };
    // The colour shows what the user may do: red headings and green fields in use do not react, a
    // field with the colour of a shown row is in the grid, one without colour is not.
    cv2_->Colore = [this](int r) {
        switch (cv2_->Intero(r, Selezione)) {
        case StatoCampo::Intestazione: return QColor(255, 0, 0);
        case StatoCampo::InUso: return QColor(0, 255, 0);
        case StatoCampo::Presente: return ColoreRiga(Mostra::Mostrato);
        default: return QColor();
        }
    };

    auto *l = new QGridLayout(this);
    Label1 = Etichetta(this, QStringLiteral("Label1"), QStringLiteral("TABELLE QUERY:"));
    DBGrid1 = cv1_->Griglia(this, QStringLiteral("DBGrid1"));
    DBGrid1->setMinimumSize(280, 160);
    ButtonMostraCampi = Pulsante(this, QStringLiteral("ButtonMostraCampi"), QStringLiteral("&Mostra campi"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    l->addWidget(Label1, 0, 0);
    l->addWidget(DBGrid1, 1, 0);
    auto *comandi1 = new QVBoxLayout;
    comandi1->addWidget(ButtonMostraCampi);
    comandi1->addWidget(ButtonChiudi);
    comandi1->addStretch();
    l->addLayout(comandi1, 1, 1);

    Label2 = Etichetta(this, QStringLiteral("Label2"), QStringLiteral("CAMPI TABELLE SELEZIONATE:"));
    DBGrid2 = cv2_->Griglia(this, QStringLiteral("DBGrid2"));
    DBGrid2->setMinimumSize(280, 260);
    DBNavigator1 = Navigatore(this, QStringLiteral("DBNavigator1"), DBGrid2);
    ButtonTuttoVis = Pulsante(this, QStringLiteral("ButtonTuttoVis"), QStringLiteral("Rendi tutto vis."));
    ButtonTuttoInvis = Pulsante(this, QStringLiteral("ButtonTuttoInvis"), QStringLiteral("Rendi tutto invis."));
    ButtonAggiorna = Pulsante(this, QStringLiteral("ButtonAggiorna"), QStringLiteral("Aggiorna e chiudi"));
    ButtonAnnulla = Pulsante(this, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla e chiudi"));
    l->addWidget(Label2, 2, 0);
    l->addWidget(DBGrid2, 3, 0);
    l->addWidget(DBNavigator1, 4, 0);
    auto *comandi2 = new QVBoxLayout;
    for (QPushButton *b : {ButtonTuttoVis, ButtonTuttoInvis, ButtonAggiorna, ButtonAnnulla})
        comandi2->addWidget(b);
    comandi2->addStretch();
    l->addLayout(comandi2, 3, 1);
    // The lower half belongs to the second step and stays hidden until ButtonMostraCampiClick has
    // filled it.
    for (QWidget *w : std::initializer_list<QWidget *>{Label2, DBGrid2, DBNavigator1, ButtonTuttoVis, ButtonTuttoInvis,
                                                       ButtonAggiorna, ButtonAnnulla})
        w->hide();
    FinestraFissa(this, true);

    Collega(DBGrid1, &QAbstractItemView::doubleClicked, this, &TCamVisForm::SelezionaRiga);
    Collega(DBGrid2, &QAbstractItemView::doubleClicked, this, &TCamVisForm::SelezionaRiga2);
    DBGrid1->installEventFilter(this);
    DBGrid2->installEventFilter(this);
    Collega(ButtonMostraCampi, &QPushButton::clicked, this, &TCamVisForm::ButtonMostraCampiClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });
    Collega(ButtonTuttoVis, &QPushButton::clicked, this, &TCamVisForm::ButtonTuttoVisClick);
    Collega(ButtonTuttoInvis, &QPushButton::clicked, this, &TCamVisForm::ButtonTuttoInvisClick);
    Collega(ButtonAggiorna, &QPushButton::clicked, this, &TCamVisForm::ButtonAggiornaClick);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TCamVisForm::~TCamVisForm() = default;

// Releasing F3 on either list does what a double click does there. The event stops here, so the
// grid does not handle the key as well.
bool TCamVisForm::eventFilter(QObject *o, QEvent *e)
{
    if ((o == DBGrid1 || o == DBGrid2) && e->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_F3) {
        EseguiComando(this, [this, o] {
            if (o == DBGrid1)
                SelezionaRiga();
            else
                SelezionaRiga2();
        });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TCamVisForm::RiempiTabCVTmp1(const QString &tabella, const QString &percorso)
{
    preparaCV1();
    cv1_->Svuota();
    // The main table is always row 0 and has no letter; RiempiTabIntTmp2 counts on this position.
    cv1_->Aggiungi({tabella, percorso, QString(), 0});
    for (const RigaGriglia &r : griglia_->Righe()) {
        // A linked table's row is named like "CLIENTI = A": the last four characters are the link
        // and its letter, so 11 characters give the table "CLIENTI" and the letter "A". Names
        // under 5 characters leave no room for a table name and are passed over.
        if (!RigaTabellaCollegata(r.Mostra) || r.Nome.size() < 5)
            continue;
        cv1_->Aggiungi({r.Nome.left(r.Nome.size() - 4), percorsoCollegata(r.Condizione), r.Nome.right(1), 0});
    }
    cv1_->Scrivi();
    DBGrid1->setCurrentIndex(cv1_->index(0, 0));
    centra(this);
}

void TCamVisForm::SelezionaRiga()
{
    const QModelIndex i = DBGrid1->currentIndex();
    // Once the fields are shown the marks must not change: cv2_ was built from them and
    // RiempiTabIntTmp2 reads them again.
    if (!DBGrid1->isEnabled() || !i.isValid())
        return;
    cv1_->Imposta(i.row(), Selezione, cv1_->Intero(i.row(), Selezione) == 1 ? 0 : 1);
    cv1_->Scrivi();
}

void TCamVisForm::SelezionaRiga2()
{
    const QModelIndex i = DBGrid2->currentIndex();
    if (!i.isValid())
        return;
    const int s = cv2_->Intero(i.row(), Selezione);
    // Only a field that can freely come and go is switched. Headings and fields in use keep their
    // state, because a field in use carries a condition or is shown in the answer.
    if (s != StatoCampo::Assente && s != StatoCampo::Presente)
        return;
    cv2_->Imposta(i.row(), Selezione, s == StatoCampo::Presente ? StatoCampo::Assente : StatoCampo::Presente);
    cv2_->Scrivi();
}

void TCamVisForm::ButtonTuttoVisClick()
{
    // Touches only the absent fields, as SelezionaRiga2 would one at a time; headings and fields
    // in use are passed over.
    for (int r = 0; r < cv2_->Conta(); ++r)
        if (cv2_->Intero(r, Selezione) == StatoCampo::Assente)
            cv2_->Imposta(r, Selezione, StatoCampo::Presente);
    cv2_->Scrivi();
}

void TCamVisForm::ButtonTuttoInvisClick()
{
    for (int r = 0; r < cv2_->Conta(); ++r)
        if (cv2_->Intero(r, Selezione) == StatoCampo::Presente)
            cv2_->Imposta(r, Selezione, StatoCampo::Assente);
    cv2_->Scrivi();
}

// Passes from the first step to the second, and not back: the table list is disabled and its two
// buttons go away. At least one table must be marked, otherwise the user is told and nothing
// changes.
void TCamVisForm::ButtonMostraCampiClick()
{
    bool scelta = false;
    for (int r = 0; r < cv1_->Conta() && !scelta; ++r)
        scelta = cv1_->Intero(r, Selezione) == 1;
    if (!scelta) {
        MessageDlg(MsgSelezionaTabella, TipoMsg::Warning, mbOK, this);
        return;
    }
    ButtonMostraCampi->hide();
    ButtonChiudi->hide();
    DBGrid1->setEnabled(false);
    RiempiTabCVTmp2();
    for (QWidget *w : std::initializer_list<QWidget *>{Label2, DBGrid2, DBNavigator1, ButtonTuttoVis, ButtonTuttoInvis,
                                                       ButtonAggiorna, ButtonAnnulla})
        w->show();
    centra(this);
}

// Rebuilds the name a linked table has in the field grid, the reverse of the cut in
// RiempiTabCVTmp1: "CLIENTI" with letter "A" gives "CLIENTI = A", the main table just its name.
// RiempiTabIntTmp2 finds both the headings of cv2_ and the old grid rows by this text, so the two
// forms must stay equal.
QString TCamVisForm::intestazione(int tabella) const
{
    const QString lettera = cv1_->Testo(tabella, Lettera);
    return cv1_->Testo(tabella, NomeTabella) + (lettera.isEmpty() ? QString() : QStringLiteral(" = ") + lettera);
}

int TCamVisForm::rigaCampo(const QString &nome) const
{
    const auto &righe = griglia_->Righe();
    // Link rows are passed over, so that a field named in a link is not taken for the field's own
    // row. The comparison is exact, case included.
    for (size_t i = 0; i < righe.size(); ++i)
        if (righe[i].Nome == nome && righe[i].Mostra != Mostra::Join)
            return int(i);
    return -1;
}

int TCamVisForm::RecuperaMostra(const QString &nome) const
{
    const int i = rigaCampo(nome);
    // A field without a row of its own counts as hidden.
    return i < 0 ? Mostra::Nascosto : griglia_->Riga(i).Mostra;
}

QString TCamVisForm::RecuperaCondizione(const QString &nome) const
{
    const int i = rigaCampo(nome);
    return i < 0 ? QString() : griglia_->Riga(i).Condizione;
}

// Lists each marked table as a heading followed by its fields. Fields of a linked table take its
// letter as prefix, "A" and "CODICE" giving "A.CODICE", which is how the grid names them.
void TCamVisForm::RiempiTabCVTmp2()
{
    preparaCV2();
    std::vector<std::vector<QVariant>> righe;
    for (int t = 0; t < cv1_->Conta(); ++t) {
        if (cv1_->Intero(t, Selezione) != 1)
            continue;
        righe.push_back({intestazione(t), StatoCampo::Intestazione});
        const QString lettera = cv1_->Testo(t, Lettera);
        const QString prefisso = lettera.isEmpty() ? QString() : lettera + '.';
        for (const QString &campo : campiTabella(cv1_->Testo(t, NomeTabella), cv1_->Testo(t, PercorsoTabella))) {
            const QString nome = prefisso + campo;
            const int i = rigaCampo(nome);
            if (i < 0) {
                righe.push_back({nome, StatoCampo::Assente});
                continue;
            }
            const RigaGriglia &r = griglia_->Riga(i);
            // a stored row shown like 1 (Mostra 5) is in use as well: the user's mark stays
            if (RigaMostrata(r.Mostra) || !r.Condizione.isEmpty())
                righe.push_back({nome, StatoCampo::InUso});
            else if (r.Mostra == Mostra::Nascosto)
                righe.push_back({nome, StatoCampo::Presente});
        }
    }
    cv2_->Riempi(std::move(righe));
    cv2_->Scrivi();
    if (cv2_->Conta() > 0)
        DBGrid2->setCurrentIndex(cv2_->index(0, 0));
}

// Numbers run from 1 without gaps whatever number the row came with, so callers can pass 0 or an
// old row as it stands.
void TCamVisForm::GeneraNumero(RigaGriglia riga)
{
    riga.Numero = nuova_.empty() ? 1 : nuova_.back().Numero + 1;
    nuova_.push_back(std::move(riga));
}

// Rebuilds the grid block by block in the order of cv1_. The old rows up to the first linked table
// belong to the main one; each linked table then has its own row, its link rows and its fields.
// With CODICE, "CLIENTI = A", a link row and A.NOME, the main block is row 0, the table row is 1,
// the link row is 2 and the linked fields start at 3. Marked tables take their fields from cv2_,
// the others are copied as they were.
void TCamVisForm::RiempiTabIntTmp2()
{
    nuova_.clear();
    const auto &vecchia = griglia_->Righe();
    const int n = int(vecchia.size());
    // Gives the first linked table's row from `da` on, or n when there is none, so the last block
    // simply ends with the grid.
    auto prossimaTabella = [&](int da) {
        int i = da;
        while (i < n && !RigaTabellaCollegata(vecchia[size_t(i)].Mostra))
            ++i;
        return i;
    };
    auto copia = [&](int da, int a) {
        for (int i = da; i < a; ++i)
            GeneraNumero(vecchia[size_t(i)]);
    };
    // the fields of a table from the field list, then the rows of its old
    // block that no field of the list stands for (a lock row, a link row)
    auto campi = [&](int tabella, int da, int a) {
        const QString testa = intestazione(tabella);
        int h = 0;
        while (h < cv2_->Conta() &&
               !(cv2_->Intero(h, Selezione) == StatoCampo::Intestazione && cv2_->Testo(h, NomeCampo) == testa))
            ++h;
        QSet<QString> elencati;
        // The fields of a table run from its heading to the next one, or to the end of the list.
        for (int k = h + 1; k < cv2_->Conta() && cv2_->Intero(k, Selezione) != StatoCampo::Intestazione; ++k) {
            const QString nome = cv2_->Testo(k, NomeCampo);
            // Absent fields are noted too: that is what removes the old row of a field the user
            // has switched off, since the copy below leaves out every name noted here.
            elencati.insert(nome);
            switch (cv2_->Intero(k, Selezione)) {
            case StatoCampo::Presente: GeneraNumero({0, nome, Mostra::Nascosto, {}}); break;
            // A field in use takes its Mostra and condition from the old grid, which is still in
            // place at this point.
            case StatoCampo::InUso: GeneraNumero({0, nome, RecuperaMostra(nome), RecuperaCondizione(nome)}); break;
            default: break;
            }
        }
        for (int i = da; i < a; ++i)
            if (!elencati.contains(vecchia[size_t(i)].Nome))
                GeneraNumero(vecchia[size_t(i)]);
    };

    const int primaCollegata = prossimaTabella(0);
    if (cv1_->Conta() > 0 && cv1_->Intero(0, Selezione) == 1)
        campi(0, 0, primaCollegata);
    else
        copia(0, primaCollegata);
    for (int t = 1; t < cv1_->Conta(); ++t) {
        const QString nome = intestazione(t);
        // The search starts again from the first linked table each time and jumps from one table
        // row to the next, so field rows are not compared.
        int i = primaCollegata;
        while (i < n && !(RigaTabellaCollegata(vecchia[size_t(i)].Mostra) && vecchia[size_t(i)].Nome == nome))
            i = prossimaTabella(i + 1);
        if (i >= n)
            continue;
        GeneraNumero(vecchia[size_t(i)]);
        // The link rows right after the table's row are kept whether or not the table is marked:
        // they tie it to the query and are not among the fields offered.
        int j = i + 1;
        while (j < n && vecchia[size_t(j)].Mostra == Mostra::Join)
            GeneraNumero(vecchia[size_t(j++)]);
        const int fine = prossimaTabella(j);
        if (cv1_->Intero(t, Selezione) == 1)
            campi(t, j, fine);
        else
            copia(j, fine);
    }
}

// The order matters: the new rows are worked out from the old grid, then written to the work
// table, and only then put in the grid. If either of the first two steps ends with an exception,
// the grid still has its old rows.
void TCamVisForm::ButtonAggiornaClick()
{
    RiempiTabIntTmp2();
    preparaIntTmp2();
    griglia_->Imposta(nuova_);
    done(mrOk);
}

// ---- over the main archive -----------------------------------------------------------------

TIBCamVisForm::TIBCamVisForm(QWidget *owner, const QString &ditta, const QString & /*cartellaBin*/,
                             const QString &cartellaTemp, const QString &cartellaDati, TIBFQuerForm *tabellaPrincipale,
                             TGrigliaCampi *griglia)
    : TCamVisForm(owner, ditta, cartellaTemp, cartellaDati, griglia), motore_(tabellaPrincipale)
{
    setObjectName(QStringLiteral("IBCamVisForm"));
    // The main archive's tables are reached by name alone, so the path is empty.
    RiempiTabCVTmp1(motore_->NomeTabella(), QString());
}

QStringList TIBCamVisForm::campiTabella(const QString &tabella, const QString &)
{
    QStringList out;
    for (const auto &c : motore_->CampiTabella(tabella))
        out << c.first;
    return out;
}

// ---- over Paradox tables -------------------------------------------------------------------

TCampiVisForm::TCampiVisForm(QWidget *owner, const QString &ditta, const QString & /*cartellaBin*/,
                             const QString &cartellaTemp, const QString &cartellaDati, const QString &tabellaPrincipale,
                             TGrigliaCampi *griglia)
    : TCamVisForm(owner, ditta, cartellaTemp, cartellaDati, griglia)
{
    setObjectName(QStringLiteral("CampiVisForm"));
    int2_ = new TListaLavoro(
        {{QStringLiteral("Numero"), TipoCampoParadox::Breve, 0, {}, 0},
         {QStringLiteral("Nome"), TipoCampoParadox::Alfa, TGrigliaCampi::LunghezzaNomeParadox, {}, 0},
         {QStringLiteral("Mostra"), TipoCampoParadox::Breve, 0, {}, 0},
         {QStringLiteral("Condizione"), TipoCampoParadox::Alfa, TGrigliaCampi::LunghezzaCondizioneParadox, {}, 0}},
        this);
    // Splits after the last slash: "/dati/CLIENTI.DB" gives the name "CLIENTI.DB" and the folder
    // "/dati/". Without a slash the position is -1, the whole text is the name and the folder is
    // empty.
    const int barra = int(tabellaPrincipale.lastIndexOf('/'));
    RiempiTabCVTmp1(tabellaPrincipale.mid(barra + 1), tabellaPrincipale.left(barra + 1));
}

TCampiVisForm::~TCampiVisForm() = default;

// For a linked table, Condizione holds its path. One that starts with a slash or backslash, or has
// a colon as second character ("C:\ARC\"), is used as it is; any other is put under the data
// folder.
QString TCampiVisForm::percorsoCollegata(const QString &condizione) const
{
    const bool assoluta =
        condizione.startsWith('/') || condizione.startsWith('\\') || (condizione.size() > 1 && condizione.at(1) == ':');
    return assoluta ? condizione : ConSeparatore(cartellaDati_) + condizione;
}

QStringList TCampiVisForm::campiTabella(const QString &tabella, const QString &percorso)
{
    QStringList out;
    for (const CampoParadox &c : TabellaParadox::Struttura(PercorsoParadox(percorso, {}, tabella)))
        out << c.nome;
    return out;
}

namespace {

// For CVTMP1 this passes the path QELQSTO/CVTMP1 under the temporary folder and the file name
// CVTMP1.DB.
void prepara(TListaLavoro *l, const QString &temp, const QString &nome, int chiavi = 0)
{
    l->PreparaFile(ConSeparatore(temp) + QStringLiteral("QELQSTO/") + nome, nome + QStringLiteral(".DB"), chiavi);
}

} // namespace

void TCampiVisForm::preparaCV1() { prepara(cv1_, cartellaTemp_, QStringLiteral("CVTMP1")); }
void TCampiVisForm::preparaCV2() { prepara(cv2_, cartellaTemp_, QStringLiteral("CVTMP2")); }

void TCampiVisForm::preparaIntTmp2()
{
    prepara(int2_, cartellaTemp_, QStringLiteral("INTTMP2"), 1);
    int2_->Svuota();
    // The values follow the column order given to int2_ in the constructor, so the two must be
    // changed together.
    for (const RigaGriglia &r : nuova_)
        int2_->Aggiungi({r.Numero, r.Nome, r.Mostra, r.Condizione});
    int2_->Scrivi();
}

// Buttons, Esc and the window's close box all end in done(), which makes it the one place to let
// go of the three work files, whether or not the grid was updated.
void TCampiVisForm::done(int r)
{
    cv1_->RilasciaFile();
    cv2_->RilasciaFile();
    int2_->RilasciaFile();
    TCamVisForm::done(r);
}

// ---- the window's tool -----------------------------------------------------------------------

void CampiVisibili(TQueryForm &f)
{
    f.Griglia().ModificaInterna = true;
    // The mark is taken off by a destructor, so it goes away on every exit, an exception from the
    // dialog included. Left on, it would make later changes to the grid pass for internal ones.
    struct Fine {
        TGrigliaCampi &g;
        ~Fine() { g.ModificaInterna = false; }
    } fine{f.Griglia()};
    if (f.Paradox()) {
        TCampiVisForm d(&f, f.Impostazioni().Ditta, f.Impostazioni().CartellaBin, f.Impostazioni().CartellaLavoro,
                        f.Impostazioni().CartellaDati, f.Impostazioni().CartellaTabella + f.Impostazioni().NomeTabella,
                        &f.Griglia());
        ExecModal(&d);
    } else {
        // The cast is unchecked: it holds as long as a window that is not over Paradox has a
        // TIBFQuerForm as its engine.
        TIBCamVisForm d(&f, f.Impostazioni().Ditta, f.Impostazioni().CartellaBin, f.Impostazioni().CartellaLavoro,
                        f.Impostazioni().CartellaDati, static_cast<TIBFQuerForm *>(f.Motore()), &f.Griglia());
        ExecModal(&d);
    }
}

} // namespace curavel
