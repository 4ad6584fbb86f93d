/*
 * Turns the answer shown in a query window into the text of a report project and saves it.
 * DescriviStampa gathers the fields, their flags and their measured widths into a
 * DescrizioneStampa; TestoProgettoAvanzato turns that description into statements, and scrivi puts
 * them on disk. The simple project skips the description and needs only a font. Widths are kept in
 * thousandths of a millimetre until mm() writes them. Measuring and writing share
 * decimaliRaggruppati, so a change to the number formats there reaches both the column widths and
 * the printed expressions.
 */
#include "query/ProgettoRisposta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QSaveFile>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "foundation/ModelloQuery.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "query/CostruzioneSQL.h"
#include "query/MotoreQuery.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

bool numerico(int tipo)
{
    switch (tipo) {
    case TipoCampo::Breve:
    case TipoCampo::Intero:
    case TipoCampo::Lungo:
    case TipoCampo::Valuta:
    case TipoCampo::Decimale:
    case TipoCampo::Virgola: return true;
    default: return false;
    }
}

// Thousandths of a millimetre as millimetres: "11.6", "20".
QString mm(int millesimi) { return QString::number(millesimi / 1000.0, 'g', 10); }

// Builds the value of a font statement: Arial 12, bold and underlined, in black gives
// "Arial|12|GS|0,0,0". The grassetto argument adds bold to whatever the font has, as the totals
// line needs. The bar is taken out of the face name because it separates the parts of a statement.
QString carattere(const FontStampa &f, bool grassetto)
{
    QString stili;
    if (f.Grassetto || grassetto)
        stili += 'G';
    if (f.Corsivo)
        stili += 'C';
    if (f.Sottolineato)
        stili += 'S';
    if (f.Barrato)
        stili += 'B';
    if (stili.isEmpty())
        stili = QStringLiteral("N");
    // An invalid colour would have no usable components, so it is printed black like the window's
    // text colour.
    const QColor c = f.ColoreTestoFinestra || !f.Colore.isValid() ? QColor(Qt::black) : f.Colore;
    return QStringLiteral("%1|%2|%3|%4,%5,%6")
        .arg(QString(f.Nome).remove('|'))
        .arg(f.Punti)
        .arg(stili)
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue());
}

// The list's usable width, thousandths of a millimetre.
constexpr int LarghezzaUtileVerticale = 182000, LarghezzaUtileOrizzontale = 257800;

// A column's width: the room its texts need when measured, else 2 mm per
// display character, narrow fields 20 mm.
int larghezzaColonna(const CampoStampa &c)
{
    // A measured width wins. Without one, 2 characters give 20000 and 27 characters give 54000.
    if (c.Millesimi > 0)
        return c.Millesimi;
    return c.Larghezza <= 2 ? 20000 : c.Larghezza * 2000;
}

// The decimals of a number field printed with its thousands grouped; none
// when it is printed as it comes.
std::optional<int> decimaliRaggruppati(const CampoStampa &c)
{
    // An explicit grouping decides before the type does: grouping 1 on a whole number still prints
    // two decimals. Without grouping, only Virgola and Decimale get a count; the other numeric
    // types come out as they are.
    if (!numerico(c.Tipo))
        return std::nullopt;
    switch (c.Raggruppamento) {
    case 1: return 2;
    case 2: return 0;
    default: break;
    }
    if (c.Tipo == TipoCampo::Virgola)
        return 6;
    if (c.Tipo == TipoCampo::Decimale) {
        const int d = c.Decimali;
        // A count from 1 to 6 is kept; 0, or anything above 6, becomes 2.
        return d >= 1 && d <= 6 && d != 2 ? d : 2;
    }
    return std::nullopt;
}

// The text a cell of the advanced print shows for a value, as the list print formats it.
QString testoStampato(const CampoStampa &c, const QVariant &v)
{
    if (v.isNull())
        return {};
    if (numerico(c.Tipo)) {
        const auto d = decimaliRaggruppati(c);
        // The exact amount is used when the value converts to one and the wanted decimals are no
        // more than an amount holds. Any other number goes through double below.
        if (const auto importo = Importo::DaValore(v); importo && (!d || (*d >= 0 && *d <= Importo::Decimali)))
            return d ? importo->FormattaMigliaia(*d) : TestoBreve(*importo);
        // curavel-importi: consenti (beyond any amount)
        return d ? FormatiLibreria().FormatImporto(v.toDouble(), *d) : FormatiLibreria().FloatToStr(v.toDouble());
    }
    if (c.Tipo == TipoCampo::Logico)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Byte arrays are read as UTF-8 text; other values take the text the query model gives them.
    QString t = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : TModelloQuery::Testo(v);
    // The pair is replaced before the single characters, so "A\r\nB" becomes "A B" with one blank
    // and not two.
    return t.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace('\n', ' ').replace('\r', ' ');
}

