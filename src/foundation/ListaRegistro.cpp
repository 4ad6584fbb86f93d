/*
 * Ties a window's query, its transaction and the data grid into one list. Configura hands the grid
 * handlers that build the statement before an opening and save the layout before a closing; both
 * stand aside while the grid searches. Openings and positionings end by calling MostraRiga, so the
 * window's frames follow the current row. The query counts its rows from 1 and the positioning
 * from 0, hence the shifts by one.
 */
#include "foundation/ListaRegistro.h"

#include <QDebug>

#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel {

// The query is built with `transazione_`, so that member must stay declared before `query_`:
// members are initialised in the order of their declaration.
ListaRegistro::ListaRegistro(QObject *finestra, TRVMGrid *griglia, IBDatabase *db)
    : griglia_(griglia), transazione_(TransazioneLista(finestra, db)), query_(new IBQuery(finestra, db, transazione_))
{
}

void ListaRegistro::Lascia()
{
    // Once the model has let go of this query, a further call, such as the destructor's, ends
    // here.
    if (griglia_->Modello()->Query() != query_)
        return;
    // the main archive may be gone already, and a failure here would end the program
    griglia_->SetDatabaseImpostazioni(nullptr);
    griglia_->Modello()->SetQuery(nullptr);
}

void ListaRegistro::Configura(TTabXForm *contesto, Impostazioni impostazioni)
{
    // Stored first, since the handlers below read it through `this` whenever the grid calls them.
    // Prepara must be set, as it is called unchecked; MostraRiga may be empty.
    impostazioni_ = std::move(impostazioni);
    TRVMGrid *g = griglia_;
    g->CodiceProgetto = impostazioni_.CodiceProgetto;
    g->Situazione = impostazioni_.Situazione;
    g->Utente = contesto->GetNumUser();
    g->NomeTabella = impostazioni_.Tabella;
    g->TabellaPiccola = true;
    g->DirectoryBin = contesto->GetV(ChiaveContesto::BinDir);
    g->NomeDitta = contesto->Ditta();
    g->AbilitaRicerca = true;
    g->BeforeOpen = [this] {
        if (RicercaInCorso())
            return;
        // The statement is rebuilt first and then copied as the grid's starting one; the other
        // order would leave the grid the previous opening's.
        impostazioni_.Prepara(*query_);
        griglia_->SQLIniziale = query_->SQL;
    };
    g->BeforeClose = [this] {
        if (!RicercaInCorso() && query_->Active() && !griglia_->RipristinoInCorso())
            griglia_->SalvaAspettoGriglia();
    };
    // The grid's Tag is the search flag that RicercaInCorso reads: using it for anything else
    // would stop the rebuilding or the saving of the layout.
    g->OnInizioRicerca = [this] { griglia_->Tag = 1; };
    g->OnFineRicerca = [this] { griglia_->Tag = 0; };
    g->SetSorgenteDati(query_);
}

void ListaRegistro::SuArchivio(IBDatabase *archivio, IBDatabase *principale)
{
    transazione_->SetDefaultDatabase(archivio);
    query_->SetDatabase(archivio);
    query_->SetTransaction(transazione_);
    griglia_->SetDatabaseImpostazioni(principale);
}

bool ListaRegistro::RicercaInCorso() const { return griglia_->Tag == 1; }

void ListaRegistro::Apri()
{
    griglia_->Chiudi();
    if (query_->Database()->Connected()) {
        transazione_->Assicura();
        griglia_->Apri();
    }
    // Called even when the archive is not connected and the list stays closed, so that the frames
    // do not keep showing an old row.
    if (impostazioni_.MostraRiga)
        impostazioni_.MostraRiga();
}

void ListaRegistro::Riapri()
{
    // The grid is closed before its transaction is restarted, so the restart does not happen under
    // an open list.
    griglia_->Chiudi();
    RiavviaTransazione(transazione_);
    Apri();
}

// Active is tested first: a closed query counts as empty and is not asked for its rows.
bool ListaRegistro::Vuota() const { return !query_->Active() || query_->IsEmpty(); }

QString ListaRegistro::Valore(const QString &colonna) const
{
    if (Vuota() || query_->Eof() || query_->IndiceCampo(colonna) < 0)
        return {};
    return query_->FieldByName(colonna).AsString();
}

bool ListaRegistro::Localizza(const QString &colonna, const QVariant &valore)
{
    if (Vuota() || valore.toString().isEmpty())
        return false;
    const bool trovata = griglia_->PosizionaSuChiave(colonna, valore);
    // the frames follow the row current now, the one found or the one kept
    if (!Vuota())
        PosizionaRiga(query_->RecNo() - 1);
    return trovata;
}

// To be called before the deletion, while the row is still current. At RecNo 3 of 3, row 3 gives
// no valid value and the key of row 1 is returned.
QVariant ListaRegistro::ChiaveSeguente(const QString &colonna)
{
    if (Vuota() || query_->Eof())
        return {};
    const int campo = query_->IndiceCampo(colonna);
    const int riga = query_->RecNo() - 1;
    const QVariant seguente = query_->ValoreRiga(riga + 1, campo);
    return seguente.isValid() ? seguente : query_->ValoreRiga(riga - 1, campo);
}

bool ListaRegistro::PosizionaRiga(int riga)
{
    // The qualified name is needed: inside the class, the plain one would find this method and not
    // the free function.
    if (!curavel::PosizionaRiga(griglia_, riga))
        return false;
    if (impostazioni_.MostraRiga)
        impostazioni_.MostraRiga();
    return true;
}

void ListaRegistro::SalvaAspetto(const QString &finestra)
{
    if (RicercaInCorso() || !query_->Active())
        return;
    try {
        griglia_->SalvaAspettoGriglia();
    } catch (const IBError &e) {
        // the window still closes when its layout cannot be stored
        qWarning().noquote() << "Aspetto della griglia della finestra" << finestra << "non salvato:" << e.Messaggio();
    }
}

} // namespace curavel
