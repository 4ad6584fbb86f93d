#pragma once
// Account codes of the accounting program's chart (PCONTI) as the operator
// types them, made the chart's own: ledger, account and sub-account of 2, 3
// and 6 characters, digits zero-padded, other parts "_"-padded, and a part
// the chart lacks shown as asterisks. A service object, never shown.
#include <QObject>
#include <QString>

namespace curavel {

class TTabXForm;

class TNormConForm : public QObject {
    Q_OBJECT
public:
    TNormConForm(QObject *owner, TTabXForm **rifTabX);
    TTabXForm **RifTabX;

    // The code normalised against the chart, with the description of a
    // sub-account; false (code unchanged) when the chart cannot be opened,
    // after the message.
    bool NormConto(QString &codice, QString &descrizione);
    // Six parts of 2, 2, 2, 3, 3 and 3 characters, up to the first empty one; no table read.
    void NormContoEuro(QString &codice);

    // A part of a code padded to its width: only digits are zero-padded on the
    // left, then a shorter part is "_"-padded on the right; empty stays empty.
    static QString PaddaParte(const QString &parte, int larghezza);
    // The parts of a typed code, each up to its width and ended by a blank or
    // a "." (one separator skipped); what follows the last part is ignored.
    static QStringList Parti(const QString &codice, std::initializer_list<int> larghezze);
};

} // namespace curavel