// Widths of texts in a font, millimetres, at the resolution of a printer:
// the sum of the characters' advances, each measured once.
class Misura {
public:
    // The one-pixel image is never drawn on. It only lends its resolution to the font metrics, so
    // it must have its dots per metre set before metrica_ is built from it; that is why metrica_
    // is an optional filled in the body.
    explicit Misura(const QFont &font) : pagina_(1, 1, QImage::Format_RGB32)
    {
        pagina_.setDotsPerMeterX(PuntiPerMetro);
        pagina_.setDotsPerMeterY(PuntiPerMetro);
        metrica_.emplace(font, &pagina_);
    }
    // Adds up single advances and takes no account of kerning between neighbours. The cache keeps
    // a long answer from asking the metrics again for characters already met.
    double operator()(const QString &testo)
    {
        double punti = 0;
        for (const QChar ch : testo) {
            auto it = larghezze_.constFind(ch);
            if (it == larghezze_.cend())
                it = larghezze_.insert(ch, metrica_->horizontalAdvance(ch));
            punti += *it;
        }
        // Dots to millimetres: 47244 dots are 1000 mm, so 945 dots are about 20 mm.
        return punti * 1000.0 / PuntiPerMetro;
    }

private:
    static constexpr int PuntiPerMetro = 47244; // 1200 per inch
    QImage pagina_;
    std::optional<QFontMetricsF> metrica_;
    QHash<QChar, double> larghezze_;
};

// Underline and strike-out are not carried over, as they leave the advances unchanged; bold and
// italic can change them.
QFont fontStampa(const FontStampa &f, bool grassetto)
{
    QFont font(f.Nome);
    font.setPointSizeF(f.Punti);
    font.setBold(f.Grassetto || grassetto);
    font.setItalic(f.Corsivo);
    return font;
}

// Each visible field's column as wide as its texts need: its name in the
// heading, its values, its total in bold; 1 mm inside each edge of the cell
// and a little more for the printer's rounding. A memo keeps its display
// width, at which its text wraps.
void misuraColonne(TQueryForm &f, DescrizioneStampa &d)
{
    // Needs d.Campi in the answer's field order, since the index i also picks the column in
    // ValoreRisposta, and d.Font already set. Every row is read for each measured column, so the
    // time grows with rows times columns.
    TMotoreQuery *m = f.Motore();
    const int righe = f.ContaRisposta();
    const bool totali = TotaliPresenti(d);
    Misura normale(fontStampa(d.Font, false)), grassetto(fontStampa(d.Font, true));
    for (size_t i = 0; i < d.Campi.size(); ++i) {
        CampoStampa &c = d.Campi[i];
        // Fields skipped here keep Millesimi at 0, which sends larghezzaColonna back to the
        // display width.
        if (!c.Visibile || c.Tipo == TipoCampo::Memo || c.Tipo == TipoCampo::Blob)
            continue;
        // The heading sets the least width, so an answer without rows still gets columns that hold
        // their names.
        double mm = normale(c.Nome);
        // the total as the print sums it: exact, or beyond any amount its nearest double
        Importo somma;
        // Empty while the sum is exact. Once filled it takes over for the rest of the column, and
        // somma is no longer added to.
        std::optional<double> oltre;
        for (int r = 0; r < righe; ++r) {
            const QVariant v = m->ValoreRisposta(r, int(i));
            mm = std::max(mm, normale(testoStampato(c, v)));
            if (!totali || !c.Totale || v.isNull())
                continue;
            const auto importo = Importo::DaValore(v);
            try {
                if (importo && !oltre) {
                    somma += *importo;
                    // Reached only when the exact addition succeeded; an overflow, or a value that
                    // is no amount, falls through to the double sum below.
                    continue;
                }
            } catch (const std::overflow_error &) {
            }
            // The first time, this starts from the exact sum gathered so far; later rows add to
            // the double.
            oltre = oltre.value_or(somma.ToDouble()) + v.toDouble(); // curavel-importi: consenti (beyond any amount)
        }
        if (totali && c.Totale && numerico(c.Tipo))
            mm = std::max(mm, grassetto(testoStampato(c, oltre ? QVariant(*oltre) : QVariant::fromValue(somma))));
        // Adds 2 percent for rounding and 3 mm for the edges, then rounds up: a widest text of 50
        // mm gives 54000.
        c.Millesimi = int(std::ceil((mm * 1.02 + 3.0) * 1000));
    }
}

