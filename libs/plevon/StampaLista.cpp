// The record-by-record print of a list project (the LISTA statements of the
// project format): a job collects the declared variables and fields, lays
// out one table line per record on pages of the project's sheet, answers
// "page full" when a record does not fit, and at the end draws the pages on
// a PDF file, a printer or the preview. The layout is in millimetres; lines
// are as high as their font, a wrapping cell as many lines as its text needs.
#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

#include "DesignReportForm.h"
#include "DisegnoReport.h"
#include "foundation/FormCuravel.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/InterfacciaListe.h"

namespace curavel::plevon {

namespace {

using namespace curavel::liste;

// The font of the whole list, or of a single line that overrides it. The defaults stand for a
// project without a CARATTERE statement.
struct Carattere {
    QString nome = QStringLiteral("Arial");
    double punti = 12;
    bool grassetto = false, corsivo = false, sottolineato = false, barrato = false;
    QColor colore = Qt::black;

    QFont Font() const
    {
        QFont f(nome);
        f.setPointSizeF(punti);
        f.setBold(grassetto);
        f.setItalic(corsivo);
        f.setUnderline(sottolineato);
        f.setStrikeOut(barrato);
        return f;
    }
    // The height of one line of text, millimetres.
    double Riga() const { return punti * 25.4 / 72.0 * 1.2; }
};

// One column of a table line: its width is in millimetres and includes the inner margins. The
// expression is kept as text and valued again for each record.
struct Cella {
    double larghezza = 0;
    bool destra = false, aCapo = false;
    QString espressione;
};

// A line of the table as the project describes it. An empty carattere means the list's font. The
// type INTESTAZIONE marks the page header; lines of other types are tried on every record, in
// project order, and printed when their condition holds.
struct Riga {
    QString tipo, condizione;
    std::optional<Carattere> carattere;
    std::vector<Cella> celle;
};

// A text at a fixed place on each page, outside the table. It is valued only when the page is
// drawn, with the variables that page kept.
struct TestoPosto {
    QRectF rect;
    QString espressione;
};

// The parsed project. The default elenco is given as left, top, width and height, so the table
// ends at 27.4 + 242 = 269.4 mm, while the ELENCO statement gives two corners instead.
struct Lista {
    QString titolo;
    bool orizzontale = false;
    QSizeF foglio{210, 296.3};
    QRectF elenco{11.6, 27.4, 182, 242};
    Carattere carattere;
    std::vector<Riga> righe;
    std::vector<TestoPosto> testi;
};

// Reads four fields starting at da: name, points, style letters and colour as r,g,b. With da = 1,
// "CARATTERE|Arial|10|GC|0,0,0" gives Arial 10, bold italic, black. A missing field, an unreadable
// size or a colour without three parts gives nothing back, and the caller refuses the project.
std::optional<Carattere> leggiCarattere(const QStringList &c, int da)
{
    if (c.size() < da + 4)
        return std::nullopt;
    Carattere k;
    k.nome = c[da];
    bool ok = false;
    k.punti = c[da + 1].toDouble(&ok);
    // A size of zero must not pass: line heights would vanish and lineeCella divides by the size.
    if (!ok || k.punti <= 0)
        return std::nullopt;
    const QString &s = c[da + 2];
    k.grassetto = s.contains('G');
    k.corsivo = s.contains('C');
    k.sottolineato = s.contains('S');
    k.barrato = s.contains('B');
    const QStringList rgb = c[da + 3].split(',');
    if (rgb.size() != 3)
        return std::nullopt;
    k.colore = QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
    return k;
}

// Reads the project line by line into a Lista. The order matters for the table: RIGA opens a line,
// and the CARATTERERIGA and CELLA statements after it apply to the last one opened; before any
// RIGA they are refused. At the first refusal the result is empty and motivo holds the line number
// and the reason.
std::optional<Lista> leggiLista(const QString &testo, QString &motivo)
{
    Lista l;
    bool intestazione = false, lista = false;
    // Counts blank and comment lines too, so the number in motivo is the one a text editor shows.
    int numero = 0;
    auto rifiuta = [&](const QString &m) {
        motivo = QStringLiteral("riga %1: %2").arg(numero).arg(m);
        return std::nullopt;
    };
    // Reads n numbers from field da into m, which must have room for them. A missing field comes
    // back from value() as an empty text and fails the conversion, so short statements are refused
    // like misspelt numbers.
    auto misure = [](const QStringList &c, int da, int n, double *m) {
        for (int k = 0; k < n; ++k) {
            bool ok = false;
            m[k] = c.value(da + k).toDouble(&ok);
            if (!ok)
                return false;
        }
        return true;
    };
    for (const QString &grezza : testo.split('\n')) {
        ++numero;
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString riga = grezza.trimmed();
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        // The first line that is neither blank nor a comment must be the signature; nothing is
        // interpreted before it.
        if (!intestazione) {
            if (riga != QLatin1String("PLEVON 1"))
                return rifiuta(QStringLiteral("manca PLEVON 1"));
            intestazione = true;
            continue;
        }
        const QStringList c = riga.split('|');
        const QString cosa = c[0].trimmed().toUpper();
        double m[4];
        if (cosa == QLatin1String("LISTA")) {
            lista = true;
            l.titolo = c.value(1);
        } else if (cosa == QLatin1String("PAGINA"))
            l.orizzontale = c.value(1) == QLatin1String("ORIZZONTALE");
        else if (cosa == QLatin1String("FOGLIO")) {
            if (!misure(c, 1, 2, m) || m[0] <= 0 || m[1] <= 0)
                return rifiuta(QStringLiteral("foglio non valido"));
            l.foglio = QSizeF(m[0], m[1]);
        } else if (cosa == QLatin1String("ELENCO")) {
            // The four numbers are left, top, right and bottom: "ELENCO|10|20|200|280" makes a
            // table 190 mm wide and 260 high. Right and bottom must lie beyond left and top.
            if (!misure(c, 1, 4, m) || m[2] <= m[0] || m[3] <= m[1])
                return rifiuta(QStringLiteral("elenco non valido"));
            l.elenco = QRectF(QPointF(m[0], m[1]), QPointF(m[2], m[3]));
        } else if (cosa == QLatin1String("CARATTERE")) {
            const auto k = leggiCarattere(c, 1);
            if (!k)
                return rifiuta(QStringLiteral("carattere non valido"));
            // Applies to every line without its own font, even those already read, because the
            // list's font is looked up when a line is composed and drawn.
            l.carattere = *k;
        } else if (cosa == QLatin1String("RIGA")) {
            l.righe.push_back({c.value(1).trimmed().toUpper(), c.value(2).trimmed(), std::nullopt, {}});
        } else if (cosa == QLatin1String("CARATTERERIGA") && !l.righe.empty()) {
            const auto k = leggiCarattere(c, 1);
            if (!k)
                return rifiuta(QStringLiteral("carattere non valido"));
            l.righe.back().carattere = k;
        } else if (cosa == QLatin1String("CELLA") && !l.righe.empty() && c.size() >= 4) {
            if (!misure(c, 1, 1, m) || m[0] <= 0)
                return rifiuta(QStringLiteral("larghezza non valida"));
            // Fields are width, alignment, expression and wrapping: "CELLA|30|D|Importo|A" is a 30
            // mm cell, right-aligned and wrapped. The letters must be exactly D and A; anything
            // else means left-aligned and on one line.
            l.righe.back().celle.push_back({m[0], c[2] == QLatin1String("D"), c.value(4) == QLatin1String("A"), c[3]});
        } else if (cosa == QLatin1String("CORNICI") && !l.righe.empty()) {
            // every cell is framed
        } else if (cosa == QLatin1String("TESTOLISTA") && c.size() >= 6) {
            if (!misure(c, 1, 4, m))
                return rifiuta(QStringLiteral("misura non valida"));
            // The text runs to the end of the statement, so the pieces split at "|" are joined
            // again.
            l.testi.push_back({QRectF(QPointF(m[0], m[1]), QPointF(m[2], m[3])), c.mid(5).join('|')});
        } else
            return rifiuta(QStringLiteral("istruzione non riconosciuta"));
    }
    // Checked at the end because LISTA may stand anywhere after the signature.
    if (!lista)
        return rifiuta(QStringLiteral("non è una lista"));
    return l;
}

// A declared value as received. The type changes the printed text only for dates; conditions
// compare the raw text.
struct Valore {
    QString testo;
    int tipo = TipoTesto;
};
using Valori = std::map<QString, Valore>; // names compared as the project writes them

// Finds a name as written, or else the first one in map order that differs only in case. The
// pointer refers into the map and must not be kept after the map is cleared. Null when nothing
// matches.
const Valore *cerca(const Valori &v, const QString &nome)
{
    const auto i = v.find(nome);
    if (i != v.end())
        return &i->second;
    for (const auto &[n, x] : v)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return &x;
    return nullptr;
}

// The text of a declared value: a date's day number as a date.
QString testoValore(const Valore &v)
{
    // Days are counted from 30 December 1899 and the fraction, the time of day, is dropped:
    // 45292.5 becomes 1 January 2024. A text that is not a number is printed as it stands.
    if (v.tipo == TipoData && !v.testo.isEmpty()) {
        const auto n = FormatiLibreria().StrToFloat(v.testo);
        if (n)
            return FormatiLibreria().DateToStr(QDate(1899, 12, 30).addDays(qint64(std::floor(*n))));
    }
    return v.testo;
}

// The top-level pieces of an expression split at a separator outside quotes and brackets.
QStringList pezzi(const QString &e, QChar separatore)
{
    QStringList r;
    int livello = 0;
    bool virgolette = false;
    QString corrente;
    for (QChar ch : e) {
        if (ch == '"')
            virgolette = !virgolette;
        else if (!virgolette && ch == '(')
            ++livello;
        else if (!virgolette && ch == ')')
            --livello;
        // Quotes and brackets stay in the piece, and a separator within them does not split:
        // "a+b"+Nome split at the plus gives "a+b" and Nome.
        if (!virgolette && livello == 0 && ch == separatore) {
            r << corrente.trimmed();
            corrente.clear();
        } else
            corrente += ch;
    }
    // The last piece is added even when empty, so the result has at least one element.
    r << corrente.trimmed();
    return r;
}

// The decimals are the # signs after the dot, and a comma anywhere selects the amount format:
// "#,##0.##" gives FormatImporto with 2 decimals, "#" gives FormatFloat with none.
QString formattaNumero(double v, const QString &formato)
{
    const int punto = formato.indexOf('.');
    const int decimali = punto < 0 ? 0 : int(formato.mid(punto + 1).count('#'));
    return formato.contains(',') ? FormatiLibreria().FormatImporto(v, decimali)
                                 : FormatiLibreria().FormatFloat(v, decimali);
}

// Values an expression by joining its pieces around the plus signs: a quoted literal, Fstr$ with a
// format, the page number, or a name. Fields are searched before variables, so a field hides a
// variable of the same name. A name found in neither adds nothing to the text.
QString valuta(const QString &espressione, const Valori &campi, const Valori &variabili, int pagina)
{
    QString r;
    for (const QString &p : pezzi(espressione, '+')) {
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (p.size() >= 2 && p.startsWith('"') && p.endsWith('"'))
            r += p.mid(1, p.size() - 2);
        else if (p.startsWith(QLatin1String("Fstr$("), Qt::CaseInsensitive) && p.endsWith(')')) {
            // Cuts the 6 characters of the function name with its bracket and the final bracket.
            // For Fstr$(Importo,"#,##0.##") the split gives Importo and "#,##0.##", because the
            // comma inside the quotes does not separate.
            const QStringList a = pezzi(p.mid(6, p.size() - 7), ',');
            // The first argument is valued by recursion, so it may itself be a sum of pieces.
            const QString testo = valuta(a.value(0), campi, variabili, pagina);
            const auto n = FormatiLibreria().StrToFloat(testo);
            QString formato = a.value(1);
            formato = formato.mid(1, formato.size() - 2);
            // A text that cannot be read as a number is printed unformatted rather than lost.
            r += n ? formattaNumero(*n, formato) : testo;
        } else if (p.startsWith(QLatin1String("str$(Page()"), Qt::CaseInsensitive))
            r += QString::number(pagina);
        else if (const Valore *v = cerca(campi, p))
            r += testoValore(*v);
        else if (const Valore *w = cerca(variabili, p))
            r += testoValore(*w);
    }
    return r;
}

// Whether a line's condition (TipoRiga='DETTAGLI') holds for the record.
bool condizione(const QString &c, const Valori &campi)
{
    if (c.isEmpty())
        return true;
    const int uguale = c.indexOf('=');
    // A condition without an equals sign never holds, so its line is not printed.
    if (uguale < 0)
        return false;
    QString valore = c.mid(uguale + 1).trimmed();
    if (valore.size() >= 2 && (valore.startsWith('\'') || valore.startsWith('"')))
        valore = valore.mid(1, valore.size() - 2);
    // The field's name may differ in case, but the value must match exactly. A field not declared
    // for this record makes the condition false.
    const Valore *v = cerca(campi, c.left(uguale).trimmed());
    return v && v->testo == valore;
}

// A cell's lines: one, or its text wrapped to the cell's width.
QStringList lineeCella(const Cella &c, const QString &testo, const Carattere &k)
{
    const QString piano = QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Without wrapping the cell is exactly one line: breaks become spaces, and what is too long is
    // clipped at drawing.
    if (!c.aCapo)
        return {QString(piano).replace('\n', ' ')};
    // Characters per line are estimated, taking half the font size as the average width. At 12
    // points that is about 2.12 mm, so a 50 mm cell, less 1 mm on each side, takes 48 / 2.12, that
    // is 22 characters. The minimum of 1 matters: with 0 the loop below would never shorten the
    // text and never end.
    const int perRiga = std::max(1, int((c.larghezza - 2) / (k.punti * 25.4 / 72.0 * 0.5)));
    QStringList r;
    for (const QString &paragrafo : piano.split('\n')) {
        QString resto = paragrafo;
        // The body runs once even for an empty paragraph, so blank lines keep their height. The
        // cut falls at the character count, not between words.
        do {
            r << resto.left(perRiga);
            resto = resto.mid(perRiga);
        } while (!resto.isEmpty());
    }
    return r;
}

// A table line ready for drawing. riga points into the job's list, so it is valid only while that
// list is neither replaced nor changed. celle holds the texts already valued, one entry for each
// cell of riga, and disegnaPagina indexes both together.
struct LineaPosta {
    const Riga *riga;
    std::vector<QStringList> celle;
    double y, altezza;
};

// A composed page. It keeps its own copy of the variables, because the job's may be declared again
// before the pages are drawn at the end.
struct Pagina {
    Valori variabili;
    std::vector<LineaPosta> linee;
    double y = 0; // next free place, millimetres
};

enum class Destinazione { Anteprima, Stampante, PDF };

// All the state of one print between the calls. iniziata is set once a start has read its project,
// and the calls that use the list test it first.
struct Job {
    Valori variabili, campi;
    std::optional<Lista> lista;
    QString progetto, boxTesto;
    int opzioni = 0;
    std::vector<Pagina> pagine;
    bool iniziata = false;
    Destinazione destinazione = Destinazione::Anteprima;
    QString filePDF;
};

// Created at the first use. The map owns the jobs: erasing an entry destroys the job with its list
// and pages, and pointers obtained from job() end with it.
std::map<int, std::unique_ptr<Job>> &jobs()
{
    static std::map<int, std::unique_ptr<Job>> j;
    return j;
}

// Null for a number never given out or already closed.
Job *job(int n)
{
    const auto i = jobs().find(n);
    return i == jobs().end() ? nullptr : i->second.get();
}

const Riga *rigaDi(const Lista &l, const QString &tipo)
{
    for (const Riga &r : l.righe)
        if (r.tipo == tipo)
            return &r;
    return nullptr;
}

// Values the cells at once, so the caller may declare the next record's fields afterwards. The
// line comes back with y at 0; placing it is up to the caller.
LineaPosta componi(const Lista &l, const Riga &r, const Valori &campi, const Valori &variabili, int pagina)
{
    LineaPosta p{&r, {}, 0, 0};
    const Carattere &k = r.carattere ? *r.carattere : l.carattere;
    int linee = 1;
    for (const Cella &c : r.celle) {
        p.celle.push_back(lineeCella(c, valuta(c.espressione, campi, variabili, pagina), k));
        linee = std::max(linee, int(p.celle.back().size()));
    }
    // The cell with most lines decides the height for all. At 12 points a line of text is 12 *
    // 25.4 / 72 * 1.2 = 5.08 mm, so a single line makes 6.08 mm and three make 16.24 mm.
    p.altezza = linee * k.Riga() + 1.0; // half a millimetre above and below
    return p;
}

// Starts a page at the top of the table area and places the header, if the project has one. The
// job must already have its list. The page number is the count plus one because the page is added
// only at the end.
void nuovaPagina(Job &j)
{
    Pagina p;
    p.variabili = j.variabili;
    p.y = j.lista->elenco.top();
    const int numero = int(j.pagine.size()) + 1;
    if (const Riga *h = rigaDi(*j.lista, QStringLiteral("INTESTAZIONE"))) {
        // The header gets no fields: it stands above many records, so only literals, variables and
        // the page number can fill it.
        LineaPosta l = componi(*j.lista, *h, {}, j.variabili, numero);
        l.y = p.y;
        p.y += l.altezza;
        p.linee.push_back(std::move(l));
    }
    j.pagine.push_back(std::move(p));
}

// Draws one composed page; scala is the device's units per millimetre, and all measures stay in
// millimetres until px converts them.
void disegnaPagina(QPainter &pt, const Lista &l, const Pagina &p, int numero, double scala)
{
    auto px = [scala](double mm) { return mm * scala; };
    for (const LineaPosta &linea : p.linee) {
        const Carattere &k = linea.riga->carattere ? *linea.riga->carattere : l.carattere;
        pt.setFont(k.Font());
        double x = l.elenco.left();
        for (size_t i = 0; i < linea.riga->celle.size(); ++i) {
            const Cella &c = linea.riga->celle[i];
            const QRectF cella(px(x), px(linea.y), px(c.larghezza), px(linea.altezza));
            // Width 0 is a cosmetic pen, one device pixel at any resolution. The pen is set again
            // for each cell because the text changes its colour.
            pt.setPen(QPen(Qt::black, 0));
            pt.drawRect(cella);
            pt.setPen(k.colore);
            const QStringList &testi = linea.celle[i];
            for (int r = 0; r < testi.size(); ++r) {
                // The 1 mm at the sides and the 0.5 mm above are the margins lineeCella and
                // componi allow for; change them together.
                const QRectF dentro(px(x + 1), px(linea.y + 0.5 + r * k.Riga()), px(c.larghezza - 2), px(k.Riga()));
                // Saving and restoring limits the clip to this line of text; the clip keeps long
                // text out of the neighbouring cell.
                pt.save();
                pt.setClipRect(dentro);
                pt.drawText(dentro, Qt::AlignVCenter | (c.destra ? Qt::AlignRight : Qt::AlignLeft), testi[r]);
                pt.restore();
            }
            x += c.larghezza;
        }
    }
    // Back to the list's font, since the last table line may have set its own.
    pt.setFont(l.carattere.Font());
    pt.setPen(l.carattere.colore);
    for (const TestoPosto &t : l.testi) {
        const QRectF r(px(t.rect.left()), px(t.rect.top()), px(t.rect.width()), px(t.rect.height()));
        pt.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    valuta(t.espressione, {}, p.variabili, numero));
    }
}

void impostaPagina(QPagedPaintDevice &d, const Lista &l)
{
    // The sheet is given upright and the orientation turns it: 297 x 210 with ORIZZONTALE becomes
    // a 210 x 297 size laid on its side. The margins are zero because the project's measures are
    // used without any offset.
    const QSizeF verticale(std::min(l.foglio.width(), l.foglio.height()),
                           std::max(l.foglio.width(), l.foglio.height()));
    d.setPageLayout(QPageLayout(QPageSize(verticale, QPageSize::Millimeter),
                                l.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                QPageLayout::Millimeter));
}

// Draws all pages on any paged device; PDF, printer and preview share it, so they have the same
// layout.
void disegna(const Job &j, QPagedPaintDevice *d)
{
    QPainter pt(d);
    // Taken from the device, so the same millimetres fit any resolution: at 300 dpi a millimetre
    // is about 11.8 units.
    const double scala = d->logicalDpiX() / 25.4;
    for (size_t n = 0; n < j.pagine.size(); ++n) {
        // The painter already begins on a first page; asking for another before it would leave a
        // blank sheet.
        if (n > 0)
            d->newPage();
        disegnaPagina(pt, *j.lista, j.pagine[n], int(n) + 1, scala);
        QCoreApplication::processEvents();
    }
}

// The print options: where the pages go.
int dialogoOpzioni(Job &j, QWidget *finestra, const QString &titolo)
{
    QDialog d(finestra);
    d.setObjectName(QStringLiteral("OpzioniStampaLista"));
    d.setWindowTitle(titolo);
    auto *l = new QVBoxLayout(&d);
    auto *anteprima = new QRadioButton(QStringLiteral("Anteprima"), &d);
    auto *stampante = new QRadioButton(QStringLiteral("Stampante"), &d);
    auto *pdf = new QRadioButton(QStringLiteral("File PDF"), &d);
    anteprima->setObjectName(QStringLiteral("RadioAnteprima"));
    stampante->setObjectName(QStringLiteral("RadioStampante"));
    pdf->setObjectName(QStringLiteral("RadioPDF"));
    ((j.opzioni & OpzioneAnteprima) != 0 ? anteprima : stampante)->setChecked(true);
    auto *file = new QLineEdit(&d);
    file->setObjectName(QStringLiteral("EditFilePDF"));
    auto *bottoni = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(bottoni, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bottoni, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    for (QWidget *w : std::initializer_list<QWidget *>{anteprima, stampante, pdf, file, bottoni})
        l->addWidget(w);
    // its few controls would make it narrower than its title
    TitoloInteroNellaCornice(&d);
    if (ExecModal(&d) != QDialog::Accepted)
        return Annullato;
    j.destinazione = pdf->isChecked()         ? Destinazione::PDF
                     : stampante->isChecked() ? Destinazione::Stampante
                                              : Destinazione::Anteprima;
    j.filePDF = file->text().trimmed();
    // A PDF without a file name counts as cancelled, since there would be nowhere to write it.
    if (j.destinazione == Destinazione::PDF && j.filePDF.isEmpty())
        return Annullato;
    // Tested only when the printer was chosen; preview and PDF do not ask for one.
    if (j.destinazione == Destinazione::Stampante && !StampantePresente()) {
        MessageDlg(MsgNessunaStampante, TipoMsg::Warning, mbOK, finestra);
        return Annullato;
    }
    return Riuscito;
}

// Text arrives as UTF-8; a null pointer becomes an empty text.
QString testo(const char *t) { return QString::fromUtf8(t ? t : ""); }

} // namespace

} // namespace curavel::plevon

