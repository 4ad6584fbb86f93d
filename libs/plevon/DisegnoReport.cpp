// Drawing of a report project on a page device, page after page: the plain
// tabular layout and the forms. The project and its data are the platform's
// (platform/ProgettoReport.h); a column's total adds the amounts exactly.
#include "DisegnoReport.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

#include "foundation/Calendario.h"
#include "platform/Formati.h"

namespace curavel::plevon {

QString Componi(const QString &testo, const std::vector<std::pair<QString, QString>> &testata)
{
    static const QRegularExpression segnaposto(QStringLiteral("\\{([A-Za-z0-9_]+)(:ESTESA)?\\}"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString r;
    qsizetype da = 0;
    for (auto it = segnaposto.globalMatch(testo); it.hasNext();) {
        const auto m = it.next();
        r += testo.mid(da, m.capturedStart() - da);
        for (const auto &[nome, valore] : testata)
            if (nome.compare(m.captured(1), Qt::CaseInsensitive) == 0) {
                // {DATA:ESTESA}: a date written out, "Lunedì 5 Gennaio 2026"
                const auto d = m.captured(2).isEmpty() ? std::nullopt : FormatiLibreria().StrToDate(valore);
                r += d ? NomeGiorno(*d) + " " + QString::number(d->day()) + " " + NomeMese(d->month()) + " " +
                             QString::number(d->year())
                       : valore;
                break;
            }
        da = m.capturedEnd();
    }
    return r + testo.mid(da);
}

namespace {

// A text's lines broken between words at the given width; a word wider than
// the width stands alone on its line.
void aCapoPerParole(const QString &testo, const QFontMetricsF &fm, double larghezza, QStringList &linee)
{
    QString linea;
    for (const QString &parola : testo.split(' ', Qt::SkipEmptyParts)) {
        const QString prova = linea.isEmpty() ? parola : linea + ' ' + parola;
        if (linea.isEmpty() || fm.horizontalAdvance(prova) <= larghezza)
            linea = prova;
        else {
            linee << linea;
            linea = parola;
        }
    }
    linee << linea;
}

// A cell's text, whole when it can be: a text wider than its cell is drawn in
// a smaller font, down to two thirds of the cell's own, and only then cut.
void testoCella(QPainter &p, QPaintDevice *dispositivo, const QRectF &r, const QString &testo, Qt::Alignment a,
                bool riduci = true)
{
    const QFont base = p.font();
    const double largo = QFontMetricsF(base, dispositivo).horizontalAdvance(testo);
    if (riduci && largo > r.width() && base.pointSizeF() > 0) {
        const double minimo = base.pointSizeF() * 2 / 3;
        QFont f = base;
        double punti = std::max(minimo, base.pointSizeF() * r.width() / largo);
        f.setPointSizeF(punti);
        // the metrics do not scale exactly with the size: step down until it fits
        while (punti > minimo && QFontMetricsF(f, dispositivo).horizontalAdvance(testo) > r.width()) {
            punti = std::max(minimo, punti - 0.25);
            f.setPointSizeF(punti);
        }
        p.setFont(f);
    }
    p.drawText(r, a, QFontMetricsF(p.font(), dispositivo).elidedText(testo, Qt::ElideRight, r.width()));
    p.setFont(base);
}

// The font of one cell of a row and whether a rule goes over it, by the row styles.
QFont fontCella(const ProgettoReport &progetto, const DatiReport &dati, const std::vector<QString> &riga,
                const QString &colonna, const QFont &base, bool *linea)
{
    QFont f = base;
    for (const auto &st : progetto.stiliRiga) {
        const int c = dati.IndiceColonna(st.campo);
        if (c < 0 || riga[size_t(c)].trimmed() != st.valore ||
            (!st.colonne.isEmpty() && !st.colonne.contains(colonna, Qt::CaseInsensitive)))
            continue;
        if (st.stili.contains('G'))
            f.setBold(true);
        if (st.stili.contains('C'))
            f.setItalic(true);
        if (st.stili.contains('T'))
            f.setPointSizeF(base.pointSizeF() * 1.25);
        if (linea && st.stili.contains('L'))
            *linea = true;
    }
    return f;
}

// The fonts and the pen of the placed texts and frames.
struct Caratteri {
    QFont normale, grassetto, grande, piccolo;
    QPen sottile;
};

// Device units in a millimetre of the printable area.
double millimetro(QPagedPaintDevice *dispositivo)
{
    return dispositivo->width() / dispositivo->pageLayout().paintRect(QPageLayout::Millimeter).width();
}

Caratteri caratteriPosti(double mm)
{
    Caratteri c;
    c.normale = QFont(QStringLiteral("DejaVu Sans"), 9);
    // no ligatures: the archived PDF's text is searched and copied as typed
    c.normale.setStyleStrategy(QFont::PreferNoShaping);
    c.grassetto = c.normale;
    c.grassetto.setBold(true);
    c.grande = c.grassetto;
    c.grande.setPointSize(14);
    c.piccolo = c.normale;
    c.piccolo.setPointSize(7);
    c.sottile = QPen(Qt::black, 0.25 * mm);
    return c;
}

// The texts and frames whose condition holds for the row, placed from the
// origin (millimetres), their {FIELD} places filled from the row.
void disegnaElementi(QPainter &p, QPagedPaintDevice *dispositivo, const std::vector<ProgettoReport::Elemento> &elementi,
                     const std::vector<std::pair<QString, QString>> &testa, QPointF origine, double mm,
                     const Caratteri &c)
{
    for (const auto &e : elementi) {
        if (!VerificaCondizione(e.condizione, testa))
            continue;
        const double x = origine.x() + e.x, y = origine.y() + e.y;
        if (e.riquadro) {
            p.setPen(c.sottile);
            p.setBrush(Qt::NoBrush);
            if (e.altezza <= 0)
                p.drawLine(QPointF(x * mm, y * mm), QPointF((x + e.larghezza) * mm, y * mm));
            else
                p.drawRect(QRectF(x * mm, y * mm, e.larghezza * mm, e.altezza * mm));
            continue;
        }
        const QString testo = Componi(e.testo, testa).trimmed();
        if (testo.isEmpty())
            continue;
        const QFont &f = e.stile == 'T'   ? c.grande
                         : e.stile == 'G' ? c.grassetto
                         : e.stile == 'P' ? c.piccolo
                                          : c.normale;
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetricsF fm(f, dispositivo);
        const QRectF r(x * mm, y * mm, e.larghezza * mm, fm.height() * 1.2);
        const Qt::Alignment a = e.allineamento == 'C'   ? Qt::AlignHCenter
                                : e.allineamento == 'D' ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        p.drawText(r, a | Qt::AlignVCenter, fm.elidedText(testo, Qt::ElideRight, r.width()));
    }
}

// A label sheet: each row of the rows table on a label of its own, across
// then down, a new page when the sheet is full.
void DisegnaEtichette(const ProgettoReport &progetto, const DatiReport &dati, QPagedPaintDevice *dispositivo)
{
    QPainter p(dispositivo);
    const double mm = millimetro(dispositivo);
    const Caratteri caratteri = caratteriPosti(mm);
    const auto &f = *progetto.etichette;
    const size_t perFoglio = size_t(f.colonne) * size_t(f.righe);
    for (size_t r = 0; r < dati.righe.size(); ++r) {
        const size_t posto = r % perFoglio;
        if (r > 0 && posto == 0)
            dispositivo->newPage();
        std::vector<std::pair<QString, QString>> riga;
        for (size_t k = 0; k < dati.colonne.size(); ++k)
            riga.emplace_back(dati.colonne[k].nome, dati.righe[r][k]);
        const size_t colonna = posto % size_t(f.colonne), fila = posto / size_t(f.colonne);
        const QPointF origine(double(colonna) * (f.larghezza + f.spazioX), double(fila) * (f.altezza + f.spazioY));
        disegnaElementi(p, dispositivo, progetto.elementi, riga, origine, mm, caratteri);
    }
}

// A form: one page per head row, with what the project places on it.
void DisegnaModulo(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
                   QPagedPaintDevice *dispositivo)
{
    QPainter p(dispositivo);
    const double mm = millimetro(dispositivo);
    const Caratteri caratteri = caratteriPosti(mm);
    const QFont &normale = caratteri.normale, &grassetto = caratteri.grassetto;
    const QColor ombra(225, 225, 225), fondoTitoli(238, 238, 238);
    const QPen &sottile = caratteri.sottile;

    std::vector<std::pair<int, std::vector<std::pair<QString, QString>>>> pagine = dati.testatePagine;
    if (pagine.empty())
        pagine.emplace_back(1, dati.testata);
    const bool perPagina = dati.pagine.size() == dati.righe.size() && !dati.testatePagine.empty();

    for (size_t n = 0; n < pagine.size(); ++n) {
        if (n > 0)
            dispositivo->newPage();
        auto testa = pagine[n].second;
        testa.emplace_back(QStringLiteral("PAGINACORRENTE"), QString::number(n + 1));
        testa.emplace_back(QStringLiteral("TOTALEPAGINE"), QString::number(pagine.size()));
        testa.emplace_back(QStringLiteral("ULTIMAPAGINA"),
                           n + 1 == pagine.size() ? QStringLiteral("1") : QStringLiteral("0"));
        testa.emplace_back(QStringLiteral("TITOLOSTAMPA"), titoloStampa);

        disegnaElementi(p, dispositivo, progetto.elementi, testa, {}, mm, caratteri);

        if (!progetto.tabella || !VerificaCondizione(progetto.tabella->condizione, testa))
            continue;
        const auto &t = *progetto.tabella;
        const QRectF area(t.x * mm, t.y * mm, t.larghezza * mm, t.altezza * mm);
        std::vector<size_t> righe;
        for (size_t r = 0; r < dati.righe.size(); ++r)
            if (!perPagina || dati.pagine[r] == pagine[n].first)
                righe.push_back(r);

        // the columns of this page and their edges by relative width
        std::vector<size_t> visibili;
        int somma = 0;
        for (size_t i = 0; i < progetto.colonne.size(); ++i) {
            const auto &c = progetto.colonne[i];
            if (!c.condizione.isEmpty() && !VerificaCondizione(c.condizione, testa))
                continue;
            visibili.push_back(i);
            somma += c.larghezza;
        }
        std::vector<double> bordi{area.left()};
        for (size_t i : visibili)
            bordi.push_back(bordi.back() + area.width() * progetto.colonne[i].larghezza / std::max(1, somma));

        const double alto = QFontMetricsF(normale, dispositivo).height() * 1.35;
        const double titoli = alto * 1.2;
        double passo = alto;
        QFont base = normale;
        if (!righe.empty() && titoli + passo * double(righe.size()) > area.height()) {
            passo = std::max(1.0, (area.height() - titoli) / double(righe.size()));
            base.setPointSizeF(std::max(5.0, normale.pointSizeF() * passo / alto));
        }
        const double margine = QFontMetricsF(normale, dispositivo).averageCharWidth() * 0.6;
        auto cella = [&](size_t k, double y, double h, const QString &testo, bool destra) {
            const QRectF r(bordi[k] + margine, y, bordi[k + 1] - bordi[k] - 2 * margine, h);
            testoCella(p, dispositivo, r, testo, Qt::AlignVCenter | (destra ? Qt::AlignRight : Qt::AlignLeft));
        };

        p.fillRect(QRectF(area.left(), area.top(), area.width(), titoli), fondoTitoli);
        p.setPen(Qt::black);
        p.setFont(grassetto);
        for (size_t k = 0; k < visibili.size(); ++k) {
            const auto &c = progetto.colonne[visibili[k]];
            cella(k, area.top(), titoli, Componi(c.intestazione, testa), c.destra);
        }
        double y = area.top() + titoli;
        for (size_t r : righe) {
            if (y + passo > area.bottom() + 0.5)
                break;
            const auto &riga = dati.righe[r];
            for (const auto &e : progetto.evidenze) {
                const int c = dati.IndiceColonna(e.campo);
                if (c < 0 || riga[size_t(c)].trimmed() != e.valore)
                    continue;
                for (size_t k = 0; k < visibili.size(); ++k)
                    if (e.colonne.isEmpty() ||
                        e.colonne.contains(progetto.colonne[visibili[k]].campo, Qt::CaseInsensitive))
                        p.fillRect(QRectF(bordi[k], y, bordi[k + 1] - bordi[k], passo), ombra);
            }
            for (size_t k = 0; k < visibili.size(); ++k) {
                const auto &c = progetto.colonne[visibili[k]];
                bool linea = false;
                p.setFont(fontCella(progetto, dati, riga, c.campo, base, &linea));
                p.setPen(Qt::black);
                const int d = dati.IndiceColonna(c.campo);
                if (d >= 0)
                    cella(k, y, passo, riga[size_t(d)], c.destra);
                if (linea) {
                    p.setPen(sottile);
                    p.drawLine(QPointF(bordi[k] + margine, y), QPointF(bordi[k + 1] - margine, y));
                }
            }
            y += passo;
            if (progetto.griglia) {
                p.setPen(QPen(QColor(160, 160, 160), 0));
                p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            }
        }
        p.setPen(sottile);
        p.setBrush(Qt::NoBrush);
        p.drawRect(area);
        p.drawLine(QPointF(area.left(), area.top() + titoli), QPointF(area.right(), area.top() + titoli));
        for (size_t k = 1; k + 1 < bordi.size(); ++k)
            p.drawLine(QPointF(bordi[k], area.top()), QPointF(bordi[k], area.bottom()));
    }
}

// The plain tabular layout, page after page. Its steps share the painter, the
// current page and height and the columns the page shows, so they are one
// object's methods.
class Tabellare {
public:
    Tabellare(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
              QPagedPaintDevice *dispositivo);
    void Disegna();

private:
    // a run of rows printed from a fresh page
    struct Gruppo {
        int pagina;
        size_t da, a;
    };
    std::vector<Gruppo> raggruppa() const;
    QString valoreTesta(const QString &campo) const;
    bool campoTesta(const QString &campo) const;
    void calcolaColonne();
    void adattaLarghezze(std::vector<double> &larghe) const;
    void impostaCaratteri(double scala);
    void caratteriColonne();
    QStringList lineeColonna(size_t k, const QString &testo) const;
    QStringList lineeNota(const std::vector<QString> &riga) const;
    bool celleConNota(const std::vector<QString> &riga) const;
    double altezzaRiga(const std::vector<QString> &riga) const;
    bool entraInUnFoglio(const Gruppo &g);
    void cella(size_t k, double su, const QString &testo, bool destra);
    void pieDiPagina();
    double intestazioni(bool complete, bool disegna = true);
    void intestazioneTabella();
    void nuovaPagina();
    void spazio(double altezza, bool celle = true);
    void rigaConNota(const std::vector<QString> &riga);
    void rigaDiCelle(const std::vector<QString> &riga);
    void totali();

    const ProgettoReport &progetto;
    const DatiReport &dati;
    QPagedPaintDevice *dispositivo;
    QPainter p;
    const QSizeF pagina; // the printable area
    QFont normale, grassetto, grande;
    double alto, margine, piede;
    const QColor ombra;
    // the head row of the rows being printed
    const std::vector<std::pair<QString, QString>> *testa;
    // the columns printed on the current page, their data columns and their edges
    std::vector<size_t> visibili;
    std::vector<int> indici;
    std::vector<double> bordi;
    // the type of each shown column's cells, one size over the whole print
    std::vector<QFont> caratteri;
    int numeroPagina = 1;
    double y = 0;
    const QString titolo;
    const int colonnaNota;
};

Tabellare::Tabellare(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
                     QPagedPaintDevice *dispositivo)
    : progetto(progetto), dati(dati), dispositivo(dispositivo), p(dispositivo),
      pagina(dispositivo->width(), dispositivo->height()), normale(QStringLiteral("DejaVu Sans"), 9),
      ombra(225, 225, 225), testa(&dati.testata), titolo(progetto.titolo.isEmpty() ? titoloStampa : progetto.titolo),
      colonnaNota(progetto.nota.isEmpty() ? -1 : dati.IndiceColonna(progetto.nota))
{
    grande = normale;
    grande.setBold(true);
    grande.setPointSize(14);
    impostaCaratteri(1);
}

// The table's type at a scale of its own size, and the heights and margins
// that follow from it; the title keeps its size.
void Tabellare::impostaCaratteri(double scala)
{
    normale.setPointSizeF(9 * scala);
    grassetto = normale;
    grassetto.setBold(true);
    const QFontMetricsF fm(normale, dispositivo);
    alto = fm.height() * 1.35;
    margine = fm.averageCharWidth() * 0.6;
    piede = alto * 1.5;
}

// The rows in groups: one per NPAGINA when each starts a page, else one.
std::vector<Tabellare::Gruppo> Tabellare::raggruppa() const
{
    std::vector<Gruppo> gruppi;
    if (progetto.saltoPagina && dati.pagine.size() == dati.righe.size()) {
        for (size_t r = 0; r < dati.righe.size(); ++r)
            if (gruppi.empty() || gruppi.back().pagina != dati.pagine[r])
                gruppi.push_back({dati.pagine[r], r, r + 1});
            else
                gruppi.back().a = r + 1;
    }
    if (gruppi.empty())
        gruppi.push_back({1, 0, dati.righe.size()});
    return gruppi;
}

QString Tabellare::valoreTesta(const QString &campo) const
{
    for (const auto &[nome, valore] : *testa)
        if (nome.compare(campo, Qt::CaseInsensitive) == 0)
            return valore;
    return QString();
}

bool Tabellare::campoTesta(const QString &campo) const
{
    return std::any_of(testa->begin(), testa->end(),
                       [&campo](const auto &c) { return c.first.compare(campo, Qt::CaseInsensitive) == 0; });
}

// A column whose condition names an empty or zero head field (of every
// page's head, when each page has one), or a field of the rows that none of
// the print's rows holds, is left out: an empty column takes no room, on
// every page alike. The others share the width by their relative widths.
void Tabellare::calcolaColonne()
{
    visibili.clear();
    indici.clear();
    bordi.assign(1, 0.0);
    int somma = 0;
    auto pieno = [](const QString &v) {
        const QString t = v.trimmed();
        return !t.isEmpty() && t != QLatin1String("0");
    };
    for (size_t i = 0; i < progetto.colonne.size(); ++i) {
        const auto &c = progetto.colonne[i];
        if (!c.condizione.isEmpty()) {
            const int r = campoTesta(c.condizione) ? -1 : dati.IndiceColonna(c.condizione);
            bool mostra = false;
            if (r < 0 && progetto.saltoPagina && !dati.testatePagine.empty())
                // the same columns on every sheet: shown when one page's head sets it
                mostra = std::any_of(dati.testatePagine.begin(), dati.testatePagine.end(), [&](const auto &t) {
                    for (const auto &[nome, valore] : t.second)
                        if (nome.compare(c.condizione, Qt::CaseInsensitive) == 0)
                            return pieno(valore);
                    return false;
                });
            else if (r < 0)
                mostra = pieno(valoreTesta(c.condizione));
            else
                mostra = std::any_of(dati.righe.begin(), dati.righe.end(),
                                     [&](const std::vector<QString> &riga) { return pieno(riga[size_t(r)]); });
            if (!mostra)
                continue;
        }
        visibili.push_back(i);
        somma += c.larghezza;
    }
    std::vector<double> larghe;
    for (size_t i : visibili) {
        indici.push_back(dati.IndiceColonna(progetto.colonne[i].campo));
        larghe.push_back(pagina.width() * progetto.colonne[i].larghezza / std::max(1, somma));
    }
    adattaLarghezze(larghe);
    for (const double l : larghe)
        bordi.push_back(bordi.back() + l);
}

// What the columns' share of the width leaves unused goes where it is
// missing: a column wider than its title and its widest text need (a
// professional with nothing that day) gives the rest, first to the titles that
// do not fit theirs, then to the texts that do not (a wrapping column's whole
// text on one line). A print whose every column fits keeps its shares.
void Tabellare::adattaLarghezze(std::vector<double> &larghe) const
{
    const QFontMetricsF testi(normale, dispositivo), titoli(grassetto, dispositivo);
    std::vector<const std::vector<std::pair<QString, QString>> *> teste;
    for (const auto &t : dati.testatePagine)
        teste.push_back(&t.second);
    if (teste.empty())
        teste.push_back(&dati.testata);
    std::vector<double> titolo(larghe.size()), tutto(larghe.size());
    for (size_t k = 0; k < larghe.size(); ++k) {
        for (const auto *t : teste)
            titolo[k] =
                std::max(titolo[k], titoli.horizontalAdvance(Componi(progetto.colonne[visibili[k]].intestazione, *t)));
        titolo[k] += 2 * margine + 1;
        tutto[k] = titolo[k];
        if (indici[k] >= 0 && indici[k] != colonnaNota)
            for (const auto &riga : dati.righe)
                tutto[k] = std::max(tutto[k], testi.horizontalAdvance(riga[size_t(indici[k])]) + 2 * margine + 1);
    }
    for (const std::vector<double> *serve : {&titolo, &tutto}) {
        double avanzo = 0, manca = 0;
        for (size_t k = 0; k < larghe.size(); ++k) {
            avanzo += std::max(0.0, larghe[k] - tutto[k]);
            manca += std::max(0.0, (*serve)[k] - larghe[k]);
        }
        if (avanzo <= 0 || manca <= 0)
            continue;
        const double dato = std::min(avanzo, manca);
        for (size_t k = 0; k < larghe.size(); ++k)
            if (larghe[k] > tutto[k])
                larghe[k] -= (larghe[k] - tutto[k]) * dato / avanzo;
            else if ((*serve)[k] > larghe[k])
                larghe[k] += ((*serve)[k] - larghe[k]) * dato / manca;
    }
}

// One type size per column over the whole print: the largest, up to the
// table's own, at which every text of the column fits its width on one line,
// and never below two thirds of the table's; a text that does not fit even
// then is cut. A wrapping column keeps the table's size (names and notes
// read as easily as the times beside them) and its long texts wrap.
void Tabellare::caratteriColonne()
{
    caratteri.assign(visibili.size(), normale);
    const double minimo = normale.pointSizeF() * 2 / 3;
    for (size_t k = 0; k < visibili.size(); ++k) {
        if (indici[k] < 0 || indici[k] == colonnaNota || progetto.colonne[visibili[k]].aCapo)
            continue;
        const double larghezza = bordi[k + 1] - bordi[k] - 2 * margine;
        const QFontMetricsF fm(normale, dispositivo);
        double punti = normale.pointSizeF();
        QFont f = normale;
        for (const auto &riga : dati.righe) {
            const QString &t = riga[size_t(indici[k])];
            const double largo = fm.horizontalAdvance(t);
            if (largo <= larghezza || normale.pointSizeF() * larghezza / largo < minimo)
                continue; // fits as it is, or not even at the smallest size
            // the metrics do not scale exactly with the size: step down until it fits
            double serve = std::min(punti, normale.pointSizeF() * larghezza / largo);
            f.setPointSizeF(serve);
            while (serve > minimo && QFontMetricsF(f, dispositivo).horizontalAdvance(t) > larghezza) {
                serve = std::max(minimo, serve - 0.25);
                f.setPointSizeF(serve);
            }
            punti = serve;
        }
        f.setPointSizeF(punti);
        caratteri[k] = f;
    }
}

// A cell's lines in its column's type: the text when it fits, else (a wrapping
// column) its words on as many lines as they need.
QStringList Tabellare::lineeColonna(size_t k, const QString &testo) const
{
    if (!progetto.colonne[visibili[k]].aCapo)
        return {testo};
    const double larghezza = bordi[k + 1] - bordi[k] - 2 * margine;
    const QFontMetricsF fm(caratteri[k], dispositivo);
    if (fm.horizontalAdvance(testo) <= larghezza)
        return {testo};
    QStringList linee;
    aCapoPerParole(testo, fm, larghezza, linee);
    return linee;
}

// Whether a row with a note has cells of its own to print before it.
bool Tabellare::celleConNota(const std::vector<QString> &riga) const
{
    for (size_t k = 0; k < visibili.size(); ++k)
        if (indici[k] >= 0 && indici[k] != colonnaNota && !riga[size_t(indici[k])].trimmed().isEmpty())
            return true;
    return false;
}

// A note's lines across the page, its label first.
QStringList Tabellare::lineeNota(const std::vector<QString> &riga) const
{
    QString testo = riga[size_t(colonnaNota)];
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    testo = testo.trimmed();
    if (!progetto.etichettaNota.isEmpty())
        testo = progetto.etichettaNota + ":\n" + testo;
    const double larghezza = pagina.width() - 2 * margine;
    const QFontMetricsF fm(normale, dispositivo);
    QStringList linee;
    for (const QString &paragrafo : testo.split('\n'))
        aCapoPerParole(paragrafo, fm, larghezza, linee);
    return linee;
}

double Tabellare::altezzaRiga(const std::vector<QString> &riga) const
{
    if (colonnaNota >= 0 && !riga[size_t(colonnaNota)].trimmed().isEmpty())
        return (celleConNota(riga) ? alto : 0) + alto / 2 + alto * double(lineeNota(riga).size());
    qsizetype quante = 1;
    for (size_t k = 0; k < visibili.size(); ++k)
        if (indici[k] >= 0)
            quante = std::max(quante, lineeColonna(k, riga[size_t(indici[k])]).size());
    return alto * double(quante);
}

// Whether a page's rows, under its heads and the columns' titles, fit one sheet.
bool Tabellare::entraInUnFoglio(const Gruppo &g)
{
    double h = intestazioni(true, false) + alto;
    for (size_t r = g.da; r < g.a; ++r)
        h += altezzaRiga(dati.righe[r]);
    return h <= pagina.height() - piede;
}

void Tabellare::cella(size_t k, double su, const QString &testo, bool destra)
{
    const QRectF r(bordi[k] + margine, su, bordi[k + 1] - bordi[k] - 2 * margine, alto);
    testoCella(p, dispositivo, r, testo, Qt::AlignVCenter | (destra ? Qt::AlignRight : Qt::AlignLeft));
}

void Tabellare::pieDiPagina()
{
    p.setFont(normale);
    p.drawText(QRectF(0, pagina.height() - alto, pagina.width(), alto), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Pagina %1").arg(numeroPagina));
}

// The title, the project's head lines and the head fields; a page that
// continues a sheet (complete false) repeats only the head lines. Their
// height; drawn and passed over unless only measured.
double Tabellare::intestazioni(bool complete, bool disegna)
{
    double h = 0;
    auto scrivi = [&](const QFont &f, double alta, Qt::Alignment a, const QString &testo) {
        if (disegna) {
            p.setFont(f);
            p.drawText(QRectF(0, y + h, pagina.width(), alta), a, testo);
        }
        h += alta;
    };
    if (complete && !titolo.isEmpty())
        scrivi(grande, QFontMetricsF(grande, dispositivo).height() * 1.5, Qt::AlignCenter, titolo);
    bool scritto = false;
    for (const auto &i : progetto.intestazioni) {
        const QString testo = Componi(i.testo, *testa).trimmed();
        if (testo.isEmpty())
            continue;
        const QFont &f = i.stile == 'T' ? grande : i.stile == 'G' ? grassetto : normale;
        const Qt::Alignment a = i.allineamento == 'C'   ? Qt::AlignHCenter
                                : i.allineamento == 'D' ? Qt::AlignRight
                                                        : Qt::AlignLeft;
        scrivi(f, QFontMetricsF(f, dispositivo).height() * 1.35, a | Qt::AlignVCenter, testo);
        scritto = true;
    }
    if (complete)
        for (const auto &[campo, etichetta] : progetto.testate) {
            scrivi(normale, alto, Qt::AlignLeft | Qt::AlignVCenter, etichetta + ": " + valoreTesta(campo));
            scritto = true;
        }
    if (scritto)
        h += alto / 2;
    if (disegna) {
        p.setFont(normale);
        y += h;
    }
    return h;
}

void Tabellare::intestazioneTabella()
{
    p.setFont(grassetto);
    for (size_t k = 0; k < visibili.size(); ++k) {
        const auto &c = progetto.colonne[visibili[k]];
        cella(k, y, Componi(c.intestazione, *testa), c.destra);
    }
    y += alto;
    p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
    p.setFont(normale);
}

void Tabellare::nuovaPagina()
{
    pieDiPagina();
    dispositivo->newPage();
    ++numeroPagina;
    y = 0;
}

// Room for the height on this page, else a new page with the heads, and the
// columns' titles when cells follow (not over a note's text).
void Tabellare::spazio(double altezza, bool celle)
{
    if (y + altezza <= pagina.height() - piede)
        return;
    nuovaPagina();
    // a day's sheet that runs over keeps its title and heads on the next page
    if (progetto.saltoPagina)
        intestazioni(true);
    if (celle)
        intestazioneTabella();
}

// A row with a note: its own cells first, when it has any, then the note
// across the page.
void Tabellare::rigaConNota(const std::vector<QString> &riga)
{
    if (celleConNota(riga)) {
        spazio(alto);
        for (size_t k = 0; k < visibili.size(); ++k)
            if (indici[k] >= 0 && indici[k] != colonnaNota)
                cella(k, y, riga[size_t(indici[k])], progetto.colonne[visibili[k]].destra);
        y += alto;
    }
    // line by line, so that a text longer than a page goes on over the next ones
    y += alto / 4;
    for (const QString &l : lineeNota(riga)) {
        spazio(alto, false);
        p.drawText(QRectF(margine, y, pagina.width() - 2 * margine, alto), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += alto;
    }
    y += alto / 4;
}

// A row of cells, shaded where a highlight matches, styled by the row styles;
// as tall as the lines of its wrapping cells.
void Tabellare::rigaDiCelle(const std::vector<QString> &riga)
{
    std::vector<QStringList> linee(visibili.size());
    int quante = 1;
    for (size_t k = 0; k < visibili.size(); ++k) {
        linee[k] = lineeColonna(k, indici[k] >= 0 ? riga[size_t(indici[k])] : QString());
        quante = std::max(quante, int(linee[k].size()));
    }
    const double altezza = alto * quante;
    spazio(altezza);
    for (const auto &e : progetto.evidenze) {
        const int c = dati.IndiceColonna(e.campo);
        if (c < 0 || riga[size_t(c)].trimmed() != e.valore)
            continue;
        if (e.colonne.isEmpty())
            p.fillRect(QRectF(0, y, pagina.width(), altezza), ombra);
        else
            for (size_t k = 0; k < visibili.size(); ++k)
                if (e.colonne.contains(progetto.colonne[visibili[k]].campo, Qt::CaseInsensitive))
                    p.fillRect(QRectF(bordi[k], y, bordi[k + 1] - bordi[k], altezza), ombra);
    }
    for (size_t k = 0; k < visibili.size(); ++k) {
        bool linea = false;
        p.setFont(fontCella(progetto, dati, riga, progetto.colonne[visibili[k]].campo, caratteri[k], &linea));
        const Qt::Alignment a =
            Qt::AlignVCenter | (progetto.colonne[visibili[k]].destra ? Qt::AlignRight : Qt::AlignLeft);
        // in the column's one type: a text wider still is cut, not drawn smaller of its own
        if (indici[k] >= 0)
            for (int i = 0; i < int(linee[k].size()); ++i)
                testoCella(p, dispositivo,
                           QRectF(bordi[k] + margine, y + alto * i, bordi[k + 1] - bordi[k] - 2 * margine, alto),
                           linee[k][i], a, false);
        if (linea)
            p.drawLine(QPointF(bordi[k] + margine, y), QPointF(bordi[k + 1] - margine, y));
    }
    p.setFont(normale);
    y += altezza;
    if (progetto.griglia) {
        const QPen penna = p.pen();
        p.setPen(QPen(QColor(160, 160, 160), 0));
        p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
        p.setPen(penna);
    }
}

// The totals' line under the last page's columns, labelled by the first total's text.
void Tabellare::totali()
{
    spazio(alto * 1.5);
    p.drawLine(QPointF(0, y + alto * 0.25), QPointF(pagina.width(), y + alto * 0.25));
    y += alto * 0.5;
    p.setFont(grassetto);
    QString etichetta;
    for (const auto &[campo, testo] : progetto.totali) {
        if (etichetta.isEmpty())
            etichetta = testo;
        const int d = dati.IndiceColonna(campo);
        Importo totale;
        for (const auto &n : dati.numeri)
            totale += n[size_t(d)];
        for (size_t k = 0; k < visibili.size(); ++k)
            if (indici[k] == d)
                cella(k, y, totale.FormattaMigliaia(dati.colonne[size_t(d)].decimali), true);
    }
    if (!visibili.empty())
        cella(0, y, etichetta.isEmpty() ? QStringLiteral("Totale") : etichetta, false);
    y += alto;
}

void Tabellare::Disegna()
{
    const std::vector<Gruppo> gruppi = raggruppa();
    // one set of columns, widths and type sizes over the whole print; a
    // print whose pages each start a sheet has its type made smaller, alike
    // on every page, until each page fits its one sheet
    calcolaColonne();
    caratteriColonne();
    if (progetto.saltoPagina)
        for (int passo = 1; passo <= 8; ++passo) {
            const bool entrano = std::all_of(gruppi.begin(), gruppi.end(), [this](const Gruppo &g) {
                testa = &dati.TestataPagina(g.pagina);
                return entraInUnFoglio(g);
            });
            if (entrano)
                break;
            impostaCaratteri(1 - 0.05 * passo);
            caratteriColonne();
        }
    for (size_t g = 0; g < gruppi.size(); ++g) {
        if (g > 0)
            nuovaPagina();
        if (progetto.saltoPagina)
            testa = &dati.TestataPagina(gruppi[g].pagina);
        intestazioni(g == 0 || progetto.saltoPagina);
        intestazioneTabella();
        for (size_t r = gruppi[g].da; r < gruppi[g].a; ++r) {
            const auto &riga = dati.righe[r];
            if (colonnaNota >= 0 && !riga[size_t(colonnaNota)].trimmed().isEmpty())
                rigaConNota(riga);
            else
                rigaDiCelle(riga);
        }
    }
    if (!progetto.totali.empty())
        totali();
    pieDiPagina();
}

} // namespace

void Disegna(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
             QPagedPaintDevice *dispositivo)
{
    if (progetto.etichette) {
        DisegnaEtichette(progetto, dati, dispositivo);
        return;
    }
    if (progetto.modulo) {
        DisegnaModulo(progetto, dati, titoloStampa, dispositivo);
        return;
    }
    Tabellare(progetto, dati, titoloStampa, dispositivo).Disegna();
}

bool StampantePresente() { return !QPrinterInfo::defaultPrinter().isNull(); }

void PreparaStampanteAnteprima(QPrinter &printer, const QString &titolo)
{
    if (StampantePresente())
        return;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documenti.isEmpty())
        return;
    QString nome = titolo.simplified();
    nome.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (nome.isEmpty())
        nome = QStringLiteral("Stampa");
    printer.setOutputFileName(QDir(documenti).filePath(nome + QStringLiteral(".pdf")));
}

} // namespace curavel::plevon
