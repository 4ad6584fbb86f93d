#include "agenda/ColoriForm.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

struct ColoreNominato {
    const char *nome;
    int valore;
};
// The basic colours of the palette, in the order every colour list shows them.
const ColoreNominato Colori[] = {
    {"Nero", 0},           {"Marrone", 128},        {"Verde", 32768},          {"Oliva", 32896},
    {"Blu s.", 8388608},   {"Viola", 8388736},      {"Verde Mare", 8421376},   {"Grigio", 8421504},
    {"Argento", 12632256}, {"Rosso", 255},          {"Cedro", 65280},          {"Blu", 16711680},
    {"Fucsia", 16711935},  {"Acqua", 16776960},     {"Bianco", 16777215},      {"Giallo", 65535},
};

} // namespace

QString NomeColore(int valore)
{
    for (const ColoreNominato &c : Colori)
        if (c.valore == valore)
            return QString::fromUtf8(c.nome);
    return {};
}

QVariant TModelloColori::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || NomeCampo(index.column()).toUpper() != QLatin1String("COLORE"))
        return TModelloQuery::data(index, role);
    const QVariant v = TModelloQuery::data(index, Qt::EditRole);
    if (role == Qt::DisplayRole) {
        if (v.isNull() || v.toString().isEmpty())
            return QString();
        const QString nome = NomeColore(v.toInt());
        return nome.isEmpty() ? v.toString() : nome;
    }
    if (role == Qt::BackgroundRole && !v.isNull() && !v.toString().isEmpty()) {
        // a system colour (high byte set) has no colour of its own here
        const unsigned c = unsigned(v.toInt());
        if ((c & 0xFF000000u) == 0)
            return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    if (role == Qt::ForegroundRole && !v.isNull() && !v.toString().isEmpty()) {
        const unsigned c = unsigned(v.toInt());
        if ((c & 0xFF000000u) == 0) {
            const int luce = int(c & 0xFF) * 299 + int((c >> 8) & 0xFF) * 587 + int((c >> 16) & 0xFF) * 114;
            return luce < 128000 ? QColor(Qt::white) : QColor(Qt::black);
        }
    }
    return TModelloQuery::data(index, role);
}

TColoriForm::TColoriForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("ColoriForm"));
    resize(420, 360);

    IBDatabase *db = TabX()->IBDatabase1;
    QueryColori = new IBQuery(this, db, db->DefaultTransaction());
    QueryColori->setObjectName(QStringLiteral("QueryColori"));

    auto *v = new QVBoxLayout(this);
    GridColori = new QTableView(this);
    GridColori->setObjectName(QStringLiteral("GridColori"));
    GridColori->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridColori->setSelectionMode(QAbstractItemView::SingleSelection);
    GridColori->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridColori->verticalHeader()->setDefaultSectionSize(18);
    GridColori->verticalHeader()->setFixedWidth(12);
    SourceColori = new TModelloColori(this);
    SourceColori->SetQuery(QueryColori);
    GridColori->setModel(SourceColori);
    v->addWidget(GridColori, 1);

    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    ButtonRitorna = Pulsante(this, QStringLiteral("ButtonRitorna"), QStringLiteral("&Ritorna"));
    ButtonRitorna->setAutoDefault(true);
    ButtonRitorna->setDefault(true);
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    riga->addWidget(ButtonRitorna);
    riga->addWidget(ButtonChiudi);
    v->addLayout(riga);

    // the grid's current row is the query's current record
    Collega(GridColori->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (i.isValid() && QueryColori->Active())
            QueryColori->MoveTo(i.row());
    });
    Collega(GridColori, &QTableView::doubleClicked, this, [this] { ritorna(); });
    Collega(ButtonRitorna, &QPushButton::clicked, this, [this] { ritorna(); });
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { done(mrCancel); });

    Inizializzazione();
}

TColoriForm::~TColoriForm()
{
    SourceColori->SetQuery(nullptr);
}

int TColoriForm::SituazioneForm() const { return DataModule() ? DataModule()->SituazioneFormColori : 0; }

void TColoriForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Impostazione colori"));
    apriLista();
    CaricaPosizione();
}

void TColoriForm::apriLista()
{
    QueryColori->Close();
    QueryColori->Transaction()->Assicura();
    QueryColori->SQL = {QStringLiteral("SELECT CODICE,COLORE,DESCRIZIONE"), QStringLiteral("FROM COLORI"),
                        QStringLiteral("ORDER BY CODICE")};
    QueryColori->Open();
    SourceColori->Ricarica();
    const char *titoli[] = {"Codice", "Colore", "Descrizione"};
    const int larghezze[] = {50, 110, 220};
    for (int c = 0; c < SourceColori->columnCount() && c < 3; ++c) {
        SourceColori->ImpostaTitolo(c, QString::fromLatin1(titoli[c]));
        GridColori->setColumnWidth(c, larghezze[c]);
    }
    if (SourceColori->rowCount() > 0)
        GridColori->setCurrentIndex(SourceColori->index(0, 0));
    QueryColori->First();
}

void TColoriForm::SettaPerRicerca(const QString &codice)
{
    modalitaRitorno_ = true;
    if (codice.isEmpty() || !QueryColori->Active())
        return;
    if (!QueryColori->Locate({QStringLiteral("CODICE")}, {codice}))
        return;
    const int riga = QueryColori->RecNo() - 1;
    while (SourceColori->rowCount() <= riga && SourceColori->canFetchMore({}))
        SourceColori->fetchMore({});
    GridColori->setCurrentIndex(SourceColori->index(riga, std::max(0, GridColori->currentIndex().column())));
    QueryColori->MoveTo(riga);
}

void TColoriForm::ritorna()
{
    // nothing to give back from an empty list
    if (!QueryColori->Active() || QueryColori->IsEmpty())
        return;
    done(mrOk);
}

} // namespace curavel