using namespace curavel;
using namespace curavel::plevon;
using namespace curavel::liste;

// Plain C names, visible from outside even when the library hides its symbols by default, so that
// a program can look the functions up by name.
#define PLEVON_ESPORTA extern "C" __attribute__((visibility("default")))

// Numbers start at 1 and are not reused, so the number of a closed job finds nothing instead of
// another job.
PLEVON_ESPORTA int LlJobOpen(int)
{
    static int prossimo = 1;
    const int n = prossimo++;
    jobs()[n] = std::make_unique<Job>();
    return n;
}

PLEVON_ESPORTA void LlJobClose(int n) { jobs().erase(n); }

// Accepted without effect; the answer only tells whether the job exists.
PLEVON_ESPORTA int LlSetDlgboxMode(int n, int) { return job(n) ? Riuscito : -1; }
PLEVON_ESPORTA int LlSetOption(int n, int, int) { return job(n) ? Riuscito : -1; }

PLEVON_ESPORTA int LlDefineVariableStart(int n)
{
    if (Job *j = job(n))
        j->variabili.clear();
    return Riuscito;
}

// Copies name and content into the job, so the caller's buffers are free afterwards. Declaring a
// name again replaces its value.
PLEVON_ESPORTA int LlDefineVariableExtA(int n, const char *nome, const char *contenuto, int tipo, const char *)
{
    Job *j = job(n);
    if (!j)
        return -1;
    j->variabili[testo(nome)] = {testo(contenuto), tipo};
    return Riuscito;
}

