/*
 * Rewrites typed account codes in place as fixed-width ones. Both entry points cut the text with
 * Parti and pad the pieces with PaddaParte; NormConto then looks the result up in the chart and
 * masks what is missing, while NormContoEuro just joins the pieces.
 */
#include "patients/NormConForm.h"

#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Paradox.h"

namespace curavel {

TNormConForm::TNormConForm(QObject *owner, TTabXForm **rifTabX) : QObject(owner), RifTabX(rifTabX) {}

QString TNormConForm::PaddaParte(const QString &parte, int larghezza)
{
    QString p = parte;
    if (p.isEmpty())
        return p;
    // With width 3, "7" becomes "007" and "A7" becomes "A7_". A part longer than the width is not
    // cut here; Parti limits it beforehand.
    if (std::all_of(p.begin(), p.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        p = p.rightJustified(larghezza, QLatin1Char('0'));
    if (p.size() < larghezza)
        p = p.leftJustified(larghezza, QLatin1Char('_'));
    return p;
}

// With widths 2, 3 and 6, "1.20.5" gives "1", "20", "5", and "1..5" gives "1", "", "5". The list
// has one entry per width even for a short code, so callers can index it directly.
QStringList TNormConForm::Parti(const QString &codice, std::initializer_list<int> larghezze)
{
    QStringList parti;
    int i = 0;
    const auto separatore = [&](int k) {
        return k < codice.size() && (codice.at(k) == QLatin1Char(' ') || codice.at(k) == QLatin1Char('.'));
    };
    for (int larghezza : larghezze) {
        QString parte;
        while (parte.size() < larghezza && i < codice.size() && !separatore(i))
            parte += codice.at(i++);
        if (separatore(i))
            ++i;
        parti << parte;
    }
    return parti;
}

bool TNormConForm::NormConto(QString &codice, QString &descrizione)
{
    descrizione.clear();
    const QStringList p = Parti(codice, {2, 3, 6});
    QString mastro = PaddaParte(p[0], 2), conto = PaddaParte(p[1], 3), sotto = PaddaParte(p[2], 6);

    TabellaParadox pconti;
    try {
        pconti.Apri(PercorsoParadox((*RifTabX)->GetV(ChiaveContesto::ContabDir), "PCONTI", "PCONTI.DB"));
    } catch (const ParadoxError &) {
        MessageDlg("Errore durante la connessione all'archivio dei conti", TipoMsg::Error, mbOK);
        return false;
    }
    // "1.20.5" is sought as 01020000005. If that is missing, the result is 01020****** when 01020
    // exists, 01*** when only 01 does, and ** when not even 01 is there.
    if (pconti.FindKey({mastro + conto + sotto})) {
        switch (pconti.Valore("Tipo").toInt()) {
        case 3: descrizione = pconti.Testo("Descrizione"); break;
        case 2: sotto = QStringLiteral("******"); break;
        case 1:
            conto = QStringLiteral("***");
            sotto.clear();
            break;
        default: break;
        }
    } else if (!pconti.FindKey({mastro})) {
        mastro = QStringLiteral("**");
        conto.clear();
        sotto.clear();
    } else if (pconti.FindKey({mastro + conto})) {
        sotto = QStringLiteral("******");
    } else {
        conto = QStringLiteral("***");
        sotto.clear();
    }
    codice = mastro;
    if (!conto.isEmpty()) {
        codice += conto;
        if (!sotto.isEmpty())
            codice += sotto;
    }
    return true;
}

// "1.2..5" gives "0102": the empty third part ends the code and the 5 is dropped.
void TNormConForm::NormContoEuro(QString &codice)
{
    const std::initializer_list<int> larghezze{2, 2, 2, 3, 3, 3};
    const QStringList p = Parti(codice, larghezze);
    QString esito;
    int i = 0;
    for (int larghezza : larghezze) {
        if (p[i].isEmpty())
            break;
        esito += PaddaParte(p[i++], larghezza);
    }
    codice = esito;
}

} // namespace curavel
