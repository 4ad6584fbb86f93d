/*
 * Lays out a text print in pages and stores it in two Paradox tables, one row per page and one per
 * line. The constructor takes both tables and opens the first page; the caller then adds lines,
 * and page breaks with their foot and header are inserted along the way. TerminaUltimaPagina must
 * come last, because it alone confirms the two write sessions. Without it, the destructor drops
 * what was written and releases the tables. The current page and the lines on it are the state the
 * methods share.
 */
#include "query/GenTabStForm.h"

#include <QDir>
#include <algorithm>

#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString NomeTestatT = QStringLiteral("TESTATT.DB");
const QString NomeRigheT = QStringLiteral("RIGHET.DB");

} // namespace

// The 1 leaves room for the closing bar. With 130 characters in the line, a cell of 10 is cut to
// 137 - 130 - 1 = 6 and the line ends at exactly 137. At 136 nothing fits, and the bar is left out
// too.
void AggiungiCella(QString &riga, const QString &cella)
{
    qsizetype prendi = cella.size();
    if (riga.size() + cella.size() + 1 > LunghezzaRigaStampa)
        prendi = LunghezzaRigaStampa - riga.size() - 1;
    if (prendi <= 0)
        return;
    riga += QStringView(cella).left(prendi);
    riga += QLatin1Char('|');
}

TGenTabStForm::TGenTabStForm(const QStringList &righeIntestazione, bool numeraPagine, const QString &ditta,
                             const QString &cartellaLavoro, int righePerPagina)
    : intestazione_(righeIntestazione), numera_(numeraPagine), ditta_(ditta), piede_(numeraPagine ? 2 : 0)
{
    // a page always has room for its header, its foot and one line
    righePerPagina_ = std::max(righePerPagina, 5 + piede_ + 1);
    // Padding with empty rows keeps the fixed indexes 0 to 4 valid here and in the other methods,
    // however short the list given.
    while (intestazione_.size() < 6)
        intestazione_ << QString();
    const QString base = ConSeparatore(cartellaLavoro) + QStringLiteral("STAMPE/TEXT/");
    TabTestatT.Cartella = base + QStringLiteral("TESTATT");
    TabTestatT.Nome = NomeTestatT;
    TabRigheT.Cartella = base + QStringLiteral("RIGHET");
    TabRigheT.Nome = NomeRigheT;
    try {
        preparaTabella(TabTestatT, false);
        preparaTabella(TabRigheT, true);
        sessioneTestata_ = std::make_unique<TabellaParadox::SessioneScrittura>(TabTestatT.Tabella);
        sessioneRighe_ = std::make_unique<TabellaParadox::SessioneScrittura>(TabRigheT.Tabella);
        // The page row comes first, so that the header lines carry page number 1. The minimum page
        // size leaves at least 6 lines above the foot, so these five cannot trigger a page break.
        AggiungiPagina();
        for (int i = 0; i < 5; ++i)
            AggiungiRiga(intestazione_[i]);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the tables are released by
        // hand.
        rilascia();
        throw;
    }
}

TGenTabStForm::~TGenTabStForm() { rilascia(); }

void TGenTabStForm::rilascia() noexcept
{
    // rows not yet written are dropped: the tables stay as they were emptied
    sessioneRighe_.reset();
    sessioneTestata_.reset();
    for (auto [t, standard] : {std::pair{&TabTestatT, &NomeTestatT}, std::pair{&TabRigheT, &NomeRigheT}}) {
        try {
            EliminaTabella(*t, *standard);
        } catch (const ParadoxError &) {
            // a copy that cannot be deleted now is emptied by the next print that takes it
        }
    }
}

