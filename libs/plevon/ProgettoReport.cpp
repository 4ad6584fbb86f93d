// Report project files.
//
// A project is a UTF-8 text file, one statement per line; empty lines and
// lines beginning with "#" are skipped. The first statement must be
// "PLEVON 1". The others have their fields separated by "|":
//
//   TITOLO|text                         the title on top of the first page
//   TESTATA|FIELD|label                 one line "label: value" under the title,
//                                       the value taken from the heads table
//   COLONNA|FIELD|heading[|width[|D]]   a column of the rows table; the width is
//                                       relative to the other columns' (10 when
//                                       omitted), D aligns it right, S left
//   TOTALE|FIELD[|label]                the sum of that column under its last row;
//                                       the label goes in the first column
//
//   INTESTAZIONE|text[|style[|align]]  a line over the table, on every page; {FIELD}
//                                       in the text is the value of that field in
//                                       the page's head row; style T (title size),
//                                       G (bold) or N, alignment S, C or D
//   SALTOPAGINA                         every NPAGINA of the rows table starts a
//                                       page of its own, under its head row
//   PAGINA|ORIZZONTALE                  landscape paper (PAGINA|VERTICALE: portrait)
//   GRIGLIA                             a thin line under every row
//   EVIDENZIA|FIELD|value[|F1,F2...]    rows whose FIELD holds the value are shaded,
//                                       whole or only in the listed columns
//   NOTA|FIELD[|label]                  a row whose FIELD is set prints it as a
//                                       block of text across the page instead
//
//   STILERIGA|FIELD|value|styles[|F1,F2...]  rows whose FIELD holds the value print in
//                                       the styles, whole or only the listed cells:
//                                       G bold, C italic, T larger, L a rule over them
//
// A form (an invoice) is drawn by what it places, one page per row of the heads
// table in NPAGINA order, each with the rows of the rows table of that NPAGINA:
//
//   MODULO                              the project is a form; TITOLO, TESTATA,
//                                       INTESTAZIONE, SALTOPAGINA, TOTALE and NOTA
//                                       are not drawn, nor the page number
//   TESTO|x|y|w|text[|style[|align[|condition]]]
//                                       a line of text at x, y millimetres from the
//                                       top left of the printable area, w wide, cut
//                                       to that width (A4 portrait leaves 186 x 273);
//                                       style T, G, N or P (small)
//   RIQUADRO|x|y|w|h[|condition]        a frame; with h 0 a horizontal rule
//   TABELLA|x|y|w|h[|condition]         the box of the COLONNA table: headings on
//                                       top, then the page's rows, their height
//                                       shrunk when they do not all fit
//
// A condition is made of terms joined by "&": FIELD (set and not 0), !FIELD
// (empty or 0), or FIELD op value with op one of = <> > < >= <=; numbers are
// compared as numbers, texts without regard to case. The fields are those of
// the page's head row and PAGINACORRENTE, TOTALEPAGINE, ULTIMAPAGINA (1 on the
// last page, else 0) and TITOLOSTAMPA (the print's title), which {FIELD} in
// a form's texts may name too. In a form the sixth field of a COLONNA may be
// any condition.
//
// {FIELD:ESTESA} writes a date field out with its Italian weekday and month
// names. A COLONNA heading may hold {FIELD} places too, and a sixth field naming a
// field of the heads table: the column prints only when that field is set
// and not 0. Field names are compared without regard to case. A project that breaks
// these rules, names a field the tables do not have or has no COLONNA is not
// understood: the report then comes out in the plain layout, every column of
// the rows table but NPAGINA and NRIGA, under the title of the print.
//
// Example:
//   PLEVON 1
//   TITOLO|Elenco appuntamenti
//   TESTATA|PROFESSIONISTA|Professionista
//   COLONNA|ORA|Ora|8
//   COLONNA|PAZIENTE|Paziente|40
//   COLONNA|IMPORTO|Importo|12|D
//   TOTALE|IMPORTO|Totale
//
// A form:
//   PLEVON 1
//   MODULO
//   TESTO|0|0|120|FATTURA N. {NFATTURA} del {DATAFATTURA}|T
//   TESTO|0|8|120|Imposta di bollo assolta in modo virtuale|N|S|ULTIMAPAGINA=1&FLAG1>0&BOLLOVIRTUALE=1
//   RIQUADRO|0|14|186|0
//   TABELLA|0|20|186|150
//   COLONNA|DESCRIZIONE|Descrizione|60
//   COLONNA|IMPORTO|Importo|15|D
//   STILERIGA|TIPORIGA|4|GL|IMPORTO
#include "ProgettoReport.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "foundation/Calendario.h"
#include "platform/Formati.h"

