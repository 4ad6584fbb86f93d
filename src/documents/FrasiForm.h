#pragma once
// The stock phrases (FRASI): short titled texts that the operator copies into
// the text rows of a document. Maintained modeless from its entry, and picked
// modally by the document form (SettaPerRicerca, then CodiceScelto after mrOk).
// Codes are the highest plus one.
#include <QStyledItemDelegate>

#include "foundation/FormRegistro.h"

class QPlainTextEdit;

namespace curavel {

// The list's cells, painted by the form: the window colour, black text 2
// pixels in from the cell's left and top, and the phrase's own text in place
// of a memo placeholder.
class TDelegatoFrasi : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text a cell shows.
    static QString Testo(const QModelIndex &indice);
    void paint(QPainter *p, const QStyleOptionViewItem &opzione, const QModelIndex &indice) const override;
};

class TFrasiForm : public TFormRegistro {
    Q_OBJECT
public:
    TFrasiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule);

    TRVMGrid *GridFrasi;
    // browse frame (the code is EditCodiceConsultazione)
    QLineEdit *EditTitolo1;
    QPlainTextEdit *MemoFrasi1;
    // edit frame (the code is EditCodiceEditazione)
    QLineEdit *EditTitolo2;
    QPlainTextEdit *MemoFrasi2;
    // search frame: the criteria, and the current phrase beside them
    QLineEdit *EditCodice3, *EditTitolo3, *EditFrase3;
    QLineEdit *EditCodiceCorrente3, *EditTitoloCorrente3;
    QPlainTextEdit *MemoFrasiCorrente3;

    // Picker mode: the search page; Ritorna ends with mrOk, Chiudi with mrCancel.
    void SettaPerRicerca();
    // After mrOk: the code of the phrase under the list's cursor.
    QString CodiceScelto() const { return CodiceRiga(); }

protected:
    void MostraRigaCorrente() override;
    void DopoApertura() override;

private:
    IBQuery *QueryFrasi;
    void criteri(QStringList &sql, QString &sommario);
};

// Starter of ShowFrasiFormX.
void AvviaFrasiForm(int utente, int finestra);

} // namespace curavel