PLEVON_ESPORTA int LlDefineFieldStart(int n)
{
    if (Job *j = job(n))
        j->campi.clear();
    return Riuscito;
}

// Same as for variables, but for the current record: LlPrintFields reads these values when it
// composes the lines.
PLEVON_ESPORTA int LlDefineFieldExtA(int n, const char *nome, const char *contenuto, int tipo, const char *)
{
    Job *j = job(n);
    if (!j)
        return -1;
    j->campi[testo(nome)] = {testo(contenuto), tipo};
    return Riuscito;
}

// Reads the project and opens the print. It must succeed before the options dialog, LlPrint,
// LlPrintFields or LlPrintEnd, which otherwise answer -1.
PLEVON_ESPORTA int LlPrintWithBoxStartA(int n, int, const char *progetto, int opzioni, int, void *, const char *)
{
    Job *j = job(n);
    if (!j)
        return -1;
    j->progetto = testo(progetto);
    j->opzioni = opzioni;
    QFile f(j->progetto);
    if (!f.open(QIODevice::ReadOnly))
        return ProgettoNonTrovato;
    QString motivo;
    j->lista = leggiLista(QString::fromUtf8(f.readAll()), motivo);
    if (!j->lista)
        return ProgettoNonValido;
    // Lines of an earlier print point into the list just replaced, so they cannot stay.
    j->pagine.clear();
    j->iniziata = true;
    return Riuscito;
}

