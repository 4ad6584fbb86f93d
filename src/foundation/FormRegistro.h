#pragma once
// The registry form: one window over one table of codes (colours, agenda
// profiles, professionals, services, rooms, ...), built once here and
// configured by each registry with its table, key, new-code rule, fields and
// checks.
//
// Layout: page 0 holds the browse frame (read-only view of the current row)
// or, while inserting or editing, the edit frame; page 1 "Ricerche" holds the
// search frame; one TRVMGrid moves between the two pages; a bottom bar shows
// the active search. States, key row and lock follow ProtocolloEditazione.
//
// Every value travels as a bound parameter; the search criteria, which the
// grid runs again as text, are written as literals (LetteraleSQL).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "foundation/CriteriRicerca.h"
#include "foundation/FormCuravel.h"
#include "foundation/ListaRegistro.h"
#include "foundation/MessaggiEditazione.h"
#include "foundation/ProtocolloEditazione.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TransazionePropria;
class TRVMGrid;

// One column of the edit frame: how the frame empties it for a new row, fills
// it from the current row of the list and gives the value to write (a null
// QVariant writes NULL).
struct CampoRegistro {
    QString Colonna;
    std::function<void()> Svuota;
    std::function<void(IBQuery *riga)> Mostra;
    std::function<QVariant()> Valore;
};

// The usual kinds of field. A typed text is stored with its apostrophes as
// "´" and an empty one as NULL; a whole number empty as NULL (its check is
// the kit's ControlloNumero); a list's chosen text, NULL when the first
// (empty) entry or none is chosen; a check box as "1" or "0".
CampoRegistro CampoTesto(QLineEdit *campo, const QString &colonna);
CampoRegistro CampoIntero(QLineEdit *campo, const QString &colonna);
CampoRegistro CampoElenco(QComboBox *campo, const QString &colonna);
CampoRegistro CampoSpunta(QCheckBox *campo, const QString &colonna);
// A decimal with the library's comma, read and bound as an exact Importo; empty as NULL (its check is ControlloNumero).
CampoRegistro CampoDecimale(QLineEdit *campo, const QString &colonna);

// In a decimal field a typed "." becomes the decimal comma (a pasted text is left as it is).
void VirgolaDecimale(QLineEdit *campo);
// A check of a save: true lets the save go on. It shows its own message. A
// typed number's is the kit's ControlloNumero.
using ControlloRegistro = std::function<bool()>;

struct ConfigurazioneRegistro {
    QString Titolo;  // caption before " - Utente: "
    QString Tabella; // "COLORI"
    // The archive of the table, with its default transaction (null: the main
    // archive); window position and grid layout stay in the main archive.
    IBDatabase *Archivio = nullptr;
    QString ColonnaChiave = QStringLiteral("CODICE");
    int SituazioneForm = 0, SituazioneGriglia = 0;

    // New code. Typed: an input box with this title and prompt; empty and
    // over-long codes and codes in use are refused with these messages.
    // Computed: CalcolaCodice gives it (empty: nothing is inserted).
    QString TitoloNuovo;
    QString PromptNuovo = QStringLiteral("Inserisci codice");
    int LunghezzaCodice = 10;
    QString AvvisoLunghezza;
    QString AvvisoCodiceInUso = QStringLiteral("Attenzione: il codice inserito è già in uso");
    std::function<QString()> CalcolaCodice;
    // Typed: the text the input box proposes (empty when not given).
    std::function<QString()> PropostaCodice;
    // Typed: the registry's own dialog in place of the input box, with its own
    // checks; false when the operator gave up (nothing is inserted).
    std::function<bool(QString &codice)> ChiediCodice;
    // Typed: every apostrophe of the code is stored as "´".
    bool CodiceConAcuto = false;
    // Typed: a code still carried by other tables is refused as in use too.
    std::function<bool(const QString &codice)> CodiceOccupato;
    // Typed: a code in use is shown in the list (refreshed) before the warning.
    bool MostraCodiceInUso = false;
    // The key row's other columns, as constant SQL expressions ("'0'", "'NOW'").
    std::vector<std::pair<QString, QString>> ValoriRigaChiave;
    // ... and as values, bound (the user, the company).
    std::vector<std::pair<QString, QVariant>> ParametriRigaChiave;
    QString ErroreInserimento = MessaggiEditazione::ErroreInserimento;

    // The data module's existence check (a fresh snapshot) and row lock of the table.
    std::function<bool(const QString &codice)> Esiste;
    std::function<Esito(const QString &codice, bool blocca)> Lock;
    // Edit X first checks that the row still exists, with this warning (empty: no check).
    QString AvvisoEditSparito;

