/*
 * Settings, cell values and cell painting for the agenda's grids. Leggi fills the switches and
 * colours, and TModelloAgenda consults them by reference as it answers data, choosing a text or a
 * background from the column's field and from other fields of the same row; what it does not
 * decide falls through to TModelloQuery. TDelegatoAgenda paints the result: initStyleOption pulls
 * the text and colours out of the model, and a plain cell goes through TestoCella, where Disponi
 * must succeed before Disegna may use the layout. Other cells go back to QStyledItemDelegate.
 */
#include "agenda/ModelloAgenda.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTime>
#include <QtMath>
#include <limits>

#include "agenda/SegniAgenda.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The system's window colour: a colour setting missing paints as the grid's own.
constexpr int clWindow = int(0xFF000005);

// A colour setting: a decimal colour value; missing or unreadable gives the default.
int coloreImpostazione(TTabXForm *tx, Chiave chiave, int predefinito)
{
    // Only an empty optional takes the default; a 0 that was read stays 0.
    return Impostazione::Intero(tx, chiave).value_or(predefinito);
}

// Whether the short road may paint the cell as the style would: text alone,
// left to right, through a style that draws a cell as Qt's common style does
// (a style sheet's or a platform theme's cells go their own way).
bool cellaSemplice(const QStyleOptionViewItem &o, const QStyle *stile)
{
    using F = QStyleOptionViewItem;
    if ((o.features & (F::HasCheckIndicator | F::HasDecoration)) ||
        (o.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || o.direction != Qt::LeftToRight ||
        o.decorationPosition != F::Left)
        return false;
    // The style is tested at each paint, so a change of style or a style sheet set while running
    // is followed at the next one.
    if (stile->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0 || stile->inherits("QStyleSheetStyle"))
        return false;
    // A line break would need a second line, and Qt takes 0x9c as the divider between longer and
    // shorter variants of one text; a tab is below 0x20 too, so tab stops are left to the
    // delegate.
    for (const QChar c : o.text)
        if (c.unicode() < 0x20 || c == QChar(0x9c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// A cell's text laid out once on one line where the style puts it.
struct TestoCella {
    QTextOption opzioni;
    QTextLayout testo;
    QRect area;
    QPointF inizio;
    // Set by Disponi for Disegna: elisa when the text is wider than its area, visibile when part
    // of the line falls below the area's top.
    bool elisa = false, visibile = true;

    // False when the text needs more than one line.
    bool Disponi(const QStyleOptionViewItem &o, const QStyle *stile)
    {
        const bool aCapo = o.features & QStyleOptionViewItem::WrapText;
        opzioni.setWrapMode(aCapo ? QTextOption::WordWrap : QTextOption::ManualWrap);
        opzioni.setTextDirection(o.direction);
        opzioni.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
        testo.setText(o.text);
        testo.setFont(o.font);
        testo.setTextOption(opzioni);
        // the glyphs shaped for the layout are the ones drawn
        testo.setCacheEnabled(true);
        // Lines can be created and sized only between beginLayout and endLayout, so the early
        // return below closes the layout as well.
        testo.beginLayout();
        QTextLine riga = testo.createLine();
        // the text's own size first (the widest line the layout takes), then
        // the line as wide as the room left to it
        constexpr int senzaLimite = std::numeric_limits<int>::max() / 256;
        riga.setLineWidth(senzaLimite);
        area = o.rect;
        // The margin is taken off both sides: with a metric of 2 it is 3, and a cell 100 wide
        // leaves 94 for the text.
        const int margine = stile->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
        // A text that may wrap and is wider than the room would break into lines, which this road
        // does not draw.
        if (aCapo && riga.naturalTextWidth() > area.width() - 2 * margine) {
            testo.endLayout();
            return false;
        }
        // When the selection does not cover the whole cell, the text's area shrinks to its
        // measured size, capped at the cell and aligned in it; otherwise it stays the full cell.
        if (!o.showDecorationSelected) {
            const int m = stile->pixelMetric(QStyle::PM_FocusFrameHMargin, &o, o.widget) + 1;
            const QSize misura(qCeil(riga.naturalTextWidth()) + 2 * m, qCeil(riga.height()));
            area = QStyle::alignedRect(o.direction, o.displayAlignment, misura.boundedTo(o.rect.size()), o.rect);
        }
        area.adjust(margine, 0, -margine, 0);
        // Setting the width again lays the same line out anew, now with the real room, so that
        // alignment works against the area and not against the huge first width.
        riga.setLineWidth(area.width());
        riga.setPosition(QPointF(0, 0));
        testo.endLayout();
        // Characters left over mean the line was broken after all, so the caller has to fall back.
        if (riga.textLength() != o.text.size())
            return false;
        // The line's own height places it vertically in the area; horizontally the layout's
        // alignment does the work, which is why inizio starts at the area's left edge.
        const QRect posto = QStyle::alignedRect(Qt::LayoutDirectionAuto, o.displayAlignment,
                                                testo.boundingRect().size().toSize(), area);
        visibile = riga.height() + posto.top() > area.top();
        inizio = QPointF(area.x(), posto.top());
        elisa = riga.naturalTextWidth() > area.width();
        return true;
    }

    void Disegna(QPainter *p, const QStyleOptionViewItem &o)
    {
        // An enabled cell in a window that is not active takes the Inactive colours; a disabled
        // one stays Disabled whether the window is active or not.
        QPalette::ColorGroup gruppo = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (gruppo == QPalette::Normal && !(o.state & QStyle::State_Active))
            gruppo = QPalette::Inactive;
        p->setPen(
            o.palette.color(gruppo, (o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        if (!visibile)
            return;
        if (!elisa) {
            testo.draw(p, inizio);
            return;
        }
        // The shortened text is a different string, so it needs a layout of its own; it keeps the
        // options, width and starting point worked out for the full text.
        QTextLayout corto(QFontMetrics(o.font).elidedText(o.text, o.textElideMode, area.width()), o.font);
        corto.setTextOption(opzioni);
        corto.beginLayout();
        QTextLine riga = corto.createLine();
        riga.setLineWidth(area.width());
        riga.setPosition(QPointF(0, 0));
        corto.endLayout();
        corto.draw(p, inizio);
    }
};

} // namespace

void TDelegatoAgenda::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The copy is filled from the model, while the untouched option is kept for the fallback,
    // whose paint runs initStyleOption itself.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QStyle *stile = o.widget ? o.widget->style() : QApplication::style();
    TestoCella t;
    // The order matters: Disponi runs only on a cell already found plain, and an empty text skips
    // it, leaving just the panel to paint. Nothing has been drawn yet when the fallback is taken.
    if (!cellaSemplice(o, stile) || (!o.text.isEmpty() && !t.Disponi(o, stile))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Disegna changes the pen and the clip is narrowed here; the restore keeps both from reaching
    // the next cell. The panel comes before the text because it paints the background and the
    // selection under it.
    painter->save();
    painter->setClipRect(o.rect);
    stile->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, painter, o.widget);
    if (!o.text.isEmpty())
        t.Disegna(painter, o);
    painter->restore();
}

ImpostazioniAgenda ImpostazioniAgenda::Leggi(TTabXForm *tx)
{
    const auto attiva = [tx](Chiave chiave) { return Impostazione::Attiva(tx, chiave); };
    ImpostazioniAgenda i;
    i.BloccaSchedaSuFerie = attiva(Chiave::BloccaSchedaSuFerie);
    i.VincolaSchedaSuIndisp = attiva(Chiave::VincolaSchedaSuIndisp);
    i.AbBloccoAge = attiva(Chiave::AbBloccoAge);
    i.RiportoStatus = attiva(Chiave::RiportoStatus);
    i.AttivaColoriSuSt = attiva(Chiave::AttivaColoriSuSt);
    i.AttivaColoriSuNomiProf = attiva(Chiave::AttivaColoriSuNomiProf);
    i.TelefonoDecodificato = attiva(Chiave::TelefonoDecodificato);
    i.AppNum = attiva(Chiave::AppNum);
    i.AbilitaNote1 = attiva(Chiave::AbilitaNote1);
    // This switch comes from the context, not the settings, and is on only for exactly "Si": the
    // comparison is case sensitive.
    i.AttivaRadiografie = tx->GetV(ChiaveContesto::AttivaRadiografie) == QLatin1String("Si");
    i.ColoreFerie = coloreImpostazione(tx, Chiave::ColoreFerie, clWindow);
    i.ColoreIndisp = coloreImpostazione(tx, Chiave::ColoreIndisp, clWindow);
    i.ColoreDispSupp = coloreImpostazione(tx, Chiave::ColoreDispSupp, clWindow);
    i.ColoreGiroDaAgenda = coloreImpostazione(tx, Chiave::ColoreGiroDaAgenda, clWindow);
    return i;
}

// The value is tested as unsigned because a system colour is negative as an int: 0xFF000005 is
// -16777211. Any high byte other than zero gives the invalid colour, while 0x000000FF goes on to
// DaValoreColore.
QColor ColoreAgenda(int valore)
{
    if ((unsigned(valore) & 0xFF000000u) != 0)
        return {};
    return DaValoreColore(valore);
}

// The settings are held by reference, so they must outlive the model, and a change to them shows
// at the next data call. For lists other than Schede, telefono must be callable if
// TelefonoDecodificato is on, since data calls it without a check.
TModelloAgenda::TModelloAgenda(QObject *padre, Genere genere, const ImpostazioniAgenda &impostazioni, Telefono telefono)
    : TModelloQuery(padre), impostazioni_(impostazioni), telefono_(std::move(telefono)), genere_(genere)
{
}

// Cached because data asks for it on every cell. The column must not be negative, which data
// ensures by testing the index first; the resize comes before the reference is taken, as it may
// move the entries.
TModelloAgenda::Campo TModelloAgenda::campo(int colonna) const
{
    const QString nome = NomeCampo(colonna);
    if (size_t(colonna) >= campi_.size())
        campi_.resize(size_t(colonna) + 1);
    auto &[noto, tipo] = campi_[size_t(colonna)];
    if (noto.isNull() || noto != nome) {
        static const std::pair<const char *, Campo> nomi[] = {
            {"ORA", Campo::Ora},
            {"DATIINCOMPLETI", Campo::DatiIncompleti},
            {"TEL", Campo::Tel},
            {"CODICECLIENTE", Campo::CodiceCliente},
            {"CODICEPRESTAZIONE", Campo::CodicePrestazione},
            {"STANZA", Campo::StanzaOProgressivo},
            {"PROGRESSIVO", Campo::StanzaOProgressivo},
            {"CODICEPROFESSIONISTA", Campo::CodiceProfessionista},
        };
        // A null name is stored as an empty one, so that null keeps meaning "not told yet"; the
        // two compare equal, and a column without a name is not searched again.
        noto = nome.isNull() ? QStringLiteral("") : nome;
        tipo = Campo::Altro;
        for (const auto &[n, t] : nomi)
            if (nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                tipo = t;
    }
    return tipo;
}

QVariant TModelloAgenda::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::BackgroundRole)
        return TModelloQuery::data(index, role);
    IBQuery *q = Query();
    if (!index.isValid() || !q || !q->Active())
        return TModelloQuery::data(index, role);
    const ImpostazioniAgenda &imp = impostazioni_;
    const Campo nome = campo(index.column());
    // Reads another field of the same row by name. A field the query lacks gives an empty value,
    // which turns into 0 or an empty string below and so leaves the cell to the base model.
    auto valore = [&](const char *n) {
        const int i = q->IndiceCampo(QString::fromLatin1(n));
        return i < 0 ? QVariant() : q->ValoreRiga(index.row(), i);
    };
    // Sheets get only the professional's background here: status "2" paints ColoreIndisp, for
    // example, and a status outside 1 to 3, or a colour of 0, leaves the base model's answer.
    if (genere_ == Schede) {
        if (role == Qt::BackgroundRole && nome == Campo::CodiceProfessionista && imp.AttivaColoriSuNomiProf) {
            const QString status = valore("STATUS").toString();
            const int c = status == "1"   ? imp.ColoreFerie
                          : status == "2" ? imp.ColoreIndisp
                          : status == "3" ? imp.ColoreDispSupp
                                          : 0;
            if (c != 0)
                return ColoreAgenda(c);
        }
        return TModelloQuery::data(index, role);
    }
    if (role == Qt::DisplayRole) {
        if (nome == Campo::Ora) {
            const QVariant v = valore("ORA");
            return v.isNull() ? QString() : v.toTime().toString("hh:mm");
        }
        if (nome == Campo::DatiIncompleti)
            return valore("DATIINCOMPLETI").toString() == "1" ? QStringLiteral("*") : QString();
        // The text is looked up by the client's code in the row, not by what the TEL field holds.
        if (nome == Campo::Tel && imp.TelefonoDecodificato)
            return telefono_(valore("CODICECLIENTE").toString());
        return TModelloQuery::data(index, role);
    }
    // background
    if (nome == Campo::Ora) {
        // Here 0 means no colour. A system colour is not 0, so it returns the invalid colour
        // instead of falling through.
        const int c = valore("COLORE").toInt();
        if (c != 0)
            return ColoreAgenda(c);
    } else if (nome == Campo::CodiceCliente) {
        // Only the Dettagli list passes true to SegnoCliente; apart from this flag, Dettagli and
        // TuttiApp are drawn by the same rules.
        const QColor c = ColoreSegnoCliente(SegnoCliente(valore("NOTE").toString(), genere_ == Dettagli));
        if (c.isValid())
            return c;
    } else if (nome == Campo::CodicePrestazione) {
        if (imp.AttivaRadiografie) {
            const QColor c = ColoreSegnoPrestazione(SegnoPrestazione(valore("NOTE").toString()));
            if (c.isValid())
                return c;
        }
    } else if (nome == Campo::StanzaOProgressivo && imp.AttivaColoriSuSt) {
        // Unlike COLORE above, a negative value, such as a system colour, is passed over and left
        // to the base model.
        const int c = valore("COLOREST").toInt();
        if (c > 0)
            return ColoreAgenda(c);
    }
    return TModelloQuery::data(index, role);
}

} // namespace curavel
