#pragma once
// A table a window edits directly in a grid with a save button: the window's
// side of that edit, which asks and tells through the dialogs service. Each
// routine takes the grid's data set and, where it keeps the cursor, a
// bookmark with a flag telling whether it is valid. The save button shows
// whether the data set holds changes not yet saved (its "Tag" 1 and the red
// glyph) or none (0, the green one). The statements are those of
// TabelleModificabili.h. The edit runs in a transaction of its own, which
// the data set is bound to (Transazione()): a save commits it retaining, so
// that the window's other lists on it stay open, and a reload starts it again.
#include <QString>
#include <memory>

class QAbstractButton;

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
class TransazionePropria;
class TTabXForm;

class ModificaInGriglia {
public:
    // The context names the user (the print) and the program's folder (the glyphs).
    // The edit's transaction is on `archivio`, the main archive by default.
    explicit ModificaInGriglia(TTabXForm *contesto, IBDatabase *archivio = nullptr);
    ~ModificaInGriglia();
    ModificaInGriglia(const ModificaInGriglia &) = delete;
    ModificaInGriglia &operator=(const ModificaInGriglia &) = delete;

    // The edit's transaction, which the grid's data set is bound to.
    IBTransaction *Transazione() const;

    // ---- the save button's glyphs
    QString FileVerde, FileRosso;
    void SetVerde(const QString &percorso) { FileVerde = percorso; }
    void SetRosso(const QString &percorso) { FileRosso = percorso; }

    // ---- generators and integer keys, on the data set's archive
    bool CheckGeneratore(IBQuery *dataSet, const QString &nome);
    bool CreaGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                        const QString &nome);
    bool SetGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                       const QString &nome, qint64 valore);
    void NuovoIntSuLast(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva);
    void NuovoIntSuMax(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                       const QString &tabella);
    // The new row stays unsaved: the button turns red.
    void NuovoIntSuGeneratore(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                              const QString &tabella, const QString &generatore);
    void NuovoIntSuGenSQL(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva,
                          const QString &tabella, const QString &generatore);

    // ---- the edit
    // Reloaded in a fresh transaction: what was not saved is dropped.
    void AggiornaTabella(IBQuery *dataSet, int bookmark, bool vaiAlBookmark);
    // The save: what the data set's transaction holds is committed; the button turns green.
    void ChiudiTransazione(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva);
    void ChiudiTransEAggiorna(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva);
    void Annulla(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva);
    bool Elimina(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva);
    void Azzera(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva, const QString &tabella);
    void Chiudi(IBQuery *dataSet, QAbstractButton *salva);
    void AggiornamentoDaPulsante(IBQuery *dataSet, int &bookmark, bool &bookmarkValido, QAbstractButton *salva);
    // The row lock taken before an edit; false, told, when another user holds the row.
    bool EventoBeforeEditDataSet(IBQuery *dataSet, QAbstractButton *salva, const QString &tabella);

    // ---- printing the data set through the report library
    void LanciaStampaConDll(const QString &titolo, const QString &nomeReport, IBQuery *dataSet);

private:
    void impostaTasto(QAbstractButton *salva, bool rosso);
    // The edit's transaction, which the data set must be bound to.
    TransazionePropria *edit(IBQuery *dataSet) const;
    TTabXForm *contesto_;
    std::unique_ptr<TransazionePropria> edit_;
};

} // namespace curavel
