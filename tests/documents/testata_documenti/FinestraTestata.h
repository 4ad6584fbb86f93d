/*
 * Drives the header edit frame through three states kept in Stato: 0 browsing, 1 inserting, 2
 * editing. Nuovo and Edita set Id and then enter state 1 or 2; saving and cancelling act on that
 * Id, so one of the two must have succeeded first. QueryFatture is both the list the frame is
 * given as its source and the supplier of the transaction used by the save. A refused save leaves
 * Stato untouched, so the frame stays enabled for a correction.
 */
#pragma once
// A small window that plays the document form's part around the header edit
// frame: it sets the frame's references and calls Inizializza once; "Nuovo"
// inserts a numbered document through the data module and fills it
// (SettaPerInserimento), "Edita" takes the document's lock and loads the
// current row (SettaPerEditazione); the frame's Memorizza button releases
// the lock and saves, and on success the window re-reads its list and
// browses again; Annulla drops a new document.
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/FrameFattureEdit2.h"
#include "foundation/BloccoRiga.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

class FinestraTestata : public QDialog {
public:
    // tabX is dereferenced here, so its cell must already be filled; for dm the cell itself is
    // kept and read again at each use.
    FinestraTestata(TTabXForm **tabX, TDataModuleCuravelF **dm, int tipo, const QString &professionista = {})
        : tipo_(tipo), professionista_(professionista), dm_(dm)
    {
        setObjectName(QStringLiteral("FinestraTestata"));
        QueryFatture = new IBQuery(this, (*tabX)->IBDatabase1(), (*tabX)->IBTransaction1());
        Frame = new TFrameFattureEdit2(this);
        Frame->RifTabX = tabX;
        Frame->RifDataModule = dm;
        Frame->SettaSorgenteFatture(QueryFatture);
        Frame->TipoDocumento = tipo;
        Frame->Inizializza();
        (new QVBoxLayout(this))->addWidget(Frame);
        Collega(Frame->ButtonMemorizza, &QPushButton::clicked, this, [this] { Memorizzazione(); });
        Collega(Frame->ButtonAnnulla, &QPushButton::clicked, this, [this] { Annulla(); });
        apriLista();
        interfaccia(0);
    }

    IBQuery *QueryFatture;
    TFrameFattureEdit2 *Frame;
    QString Id;
    int Stato = 0;

    bool Nuovo(int tipoIva, const QDate &data)
    {
        QString id;
        // The number goes into a local first, so a failed insert leaves Id and Stato as they were.
        if (!Documenti(*dm_).InserisciDocumento(tipo_, id, tipoIva, data, professionista_))
            return false;
        Id = id;
        interfaccia(1);
        return true;
    }
    bool Edita(const QString &id)
    {
        apriLista();
        if (!QueryFatture->Locate({QStringLiteral("ID")}, {id.toLongLong()}))
            return false;
        const DescrittoreDocumento *d = Descrittore(tipo_);
        TDataModuleCuravelF *dm = *dm_;
        // The callback captures copies because blocco_ outlives this call.
        blocco_ = BloccoRiga::Prendi([dm, d, id](bool b) { return dm->CheckLock(d->blocco, {id}, b); });
        if (!blocco_)
            return false;
        Id = id;
        interfaccia(2);
        return true;
    }
    bool Memorizzazione()
    {
        blocco_.Rilascia();
        // Stato is cast straight to StatoEdit, so the values 1 and 2 must keep matching that
        // enumeration.
        if (!Frame->Memorizza(Id, StatoEdit(Stato), QueryFatture->Transaction()))
            return false;
        Frame->CompletaSalvataggio(Id, QueryFatture->Transaction());
        apriLista();
        QueryFatture->Locate({QStringLiteral("ID")}, {Id.toLongLong()});
        interfaccia(0);
        return true;
    }
    void Annulla()
    {
        blocco_.Rilascia();
        // Nuovo has already written the row, so cancelling an insertion must delete it; in state 2
        // the row existed before and stays.
        if (Stato == 1) {
            GuardiaScrittura g(QueryFatture->Transaction());
            IBQuery q(nullptr, QueryFatture->Database(), QueryFatture->Transaction());
            q.SQL = {"DELETE FROM " + Descrittore(tipo_)->Testata() + " WHERE ID=:ID"};
            q.SetParam(QStringLiteral("ID"), Id.toLongLong());
            q.ExecSQL();
            g.Conferma();
        }
        interfaccia(0);
    }

private:
    void apriLista()
    {
        QueryFatture->Close();
        QueryFatture->SQL = {"SELECT * FROM " + Descrittore(tipo_)->Testata() + " ORDER BY ID"};
        QueryFatture->Transaction()->Assicura();
        QueryFatture->Open();
    }
    // Loads the frame while it is disabled and enables it last. State 0 loads nothing, so the last
    // document's values are not replaced here.
    void interfaccia(int stato)
    {
        Stato = stato;
        Frame->setEnabled(false);
        if (stato == 1)
            Frame->SettaPerInserimento(Id);
        else if (stato == 2)
            Frame->SettaPerEditazione();
        Frame->AbilitaControlli(stato != 0);
        Frame->setEnabled(stato != 0);
    }

    int tipo_;
    QString professionista_;
    TDataModuleCuravelF **dm_;
    // Nuovo takes no lock, so Rilascia must also accept an empty one.
    BloccoRiga blocco_;
};

} // namespace curavel::test
