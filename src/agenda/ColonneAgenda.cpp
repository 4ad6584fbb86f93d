/*
 * Lays out the columns of the agenda's grids and carries each user's widths from one session to
 * the next. The two layout functions match the model's field names in upper case and set titles,
 * hidden columns and default widths. LarghezzeColonne keeps one width buffer per page and a copy
 * of what storage is known to hold: Leggi fills them, Conserva takes widths off a grid, Ripristina
 * puts them back, Salva writes the differences. Call Ripristina after ImpostaColonneRighe, whose
 * default widths would otherwise replace the restored ones.
 */
#include "agenda/ColonneAgenda.h"

#include <QFontMetrics>
#include <QTableView>

#include "agenda/ModelloAgenda.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The widths are those of the system's own font: a wider font still shows a
// whole date and time.
int larghezzaMinima(const QTableView *g, const QString &campo, int larghezza)
{
    // The result never falls below larghezza: if "00:00" measures 38 pixels, ORA asked at 40 gets
    // max(40, 38 + 8) = 46. campo must already be in upper case.
    const QFontMetrics fm(g->font());
    if (campo == "ORA")
        return std::max(larghezza, fm.horizontalAdvance("00:00") + 8);
    if (campo == "DATA")
        return std::max(larghezza, fm.horizontalAdvance("00/00/0000") + 8);
    return larghezza;
}

const QString PrefissoDimCol = QStringLiteral("DIM_COL_");

QString chiaveColonna(TModelloAgenda *m, int colonna, bool pagina2)
{
    // Field "Ora" on page 2 gives DIM_COL_ORA_T. Leggi picks the buffer by the "_D" ending, so the
    // suffixes must change in both places together.
    return PrefissoDimCol + m->NomeCampo(colonna).toUpper() + (pagina2 ? QStringLiteral("_T") : QStringLiteral("_D"));
}

} // namespace

void ImpostaColonneSchede(QTableView *g, TModelloAgenda *m)
{
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString n = m->NomeCampo(c).toUpper();
        if (n == "DATA") {
            m->ImpostaTitolo(c, "Data");
            g->setColumnHidden(c, false);
            g->setColumnWidth(c, larghezzaMinima(g, n, 74));
        } else if (n == "CODICEPROFESSIONISTA") {
            m->ImpostaTitolo(c, "Profess.");
            g->setColumnHidden(c, false);
            g->setColumnWidth(c, 74);
        } else {
            // Fields not named above stay hidden, so a column added to the query does not appear
            // here by itself.
            g->setColumnHidden(c, true);
        }
    }
}

void ImpostaColonneRighe(QTableView *g, TModelloAgenda *m, bool pagina2, bool note1, bool telefonoDecodificato)
{
    struct Colonna {
        const char *campo, *titolo;
        int larghezza;
    };
    // Names must be in upper case to match. A width of 0, as for INF, means that only the title is
    // set.
    static const Colonna colonne[] = {
        {"DATA", "Data", 74},
        {"CODICEPROFESSIONISTA", "Profess.", 74},
        {"ORA", "Ora", 40},
        {"STANZA", "St.", 20},
        {"PROGRESSIVO", "Pr", 20},
        {"OPERATORE", "Op.", 25},
        {"CODICEPRESTAZIONE", "Prestaz.", 70},
        {"TIPOPRESTAZIONE", "PC.", 25},
        {"CODICECLIENTE", "Cliente", 70},
        {"DATIINCOMPLETI", "I.", 15},
        {"COGNOMENOME", "Cognome Nome", 250},
        {"NOTE", "Note", 200},
        {"NOTE1", "Note 1", 200},
        {"TEL", "Tel.", 250},
        {"INF", "Inf", 0},
    };
    const QStringList nascosti1 = {"COLORE",    "IDAGENDA",          "CODICESTANZA", "COLOREST", "DATAULTIMAMODIFICA",
                                   "CODCOLORE", "CODICECOLLEGAMENTO"};
    const QStringList nascosti2 = {"COLORE", "STATUS", "CODICESTANZA", "ID", "CODCOLLPROF", "COLOREST", "CODCOLORE"};
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString n = m->NomeCampo(c).toUpper();
        // A field in neither the hidden list nor the table is shown, but gets no title or width
        // here.
        bool visibile = !(pagina2 ? nascosti2 : nascosti1).contains(n);
        if (n == "NOTE1" && !note1)
            visibile = false;
        g->setColumnHidden(c, !visibile);
        for (const Colonna &col : colonne) {
            if (n != QLatin1String(col.campo))
                continue;
            QString titolo = QString::fromUtf8(col.titolo);
            if (n == "TEL" && telefonoDecodificato)
                titolo = "Tel.-Info";
            m->ImpostaTitolo(c, titolo);
            if (col.larghezza > 0 && visibile)
                g->setColumnWidth(c, larghezzaMinima(g, n, col.larghezza));
        }
    }
}