PLEVON_ESPORTA int LlPrintSetOption(int n, int, int) { return job(n) ? Riuscito : -1; }

// finestra must be null or a pointer that was a QWidget * when it became void *, since it is cast
// straight back.
PLEVON_ESPORTA int LlPrintOptionsDialogA(int n, void *finestra, const char *titolo)
{
    Job *j = job(n);
    if (!j || !j->iniziata)
        return -1;
    return dialogoOpzioni(*j, static_cast<QWidget *>(finestra), testo(titolo));
}

PLEVON_ESPORTA int LlPrint(int n)
{
    Job *j = job(n);
    if (!j || !j->iniziata)
        return -1;
    // a new page, unless the current one holds nothing but its header yet
    const bool vuota = !j->pagine.empty() &&
                       j->pagine.back().linee.size() <= (rigaDi(*j->lista, QStringLiteral("INTESTAZIONE")) ? 1u : 0u);
    // A page with only its header, or with no line when the project has none, is used again, so
    // calling this before the first record leaves no blank page. It takes the current variables
    // for its placed texts.
    if (vuota)
        j->pagine.back().variabili = j->variabili;
    else
        nuovaPagina(*j);
    return Riuscito;
}

// Composes all the record's lines first and places them only if they fit together, so a record is
// never split between pages. After "page full" nothing has been added: the caller opens a page
// with LlPrint and repeats the call with the same fields.
PLEVON_ESPORTA int LlPrintFields(int n)
{
    Job *j = job(n);
    if (!j || !j->iniziata)
        return -1;
    // Without an earlier LlPrint the first record opens its own page.
    if (j->pagine.empty())
        nuovaPagina(*j);
    Pagina &p = j->pagine.back();
    const int numero = int(j->pagine.size());
    std::vector<LineaPosta> nuove;
    double altezza = 0;
    for (const Riga &r : j->lista->righe) {
        if (r.tipo == QLatin1String("INTESTAZIONE") || !condizione(r.condizione, j->campi))
            continue;
        nuove.push_back(componi(*j->lista, r, j->campi, j->variabili, numero));
        altezza += nuove.back().altezza;
    }
    // The small tolerance absorbs rounding in the summed heights. With the default area of 242 mm
    // and single lines of 6.08 mm, 39 records fit (237.12 mm) and the 40th, reaching 243.2, is
    // answered with "page full".
    if (p.y + altezza > j->lista->elenco.bottom() + 1e-6)
        return PaginaPiena;
    for (LineaPosta &l : nuove) {
        l.y = p.y;
        p.y += l.altezza;
        p.linee.push_back(std::move(l));
    }
    return Riuscito;
}

