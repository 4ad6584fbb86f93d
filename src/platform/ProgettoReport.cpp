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
//                                       omitted), D aligns it right, S left, A
//                                       left with a text too long for the column
//                                       on more lines, its row growing
//   TOTALE|FIELD[|label]                the sum of that column under its last row;
//                                       the label goes in the first column
//
//   INTESTAZIONE|text[|style[|align]]  a line over the table, on every page; {FIELD}
//                                       in the text is the value of that field in
//                                       the page's head row; style T (title size),
//                                       G (bold) or N, alignment S, C or D
//   SALTOPAGINA                         every NPAGINA of the rows table starts a
//                                       page of its own, under its head row; the
//                                       type is made smaller, alike on every page,
//                                       until each page fits one sheet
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
// A label sheet places every row of the rows table on a label of its own:
//
//   ETICHETTE|across|down|w|h[|gapx|gapy]
//                                       labels w x h millimetres, across x down a
//                                       page, filled left to right and top to
//                                       bottom, gapx and gapy apart; the TESTO and
//                                       RIQUADRO lines are placed in each label (x, y
//                                       from its top left), their {FIELD} places and
//                                       conditions taken from the label's row. The
//                                       COLONNA lines name the fields the labels need
//                                       and are not drawn.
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
// and not 0; or a field of the rows table only: the column prints only when
// a row of the print holds it set and not 0.
// A cell's text wider than its column prints in a smaller font, down to two
// thirds of the size, and only beyond that is cut. Field names are compared without regard to case. A project that
// breaks these rules or has no COLONNA stops the print, which names it and its line; one that names a field the
// tables do not have comes out in the plain layout, every column of the rows table but NPAGINA and NRIGA, under the
// title of the print.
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
#include "platform/ProgettoReport.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "platform/Formati.h"

namespace curavel {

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

namespace {

struct Termine {
    bool negato = false;
    QString campo, operatore, valore; // no operator: the field set and not 0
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

bool CondizioneValida(const QString &condizione) { return termini(condizione).has_value(); }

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

Esito ProgettoReport::Leggi(const QString &testo, ProgettoReport &progetto)
{
    progetto = ProgettoReport{};
    bool intestazione = false;
    int numero = 0;
    auto rifiuta = [&](const QString &m) { return Esito::Errore(QStringLiteral("riga %1: %2").arg(numero).arg(m)); };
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
                if (c[4] != QLatin1String("D") && c[4] != QLatin1String("S") && c[4] != QLatin1String("A"))
                    return rifiuta("allineamento non valido");
                col.destra = c[4] == QLatin1String("D");
                col.aCapo = c[4] == QLatin1String("A");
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
        else if (cosa == QLatin1String("ETICHETTE") && (c.size() == 5 || c.size() == 7)) {
            Foglio f;
            bool ok1 = false, ok2 = false;
            f.colonne = c[1].toInt(&ok1);
            f.righe = c[2].toInt(&ok2);
            if (!ok1 || !ok2 || f.colonne < 1 || f.righe < 1)
                return rifiuta("numero di etichette non valido");
            double m[4] = {0, 0, 0, 0};
            for (int k = 0; k + 3 < c.size(); ++k) {
                bool ok = false;
                m[k] = c[k + 3].toDouble(&ok);
                if (!ok || m[k] < 0 || (k < 2 && m[k] <= 0))
                    return rifiuta("misura non valida");
            }
            f.larghezza = m[0];
            f.altezza = m[1];
            f.spazioX = m[2];
            f.spazioY = m[3];
            progetto.etichette = f;
        } else if ((cosa == QLatin1String("TESTO") && c.size() >= 5 && c.size() <= 8) ||
                   ((cosa == QLatin1String("RIQUADRO") || cosa == QLatin1String("TABELLA")) &&
                    (c.size() == 5 || c.size() == 6))) {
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
    return {};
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
        r << QStringLiteral("COLONNA|%1|%2|%3|%4")
                     .arg(c.campo, c.intestazione)
                     .arg(c.larghezza)
                     .arg(c.destra  ? "D"
                          : c.aCapo ? "A"
                                    : "S") +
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
    if (etichette)
        r << QStringLiteral("ETICHETTE|%1|%2|%3|%4|%5|%6")
                 .arg(etichette->colonne)
                 .arg(etichette->righe)
                 .arg(etichette->larghezza)
                 .arg(etichette->altezza)
                 .arg(etichette->spazioX)
                 .arg(etichette->spazioY);
    auto misure = [](double x, double y, double l, double a) {
        return QStringLiteral("|%1|%2|%3|%4").arg(x).arg(y).arg(l).arg(a);
    };
    for (const Elemento &e : elementi)
        if (e.riquadro)
            r << "RIQUADRO" + misure(e.x, e.y, e.larghezza, e.altezza) +
                     (e.condizione.isEmpty() ? QString() : "|" + e.condizione);
        else
            r << QStringLiteral("TESTO|%1|%2|%3|").arg(e.x).arg(e.y).arg(e.larghezza) + e.testo + "|" + e.stile + "|" +
                     e.allineamento + (e.condizione.isEmpty() ? QString() : "|" + e.condizione);
    if (tabella)
        r << "TABELLA" + misure(tabella->x, tabella->y, tabella->larghezza, tabella->altezza) +
                 (tabella->condizione.isEmpty() ? QString() : "|" + tabella->condizione);
    return r.join('\n') + '\n';
}

Esito ProgettoReport::Compatibile(const DatiReport &dati) const
{
    for (const Colonna &c : colonne)
        if (dati.IndiceColonna(c.campo) < 0)
            return Esito::Errore("campo " + c.campo + " assente");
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
        if (dati.IndiceColonna(c) < 0)
            return Esito::Errore("campo " + c + " assente");
    return {};
}

} // namespace curavel
