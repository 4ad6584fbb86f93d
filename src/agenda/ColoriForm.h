#pragma once
// The colour codes of the practice (COLORI): a one-character code (upper and
// lower case are two codes), the colour painted and a description. A registry
// window of its own, and the picker of the agenda, the weekly templates and
// the settings: positioned with SettaPerRicerca on the code they hold, it
// answers mrOk with the chosen row current in QueryColori.
#include <QStyledItemDelegate>

#include "foundation/ColoriArchivio.h"
#include "foundation/FormRegistro.h"

class QComboBox;
class QFrame;

namespace curavel {

class TModelloQuery;

// The sixteen named colours the codes use: the name of a colour value, empty
// for any other value.
QString NomeColore(int valore);

// The grid's cells: every cell of a row painted in the row's colour, black
// text, the colour's name in the COLORE column.
class TDelegatoColori : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString Testo(const QModelIndex &indice) const;
    // Invalid when the row has no readable colour (the window colour).
    QColor Sfondo(const QModelIndex &indice) const;

protected:
    void initStyleOption(QStyleOptionViewItem *opzione, const QModelIndex &indice) const override;
};

class TColoriForm : public TFormRegistro {
    Q_OBJECT
public:
    TColoriForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    // Picker mode: the search page, the list on the code (exact match) when it is not empty.
    void SettaPerRicerca(const QString &codice);
    // The code of the list's current row: the colour picked.
    QString CodiceScelto() const;

    TRVMGrid *GridColori;
    TModelloQuery *SourceColori;
    TDelegatoColori *DelegatoColori;
    // browse frame
    QLineEdit *EditDecodColore1, *EditDescrizione1;
    QFrame *PanelColore1;
    // edit frame
    QComboBox *ComboDecodColore2;
    QFrame *PanelColore2;
    QLineEdit *EditDescrizione2;
    // search frame
    QLineEdit *EditCodiceRic, *EditDescrizioneRic;
    QComboBox *ComboDecodColoreRic;
    QLineEdit *EditCodiceRicCorr, *EditDecodColoreRicCorr, *EditDescrizioneRicCorr;
    QFrame *PanelColoreRic;

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;
    void DopoSettaggio(StatoEdit stato) override;

private:
    IBQuery *QueryColori; // the list
};

// Starter of ShowColoriFormX.
void AvviaColoriForm(int utente, int finestra);

} // namespace curavel
