#pragma once
// The agenda window as the tests reach it: its buttons, popup items and grids
// by their object names, and the lists its grids show (the query under each
// grid's model). Each helper takes the window, or a smart pointer to it.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "Parti.h"
#include "agenda/AgendaForm.h"
#include "agenda/ModelloAgenda.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

// A child of the window by its object name; a missing one fails the test.
template <typename T, typename P>
T *ParteAgenda(const P &f, const char *nome)
{
    return Parte<T>(f, nome);
}

template <typename P>
QPushButton *BottoneAgenda(const P &f, const char *nome)
{
    return ParteAgenda<QPushButton>(f, nome);
}
template <typename P>
QAction *VoceAgenda(const P &f, const char *nome)
{
    return ParteAgenda<QAction>(f, nome);
}

// The grids: page 1's day sheets and the current sheet's rows, page 2's rows.
template <typename P>
QTableView *GrigliaSchede(const P &f)
{
    return ParteAgenda<QTableView>(f, "GridAppuntamenti");
}
template <typename P>
QTableView *GrigliaRighe(const P &f)
{
    return ParteAgenda<QTableView>(f, "GridDettagli");
}
template <typename P>
QTableView *GrigliaTuttiApp(const P &f)
{
    return ParteAgenda<QTableView>(f, "GridTuttiApp");
}

// Their models and the lists under them.
inline TModelloAgenda *ModelloDi(QTableView *g) { return static_cast<TModelloAgenda *>(g->model()); }
template <typename P>
TModelloAgenda *ModelloSchede(const P &f)
{
    return ModelloDi(GrigliaSchede(f));
}
template <typename P>
TModelloAgenda *ModelloRighe(const P &f)
{
    return ModelloDi(GrigliaRighe(f));
}
template <typename P>
TModelloAgenda *ModelloTuttiApp(const P &f)
{
    return ModelloDi(GrigliaTuttiApp(f));
}
template <typename P>
IBQuery *ListaSchede(const P &f)
{
    return ModelloSchede(f)->Query();
}
template <typename P>
IBQuery *ListaRighe(const P &f)
{
    return ModelloRighe(f)->Query();
}
template <typename P>
IBQuery *ListaTuttiApp(const P &f)
{
    return ModelloTuttiApp(f)->Query();
}

// The day sheet of the professional chosen in its grid, as the user clicks it:
// its rows follow. False when the list has none.
template <typename P>
bool ScegliScheda(const P &f, const QString &professionista)
{
    IBQuery *schede = ListaSchede(f);
    if (!schede->Locate({QStringLiteral("CODICEPROFESSIONISTA")}, {professionista}))
        return false;
    GrigliaSchede(f)->setCurrentIndex(ModelloSchede(f)->index(schede->RecNo() - 1, 0));
    return true;
}

} // namespace curavel::test
