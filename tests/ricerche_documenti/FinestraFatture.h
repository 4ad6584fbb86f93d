/*
 * Every reopening of the document list passes through one gate: the grid calls
 * QueryFattureBeforeOpen, which rebuilds the SQL from the frames and the Selezione flag and hands
 * it to both the query and the grid. The buttons therefore only change state and call Riapri. A
 * single grid and a single query serve both pages, so results found on the search page are the
 * ones seen after going back. The constructor must attach the frames, the type and the grid's
 * callbacks before its closing Riapri, which already relies on them.
 */
#pragma once
// A small window that plays the document window's part around its browse and
// search frames: the document query of one kind built from the browse
// frame's columns, the active criteria (values bound) and, for kind 4, the
// window's professional (bound too); the grid over it moved between the two
// pages; the search buttons "Attiva Selez.", "Annulla Selez.", "Ritorna" and
// "Chiudi"; the fixed client.
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "documents/FrameFattureEdit1.h"
#include "documents/FrameFattureRicerche.h"
#include "documents/TipiDocumento.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

class FinestraFatture : public TFormCuravel {
public:
    FinestraFatture(TDataModuleCuravelF **rifDataModule, int tipo, const QString &professionista = {})
        : TFormCuravel(nullptr, rifDataModule), Tipo(tipo), Professionista(professionista)
    {
        setObjectName(QStringLiteral("FattureForm"));
        QueryFatture = new IBQuery(this, TabX()->IBDatabase1, TabX()->IBTransaction1);
        Notebook = new QStackedWidget(this);
        auto *pagina0 = new QWidget;
        auto *pagina1 = new QWidget;
        posto0 = new QVBoxLayout(pagina0);
        posto1 = new QVBoxLayout(pagina1);
        Notebook->addWidget(pagina0);
        Notebook->addWidget(pagina1);
        Frame1 = new TFrameFattureEdit1(pagina0, rifDataModule);
        Ricerche = new TFrameFattureRicerche(pagina1, rifDataModule);
        posto0->addWidget(Frame1);
        posto1->addWidget(Ricerche);
        Griglia = new TRVMGrid(this);
        Griglia->setObjectName(QStringLiteral("GridFatture"));
        posto0->addWidget(Griglia);
        EditSelezione = CampoSolaLettura(this, QStringLiteral("EditSelezione"));
        auto *v = new QVBoxLayout(this);
        v->addWidget(Notebook);
        v->addWidget(EditSelezione);
        resize(1100, 800);

        Frame1->SourceFatture = QueryFatture;
        Frame1->TipoDocumento = tipo;
        Frame1->Inizializza();
        Ricerche->SourceFatture = QueryFatture;
        Ricerche->TipoDocumento = tipo;
        Ricerche->CodiceProfessionista = professionista;
        Ricerche->Inizializza();

        Griglia->CodiceProgetto = DataModule()->CodiceProgetto;
        Griglia->Utente = TabX()->GetNumUser();
        Griglia->NomeTabella = Descrittore(tipo)->Testata();
        // These callbacks must be in place before the first Apri. BeforeOpen supplies the SQL, and
        // AfterOpen formats the columns again after each opening.
        Griglia->BeforeOpen = [this] { QueryFattureBeforeOpen(); };
        Griglia->AfterOpen = [this] { Frame1->FormattaVisualizzazioneCampi(); };
        // Tag is 1 while the grid runs a search of its own and 0 otherwise; QueryFattureBeforeOpen
        // reads it to know who is opening the query.
        Griglia->OnInizioRicerca = [this] { Griglia->Tag = 1; };
        Griglia->OnFineRicerca = [this] { Griglia->Tag = 0; };
        Griglia->SetSorgenteDati(QueryFatture);
        Frame1->CollegaGriglia(Griglia);
        Ricerche->CollegaGriglia(Griglia);

        Collega(Frame1->ButtonRicerche, &QPushButton::clicked, this, [this] { Pagina(1); });
        // No criterion is read here: the flag makes the next opening ask the search frame for
        // them.
        Collega(Ricerche->ButtonAttivaSel, &QPushButton::clicked, this, [this] {
            Selezione = true;
            Riapri();
        });
        Collega(Ricerche->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSelezione(); });
        // An empty result keeps the user on the search page, where the criteria can still be
        // changed. Chiudi needs no such check because it drops the criteria first.
        Collega(Ricerche->ButtonRitorna, &QPushButton::clicked, this, [this] {
            if (QueryFatture->IsEmpty()) {
                Avviso(QStringLiteral("Nessun record trovato"), this);
                return;
            }
            Pagina(0);
        });
        Collega(Ricerche->ButtonChiudi, &QPushButton::clicked, this, [this] {
            AnnullaSelezione();
            Pagina(0);
        });
        // Selezione is still false here, so the first opening applies no search criteria.
        Riapri();
        Pagina(0);
    }

    // The window's own ImpostaClienteDaBrimo: the fixed client in the search
    // frame, Ritorna shown for kind 1, the selection active on that client.
    void ImpostaClienteDaBrimo(const QString &codice)
    {
        // Kept beyond this call because AnnullaSelezione looks at it: with a fixed client the
        // selection stays active even after a cancel.
        ClienteFisso = codice;
        Ricerche->ImpostaClienteDaBrimo(codice);
        if (Tipo == TipoPreFattura)
            Frame1->ButtonRitornaBrimo->show();
        Selezione = true;
        Riapri();
    }

    void QueryFattureBeforeOpen()
    {
        // During the grid's own search the SQL, UltimaSQL and the description all stay as they
        // are; rebuilding them here would overwrite the statement the search is using.
        if (Griglia->Tag == 1)
            return;
        QStringList sql;
        Frame1->SQLSelectColonne(sql);
        EditSelezione->clear();
        if (Selezione) {
            QString descrizione;
            Ricerche->AggiungiSQLCriteriDiRicerca(sql, descrizione);
            EditSelezione->setText(descrizione);
        }
        // Outside the Selezione test, so cancelling the criteria never lifts the professional's
        // filter. The clause opens with AND, so the text built so far must already contain a WHERE
        // condition.
        if (Tipo == TipoFatturaProf)
            sql << "AND(" + Descrittore(Tipo)->Testata() + ".CODICEPROFESSIONISTA=" + LetteraleSQL(Professionista) + ")";
        // The same text goes to three places: a copy for the tests to inspect, the query about to
        // open, and the grid's starting statement.
        UltimaSQL = sql;
        QueryFatture->SQL = sql;
        Griglia->SQLIniziale = sql;
    }

    // Closing first makes Apri run BeforeOpen again, and with it the rebuilding of the SQL; the
    // transaction is seen to before the opening.
    void Riapri()
    {
        Griglia->Chiudi();
        TabX()->IBTransaction1->Assicura();
        Griglia->Apri();
    }

    // Clears the criteria but tries to keep the user on the same document: the ID is read before
    // Riapri closes the query, then looked up in the new rows. With an empty query there is
    // nothing to restore.
    void AnnullaSelezione()
    {
        const QString id = QueryFatture->IsEmpty() ? QString() : QueryFatture->FieldByName("ID").AsString();
        Ricerche->AnnullaCriteriDiRicerca();
        Selezione = !ClienteFisso.isEmpty();
        Riapri();
        if (!id.isEmpty())
            Posiziona(id);
    }

    // Scans the rows from the top, moving the query along with the row number, so model rows and
    // query records must share one order. If the ID is absent, the query stays on the last row
    // tried and no index is set.
    void Posiziona(const QString &id)
    {
        for (int r = 0; r < Griglia->Modello()->rowCount(); ++r) {
            QueryFatture->MoveTo(r);
            if (QueryFatture->FieldByName("ID").AsString() == id) {
                Griglia->setCurrentIndex(Griglia->Modello()->index(r, 0));
                return;
            }
        }
    }

    void Pagina(int p)
    {
        // Adding the grid to a page's layout also takes it out of the other one and reparents it,
        // so one widget serves both pages. Exactly one frame has its controls enabled for p equal
        // to 0 or 1.
        Notebook->setCurrentIndex(p);
        (p == 0 ? posto0 : posto1)->addWidget(Griglia);
        Frame1->AbilitaControlli(p == 0);
        Ricerche->AbilitaControlli(p == 1);
    }

    // The identifiers the grid shows, in order.
    QStringList Id()
    {
        QStringList l;
        const int c = Griglia->Modello()->ColonnaPerNome("ID");
        for (int r = 0; r < Griglia->Modello()->rowCount(); ++r)
            l << Griglia->Modello()->data(Griglia->Modello()->index(r, c)).toString();
        return l;
    }

    int Tipo;
    QString Professionista, ClienteFisso;
    // Whether the next opening adds the search frame's criteria; changing it has no effect until
    // Riapri.
    bool Selezione = false;
    // SQL of the latest opening that rebuilt it, one list entry per piece; a search by the grid
    // itself leaves it untouched.
    QStringList UltimaSQL;
    IBQuery *QueryFatture;
    QStackedWidget *Notebook;
    TFrameFattureEdit1 *Frame1;
    TFrameFattureRicerche *Ricerche;
    TRVMGrid *Griglia;
    QLineEdit *EditSelezione;

private:
    QVBoxLayout *posto0, *posto1;
};

} // namespace curavel::test
