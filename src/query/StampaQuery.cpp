#include "query/StampaQuery.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <stdexcept>

#include "foundation/Comandi.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/DialogoFont.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/ApriQuery.h"
#include "query/GenTabStForm.h"
#include "query/MotoreQuery.h"
#include "query/ProgettoRisposta.h"
#include "query/QueryForm.h"
#include "query/StampaListe.h"
#include "query/TitStForm.h"

namespace curavel {

Apritore<bool(QWidget *, const RichiestaStampaQuery &)> &StampaRispostaQuery()
{
    static Apritore<bool(QWidget *, const RichiestaStampaQuery &)> stampa{MsgStampaNonDisponibile};
    return stampa;
}

QString MsgColonneFuoriPagina(const QStringList &colonne, bool suggerisciOrizzontale)
{
    const bool una = colonne.size() == 1;
    QString testo = una ? QStringLiteral("Attenzione: la colonna %1 non entra nella larghezza della pagina e non sarà "
                                         "stampata.")
                        : QStringLiteral("Attenzione: le colonne %1 non entrano nella larghezza della pagina e non "
                                         "saranno stampate.");
    testo = testo.arg(colonne.join(QStringLiteral(", ")));
    const QString stampa = una ? QStringLiteral("stamparla") : QStringLiteral("stamparle");
    if (suggerisciOrizzontale)
        return testo + QStringLiteral("\r\nPer %1 scegliere \"Stampa Orizzontale\" oppure nascondere (F3) le "
                                      "colonne che non servono.")
                           .arg(stampa);
    return testo + QStringLiteral("\r\nPer %1 nascondere (F3) le colonne che non servono.").arg(stampa);
}

QString CartellaBinStampa(const QString &cartellaBin)
{
    if (cartellaBin.isEmpty())
        return CartellaProgramma();
    return ConSeparatore(PercorsoLocale(cartellaBin));
}

namespace {

// A project or template below the bin folder, found whatever the case of its names.
QString percorsoReport(const QString &bin, const QString &cartella, const QString &file)
{
    return PercorsoParadox(bin, cartella, file);
}

// A column of the printed data set.
struct ColonnaStampa {
    int campo = 0; // the field's position in the data set
    QString nome;
    int larghezza = 0;
    bool numero = false;    // formatted by its digit grouping
    bool testoMemo = false; // its text wraps over the record's rows when memos are printed in full
    QString etichetta;      // "Memo" or "Blob": the tag of a large field not printed in full
    int raggruppa = 0;
    bool totale = false;
};

// The printed data set: the answer, or the one-record view's rows.
struct DatiStampa {
    TQueryForm &f;
    bool unRecord;
    int righeRisposta = 0;
    int Righe() const { return unRecord ? int(f.TabRecTmp().size()) : righeRisposta; }
    QVariant Valore(int riga, int campo) const
    {
        if (unRecord) {
            const RigaRecord &r = f.TabRecTmp()[size_t(riga)];
            return campo == 0 ? r.NomeCampo : r.Dato;
        }
        return f.ValoreCella(riga, campo);
    }
};

QString testoMemo(const QVariant &v)
{
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

// A number of the answer as the amount it holds: a NUMERIC arrives exact, a
// float column's value as its nearest ten-thousandth. Throws
// std::overflow_error for a number beyond any amount; 0 for any other value.
Importo importoDi(const QVariant &v)
{
    if (const auto i = Importo::DaValore(v))
        return *i;
    const int tipo = v.typeId();
    if (!v.isNull() && (tipo == QMetaType::Double || tipo == QMetaType::Float || tipo == QMetaType::ULongLong))
        throw std::overflow_error("oltre un importo");
    return {};
}

// Empty for 0; otherwise with thousands separators, two decimals for an
// amount and none for another number, rounded half away from zero.
QString testoNumero(Importo n, bool importo) { return n.Zero() ? QString() : n.FormattaMigliaia(importo ? 2 : 0); }

// Digits 5 and 4 of a column's grouping code: its digit grouping, and whether it is totalled.
int tipoRaggruppamento(int codice) { return codice % 10; }
bool controlloSuTotali(int codice) { return (codice / 10) % 10 == 1; }

QString riempi(const QString &testo, int larghezza)
{
    return testo.size() >= larghezza ? testo : testo + QString(larghezza - testo.size(), QLatin1Char(' '));
}

// The answer's fields that add up in the text print: numbers whose code asks for a total.
bool campoSommato(TQueryForm &f, int campo)
{
    const auto tipo = f.CampiRisposta()[size_t(campo)].Tipo;
    const bool ammesso = tipo == CampoRisposta::Virgola || tipo == CampoRisposta::Altro ||
                         (!f.Paradox() && tipo == CampoRisposta::Decimale);
    return ammesso && controlloSuTotali(f.Motore()->Codice(campo));
}

// The text of a record's cell before it is cut and padded to its column.
QString testoCella(const ColonnaStampa &c, const QVariant &v)
{
    if (c.numero && (c.raggruppa == 1 || c.raggruppa == 2)) {
        try {
            return testoNumero(importoDi(v), c.raggruppa == 1);
        } catch (const std::overflow_error &) {
            // a number beyond any amount (a float, a large count) prints as its nearest double
            return c.raggruppa == 1 ? FormattaImporto(v) : FormattaIntero(v);
        }
    }
    if (!c.etichetta.isEmpty()) {
        const bool piena = !v.isNull() && !testoMemo(v).isEmpty();
        return QLatin1Char('(') + (piena ? c.etichetta.toUpper() : c.etichetta) + QLatin1Char(')');
    }
    return SostituisciACapo(TModelloQuery::Testo(v));
}

// The cell of a total: amounts and grouped numbers right-aligned, any other a whole number.
QString testoTotale(const ColonnaStampa &c, Importo totale)
{
    return testoNumero(totale, c.numero && c.raggruppa == 1);
}

// The answer's rows, all of them fetched: the text print measures and writes every one.
int righeRisposta(TQueryForm &f) { return f.RispostaAperta() ? f.ContaRisposta() : 0; }

// The answer's visible columns in the order the grid shows them, each as
// wide as its longest text (its name, a value, its total) needs: a column
// takes the room of what it shows, not of the field's declared length, so
// a line holds the columns that fit. Memos keep the field's width, at which
// they are wrapped.
std::vector<ColonnaStampa> colonneRisposta(TQueryForm &f)
{
    std::vector<ColonnaStampa> colonne;
    const auto &campi = f.CampiRisposta();
    for (int c : f.ColonneMostrate()) {
        const CampoRisposta &campo = campi[size_t(c)];
        ColonnaStampa col;
        col.campo = c;
        col.nome = campo.Nome;
        col.larghezza = std::max(campo.Larghezza, int(campo.Nome.size()));
        col.numero = campo.Tipo == CampoRisposta::Virgola || (!f.Paradox() && campo.Tipo == CampoRisposta::Decimale);
        // the Paradox window prints a blob as its tag only
        col.testoMemo = campo.Tipo == CampoRisposta::Memo || (!f.Paradox() && campo.Tipo == CampoRisposta::Blob);
        if (campo.Tipo == CampoRisposta::Memo)
            col.etichetta = QStringLiteral("Memo");
        else if (campo.Tipo == CampoRisposta::Blob)
            col.etichetta = QStringLiteral("Blob");
        const int codice = f.Motore()->Codice(c);
        col.raggruppa = tipoRaggruppamento(codice);
        col.totale = controlloSuTotali(codice);
        colonne.push_back(col);
    }
    const int righe = righeRisposta(f);
    const bool totali = std::any_of(colonne.begin(), colonne.end(), [](const ColonnaStampa &c) { return c.totale; });
    for (ColonnaStampa &col : colonne) {
        if (col.testoMemo)
            continue;
        const bool sommato = totali && campoSommato(f, col.campo);
        Importo somma;
        int larghezza = int(col.nome.size());
        for (int r = 0; r < righe; ++r) {
            const QVariant v = f.ValoreCella(r, col.campo);
            larghezza = std::max(larghezza, int(testoCella(col, v).size()));
            if (sommato)
                somma += importoDi(v);
        }
        if (totali)
            larghezza = std::max(larghezza, int(testoTotale(col, somma).size()));
        col.larghezza = larghezza;
    }
    return colonne;
}

// NomeCampo and Dato of the one-record view; the value column as wide as the view made it.
std::vector<ColonnaStampa> colonneUnRecord(const TQueryForm &f)
{
    ColonnaStampa nome, dato;
    nome.campo = 0;
    nome.nome = QStringLiteral("NomeCampo");
    nome.larghezza = 27;
    dato.campo = 1;
    dato.nome = QStringLiteral("Dato");
    dato.larghezza = std::max(f.UltimaStampa().LunghezzaMassimaDato, int(dato.nome.size()));
    return {nome, dato};
}

// The printed columns that the text lines leave out whole: the line is full before their cell.
QStringList colonneFuoriRiga(TQueryForm &f)
{
    const std::vector<ColonnaStampa> colonne = f.VistaUnRecord() ? colonneUnRecord(f) : colonneRisposta(f);
    QStringList fuori;
    QString titoli = QStringLiteral("|");
    for (const ColonnaStampa &c : colonne) {
        const qsizetype prima = titoli.size();
        AggiungiCella(titoli, riempi(c.nome.left(c.larghezza), c.larghezza));
        if (titoli.size() == prima)
            fuori << c.nome;
    }
    return fuori;
}

// The lines of a memo at a width, as the one-record view and the row count cut them.
QStringList righeMemo(const QString &testo, int larghezza)
{
    QStringList righe;
    const int n = std::clamp(larghezza, 1, 255);
    int inizio = 0;
    while (inizio < testo.size()) {
        QString riga;
        const int consumati = EstraiRigaTesto(testo, riga, inizio, n);
        if (consumati <= 0)
            break;
        inizio += consumati;
        righe << riga;
    }
    return righe;
}

// The cell of a total: amounts and grouped numbers right-aligned, any other a whole number.
QString cellaTotale(const ColonnaStampa &c, Importo totale)
{
    if (c.numero && (c.raggruppa == 1 || c.raggruppa == 2))
        return AllineaDestra(testoTotale(c, totale), c.larghezza);
    return riempi(testoTotale(c, totale).left(c.larghezza), c.larghezza);
}

std::unique_ptr<TGenTabStForm> stampaTestoSuTabelle(TQueryForm &f, bool numeraPagine, bool memoEstesi,
                                                    int righePerPagina)
{
    DatiStampa dati{f, f.VistaUnRecord()};
    if (!dati.unRecord)
        dati.righeRisposta = righeRisposta(f);
    const std::vector<ColonnaStampa> colonne = dati.unRecord ? colonneUnRecord(f) : colonneRisposta(f);
    // the one-record view's rows are texts: nothing there to total
    const bool totali =
        !dati.unRecord && std::any_of(colonne.begin(), colonne.end(), [](const ColonnaStampa &c) { return c.totale; });

    QString titoli = QStringLiteral("|");
    for (const ColonnaStampa &c : colonne)
        AggiungiCella(titoli, riempi(c.nome.left(c.larghezza), c.larghezza));
    const QString trattini(titoli.size(), QLatin1Char('-'));
    auto scrittore = std::make_unique<TGenTabStForm>(
        QStringList{f.UltimaStampa().TitoloStampa, f.UltimaStampa().NoteStampa, QString(), titoli, trattini, QString()},
        numeraPagine, f.Impostazioni().Ditta, f.Impostazioni().CartellaLavoro, righePerPagina);

    // the answer's fields that add up: numbers whose code asks for a total, visible or not
    std::vector<int> sommati;
    const auto &campi = f.CampiRisposta();
    if (totali) {
        f.UltimaStampa().TotaliCampo.assign(campi.size(), Importo());
        for (int c = 0; c < int(campi.size()); ++c)
            if (campoSommato(f, c))
                sommati.push_back(c);
    }

    const int righe = dati.Righe();
    std::vector<QStringList> memo(colonne.size());
    for (int r = 0; r < righe; ++r) {
        int n = 1;
        if (memoEstesi && !dati.unRecord) {
            n = std::max(1, f.DeterminaNumeroMassimoRighe(r));
            for (size_t i = 0; i < colonne.size(); ++i)
                memo[i] = colonne[i].testoMemo
                              ? righeMemo(testoMemo(dati.Valore(r, colonne[i].campo)), colonne[i].larghezza)
                              : QStringList();
        }
        for (int k = 0; k < n; ++k) {
            QString riga = QStringLiteral("|");
            for (size_t i = 0; i < colonne.size(); ++i) {
                const ColonnaStampa &c = colonne[i];
                QString cella;
                if (c.testoMemo && memoEstesi && !dati.unRecord) {
                    cella = memo[i].value(k);
                } else if (k > 0) {
                    cella.clear();
                } else {
                    const QString testo = testoCella(c, dati.Valore(r, c.campo));
                    cella = c.numero && (c.raggruppa == 1 || c.raggruppa == 2) ? AllineaDestra(testo, c.larghezza)
                                                                               : testo.left(c.larghezza);
                }
                AggiungiCella(riga, riempi(cella, c.larghezza));
            }
            scrittore->AggiungiRiga(riga);
            if (k == 0)
                for (int c : sommati)
                    f.UltimaStampa().TotaliCampo[size_t(c)] += importoDi(dati.Valore(r, c));
        }
    }
    if (totali) {
        scrittore->AggiungiRiga(trattini);
        QString riga = QStringLiteral("|");
        for (const ColonnaStampa &c : colonne)
            AggiungiCella(riga, riempi(cellaTotale(c, f.UltimaStampa().TotaliCampo[size_t(c.campo)]), c.larghezza));
        scrittore->AggiungiRiga(riga);
    }
    scrittore->TerminaUltimaPagina();
    return scrittore;
}

// The window's handlers bound to the dialog: the options that make the generated project stale.
void collegaOpzioni(TQueryForm &f, TTitStForm &d)
{
    TQueryForm *finestra = &f;
    TTitStForm *dialogo = &d;
    auto superato = [finestra] { finestra->UltimaStampa().ProgettoReportAttuale = false; };
    Collega(d.CheckStampaMemoEstesi, &QCheckBox::clicked, &d, superato);
    Collega(d.CheckNumeraPagine, &QCheckBox::clicked, &d, superato);
    Collega(d.RadioGroup2, &TGruppoRadio::Scelta, &d, [superato](int) { superato(); });
    Collega(d.ButtonFontStampa, &QPushButton::clicked, &d, [finestra, dialogo] {
        if (!ScegliFont(dialogo->FontStampa, QStringLiteral("FontDialog1"), dialogo))
            return;
        finestra->UltimaStampa().ProgettoReportAttuale = false;
    });
    Collega(d.ButtonEditReport, &QPushButton::clicked, &d, [finestra, dialogo] {
        RichiestaStampaQuery r;
        r.Cosa = RichiestaStampaQuery::Operazione::EditaReport;
        r.Tipo = dialogo->TipoReport();
        const QString nome = dialogo->EditNomeReport->text();
        r.Progetto = nome.isEmpty() ? FileProgettoGenerato()
                                    : percorsoReport(finestra->Impostazioni().CartellaBin, QStringLiteral("Report"),
                                                     nome + QStringLiteral(".lst"));
        r.Finestra = finestra;
        r.Opzioni = dialogo;
        StampaRispostaQuery()(dialogo, r);
    });
}

} // namespace

std::unique_ptr<TGenTabStForm> ScriviTabelleTesto(TQueryForm &f, bool numeraPagine, bool memoEstesi, int righePerPagina)
{
    try {
        return stampaTestoSuTabelle(f, numeraPagine, memoEstesi, righePerPagina);
    } catch (const ParadoxError &e) {
        // the writer has given back what it took: nothing half-written stays
        MessageDlg(QStringLiteral("Impossibile scrivere le tabelle di stampa:\r\n") + e.Messaggio(), TipoMsg::Error,
                   mbOK, &f);
    }
    return nullptr;
}

void ButtonStampaClick(TQueryForm &f)
{
    f.Impostazioni().CartellaBin = CartellaBinStampa(f.Impostazioni().CartellaBin);
    f.UltimaStampa().LunghezzaMassimaDato = std::clamp(f.UltimaStampa().LunghezzaMassimaDato, 45, 100);
    f.UltimaStampa().TitoloStampa = QStringLiteral("Ditta: ") + f.Impostazioni().Ditta + QStringLiteral(" Tabella: ") +
                                    f.Impostazioni().NomeTabella + QStringLiteral("  Data: ") +
                                    FormatiLibreria().DateToStr(QDate::currentDate());
    f.UltimaStampa().NoteStampa.clear();
    bool numeraPagine = true;
    TTitStForm d(&f, f.UltimaStampa().TitoloStampa, numeraPagine, f.Impostazioni().Ditta, f.UltimaStampa().NoteStampa);
    if (!f.Paradox())
        d.setFont(f.font());
    collegaOpzioni(f, d);
    d.CartellaReport = f.Impostazioni().CartellaBin + QStringLiteral("Report");
    d.OpenDialog1->setDirectory(d.CartellaReport);
    // a font the user chose for the answer goes to the advanced print
    const QFont scelto = f.FontRisposta();
    if (scelto.family() != f.font().family()) {
        d.FontBase = scelto;
        if (d.TipoReport() == TTitStForm::TipoAvanzato)
            d.FontStampa = scelto;
    }
    f.UltimaStampa().FontStampa = d.FontStampa;
    ExecModal(&d);
    f.UltimaStampa().FontStampa = d.FontStampa;

    const int tipo = d.TipoReport();
    if (tipo != f.UltimaStampa().TipoUltimoProgetto) {
        f.UltimaStampa().TipoUltimoProgetto = tipo;
        f.UltimaStampa().ProgettoReportAttuale = false;
    }
    f.UltimaStampa().NumeraPagine = d.CheckNumeraPagine->isChecked();
    f.UltimaStampa().MemoEstesi = d.CheckStampaMemoEstesi->isChecked();
    if (d.Esito != 1)
        return;

    const QString bin = f.Impostazioni().CartellaBin;
    const QString nome = d.EditNomeReport->text();
    RichiestaStampaQuery r;
    r.Tipo = tipo;
    r.Finestra = &f;
    r.Opzioni = &d;
    if (tipo == TTitStForm::TipoSemplice || tipo == TTitStForm::TipoCrystal) {
        const QStringList fuori = colonneFuoriRiga(f);
        if (!fuori.isEmpty())
            MessageDlg(MsgColonneFuoriPagina(fuori, false), TipoMsg::Information, mbOK, &f);
        std::unique_ptr<TGenTabStForm> tabelle =
            ScriviTabelleTesto(f, numeraPagine, d.MemoEstesi == QStringLiteral("Si"), d.RighePerPagina());
        if (!tabelle)
            return;
        r.Tabelle = tabelle.get();
        if (tipo == TTitStForm::TipoCrystal) {
            r.Progetto = percorsoReport(bin, QStringLiteral("report"), nome + QStringLiteral(".rpt"));
        } else if (nome.isEmpty()) {
            r.Progetto = FileProgettoGenerato();
            r.GeneraProgetto = true;
        } else {
            r.Progetto = percorsoReport(bin, QStringLiteral("Report"), nome + QStringLiteral(".lst"));
        }
        StampaRispostaQuery()(&f, r);
        return;
    }
    if (tipo != TTitStForm::TipoAvanzato)
        return;
    // the account's own file: the bin folder is shared by every account
    const QString generato = FileProgettoGenerato();
    if (nome.isEmpty()) {
        r.Progetto = generato;
        r.GeneraProgetto = !f.UltimaStampa().ProgettoReportAttuale;
    } else {
        r.Progetto = percorsoReport(bin, QStringLiteral("Report"), nome + QStringLiteral(".lst"));
        if (!QFile::exists(r.Progetto)) {
            if (MessageDlg(MsgReportLstMancante, TipoMsg::Information, mbYesNo, &f) != mrYes)
                return;
            r.Progetto = generato;
            r.GeneraProgetto = true;
        }
    }
    if (r.Progetto == generato) {
        // the generated project has a column per visible field as long as the page is wide enough
        const bool orizzontale = d.Orientamento() == 1;
        // measured in the font the print will use
        const QStringList fuori = ColonneFuoriPagina(DescriviStampa(f, orizzontale, FontDiStampa(d.FontStampa)));
        if (!fuori.isEmpty()) {
            MessageDlg(MsgColonneFuoriPagina(fuori, !orizzontale), TipoMsg::Information, mbOK, &f);
        }
    }
    StampaRispostaQuery()(&f, r);
}

void ButtonFontClick(TQueryForm &f)
{
    QFont scelto = f.FontRisposta();
    if (!ScegliFont(scelto, QStringLiteral("FontDialog"), &f))
        return;
    f.ImpostaFontRisposta(scelto);
    f.UltimaStampa().ProgettoReportAttuale = false;
}

void InstallaStrumentiStampa()
{
    TQueryForm::Strumenti()[IdStrumento::Stampa] = [](TQueryForm &f) { ButtonStampaClick(f); };
    TQueryForm::Strumenti()[IdStrumento::Font] = [](TQueryForm &f) { ButtonFontClick(f); };
}

} // namespace curavel