    std::vector<CampoRegistro> Campi;
    std::vector<ControlloRegistro> Controlli; // before a save
    // Constant assignments the save adds to its UPDATE ("DATAULTIMOAGGIORNAMENTO='NOW'").
    QStringList AssegnazioniFisse;
    // Writes that go with the save, in its transaction and before its UPDATE, so
    // that one commit keeps both; false (after its own message) saves nothing.
    std::function<bool(IBQuery *q)> ScritturaCollegata;
    std::vector<std::function<bool(const QString &codice)>> ControlliEliminazione; // before a deletion
    // Rows of other tables that go with the row: deleted in the deletion's
    // transaction, before it, so that one commit removes both.
    std::function<void(IBQuery *q, const QString &codice)> CancellazioneCollegata;

    // Search criteria: one "AND(" line each, and the summary shown in the bar.
    std::function<void(QStringList &sql, QString &sommario)> CriteriRicerca;
    std::function<void()> AnnullaCriteri;

    bool PulsanteAggiorna = false; // the refresh button of the browse frame
    bool SenzaRicerche = false;    // no "Ricerche" page
};

class TFormRegistro : public TFormCuravel {
    Q_OBJECT
public:
    static const QString AvvisoChiusura;

    TFormRegistro(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &nome);
    ~TFormRegistro() override;

    // ---- the list's grid, on page 0 or 1
    TRVMGrid *Griglia() const { return griglia_; }

    StatoEdit StatoEditazione() const { return protocollo_.Stato(); }
    QString CodiceCorrente() const { return protocollo_.Codice(); }
    bool ModalitaRitorno() const { return modalitaRitorno_; }
    bool SelezioneAttiva() const { return selezioneAttiva_; }

    // ---- commands (the buttons run them)
    void Nuovo();
    void EditX();
    bool Memorizzazione();
    void Annulla();
    void Elimina();
    void Ricerche();
    void AttivaSelezione();
    void AnnullaSelezione();
    void Ritorna();
    void ChiudiRicerche();
    void Aggiorna();

    void SettaggioInterfaccia(StatoEdit stato);
    void CambiaPagina(int pagina);
    // Reopens the list (rebuilding its statement unless the grid runs a search).
    void ApriLista();
    // Puts the list on the first row whose column equals the value exactly; false when none.
    bool Localizza(const QString &colonna, const QVariant &valore);
    // The current row's key; empty on an empty list.
    QString CodiceRiga() const;
    bool ListaVuota() const;

    // Picker mode: Ritorna ends the window with mrOk, the Chiudi buttons with mrCancel.
    void ImpostaModalitaRitorno(bool attiva) { modalitaRitorno_ = attiva; }

protected:
    // Checks, in a snapshot of their own: the window's, which it restarts.
    TransazionePropria *Transazione2() const { return transazione2_; }
    // ---- what a registry builds on: the frames, the grids of fields it
    // fills (two columns, caption and field), the browse frame's row of
    // buttons, the pages and the buttons of the commands
    QWidget *FrameConsultazione() const { return frameConsultazione_; }
    QWidget *FrameEditazione() const { return frameEditazione_; }
    QWidget *FrameRicerche() const { return frameRicerche_; }
    QGridLayout *CampiConsultazione() const { return campiConsultazione_; }
    QGridLayout *CampiEditazione() const { return campiEditazione_; }
    QGridLayout *CampiRicerche() const { return campiRicerche_; }
    QHBoxLayout *PulsantiConsultazione() const { return pulsantiConsultazione_; } // a registry may add buttons
    QLineEdit *EditCodiceEditazione() const { return editCodiceEditazione_; }
    // 0 browse, 1 "Ricerche"; a registry may add pages of its own.
    QStackedWidget *Notebook() const { return notebook_; }
    // Whether page 0 shows the edit frame (inserting or editing) rather than the browse frame.
    bool FrameEditazioneAperto() const;
    enum class Tasto {
        Nuovo,
        Edit,
        Elimina,
        Ricerche,
        Chiudi,
        Aggiorna,
        Memorizza,
        Annulla,
        AttivaSelez,
        AnnullaSelez,
        Ritorna,
        ChiudiRicerche
    };
    // A command's button: a registry may hide it, name it anew or run its own command on it.
    QPushButton *PulsanteRegistro(Tasto tasto) const;