void LarghezzeColonne::Leggi(TTabXForm *tx)
{
    dettagli_.clear();
    tuttiApp_.clear();
    for (const auto &[nome, testo] : tx->ValoriTabXConPrefisso(PrefissoDimCol)) {
        // a width this window did not write is no width
        const std::optional<qint64> dim = FormatiLibreria().StrToInt(testo.trimmed());
        // A dropped entry is also absent from lette_, so a width kept later for that column counts
        // as changed and replaces it. "120" is taken; "0" and "40000" are skipped.
        if (!dim || *dim <= 0 || *dim > 32767)
            continue;
        (nome.endsWith(QLatin1String("_D")) ? dettagli_ : tuttiApp_)[nome] = int(*dim);
    }
    // The two buffers share no key, since one holds only keys ending in "_D" and the other none,
    // so the merge loses nothing.
    lette_ = dettagli_;
    for (auto it = tuttiApp_.cbegin(); it != tuttiApp_.cend(); ++it)
        lette_[it.key()] = it.value();
}

void LarghezzeColonne::Salva(TTabXForm *tx)
{
    for (const QMap<QString, int> *buffer : {&dettagli_, &tuttiApp_})
        for (auto it = buffer->cbegin(); it != buffer->cend(); ++it) {
            // a width that did not change is already there
            const auto letta = lette_.constFind(it.key());
            if (letta != lette_.cend() && letta.value() == it.value())
                continue;
            // The copy is updated only when the write succeeds; a failed width still differs and
            // is tried again at the next Salva.
            if (tx->SettaValoreTabX(it.key(), QString::number(it.value()), true))
                lette_[it.key()] = it.value();
        }
}

void LarghezzeColonne::ConservaColonna(QTableView *g, TModelloAgenda *m, bool pagina2, int colonna)
{
    // a hidden column has no width to tell
    if (colonna < 0 || colonna >= m->columnCount() || g->isColumnHidden(colonna))
        return;
    const int larghezza = g->columnWidth(colonna);
    if (larghezza > 0)
        (pagina2 ? tuttiApp_ : dettagli_)[chiaveColonna(m, colonna, pagina2)] = larghezza;
}

void LarghezzeColonne::Conserva(QTableView *g, TModelloAgenda *m, bool pagina2)
{
    // A closed list leaves the buffer as it was, so the widths kept earlier survive.
    if (!m || !m->Query() || !m->Query()->Active())
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        ConservaColonna(g, m, pagina2, c);
}

void LarghezzeColonne::Ripristina(QTableView *g, TModelloAgenda *m, bool pagina2) const
{
    const QMap<QString, int> &buffer = pagina2 ? tuttiApp_ : dettagli_;
    for (int c = 0; c < m->columnCount(); ++c) {
        const auto it = buffer.constFind(chiaveColonna(m, c, pagina2));
        // With no width kept, the column stays as the layout left it.
        if (it == buffer.cend())
            continue;
        if (g->isColumnHidden(c))
            m->ImpostaLarghezzaNascosta(c, it.value()); // shown again at this width
        else
            g->setColumnWidth(c, it.value());
    }
}

} // namespace curavel