// Numbers get D and the rest S. The heading cells do not ask here and are always S.
QString allineamento(const CampoStampa &c) { return numerico(c.Tipo) ? QStringLiteral("D") : QStringLiteral("S"); }

// Columns are written while their running width stays below the usable
// width; once one is left out, so are all after it.
class Taglio {
public:
    explicit Taglio(int utile) : utile_(utile) {}
    // The width is added even when the column is refused, which is what shuts out the later ones.
    // In portrait, three columns of 60000 reach 180000 and enter; a fourth makes 240000 and is
    // refused, and so is a narrow fifth. Reaching the usable width exactly is already too much.
    // Call it once per column, as each call adds.
    bool Entra(const CampoStampa &c)
    {
        somma_ += larghezzaColonna(c);
        return somma_ < utile_;
    }

private:
    int utile_, somma_ = 0;
};

} // namespace

FontStampa FontDiStampa(const QFont &q)
{
    FontStampa f;
    // An empty family keeps the Arial of FontStampa.
    if (!q.family().isEmpty())
        f.Nome = q.family();
    // A font sized in pixels reports -1 points, and then the 12 of FontStampa stays.
    if (q.pointSize() > 0)
        f.Punti = q.pointSize();
    f.Grassetto = q.bold();
    f.Corsivo = q.italic();
    f.Sottolineato = q.underline();
    f.Barrato = q.strikeOut();
    // A QFont has no colour of its own, so the text is marked as window text and carattere prints
    // it black.
    f.ColoreTestoFinestra = true;
    return f;
}

// A flag on a hidden field does not count.
bool TotaliPresenti(const DescrizioneStampa &d)
{
    if (d.UnRecord)
        return false;
    for (const CampoStampa &c : d.Campi)
        if (c.Visibile && c.Totale)
            return true;
    return false;
}

QString FormattazioneCampoReportLSTAvanzato(const CampoStampa &c, const QString &riga)
{
    // Totals are read under the field's name with "Totale." in front, so field Importo becomes
    // Totale.Importo.
    const QString base = riga == QLatin1String("TOTALI") ? "Totale." + c.Nome : c.Nome;
    const auto decimali = decimaliRaggruppati(c);
    if (!decimali)
        return base;
    // One "#" is added per decimal. Field Importo with grouping 1 gives, on the totals line,
    // Fstr$(Totale.Importo,"---,---,---,--&.##",1); grouping 2 takes the pattern without a decimal
    // part.
    const QString formato =
        c.Raggruppamento == 2 ? QStringLiteral("---,---,---,---") : "---,---,---,--&." + QString(*decimali, '#');
    return "Fstr$(" + base + ",\"" + formato + "\",1)";
}

QStringList ColonneFuoriPagina(const DescrizioneStampa &d)
{
    QStringList fuori;
    Taglio t(d.Orizzontale ? LarghezzaUtileOrizzontale : LarghezzaUtileVerticale);
    // Hidden fields are tested first and so use up no width. This must stay the same walk as the
    // data line's in TestoProgettoAvanzato, or the fields named here would not be those left out.
    for (const CampoStampa &c : d.Campi)
        if (c.Visibile && !t.Entra(c))
            fuori << c.Nome;
    return fuori;
}

