/*
 * Lambdas set on the table hold the row rules, and the edit frame gets the addresses of the two
 * flags, so the window and the frame read and write the same state. Data goes from the archive
 * through ApriTesto into the table, is edited there by the frame or the grid, and goes back
 * through Salva. ApriTesto must come first, since it sets the Id that Salva and Chiudi use. Chiudi
 * may save twice: once for pending edits, once for rows added by its check.
 */
#pragma once
// A small window that plays the document form's part around the rows frames:
// it owns the rows table and its two flags (insertions allowed, rows
// changed) with the table's rules, opens the rows page of a document under
// its lock, saves it, closes it with the linked-service check, and handles
// the button bar. The stock-phrase picker and the stamp preset are played by
// the code and the professional a test hands over.
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/TipiDocumento.h"
#include "documents/FrameFattureTestoButton.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/TabellaTesto.h"
#include "foundation/BloccoRiga.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel::test {

class FinestraRighe : public QDialog {
public:
    // Both double pointers are kept and dereferenced at each use, so the cells they point to must
    // outlive the window.
    FinestraRighe(TTabXForm **tabX, TDataModuleCuravelF **dm, int tipo, const QString &professionista = {})
        : tipo_(tipo), tabX_(tabX), dm_(dm)
    {
        setObjectName(QStringLiteral("FinestraRighe"));
        TableTesto = new TTableTesto(this);
        GridTesto = new QTableView(this);
        GridTesto->setObjectName(QStringLiteral("GridTesto"));
        GridTesto->setModel(TableTesto);
        Edit = new TFrameFattureTestoEdit(this);
        Button = new TFrameFattureTestoButton(this);
        auto *l = new QVBoxLayout(this);
        l->addWidget(Edit);
        l->addWidget(GridTesto);
        l->addWidget(Button);

        // Asked before an insertion: the answer is no unless the flag is raised, here during
        // loading or by the frame through its pointer.
        TableTesto->PrimaDellInserimento = [this] { return InserimentoAbilitato; };
        TableTesto->DopoModifica = [this] { TestoModificato = true; };
        // A row with an amount but no service is still posted, with amount and price zeroed and
        // the quantity kept: 1 x 5 without a service gives the warning and is stored as 1, 0, 0.
        // Amounts up to 0.01 of either sign pass.
        TableTesto->PrimaDelPost = [this] {
            if (std::abs(TableTesto->Numero(TTableTesto::Importo).ToDouble()) > 0.01 &&
                TableTesto->Testo(TTableTesto::CodicePrestazione).isEmpty()) {
                MessageDlg(QStringLiteral("Attenzione: ad ogni importo deve risultare associata una prestazione"),
                           TipoMsg::Warning, mbOK, this);
                TableTesto->Imposta(TTableTesto::Importo, QVariant::fromValue(Importo()));
                TableTesto->Imposta(TTableTesto::PrezzoUnitario, QVariant::fromValue(Importo()));
            }
        };
        // Leaving a changed row computes its amount and posts it before the cursor moves. With
        // PaginaTesto still false, cursor moves made while a page is loading skip this.
        TableTesto->PrimaDelloScorrimento = [this] {
            if (PaginaTesto && TestoModificato && !TableTesto->Vuota()) {
                Edit->CalcolaImportoRiga();
                TableTesto->Post();
            }
        };
        TableTesto->DopoApertura = [this] { Edit->FormattaVisualizzazioneCampi(); };

        Edit->RifTabX = tabX;
        Edit->RifDataModule = dm;
        Edit->TipoDocumento = tipo;
        Edit->CodiceProfessionista = professionista;
        Edit->RifInserimentoAbilitato = &InserimentoAbilitato;
        Edit->RifTestoModificato = &TestoModificato;
        Edit->SourceTesto = TableTesto;
        Edit->Inizializza();
        Button->RifTabX = tabX;
        Button->RifDataModule = dm;
        Button->Inizializza();

        Collega(Button->ButtonNuovo, &QPushButton::clicked, this, [this] { Edit->NuovaRiga(); });
        Collega(Button->ButtonInserisci, &QPushButton::clicked, this, [this] { Edit->InserimentoRiga(); });
        Collega(Button->ButtonMemorizza, &QPushButton::clicked, this, [this] { Salva(); });
        Collega(Button->ButtonChiudi, &QPushButton::clicked, this, [this] { Chiudi(); });
        Collega(Button->ButtonFrasi, &QPushButton::clicked, this, [this] {
            if (FraseScelta.isEmpty())
                return;
            // Appends only from the last of at least two rows. With two rows, row 0 gives an
            // insertion after it and row 1 an append; a single row counts as an insertion.
            const bool accoda = TableTesto->Righe() > 1 && TableTesto->Corrente() == TableTesto->Righe() - 1;
            Edit->RiportaFrase(FraseScelta, accoda);
        });
        Collega(Button->ButtonAggiungiTimbro, &QPushButton::clicked, this, [this] {
            for (const QString &p : std::as_const(TimbriScelti))
                Edit->AggiungiTimbroProfess(p);
        });
    }