PLEVON_ESPORTA int LlPrintFieldsEnd(int n) { return job(n) ? Riuscito : -1; }

PLEVON_ESPORTA int LlPrintSetBoxTextA(int n, const char *t, int)
{
    if (Job *j = job(n))
        j->boxTesto = testo(t);
    QCoreApplication::processEvents();
    return Riuscito;
}

// Draws the collected pages on a PDF or the printer. For the preview nothing is drawn here; the
// pages wait in the job for LlPreviewDisplayA.
PLEVON_ESPORTA int LlPrintEnd(int n, int)
{
    Job *j = job(n);
    if (!j || !j->iniziata)
        return -1;
    if (j->destinazione == Destinazione::PDF) {
        QPdfWriter w(j->filePDF);
        w.setResolution(300);
        w.setTitle(j->lista->titolo);
        w.setCreator(QStringLiteral("Plevon"));
        // The layout is set before disegna opens its painter, so the first page already has the
        // right size.
        impostaPagina(w, *j->lista);
        disegna(*j, &w);
    } else if (j->destinazione == Destinazione::Stampante) {
        QPrinter printer(QPrinter::HighResolution);
        impostaPagina(printer, *j->lista);
        disegna(*j, &printer);
    }
    return Riuscito;
}

// Shows the pages when the preview was chosen; for the other destinations, or with no print
// started, it answers success and shows nothing.
PLEVON_ESPORTA int LlPreviewDisplayA(int n, const char *, const char *, void *finestra)
{
    Job *j = job(n);
    if (!j || !j->iniziata || j->destinazione != Destinazione::Anteprima)
        return Riuscito;
    QPrinter printer(QPrinter::HighResolution);
    impostaPagina(printer, *j->lista);
    // a PDF of the preview is named after the print's title
    const auto titolo = j->variabili.find(QStringLiteral("Titolo"));
    PreparaStampanteAnteprima(printer, titolo != j->variabili.end() && !titolo->second.testo.isEmpty()
                                           ? titolo->second.testo
                                           : j->lista->titolo);
    QPrintPreviewDialog dlg(&printer, static_cast<QWidget *>(finestra));
    dlg.setObjectName(QStringLiteral("AnteprimaLista"));
    dlg.setWindowTitle(j->lista->titolo);
    // The dialog may ask more than once, and each time the stored pages are drawn again. The job
    // must therefore stay open until the dialog is closed.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [j](QPrinter *p) { disegna(*j, p); });
    ExecModal(&dlg);
    return Riuscito;
}

// There are no preview files to delete: the pages live in memory and are dropped here, while the
// list and the variables stay.
PLEVON_ESPORTA int LlPreviewDeleteFilesA(int n, const char *, const char *)
{
    if (Job *j = job(n))
        j->pagine.clear();
    return Riuscito;
}

// Opens the layout editor on the project file; an open job is enough, no print need be started.
PLEVON_ESPORTA int LlDefineLayoutA(int n, void *finestra, const char *titolo, int, const char *progetto)
{
    if (!job(n))
        return -1;
    TDesignReportForm f(testo(progetto), QString(), static_cast<QWidget *>(finestra));
    f.setWindowTitle(testo(titolo));
    ExecModal(&f);
    return Riuscito;
}