QString TestoProgettoAvanzato(const DescrizioneStampa &d)
{
    const bool totali = TotaliPresenti(d);
    // Orientation picks this limit together with the sheet and list sizes below; the four must
    // change together.
    const int utile = d.Orizzontale ? LarghezzaUtileOrizzontale : LarghezzaUtileVerticale;
    QStringList r{QStringLiteral("PLEVON 1"), QStringLiteral("# Stampa record per record di una risposta della query"),
                  QStringLiteral("LISTA|Report")};
    r << (d.Orizzontale ? QStringLiteral("PAGINA|ORIZZONTALE") : QStringLiteral("PAGINA|VERTICALE"));
    r << (d.Orizzontale ? QStringLiteral("FOGLIO|296.3|210") : QStringLiteral("FOGLIO|210|296.3"));
    r << (d.Orizzontale ? QStringLiteral("ELENCO|11.6|27.4|269.4|193.6")
                        : QStringLiteral("ELENCO|11.6|27.4|193.6|269.4"));
    r << "CARATTERE|" + carattere(d.Font, false);
    const QString cornici = QStringLiteral("CORNICI|%1").arg(d.Griglia.size());

    // data line
    r << QStringLiteral("RIGA|DETTAGLI|TipoRiga='DETTAGLI'");
    {
        // Each line of the table has its own Taglio, because the running width must start again
        // from zero.
        Taglio t(utile);
        for (const CampoStampa &c : d.Campi) {
            if (!c.Visibile || !t.Entra(c))
                continue;
            // Only memo and blob cells may wrap, and only when the print options ask for memos in
            // full.
            const bool estesa = d.MemoEstesi && (c.Tipo == TipoCampo::Memo || c.Tipo == TipoCampo::Blob);
            r << "CELLA|" + mm(larghezzaColonna(c)) + "|" + allineamento(c) + "|" +
                     FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("DETTAGLI")) + (estesa ? "|A" : "");
        }
    }
    r << cornici;

    // totals line, not in the one-record view
    if (!d.UnRecord) {
        // The line is written even when no field is totalled; its cells then hold only blanks.
        r << QStringLiteral("RIGA|TOTALI|TipoRiga='TOTALI'");
        // Follows its RIGA at once, since it sets the font of the line above. The bold matches the
        // one misuraColonne used to measure the totals.
        r << "CARATTERERIGA|" + carattere(d.Font, true);
        Taglio t(utile);
        for (const CampoStampa &c : d.Campi) {
            if (!c.Visibile || !t.Entra(c))
                continue;
            // A column without a total still gets a cell, holding a quoted blank, so that the
            // cells after it keep their place.
            const QString e = totali && c.Totale ? FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("TOTALI"))
                                                 : QStringLiteral("\" \"");
            r << "CELLA|" + mm(larghezzaColonna(c)) + "|" + allineamento(c) + "|" + e;
        }
        r << cornici;
    }

    // header line, the grid's columns in display order
    r << QStringLiteral("RIGA|INTESTAZIONE");
    {
        Taglio t(utile);
        // Griglia holds indices into Campi, and they are used without a range check.
        for (int i : d.Griglia) {
            const CampoStampa &c = d.Campi[size_t(i)];
            if (!t.Entra(c))
                continue;
            r << "CELLA|" + mm(larghezzaColonna(c)) + "|S|\"" + c.Nome + "\"";
        }
    }
    // DescriviStampa marks as visible just the fields it lists in Griglia, so for its descriptions
    // this count equals the one in cornici.
    int visibili = 0;
    for (int i : d.Griglia)
        if (d.Campi[size_t(i)].Visibile)
            ++visibili;
    r << QStringLiteral("CORNICI|%1").arg(visibili);

    if (d.NumeraPagine)
        r << (d.Orizzontale ? QStringLiteral("TESTOLISTA|242.5|196.7|269.4|204.1|")
                            : QStringLiteral("TESTOLISTA|161.6|276.7|188.5|284.1|")) +
                 QStringLiteral("\"Pagina n° \"+str$(Page(),2,0)");
    // Titolo and Note stand without quotes: they are names to be looked up at print time, not
    // constants.
    r << QStringLiteral("TESTOLISTA|12.2|7.9|194.4|13.4|Titolo");
    r << QStringLiteral("TESTOLISTA|12.2|17|194.4|25.4|Note");
    return r.join('\n') + '\n';
}

// The font is the only part that varies; the sheet is always portrait and the single cell prints
// the field Descrizione.
QString TestoProgettoStandard(const FontStampa &font)
{
    QStringList r{QStringLiteral("PLEVON 1"),
                  QStringLiteral("# Stampa delle righe di testo di una risposta della query"),
                  QStringLiteral("LISTA|Stampa Query"),
                  QStringLiteral("PAGINA|VERTICALE"),
                  QStringLiteral("FOGLIO|210|296.9"),
                  QStringLiteral("ELENCO|12|6|196.7|276.7")};
    r << "CARATTERE|" + carattere(font, false);
    r << QStringLiteral("RIGA|DETTAGLI") << QStringLiteral("CELLA|269|S|Descrizione") << QStringLiteral("CORNICI|4");
    return r.join('\n') + '\n';
}