    TTableTesto *TableTesto;
    QTableView *GridTesto;
    TFrameFattureTestoEdit *Edit;
    TFrameFattureTestoButton *Button;
    bool InserimentoAbilitato = false;
    bool TestoModificato = false;
    // True from the end of a page's loading until Chiudi completes.
    bool PaginaTesto = false;
    QString Id;
    // what the phrase picker and the stamp preset would give
    QString FraseScelta;
    QStringList TimbriScelti;

    // Opening the rows page of a document.
    void ApriTesto(const QString &id)
    {
        Id = id;
        TDataModuleCuravelF *dm = *dm_;
        const int tipo = tipo_;
        // The callback captures copies, not the window or references to locals, so it stays valid
        // after this method returns.
        blocco_ = BloccoRiga::Prendi([dm, tipo, id](bool b) { return Documenti(dm).CheckLockDocumento(tipo, id, b); });
        InserimentoAbilitato = true;
        Edit->CaricaTesto(id);
        InserimentoAbilitato = false;
        // Cleared after loading, whose own writes to the table may have raised it.
        TestoModificato = false;
        // Everything is enabled again first, because the branches below only take away and an
        // earlier document may have left restrictions.
        Edit->ControlliSolaLettura(true);
        Button->ControlliSolaLettura(true);
        TableTesto->SolaLettura = false;
        Edit->LabelSolaLettura->clear();

        IBQuery q(nullptr, (*tabX_)->IBDatabase1(), (*tabX_)->IBTransaction1());
        q.SQL = {"SELECT PUNTEGGIO,TIPOFATT FROM " + Descrittore(tipo_)->Testata() + " WHERE ID=:ID"};
        q.SetParam(QStringLiteral("ID"), id.toLongLong());
        q.Open();
        const QString punteggio = q.FieldByName(QStringLiteral("PUNTEGGIO")).AsString();
        const QString tipoFatt = q.FieldByName(QStringLiteral("TIPOFATT")).AsString();
        q.Close();
        QString motivo;
        // The first reason that applies wins: a document both locked elsewhere and posted shows
        // only the lock. The rows are loaded in each case, but read-only.
        if (!blocco_)
            motivo = QStringLiteral("TESTO OCCUPATO DA UN ALTRO UTENTE");
        else if (punteggio == QLatin1String("1"))
            motivo = QStringLiteral("DOCUMENTO GIA' CONTABILIZZATO");
        else if (tipoFatt == QLatin1String("INT UNO"))
            motivo = QStringLiteral("DOCUMENTO INTERNO NON MODIFICABILE");
        if (!motivo.isEmpty()) {
            Edit->LabelSolaLettura->setText(motivo);
            TableTesto->SolaLettura = true;
            Edit->ControlliSolaLettura(false);
            // Reached only by a writable document; the setting at "1" leaves all its fields
            // editable.
            Button->ControlliSolaLettura(false);
        } else if (tipoFatt == QLatin1String("STD MOLTI") &&
                   (*tabX_)->ValoreTabX(QStringLiteral("SoloRigheDescrittive"), false) != QLatin1String("1")) {
            Edit->ControlliSoloRigheDescrittive();
            Button->ControlliSoloRigheDescrittive();
        }
        PaginaTesto = true;
        // An empty writable document gets its first row here, after the flag was cleared, so it
        // opens as already changed.
        if (TableTesto->Vuota() && motivo.isEmpty())
            Edit->NuovaRiga();
    }

    // The window owns its context: its writes' transaction is each save's unit of work.
    IBTransaction *Scritture() const { return (*tabX_)->IBTransaction1(); }

    // False means either nothing to save or a failed save; after a failure TestoModificato stays
    // true, so the save can be tried again.
    bool Salva()
    {
        if (!TestoModificato) {
            MessageDlg(QStringLiteral("Nessuna modifica da salvare"), TipoMsg::Information, mbOK, this);
            return false;
        }
        blocco_.Rilascia();
        const bool ok = Edit->Memorizza(Id, Scritture());
        if (ok) {
            TestoModificato = false;
            TDataModuleCuravelF *dm = *dm_;
            const int tipo = tipo_;
            const QString id = Id;
            blocco_ =
                BloccoRiga::Prendi([dm, tipo, id](bool b) { return Documenti(dm).CheckLockDocumento(tipo, id, b); });
        }
        return ok;
    }

    void Chiudi()
    {
        // A failed save leaves the page open with its rows in memory.
        if (TestoModificato) {
            if (!Salva())
                return;
            TableTesto->Primo();
        }
        // The row count before the check tells whether it added rows: 3 rows grown to 9 are saved,
        // while a later run that finds the linked rows leaves 9 and skips the save.
        const int prima = TableTesto->Righe();
        if (Edit->CheckPrestazioniCollegate(Id) && TableTesto->Righe() != prima && !Salva())
            return;
        Edit->ControlliTestoDoc();
        PaginaTesto = false;
        blocco_.Rilascia();
    }

private:
    int tipo_;
    TTabXForm **tabX_;
    TDataModuleCuravelF **dm_;
    // Tests false when the document's lock was not obtained, which ApriTesto turns into a
    // read-only page.
    BloccoRiga blocco_;
};

} // namespace curavel::test
