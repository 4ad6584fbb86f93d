#pragma once
// The peer of the agenda window: what a Qt developer would write instead of
// the agenda on a day. A window of its size with the day's sheets and the
// first sheet's rows in two QTableViews over QSqlQueryModel on QIBASE, the
// agenda's own statements and parameters, as many visible columns and as many
// buttons as the agenda shows. Its shape is read from a real agenda window.
#include <QAbstractButton>
#include <QGridLayout>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "agenda/AgendaForm.h"
#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"

namespace agenda_pari {

struct FormaAgenda {
    struct Griglia {
        QString sql;
        std::map<QString, QVariant> parametri;
        int colonne = 0;
    };
    Griglia schede, righe;
    int pulsanti = 0;
    QSize dimensione;
};

// The shape of an agenda window on screen.
inline FormaAgenda Forma(curavel::TAgendaForm &f)
{
    auto griglia = [](curavel::IBQuery *q, QTableView *g) {
        FormaAgenda::Griglia r{q->SQL.join('\n'), q->ValoriParametri(), 0};
        for (int c = 0; g->model() && c < g->model()->columnCount(); ++c)
            r.colonne += !g->isColumnHidden(c);
        return r;
    };
    // the grids by their names, each over its list
    auto *schede = f.findChild<QTableView *>(QStringLiteral("GridAppuntamenti"));
    auto *righe = f.findChild<QTableView *>(QStringLiteral("GridDettagli"));
    auto lista = [](QTableView *g) { return static_cast<curavel::TModelloQuery *>(g->model())->Query(); };
    FormaAgenda forma{griglia(lista(schede), schede), griglia(lista(righe), righe), 0, f.size()};
    for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
        forma.pulsanti += b->isVisibleTo(&f);
    return forma;
}

// The peer window on `db`, built and filled (not shown); `righe` counts the rows read.
inline std::unique_ptr<QWidget> Finestra(QSqlDatabase &db, const FormaAgenda &forma, int &righe)
{
    auto riempi = [&db](QTableView *vista, const FormaAgenda::Griglia &g) {
        auto *modello = new QSqlQueryModel(vista);
        QSqlQuery q(db);
        q.prepare(g.sql);
        for (const auto &[nome, valore] : g.parametri)
            q.bindValue(QLatin1Char(':') + nome, valore);
        q.exec();
        modello->setQuery(std::move(q));
        vista->setModel(modello);
        for (int c = g.colonne; c < modello->columnCount(); ++c)
            vista->setColumnHidden(c, true);
        return modello->rowCount();
    };
    auto w = std::make_unique<QWidget>();
    w->resize(forma.dimensione);
    auto *v = new QVBoxLayout(w.get());
    auto *schede = new QTableView(w.get());
    auto *dettagli = new QTableView(w.get());
    v->addWidget(schede, 1);
    v->addWidget(dettagli, 3);
    auto *pulsanti = new QGridLayout;
    for (int i = 0; i < forma.pulsanti; ++i)
        pulsanti->addWidget(new QPushButton(QStringLiteral("Pulsante %1").arg(i + 1), w.get()), i / 12, i % 12);
    v->addLayout(pulsanti);
    righe = riempi(schede, forma.schede) + riempi(dettagli, forma.righe);
    return w;
}

} // namespace agenda_pari