// Reads the window's current state, so the description holds for the view and the answer shown at
// the time of the call.
DescrizioneStampa DescriviStampa(TQueryForm &f, bool orizzontale, const FontStampa &font)
{
    DescrizioneStampa d;
    d.Orizzontale = orizzontale;
    d.NumeraPagine = f.UltimaStampa().NumeraPagine;
    d.MemoEstesi = f.UltimaStampa().MemoEstesi;
    d.Font = font;
    d.UnRecord = f.VistaUnRecord();
    // The one-record view is a table of names and values with two fixed text fields. They are not
    // measured, so 27 characters make a first column of 54 mm.
    if (f.VistaUnRecord()) {
        d.Campi.push_back({QStringLiteral("NomeCampo"), TipoCampo::Testo, 27, true, false, 0, 0});
        // The longest value is held between 45 and 100 characters: 30 becomes 45, 60 stays 60 and
        // 300 becomes 100.
        d.Campi.push_back({QStringLiteral("Dato"), TipoCampo::Testo,
                           std::clamp(f.UltimaStampa().LunghezzaMassimaDato, 45, 100), true, false, 0, 0});
        d.Griglia = {0, 1};
        return d;
    }
    TMotoreQuery *m = f.Motore();
    // Stays at zero for engines other than TIBFQuerForm, and a Decimale field without grouping is
    // then printed with two decimals.
    std::vector<int> decimali(f.CampiRisposta().size(), 0);
    if (auto *fb = dynamic_cast<TIBFQuerForm *>(m)) {
        const auto colonne = fb->ColonneRisposta();
        // A negative scale counts the decimals: -3 gives 3, while zero or a positive scale gives
        // 0.
        for (size_t i = 0; i < colonne.size() && i < decimali.size(); ++i)
            decimali[i] = colonne[i].scala < 0 ? -colonne[i].scala : 0;
    }
    const auto &campi = f.CampiRisposta();
    const std::vector<int> mostrate = f.ColonneMostrate();
    for (int i = 0; i < int(campi.size()); ++i) {
        // Hidden fields are added too, marked as not visible, because the position in Campi must
        // remain the field's index in the answer.
        CampoStampa c;
        c.Nome = campi[size_t(i)].Nome;
        c.Tipo = m->TipoCampoRisposta(i);
        c.Larghezza = campi[size_t(i)].Larghezza;
        c.Visibile = std::find(mostrate.begin(), mostrate.end(), i) != mostrate.end();
        c.Totale = m->ControlloSuTotali(i);
        c.Raggruppamento = m->TipoRaggruppamento(i);
        c.Decimali = decimali[size_t(i)];
        d.Campi.push_back(c);
    }
    d.Griglia = mostrate;
    // Comes last, as it reads the fields, their flags, the font and UnRecord.
    misuraColonne(f, d);
    return d;
}

// Only the file name is compared without case; the folder must exist as spelled. When several
// names differ only in case, the first one listed is taken.
QString FileSenzaMaiuscole(const QString &file)
{
    const QFileInfo info(file);
    const QDir cartella = info.absoluteDir();
    if (cartella.exists())
        for (const QString &n : cartella.entryList(QDir::Files))
            if (n.compare(info.fileName(), Qt::CaseInsensitive) == 0)
                return cartella.filePath(n);
    return file;
}

namespace {

bool scrivi(const QString &nome, const QString &testo)
{
    // Writing "LISTA.LST" where "lista.lst" exists replaces that file instead of adding a second
    // one beside it on a file system that tells case apart.
    const QString file = FileSenzaMaiuscole(nome);
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) {
        MessageDlg("Errore durante la creazione della cartella " + QDir::toNativeSeparators(info.absolutePath()),
                   TipoMsg::Error, mbOK);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any of
    // the three steps leaves the previous project as it was.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(testo.toUtf8()) < 0 || !f.commit()) {
        MessageDlg("Errore durante la scrittura del file " + QDir::toNativeSeparators(file) + ":\r\n" + f.errorString(),
                   TipoMsg::Error, mbOK);
        return false;
    }
    return true;
}

} // namespace

bool CreaFileLSTAvanzato(TQueryForm &f, const QString &file, bool orizzontale, const FontStampa &font)
{
    // The window's state changes only after a successful write; on failure it still describes the
    // project it had before.
    if (!scrivi(file, TestoProgettoAvanzato(DescriviStampa(f, orizzontale, font))))
        return false;
    f.UltimaStampa().ProgettoReportAttuale = true;
    f.UltimaStampa().TipoUltimoProgetto = 0;
    return true;
}

bool CreaFileLSTStandard(TQueryForm &f, const QString &file, const FontStampa &font)
{
    // The answer is not read here: the window is needed only to record the new project and its
    // kind.
    if (!scrivi(file, TestoProgettoStandard(font)))
        return false;
    f.UltimaStampa().ProgettoReportAttuale = true;
    f.UltimaStampa().TipoUltimoProgetto = 1;
    return true;
}

} // namespace curavel