void TGenTabStForm::preparaTabella(TabellaLavoro &t, bool righe)
{
    // a free table (the standard one or a numbered one) comes back open and empty
    if (StatoTabella(t) == StatoEsisteLibera || t.Tabella.Aperta())
        return;
    // a folder that cannot be made shows in the table's own error, just below
    QDir().mkpath(t.Cartella);
    if (righe)
        TabellaParadox::Crea(t.Percorso(),
                             {{QStringLiteral("NumeroPagina"), TipoCampoParadox::Breve, 0},
                              {QStringLiteral("NumeroRiga"), TipoCampoParadox::Numero, 0},
                              {QStringLiteral("TipoRiga"), TipoCampoParadox::Breve, 0},
                              {QStringLiteral("Descrizione"), TipoCampoParadox::Alfa, LunghezzaDescrizione}},
                             2);
    else
        TabellaParadox::Crea(t.Percorso(), {{QStringLiteral("NumeroPagina"), TipoCampoParadox::Breve, 0}}, 1);
    // Someone else may take the table between its creation and this opening, which shows as a
    // false result and not as an exception.
    if (!t.Tabella.ApriEsclusivaSeLibera(t.Percorso()))
        throw ParadoxOccupata(QStringLiteral("La tabella ") + t.Nome +
                              QStringLiteral(" è in uso esclusivo da un altro utente"));
}

// Adds just the page's row. The line count and the header are left to the caller, as AggiungiRiga
// does. The limit is tested before counting, so page 32767 is the last one accepted.
void TGenTabStForm::AggiungiPagina()
{
    if (pagina_ >= MassimoPagineStampa)
        throw ParadoxError(QStringLiteral("Attenzione: la stampa supera le %1 pagine che la tabella %2 può numerare: "
                                          "aumentare il numero di righe per pagina.")
                               .arg(MassimoPagineStampa)
                               .arg(TabTestatT.Nome));
    ++pagina_;
    TabellaParadox &t = TabTestatT.Tabella;
    t.Append();
    t.SetValore(QStringLiteral("NumeroPagina"), pagina_);
    t.Post();
}

// Writes one line on the current page without checking for room, which lets the foot and the
// header be written without setting off another break.
void TGenTabStForm::scriviRiga(const QString &testo)
{
    TabellaParadox &t = TabRigheT.Tabella;
    t.Append();
    t.SetValore(QStringLiteral("NumeroPagina"), pagina_);
    t.SetValore(QStringLiteral("NumeroRiga"), double(++righe_));
    // A full line of 137 characters loses its last one here, the closing bar.
    t.SetValore(QStringLiteral("Descrizione"), testo.left(LunghezzaDescrizione));
    t.Post();
}

void TGenTabStForm::AggiungiRiga(const QString &riga)
{
    const int limite = righePerPagina_ - piede_;
    // With 60 lines per page and numbering, the limit is 58. The 59th line first makes the foot
    // fill rows 59 and 60, then lands on the new page as row 6, below the five header rows.
    if (righe_ >= limite) {
        if (piede_ > 0 && righe_ == limite) {
            // The foot goes before AggiungiPagina, which raises pagina_: afterwards it would carry
            // the number of the next page.
            scriviRiga(intestazione_[4]);
            scriviRiga(QStringLiteral("Pagina N° ") + QString::number(pagina_));
        }
        AggiungiPagina();
        righe_ = 0;
        for (int i = 0; i < 5; ++i)
            scriviRiga(intestazione_[i]);
    }
    scriviRiga(riga);
}

void TGenTabStForm::TerminaUltimaPagina()
{
    // Rows left between the last line and the foot: with 60 per page, 20 written and a foot of 2,
    // there are 38, filling rows 21 to 58.
    const int cornici = righePerPagina_ - righe_ - piede_;
    if (cornici > 0) {
        // The column title row, blanked except for its bars, carries the column borders down the
        // empty part of the page.
        QString cornice = intestazione_[3];
        for (QChar &c : cornice)
            if (c != QLatin1Char('|'))
                c = QLatin1Char(' ');
        for (int i = 0; i < cornici; ++i)
            scriviRiga(cornice);
    }
    if (righePerPagina_ - righe_ > 1 && piede_ > 1) {
        scriviRiga(intestazione_[4]);
        scriviRiga(QStringLiteral("Pagina N° ") + QString::number(pagina_));
    }
    // both tables or neither: pages without their lines are taken back
    sessioneRighe_->Conferma();
    try {
        sessioneTestata_->Conferma();
    } catch (const ParadoxError &) {
        try {
            TabRigheT.Tabella.Svuota();
        } catch (const ParadoxError &) {
            // the first failure goes on; the next print that takes the table empties it
        }
        // Rethrows the failure of the page table, even when emptying the lines failed as well.
        throw;
    }
}

} // namespace curavel