    // A read-only field of the browse or search frame, filled from the current row.
    QLineEdit *CampoRiga(QWidget *frame, QGridLayout *griglia, const QString &etichetta, const QString &nome,
                         const QString &colonna);
    // A typed text of the edit frame with its caption button, written as CampoTesto.
    QLineEdit *CampoTestoEditazione(const QString &etichetta, const QString &nome, const QString &colonna, int massimo);
    // A search criterion: Enter in it runs Attiva Selez.
    QLineEdit *CampoCriterio(const QString &etichetta, const QString &nome, int massimo);
    // A date criterion: the completing date edit.
    QLineEdit *CriterioData(const QString &etichetta, const QString &nome);
    void CriterioConInvio(QWidget *campo);
    // A row of the grid layout: caption (a button that focuses the field) and field.
    void AggiungiRiga(QGridLayout *griglia, QWidget *didascalia, QWidget *campo);
    // The main field of a record (a long text) under the browse or edit frame's
    // scrolling fields, always in view, growing with the window more than they do; with
    // SpazioCampi the frames above the grid take that many parts of the height
    // to the grid's one.
    void CampoPrincipale(QWidget *frame, QWidget *didascalia, QWidget *campo);
    void SpazioCampi(int parti);

    // The list, in a read-committed transaction of its own: each opening
    // shows what is committed then; its current row is what the frames show.
    IBQuery *QueryLista() const { return lista_->Query(); }
    // Writes, in the window's own transaction (never the context's, which may
    // be a caller's), begun again by Aggiorna.
    IBQuery *QueryAux1() const { return queryAux1_; }

    // Binds the grid, opens the list on page 0, restores the position.
    void Configura(ConfigurazioneRegistro configurazione);
    const ConfigurazioneRegistro &Configurazione() const { return cfg_; }

    // The current row changed (or the list reopened): the frames show it.
    virtual void MostraRigaCorrente();
    // After the list opened: titles, widths.
    virtual void DopoApertura() {}
    // After the edit frame was emptied (inserting) or filled (editing).
    virtual void DopoSettaggio(StatoEdit) {}
    // After a page change has set the buttons (a registry may disable more).
    virtual void DopoCambioPagina(int) {}
    // After a successful save or Annulla, back in browse.
    virtual void FineEditazione() {}
    // The grid's titles, and widths where given (0 keeps the width), by column name.
    struct ColonnaRegistro {
        const char *campo, *titolo;
        int larghezza = 0;
    };
    void TitoliColonne(std::initializer_list<ColonnaRegistro> colonne);
    // The highest numeric key plus one, read in a fresh snapshot ("1" for an
    // empty table), for registries whose codes are computed at Nuovo.
    QString MassimoPiuUno();
    // Whether the table holds the key, read in a fresh snapshot of Transazione2
    // (the registry's existence check when the data module has none).
    bool RigaPresente(const QString &codice);
    // Ends a modal window with its result, storing layout and position first.
    void ChiudiConEsito(int esito) { chiudiConEsito(esito); }

    bool PuoChiudere() override;
    bool AbbandonaModifiche() override;
    int SituazioneForm() const override { return cfg_.SituazioneForm; }
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLineEdit *criterio(const QString &etichetta, QLineEdit *e);
    enum class EsitoScrittura { Scritta, Fallita, Sparita, Rinunciata, Conflitto };
    // ricrea: the key row, gone with a failed first save, is written again in
    // the UPDATE's transaction.
    EsitoScrittura scriviRiga(const QString &codice, bool ricrea);
    void chiudiConEsito(int esito);
    void salvaAspetto();
    void esegui(IBQuery *q, const QString &sql, const QString &codice);

    IBQuery *queryAux1_;
    IBQuery *queryAux2_; // checks, on transazione2_
    TransazionePropria *transazione2_;
    TransazionePropria *scritture_;
    TRVMGrid *griglia_;
    std::unique_ptr<ListaRegistro> lista_;
    QStackedWidget *notebook_;     // 0 browse, 1 "Ricerche"
    QStackedWidget *notebookEdit_; // 0 browse frame, 1 edit frame
    QWidget *frameConsultazione_, *frameEditazione_, *frameRicerche_;
    QGridLayout *campiConsultazione_, *campiEditazione_, *campiRicerche_;
    QHBoxLayout *pulsantiConsultazione_;
    QLineEdit *editCodiceEditazione_;
    QWidget *panelSelezione_;
    QLineEdit *editSelezione_;
    QPushButton *buttonNuovo_, *buttonEdit_, *buttonElimina_, *buttonRicerche_, *buttonChiudi_, *buttonAggiorna_;
    QPushButton *buttonMemorizza_, *buttonAnnulla_;
    QPushButton *buttonAttivaSelez_, *buttonAnnullaSelez_, *buttonRitorna_, *buttonChiudiRicerche_;
    ConfigurazioneRegistro cfg_;
    ProtocolloEditazione protocollo_;
    bool modalitaRitorno_ = false;
    bool selezioneAttiva_ = false;
    QWidget *paginaConsultazione_, *paginaRicerche_;
    QVBoxLayout *postoGrigliaConsultazione_, *postoGrigliaRicerche_;
    struct CampoDiRiga {
        QLineEdit *campo;
        QString colonna;
    };
    std::vector<CampoDiRiga> campiRiga_;
};

} // namespace curavel