namespace curavel::plevon {

int DatiReport::IndiceColonna(const QString &nome) const
{
    for (size_t i = 0; i < colonne.size(); ++i)
        if (colonne[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString DatiReport::ValoreTestata(const QString &campo) const
{
    for (const auto &[nome, valore] : testata)
        if (nome.compare(campo, Qt::CaseInsensitive) == 0)
            return valore;
    return {};
}

const std::vector<std::pair<QString, QString>> &DatiReport::TestataPagina(int pagina) const
{
    for (const auto &[numero, campi] : testatePagine)
        if (numero == pagina)
            return campi;
    return testata;
}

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

struct Termine {
    bool negato = false;
    QString campo, operatore, valore;  // no operator: the field set and not 0
};

std::optional<std::vector<Termine>> termini(const QString &condizione)
{
    static const QRegularExpression re(QStringLiteral("^(!?)\\s*([A-Za-z0-9_]+)\\s*(?:(<>|>=|<=|=|>|<)([^=<>]*))?$"));
    std::vector<Termine> r;
    if (condizione.trimmed().isEmpty())
        return r;
    for (const QString &t : condizione.split('&')) {
        const auto m = re.match(t.trimmed());
        if (!m.hasMatch() || (!m.captured(1).isEmpty() && !m.captured(3).isEmpty()))
            return std::nullopt;
        r.push_back({!m.captured(1).isEmpty(), m.captured(2), m.captured(3), m.captured(4).trimmed()});
    }
    return r;
}

QString valoreCampo(const std::vector<std::pair<QString, QString>> &testata, const QString &campo)
{
    for (const auto &[nome, valore] : testata)
        if (nome.compare(campo, Qt::CaseInsensitive) == 0)
            return valore.trimmed();
    return {};
}

bool impostato(const QString &valore)
{
    if (valore.isEmpty())
        return false;
    const auto n = FormatiLibreria().StrToFloat(valore);
    return !n || *n != 0;
}

} // namespace

bool CondizioneValida(const QString &condizione)
{
    return termini(condizione).has_value();
}

bool VerificaCondizione(const QString &condizione, const std::vector<std::pair<QString, QString>> &testata)
{
    const auto tt = termini(condizione);
    if (!tt)
        return false;
    for (const Termine &t : *tt) {
        const QString v = valoreCampo(testata, t.campo);
        bool vero;
        if (t.operatore.isEmpty())
            vero = impostato(v) != t.negato;
        else {
            const auto a = FormatiLibreria().StrToFloat(v), b = FormatiLibreria().StrToFloat(t.valore);
            const int c = a && b ? (*a < *b ? -1 : *a > *b ? 1 : 0) : v.compare(t.valore, Qt::CaseInsensitive);
            const QString &o = t.operatore;
            vero = o == QLatin1String("=")    ? c == 0
                   : o == QLatin1String("<>") ? c != 0
                   : o == QLatin1String(">")  ? c > 0
                   : o == QLatin1String("<")  ? c < 0
                   : o == QLatin1String(">=") ? c >= 0
                                              : c <= 0;
        }
        if (!vero)
            return false;
    }
    return true;
}

bool ProgettoReport::Leggi(const QString &testo, ProgettoReport &progetto, QString *motivo)
{
    progetto = ProgettoReport{};
    bool intestazione = false;
    int numero = 0;
    auto rifiuta = [&](const QString &m) {
        if (motivo)
            *motivo = QStringLiteral("riga %1: %2").arg(numero).arg(m);
        return false;
    };
    for (const QString &grezza : testo.split('\n')) {
        ++numero;
        const QString riga = grezza.trimmed();
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        if (!intestazione) {
            if (riga != QLatin1String("PLEVON 1"))
                return rifiuta("manca PLEVON 1");
            intestazione = true;
            continue;
        }
        QStringList c = riga.split('|');
        for (QString &x : c)
            x = x.trimmed();
        const QString cosa = c[0].toUpper();
        if (cosa == QLatin1String("TITOLO") && c.size() == 2)
            progetto.titolo = c[1];
        else if (cosa == QLatin1String("TESTATA") && c.size() == 3 && !c[1].isEmpty())
            progetto.testate.emplace_back(c[1], c[2]);
        else if (cosa == QLatin1String("COLONNA") && c.size() >= 3 && c.size() <= 6 && !c[1].isEmpty()) {
            Colonna col{c[1], c[2], 10, false, QString()};
            if (c.size() >= 4) {
                bool ok = false;
                col.larghezza = c[3].toInt(&ok);
                if (!ok || col.larghezza <= 0)
                    return rifiuta("larghezza non valida");
            }
            if (c.size() >= 5) {
                if (c[4] != QLatin1String("D") && c[4] != QLatin1String("S"))
                    return rifiuta("allineamento non valido");
                col.destra = c[4] == QLatin1String("D");
            }
            if (c.size() == 6)
                col.condizione = c[5];
            progetto.colonne.push_back(col);
        } else if (cosa == QLatin1String("INTESTAZIONE") && c.size() >= 2 && c.size() <= 4) {
            Intestazione i{c[1]};
            if (c.size() >= 3) {
                if (c[2].size() != 1 || !QStringLiteral("TGN").contains(c[2]))
                    return rifiuta("stile non valido");
                i.stile = c[2][0];
            }
            if (c.size() == 4) {
                if (c[3].size() != 1 || !QStringLiteral("SCD").contains(c[3]))
                    return rifiuta("allineamento non valido");
                i.allineamento = c[3][0];
            }
            progetto.intestazioni.push_back(i);
        } else if (cosa == QLatin1String("SALTOPAGINA") && c.size() == 1)
            progetto.saltoPagina = true;
        else if (cosa == QLatin1String("GRIGLIA") && c.size() == 1)
            progetto.griglia = true;
        else if (cosa == QLatin1String("PAGINA") && c.size() == 2 &&
                 (c[1] == QLatin1String("ORIZZONTALE") || c[1] == QLatin1String("VERTICALE")))
            progetto.orizzontale = c[1] == QLatin1String("ORIZZONTALE");
        else if (cosa == QLatin1String("EVIDENZIA") && (c.size() == 3 || c.size() == 4) && !c[1].isEmpty()) {
            Evidenza e{c[1], c[2], {}};
            if (c.size() == 4)
                for (const QString &x : c[3].split(',', Qt::SkipEmptyParts))
                    e.colonne << x.trimmed();
            progetto.evidenze.push_back(e);
        } else if (cosa == QLatin1String("NOTA") && (c.size() == 2 || c.size() == 3) && !c[1].isEmpty()) {
            progetto.nota = c[1];
            progetto.etichettaNota = c.size() == 3 ? c[2] : QString();
        } else if (cosa == QLatin1String("STILERIGA") && (c.size() == 4 || c.size() == 5) && !c[1].isEmpty()) {
            StileRiga st{c[1], c[2], c[3].toUpper(), {}};
            if (st.stili.isEmpty() || std::any_of(st.stili.begin(), st.stili.end(),
                                                  [](QChar x) { return !QStringLiteral("GCTLN").contains(x); }))
                return rifiuta("stile non valido");
            if (c.size() == 5)
                for (const QString &x : c[4].split(',', Qt::SkipEmptyParts))
                    st.colonne << x.trimmed();
            progetto.stiliRiga.push_back(st);
        } else if (cosa == QLatin1String("MODULO") && c.size() == 1)
            progetto.modulo = true;
        else if ((cosa == QLatin1String("TESTO") && c.size() >= 5 && c.size() <= 8) ||
                 ((cosa == QLatin1String("RIQUADRO") || cosa == QLatin1String("TABELLA")) && (c.size() == 5 || c.size() == 6))) {
            const bool testoPosto = cosa == QLatin1String("TESTO");
            double m[4] = {0, 0, 0, 0};
            for (int k = 0; k < (testoPosto ? 3 : 4); ++k) {
                bool ok = false;
                m[k] = c[k + 1].toDouble(&ok);
                if (!ok || m[k] < 0)
                    return rifiuta("misura non valida");
            }
            Elemento e{!testoPosto, m[0], m[1], m[2], m[3], QString(), 'N', 'S', QString()};
            if (testoPosto) {
                e.testo = c[4];
                if (c.size() >= 6 && !c[5].isEmpty()) {
                    if (c[5].size() != 1 || !QStringLiteral("TGNP").contains(c[5]))
                        return rifiuta("stile non valido");
                    e.stile = c[5][0];
                }
                if (c.size() >= 7 && !c[6].isEmpty()) {
                    if (c[6].size() != 1 || !QStringLiteral("SCD").contains(c[6]))
                        return rifiuta("allineamento non valido");
                    e.allineamento = c[6][0];
                }
                if (c.size() == 8)
                    e.condizione = c[7];
            } else if (c.size() == 6)
                e.condizione = c[5];
            if (!CondizioneValida(e.condizione))
                return rifiuta("condizione non valida");
            if (cosa == QLatin1String("TABELLA"))
                progetto.tabella = Area{e.x, e.y, e.larghezza, e.altezza, e.condizione};
            else
                progetto.elementi.push_back(e);
        } else if (cosa == QLatin1String("TOTALE") && (c.size() == 2 || c.size() == 3) && !c[1].isEmpty())
            progetto.totali.emplace_back(c[1], c.size() == 3 ? c[2] : QString());
        else
            return rifiuta("istruzione non riconosciuta");
    }
    if (!intestazione)
        return rifiuta("progetto vuoto");
    if (progetto.colonne.empty())
        return rifiuta("nessuna colonna");
    return true;
}

ProgettoReport ProgettoReport::Predefinito(const DatiReport &dati)
{
    ProgettoReport p;
    for (const auto &c : dati.colonne) {
        if (c.nome == QLatin1String("NPAGINA") || c.nome == QLatin1String("NRIGA"))
            continue;
        p.colonne.push_back({c.nome, c.nome, 10, c.numerica, QString()});
    }
    return p;
}

QString ProgettoReport::Testo() const
{
    QStringList r{"PLEVON 1"};
    if (!titolo.isEmpty())
        r << "TITOLO|" + titolo;
    if (orizzontale)
        r << QStringLiteral("PAGINA|ORIZZONTALE");
    if (saltoPagina)
        r << QStringLiteral("SALTOPAGINA");
    if (griglia)
        r << QStringLiteral("GRIGLIA");
    for (const Intestazione &i : intestazioni)
        r << "INTESTAZIONE|" + i.testo + "|" + i.stile + "|" + i.allineamento;
    for (const auto &[campo, etichetta] : testate)
        r << "TESTATA|" + campo + "|" + etichetta;
    for (const Colonna &c : colonne)
        r << QStringLiteral("COLONNA|%1|%2|%3|%4").arg(c.campo, c.intestazione).arg(c.larghezza).arg(c.destra ? "D" : "S") +
                 (c.condizione.isEmpty() ? QString() : "|" + c.condizione);
    for (const auto &[campo, etichetta] : totali)
        r << "TOTALE|" + campo + (etichetta.isEmpty() ? QString() : "|" + etichetta);
    for (const Evidenza &e : evidenze)
        r << "EVIDENZIA|" + e.campo + "|" + e.valore + (e.colonne.isEmpty() ? QString() : "|" + e.colonne.join(','));
    if (!nota.isEmpty())
        r << "NOTA|" + nota + (etichettaNota.isEmpty() ? QString() : "|" + etichettaNota);
    for (const StileRiga &st : stiliRiga)
        r << "STILERIGA|" + st.campo + "|" + st.valore + "|" + st.stili +
                 (st.colonne.isEmpty() ? QString() : "|" + st.colonne.join(','));
    if (modulo)
        r << QStringLiteral("MODULO");
    auto misure = [](double x, double y, double l, double a) {
        return QStringLiteral("|%1|%2|%3|%4").arg(x).arg(y).arg(l).arg(a);
    };
    for (const Elemento &e : elementi)
        if (e.riquadro)
            r << "RIQUADRO" + misure(e.x, e.y, e.larghezza, e.altezza) + (e.condizione.isEmpty() ? QString() : "|" + e.condizione);
        else
            r << QStringLiteral("TESTO|%1|%2|%3|").arg(e.x).arg(e.y).arg(e.larghezza) + e.testo + "|" + e.stile + "|" +
                     e.allineamento + (e.condizione.isEmpty() ? QString() : "|" + e.condizione);
    if (tabella)
        r << "TABELLA" + misure(tabella->x, tabella->y, tabella->larghezza, tabella->altezza) +
                 (tabella->condizione.isEmpty() ? QString() : "|" + tabella->condizione);
    return r.join('\n') + '\n';
}

bool ProgettoReport::Compatibile(const DatiReport &dati, QString *motivo) const
{
    for (const Colonna &c : colonne)
        if (dati.IndiceColonna(c.campo) < 0) {
            if (motivo)
                *motivo = "campo " + c.campo + " assente";
            return false;
        }
    QStringList campi;
    for (const auto &t : totali)
        campi << t.first;
    for (const Evidenza &e : evidenze)
        campi << e.campo << e.colonne;
    if (!nota.isEmpty())
        campi << nota;
    for (const StileRiga &st : stiliRiga)
        campi << st.campo << st.colonne;
    for (const QString &c : campi)
        if (dati.IndiceColonna(c) < 0) {
            if (motivo)
                *motivo = "campo " + c + " assente";
            return false;
        }
    return true;
}

// ---------------------------------------------------------------- rendering

namespace {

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

// A form: one page per head row, with what the project places on it.
void DisegnaModulo(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
                   QPagedPaintDevice *dispositivo)
{
    QPainter p(dispositivo);
    const double mm = dispositivo->width() / dispositivo->pageLayout().paintRect(QPageLayout::Millimeter).width();
    QFont normale(QStringLiteral("DejaVu Sans"), 9);
    // no ligatures: the archived PDF's text is searched and copied as typed
    normale.setStyleStrategy(QFont::PreferNoShaping);
    QFont grassetto = normale;
    grassetto.setBold(true);
    QFont grande = grassetto;
    grande.setPointSize(14);
    QFont piccolo = normale;
    piccolo.setPointSize(7);
    const QColor ombra(225, 225, 225), fondoTitoli(238, 238, 238);
    const QPen sottile(Qt::black, 0.25 * mm);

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
        testa.emplace_back(QStringLiteral("ULTIMAPAGINA"), n + 1 == pagine.size() ? QStringLiteral("1") : QStringLiteral("0"));
        testa.emplace_back(QStringLiteral("TITOLOSTAMPA"), titoloStampa);

        for (const auto &e : progetto.elementi) {
            if (!VerificaCondizione(e.condizione, testa))
                continue;
            if (e.riquadro) {
                p.setPen(sottile);
                p.setBrush(Qt::NoBrush);
                if (e.altezza <= 0)
                    p.drawLine(QPointF(e.x * mm, e.y * mm), QPointF((e.x + e.larghezza) * mm, e.y * mm));
                else
                    p.drawRect(QRectF(e.x * mm, e.y * mm, e.larghezza * mm, e.altezza * mm));
                continue;
            }
            const QString testo = Componi(e.testo, testa).trimmed();
            if (testo.isEmpty())
                continue;
            const QFont &f = e.stile == 'T' ? grande : e.stile == 'G' ? grassetto : e.stile == 'P' ? piccolo : normale;
            p.setFont(f);
            p.setPen(Qt::black);
            const QFontMetricsF fm(f, dispositivo);
            const QRectF r(e.x * mm, e.y * mm, e.larghezza * mm, fm.height() * 1.2);
            const Qt::Alignment a = e.allineamento == 'C' ? Qt::AlignHCenter
                                    : e.allineamento == 'D' ? Qt::AlignRight
                                                             : Qt::AlignLeft;
            p.drawText(r, a | Qt::AlignVCenter, fm.elidedText(testo, Qt::ElideRight, r.width()));
        }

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
            p.drawText(r, Qt::AlignVCenter | (destra ? Qt::AlignRight : Qt::AlignLeft),
                       QFontMetricsF(p.font(), dispositivo).elidedText(testo, Qt::ElideRight, r.width()));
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
                    if (e.colonne.isEmpty() || e.colonne.contains(progetto.colonne[visibili[k]].campo, Qt::CaseInsensitive))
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

} // namespace


void Disegna(const ProgettoReport &progetto, const DatiReport &dati, const QString &titoloStampa,
             QPagedPaintDevice *dispositivo)
{
    if (progetto.modulo) {
        DisegnaModulo(progetto, dati, titoloStampa, dispositivo);
        return;
    }
    QPainter p(dispositivo);
    const QSizeF pagina(dispositivo->width(), dispositivo->height());  // the printable area
    QFont normale(QStringLiteral("DejaVu Sans"), 9);
    QFont grassetto = normale;
    grassetto.setBold(true);
    QFont grande = grassetto;
    grande.setPointSize(14);
    const QFontMetricsF fm(normale, dispositivo);
    const double alto = fm.height() * 1.35;
    const double margine = fm.averageCharWidth() * 0.6;
    const double piede = alto * 1.5;
    const QColor ombra(225, 225, 225);

    // The rows in groups: one per NPAGINA when each starts a page, else one.
    struct Gruppo {
        int pagina;
        size_t da, a;
    };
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

    const std::vector<std::pair<QString, QString>> *testa = &dati.testata;
    auto valoreTesta = [&](const QString &campo) {
        for (const auto &[nome, valore] : *testa)
            if (nome.compare(campo, Qt::CaseInsensitive) == 0)
                return valore;
        return QString();
    };

    // The columns printed on the current page and their edges by relative width.
    std::vector<size_t> visibili;
    std::vector<int> indici;
    std::vector<double> bordi;
    auto calcolaColonne = [&] {
        visibili.clear();
        indici.clear();
        bordi.assign(1, 0.0);
        int somma = 0;
        for (size_t i = 0; i < progetto.colonne.size(); ++i) {
            const auto &c = progetto.colonne[i];
            if (!c.condizione.isEmpty()) {
                const QString v = valoreTesta(c.condizione).trimmed();
                if (v.isEmpty() || v == QLatin1String("0"))
                    continue;
            }
            visibili.push_back(i);
            somma += c.larghezza;
        }
        for (size_t i : visibili) {
            indici.push_back(dati.IndiceColonna(progetto.colonne[i].campo));
            bordi.push_back(bordi.back() + pagina.width() * progetto.colonne[i].larghezza / std::max(1, somma));
        }
    };
    auto cella = [&](size_t k, double y, const QString &testo, bool destra) {
        const QRectF r(bordi[k] + margine, y, bordi[k + 1] - bordi[k] - 2 * margine, alto);
        p.drawText(r, Qt::AlignVCenter | (destra ? Qt::AlignRight : Qt::AlignLeft),
                   QFontMetricsF(p.font(), dispositivo).elidedText(testo, Qt::ElideRight, r.width()));
    };

    int numeroPagina = 1;
    double y = 0;
    const QString titolo = progetto.titolo.isEmpty() ? titoloStampa : progetto.titolo;
    auto pieDiPagina = [&] {
        p.setFont(normale);
        p.drawText(QRectF(0, pagina.height() - alto, pagina.width(), alto), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Pagina %1").arg(numeroPagina));
    };
    auto intestazioni = [&](bool complete) {
        if (complete && !titolo.isEmpty()) {
            p.setFont(grande);
            const double h = QFontMetricsF(grande, dispositivo).height() * 1.5;
            p.drawText(QRectF(0, y, pagina.width(), h), Qt::AlignCenter, titolo);
            y += h;
        }
        bool scritto = false;
        for (const auto &i : progetto.intestazioni) {
            const QString testo = Componi(i.testo, *testa).trimmed();
            if (testo.isEmpty())
                continue;
            const QFont &f = i.stile == 'T' ? grande : i.stile == 'G' ? grassetto : normale;
            p.setFont(f);
            const double h = QFontMetricsF(f, dispositivo).height() * 1.35;
            const Qt::Alignment a = i.allineamento == 'C' ? Qt::AlignHCenter
                                    : i.allineamento == 'D' ? Qt::AlignRight
                                                             : Qt::AlignLeft;
            p.drawText(QRectF(0, y, pagina.width(), h), a | Qt::AlignVCenter, testo);
            y += h;
            scritto = true;
        }
        p.setFont(normale);
        if (complete)
            for (const auto &[campo, etichetta] : progetto.testate) {
                p.drawText(QRectF(0, y, pagina.width(), alto), Qt::AlignLeft | Qt::AlignVCenter,
                           etichetta + ": " + valoreTesta(campo));
                y += alto;
                scritto = true;
            }
        if (scritto)
            y += alto / 2;
    };
    auto intestazioneTabella = [&] {
        p.setFont(grassetto);
        for (size_t k = 0; k < visibili.size(); ++k) {
            const auto &c = progetto.colonne[visibili[k]];
            cella(k, y, Componi(c.intestazione, *testa), c.destra);
        }
        y += alto;
        p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
        p.setFont(normale);
    };
    auto nuovaPagina = [&] {
        pieDiPagina();
        dispositivo->newPage();
        ++numeroPagina;
        y = 0;
    };
    auto spazio = [&](double altezza) {
        if (y + altezza <= pagina.height() - piede)
            return;
        nuovaPagina();
        // a day's sheet that runs over keeps its heads on the next page
        if (progetto.saltoPagina)
            intestazioni(false);
        intestazioneTabella();
    };
    const int colonnaNota = progetto.nota.isEmpty() ? -1 : dati.IndiceColonna(progetto.nota);

    for (size_t g = 0; g < gruppi.size(); ++g) {
        if (g > 0)
            nuovaPagina();
        if (progetto.saltoPagina)
            testa = &dati.TestataPagina(gruppi[g].pagina);
        calcolaColonne();
        intestazioni(g == 0 || progetto.saltoPagina);
        intestazioneTabella();
        for (size_t r = gruppi[g].da; r < gruppi[g].a; ++r) {
            const auto &riga = dati.righe[r];
            if (colonnaNota >= 0 && !riga[size_t(colonnaNota)].trimmed().isEmpty()) {
                QString testo = riga[size_t(colonnaNota)];
                testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
                testo = testo.trimmed();
                if (!progetto.etichettaNota.isEmpty())
                    testo = progetto.etichettaNota + ":\n" + testo;
                const QRectF area(margine, 0, pagina.width() - 2 * margine, pagina.height());
                const double h = p.boundingRect(area, Qt::TextWordWrap, testo).height() + alto / 2;
                spazio(h);
                p.drawText(QRectF(margine, y + alto / 4, area.width(), h), Qt::TextWordWrap, testo);
                y += h;
                continue;
            }
            spazio(alto);
            for (const auto &e : progetto.evidenze) {
                const int c = dati.IndiceColonna(e.campo);
                if (c < 0 || riga[size_t(c)].trimmed() != e.valore)
                    continue;
                if (e.colonne.isEmpty())
                    p.fillRect(QRectF(0, y, pagina.width(), alto), ombra);
                else
                    for (size_t k = 0; k < visibili.size(); ++k)
                        if (e.colonne.contains(progetto.colonne[visibili[k]].campo, Qt::CaseInsensitive))
                            p.fillRect(QRectF(bordi[k], y, bordi[k + 1] - bordi[k], alto), ombra);
            }
            for (size_t k = 0; k < visibili.size(); ++k) {
                bool linea = false;
                p.setFont(fontCella(progetto, dati, riga, progetto.colonne[visibili[k]].campo, normale, &linea));
                if (indici[k] >= 0)
                    cella(k, y, riga[size_t(indici[k])], progetto.colonne[visibili[k]].destra);
                if (linea)
                    p.drawLine(QPointF(bordi[k] + margine, y), QPointF(bordi[k + 1] - margine, y));
            }
            p.setFont(normale);
            y += alto;
            if (progetto.griglia) {
                const QPen penna = p.pen();
                p.setPen(QPen(QColor(160, 160, 160), 0));
                p.drawLine(QPointF(0, y), QPointF(pagina.width(), y));
                p.setPen(penna);
            }
        }
    }

    if (!progetto.totali.empty()) {
        spazio(alto * 1.5);
        p.drawLine(QPointF(0, y + alto * 0.25), QPointF(pagina.width(), y + alto * 0.25));
        y += alto * 0.5;
        p.setFont(grassetto);
        QString etichetta;
        for (const auto &[campo, testo] : progetto.totali) {
            if (etichetta.isEmpty())
                etichetta = testo;
            const int d = dati.IndiceColonna(campo);
            double totale = 0;
            for (const auto &n : dati.numeri)
                totale += n[size_t(d)];
            for (size_t k = 0; k < visibili.size(); ++k)
                if (indici[k] == d)
                    cella(k, y, FormatiLibreria().FormatImporto(totale, dati.colonne[size_t(d)].decimali), true);
        }
        if (!visibili.empty())
            cella(0, y, etichetta.isEmpty() ? QStringLiteral("Totale") : etichetta, false);
        y += alto;
    }
    pieDiPagina();
}

} // namespace curavel::plevon
