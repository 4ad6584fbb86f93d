#pragma once
// The decodings of a document header's codes that its frames show: client,
// professional, and the service of that professional's price list. Codes as
// typed (stored with "´"); the values come back in the columns' order, none
// when nothing matches.
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <functional>

namespace curavel {

class IBQuery;

// A document's field shown by a frame as the current row changes: set only when
// its text differs, since setting the same text again lays the line out and
// repaints it for nothing, once per field at every row moved.
inline void MostraTesto(QLineEdit *campo, const QString &testo)
{
    if (campo->text() != testo)
        campo->setText(testo);
}

// RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF
QStringList DecodificaCliente(IBQuery *q, const QString &codice);
// RAGSOC, TITOLO, ISCROM, SPECIALITA
QStringList DecodificaProfessionista(IBQuery *q, const QString &codice);
// DESCRIZIONE1, DESCRIZIONE2
QStringList DecodificaPrestazione(IBQuery *q, const QString &professionista, const QString &prestazione);

// The browse and edit frames of a document, and of a stamp preset, decode
// alike into fields of their own kind (labels or read-only edits): the typed
// code's timer stopped, the fields filled when a row of decod (the frame's
// decoding query) matches, as they are otherwise.
template <class Frame>
void MostraProfessionista(Frame &f, IBQuery *decod)
{
    f.TimerProfessionista->stop();
    const QString codice = f.EditCodiceProfessionista->text();
    if (codice.isEmpty())
        return;
    const QStringList v = DecodificaProfessionista(decod, codice);
    if (!v.isEmpty()) {
        f.StaticRagSocP->setText(v[0]);
        f.StaticTitoloP->setText(v[1]);
        f.StaticIscrOMP->setText(v[2]);
        f.StaticSpecialitaP->setText(v[3]);
    }
}

template <class Frame>
void MostraPrestazione(Frame &f, IBQuery *decod)
{
    f.TimerPrestazione->stop();
    const QString professionista = f.EditCodiceProfessionista->text();
    const QString prestazione = f.EditCodicePrestazione->text();
    if (professionista.isEmpty() || prestazione.isEmpty())
        return;
    const QStringList v = DecodificaPrestazione(decod, professionista, prestazione);
    if (!v.isEmpty()) {
        f.StaticDescrPrestaz1->setText(v[0]);
        f.StaticDescrPrestaz2->setText(v[1]);
    }
}

// The stamp preset's doctor 1..n; its name field was cleared as the code changed.
template <class Frame>
void MostraMedico(Frame &f, int medico)
{
    const int j = medico - 1;
    f.TimerMedico[j]->stop();
    if (f.EditMedico[j]->text().isEmpty())
        return;
    QString ragSoc;
    if (f.DecodificaProfess(f.EditMedico[j]->text(), ragSoc))
        f.StaticMedico[j]->setText(ragSoc);
}

// The stamp preset's fields from its row, read column by column through
// valore (empty texts where there is no row).
template <class Frame>
void MostraPresetTimbri(Frame &f, const std::function<QString(const QString &)> &valore)
{
    const auto n = [](int i) { return QString::number(i); };
    f.EditCodice->setText(valore(QStringLiteral("CODICE")));
    f.EditTitolo->setText(valore(QStringLiteral("TITOLO")));
    for (int j = 0; j < Frame::NumeroMedici; ++j) {
        f.EditMedico[j]->setText(valore("MEDICO" + n(j + 1)));
        f.CheckTimbro[j]->setChecked(valore("TIMBRO" + n(j + 1)) == QLatin1String("1"));
    }
    for (int i = 0; i < Frame::NumeroRighe; ++i) {
        const QString r = n(i + 1);
        f.EditPrestazione[i]->setText(valore("PRESTAZIONE" + r));
        f.EditQtP[i]->setText(valore("QTP" + r));
        for (int j = 0; j < Frame::NumeroMedici; ++j)
            f.EditPercP[i][j]->setText(valore("PERCP" + r + "M" + n(j + 1)));
        f.EditPrezzoP[i]->setText(valore("PREZZOP" + r));
        f.EditPercIvaP[i]->setText(valore("PERCIVAP" + r));
    }
}

} // namespace curavel
