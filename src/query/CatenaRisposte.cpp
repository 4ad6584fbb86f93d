// curavel-aree: finestre (the query tool's engine, which has no data target)
#include "query/CatenaRisposte.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Utilita.h"
#include "platform/IniFile.h"
#include "query/CostruzioneSQL.h"
#include "query/SQLParadox.h"
#include "query/StoricoQuery.h"

namespace curavel {

namespace {

bool contiene(const QStringList &nomi, const QString &nome) { return nomi.contains(nome, Qt::CaseInsensitive); }

// The names of a table's fields, its rows left unread.
QStringList nomiCampi(const QString &percorso)
{
    QStringList nomi;
    for (const CampoParadox &c : TabellaParadox::Struttura(percorso))
        nomi << c.nome;
    return nomi;
}

// A table's fields and rows, read whole.
struct Contenuto {
    // Column order is shared: the k-th value of each row in righe belongs to campi[k], and callers
    // index both with the same number.
    std::vector<CampoParadox> campi;
    std::vector<std::vector<QVariant>> righe;
    // How many leading fields form the key. CuciTabelleConBuchi hands it back to Crea so that the
    // rewritten table keeps the key it had.
    int chiavi = 0;
};

// Copies the whole table into memory, which lets CreaIndiceTabellaRisposta and CuciTabelleConBuchi
// rebuild a table at the very path they read it from.
Contenuto leggi(const QString &percorso)
{
    TabellaParadox t;
    t.Apri(percorso);
    Contenuto c;
    c.campi = t.Campi();
    c.chiavi = t.NumeroChiavi();
    for (int r = 0; r < t.RecordCount(); ++r) {
        std::vector<QVariant> riga;
        for (int k = 0; k < int(c.campi.size()); ++k)
            riga.push_back(t.ValoreRiga(r, k));
        c.righe.push_back(std::move(riga));
    }
    return c;
}

// A grid's rows and the stored ones compared as the grid shows them.
bool diverse(const std::vector<RigaGriglia> &memorizzate, const std::vector<RigaGriglia> &griglia)
{
    // An empty stored grid counts as different even against an empty grid, so a query with nothing
    // stored goes through the whole check in ValidazioneNuovaRisposta.
    if (memorizzate.empty() || memorizzate.size() != griglia.size())
        return true;
    for (size_t i = 0; i < griglia.size(); ++i) {
        const RigaGriglia &a = memorizzate[i], &b = griglia[i];
        // Names and conditions are compared with their case, so a change from "Nome" to "NOME"
        // alone makes the grids differ.
        if (a.Numero != b.Numero || a.Nome != b.Nome || a.Mostra != b.Mostra || a.Condizione != b.Condizione)
            return true;
    }
    return false;
}

// Leading zeros off a code written with four digits.
double codiceQuattroCifre(const QString &testo)
{
    // Only the first four characters count: "0042" gives "42" and then 42, while "0000" loses all
    // its zeros and the empty text converts to 0, as does text that is no number.
    QString t = testo.left(4);
    for (int i = 0; i < 4 && t.startsWith('0'); ++i)
        t.remove(0, 1);
    return t.toDouble();
}

} // namespace

QString MsgQueryMemorizzataAssente(double codice)
{
    // The code is held as a double; the cast to an integer prints it in plain digits, with no
    // exponent for a large one.
    return QStringLiteral("Attenzione: la query memorizzata numero %1 non è presente nell'elenco delle query "
                          "memorizzate: la query non viene eseguita.")
        .arg(qint64(codice));
}

// The number is padded to two digits, so 3 gives RSUCC03.DB; a number of three digits is written
// in full.
QString NomeRispostaSuccessiva(int n) { return QStringLiteral("RSUCC%1.DB").arg(n, 2, 10, QLatin1Char('0')); }
QString NomeRispostaParziale(int n) { return QStringLiteral("R%1.DB").arg(n, 2, 10, QLatin1Char('0')); }

// Turns a folder as written in a grid or in the catalogue into a full one ending with a separator.
// A full path stands as it is, one marked "##" goes under the work folder, the rest under the data
// folder.
QString CartellaScritta(const QString &testo, const QString &cartellaDati, const QString &cartellaLavoro)
{
    if (testo.contains(':') || testo.startsWith('/') || testo.startsWith('\\'))
        return ConSeparatore(PercorsoParadox(testo));
    // The two characters cut are the first two, so the mark is expected at the start: "##ABC"
    // becomes ABC under the work folder. The full-path test comes first, so a text with a colon
    // does not get here even when it holds the mark.
    if (testo.contains(QLatin1String("##")))
        return ConSeparatore(PercorsoParadox(ConSeparatore(cartellaLavoro), testo.mid(2)));
    return ConSeparatore(PercorsoParadox(ConSeparatore(cartellaDati), testo));
}

// Tells whether a field is one of those the parts are matched on. The search stops at the first
// block row, so the common fields are those marked in the first part, and they hold for the other
// parts too.
bool CampoComune(const QString &nome, const TGrigliaCampi &griglia)
{
    for (const RigaGriglia &r : griglia.Righe()) {
        if (r.Mostra == Mostra::Blocco)
            break;
        if (r.Mostra != Mostra::Comune)
            continue;
        // A name may carry its table's letter: "A.Codice" is compared as "Codice", cut at the
        // first dot, whatever the case.
        const int punto = r.Nome.indexOf('.');
        const QString campo = punto < 0 ? r.Nome : r.Nome.mid(punto + 1);
        if (campo.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the alias prefix that follows: empty gives "A.", "A." gives "B.". Only the first character
// moves, so the dot stays in place for putting the prefix straight before a field name.
QString IncrementaIdentificatore(const QString &identificatore)
{
    if (identificatore.isEmpty())
        return QStringLiteral("A.");
    QString s = identificatore;
    s[0] = QChar(s.at(0).unicode() + 1);
    return s;
}

// Two tables match when they have the same fields in the same order, with equal names and types. A
// different length is put to `chiedi`, once per field; without that function, or at the first no,
// the tables do not match.
bool ConfrontaTracciati(const QString &file1, const QString &file2, const std::function<bool(const QString &)> &chiedi)
{
    TabellaParadox a, b;
    a.Apri(file1);
    b.Apri(file2);
    if (a.Campi().size() != b.Campi().size())
        return false;
    for (size_t i = 0; i < a.Campi().size(); ++i) {
        const CampoParadox &x = a.Campi()[i], &y = b.Campi()[i];
        if (x.nome != y.nome || x.tipo != y.tipo)
            return false;
        if (x.lunghezza != y.lunghezza &&
            !(chiedi && chiedi(QStringLiteral("Attenzione: il campo: ") + x.nome +
                               QStringLiteral(" compare con lunghezze differenti; proseguo?"))))
            return false;
    }
    return true;
}

// ---- answers into tables --------------------------------------------------------------

std::vector<CampoParadox> CampiTabellaRisposta(const QStringList &nomi, const std::vector<TipoCampoParadox> &tipi,
                                               const std::vector<std::vector<QVariant>> &righe)
{
    std::vector<CampoParadox> campi;
    QStringList visti;
    for (int c = 0; c < nomi.size(); ++c) {
        CampoParadox campo;
        // Names are cut to the 25 characters a Paradox field name can have. A repeated one is cut
        // to 22 to leave room for its suffix: a second "Nome" becomes "Nome_1", a third "Nome_2".
        // The comparison ignores case.
        campo.nome = nomi[c].left(25);
        for (int k = 1; visti.contains(campo.nome, Qt::CaseInsensitive); ++k)
            campo.nome = nomi[c].left(22) + QStringLiteral("_%1").arg(k);
        visti << campo.nome;
        // A column with no known type is taken as text, and its width is then measured from the
        // values.
        campo.tipo = size_t(c) < tipi.size() ? tipi[size_t(c)] : TipoCampoParadox::Alfa;
        if (campo.tipo == TipoCampoParadox::AutoIncremento)
            campo.tipo = TipoCampoParadox::Lungo; // the numbers are the answer's, not the new table's
        if (campo.tipo == TipoCampoParadox::Alfa) {
            // The width is that of the longest value and starts from 1, so a column with no rows
            // or with empty values still gets a valid width.
            int lunghezza = 1;
            for (const auto &r : righe) {
                // A row may be shorter than the list of names; its lacking values do not count
                // towards the width.
                if (size_t(c) >= r.size())
                    continue;
                // A value that already holds a string is measured in place, with no conversion;
                // this runs for each row of each text column.
                const QVariant &v = r[size_t(c)];
                lunghezza = std::max(lunghezza, int(v.typeId() == QMetaType::QString
                                                        ? static_cast<const QString *>(v.constData())->size()
                                                        : v.toString().size()));
            }
            // A Paradox text field holds at most 255 characters. A longest value of 255 stays
            // text, one of 256 turns the whole column into a memo.
            if (lunghezza > 255) {
                campo.tipo = TipoCampoParadox::Memo;
                campo.lunghezza = 10;
            } else {
                campo.lunghezza = lunghezza;
            }
        } else if (campo.tipo == TipoCampoParadox::Memo) {
            campo.lunghezza = 10;
        }
        campi.push_back(campo);
    }
    return campi;
}

// Writes the current answer to a Paradox table at `percorso`. With `tieniAperta` the new table
// stays open in conservata_ and, when its creation succeeds, the answer is tied to it by its
// fields and its imprint.
void TFunzQuerForm::CopiaRisposta(const QString &percorso, bool tieniAperta)
{
    const QStringList nomi = risposta_->NomiCampi();
    static const std::vector<std::vector<QVariant>> nessuna;
    // An answer that is not active is written as a table with its fields and no rows.
    const auto &righe = risposta_->Attiva() ? risposta_->Righe() : nessuna;
    std::vector<TipoCampoParadox> tipi;
    for (int c = 0; c < nomi.size(); ++c)
        tipi.push_back(risposta_->TipoColonna(c));
    const std::vector<CampoParadox> campi = CampiTabellaRisposta(nomi, tipi, righe);
    QDir().mkpath(QFileInfo(percorso).path());
    // The table held since an earlier call is let go before anything is written, because this call
    // may write to the same path.
    conservata_.reset();
    if (!tieniAperta) {
        TabellaParadox::Crea(percorso, campi, righe);
        return;
    }
    auto t = std::make_unique<TabellaParadox>();
    // the rows held as written: the answer kept in SQL stands for this table at the next run
    if (t->CreaEApri(percorso, campi, righe))
        risposta_->LegaTabella(percorso, campi, t->Impronta());
    // The table is kept whatever CreaEApri returned; only the tie with the answer depends on that
    // result.
    conservata_ = std::move(t);
}

// ---- runs of several parts --------------------------------------------------------------

void TFunzQuerForm::CreaRisposteMultiple()
{
    // The first free number takes the answer. Once eseguiParti has cleared the old files, the
    // first part becomes R01.DB and the second R02.DB, and the stitching methods find the parts by
    // those numbers. With all 99 names taken nothing is written.
    const QString cartella = CartellaPartiPiena();
    for (int k = 1; k <= 99; ++k) {
        const QString p = cartella + NomeRispostaParziale(k);
        if (!TabellaParadox::Esiste(p)) {
            CopiaRisposta(p);
            return;
        }
    }
}

// Runs each part of the grid as a query of its own, stores its answer as a numbered table, then
// joins or appends those tables as the block row's mode says. False means no usable answer;
// `segnalato` tells the caller that the failure needs no further message.
bool TFunzQuerForm::eseguiParti(bool &segnalato)
{
    if (ModoCopiaSql)
        return TMotoreQuery::eseguiParti(segnalato);
    const QString cartella = CartellaPartiPiena();
    for (int k = 1; k <= 30; ++k) {
        try {
            if (TabellaParadox::Esiste(cartella + NomeRispostaParziale(k)))
                TabellaParadox::Elimina(cartella + NomeRispostaParziale(k));
        } catch (const ParadoxError &) {
            // a partial answer left behind is replaced below
        }
    }
    QDir().mkdir(cartella);
    const auto &righe = Griglia()->Righe();
    // Each pair holds the first and last row numbers of a part, as shown in the grid. They are
    // numbers and not positions, hence IndiceDiNumero below.
    const auto parti = PartiGriglia(righe);
    int fatte = 0;
    try {
        for (const auto &[primo, ultimo] : parti) {
            parte_.reset();
            // The row looked at is the one just before the part's first row. The first part does
            // not enter this branch, so parte_ stays empty while it runs.
            const int inizio = Griglia()->IndiceDiNumero(primo);
            if (fatte > 0 && inizio > 0 && righe[size_t(inizio - 1)].Mostra == Mostra::TabellaLeft) {
                // the block's main-table row names the table this part reads
                const RigaGriglia &testa = righe[size_t(inizio - 1)];
                QString file;
                // A stored query is read from the table that TestQueryCollegate makes, so that
                // method must have run first. Both build the name from the first four characters
                // of the condition: "0042" gives 0042.DB.
                if (testa.Nome == NomeQueryMemorizzata)
                    file = ConSeparatore(PercorsoParadox(ConSeparatore(CartellaLavoro) + CartellaCollegate)) +
                           testa.Condizione.left(4) + QStringLiteral(".DB");
                else
                    file = PercorsoParadox(CartellaScritta(testa.Condizione, CartellaDati, CartellaLavoro), QString(),
                                           testa.Nome);
                parte_ = std::make_unique<TabellaParadox>();
                parte_->Apri(file);
            }
            // The flag is cleared for each part, or a sort applied to the answer before would
            // count for this one too.
            OrdinamentoApplicato = false;
            if (!interroga(primo, ultimo, segnalato, false)) {
                parte_.reset();
                return false;
            }
            // The answer must be saved before the next turn of the loop, since the next part
            // replaces it.
            CreaRisposteMultiple();
            ++fatte;
        }
    } catch (const ParadoxError &) {
        parte_.reset();
        return false;
    }
    parte_.reset();
    // One mode rules all the parts: the search runs from the end, so the last block row with a
    // condition decides and earlier ones are ignored.
    QString modo;
    for (auto it = righe.rbegin(); it != righe.rend(); ++it)
        if (it->Mostra == Mostra::Blocco && !it->Condizione.isEmpty()) {
            modo = it->Condizione;
            break;
        }
    const QString rtmp = cartella + QStringLiteral("RTMP.DB");
    // Makes the finished RTMP.DB the current answer. The old answer is closed first, and the new
    // statement reads the table whole, with no sort of its own.
    auto selezionaRtmp = [&] {
        ChiudiRisposta();
        cartellaRisposta_ = cartella;
        sqlRisposta() = {QStringLiteral("SELECT *"), QStringLiteral("FROM \"") + rtmp + '"'};
        OrdinamentoApplicato = false;
        const Esito aperta = apriRisposta(sqlRisposta());
        if (aperta)
            return true;
        Operatore.avvisa(testoFallimento(aperta.Testo()));
        segnalato = true;
        return false;
    };
    try {
        // The order matters: the left join gives the columns of all parts with the common fields
        // first, the index turns those fields into the key, and only then can the rows that the
        // first part lacks be added.
        if (modo == ModoConBuchi) {
            if (!CuciTabelleSenzaBuchi(fatte)) {
                segnalato = true;
                return false;
            }
            CopiaRisposta(rtmp);
            CreaIndiceTabellaRisposta(rtmp);
            CuciTabelleConBuchi(fatte, rtmp);
            return selezionaRtmp();
        }
        // Here the left join is itself the final answer, so no RTMP.DB is written and the answer
        // opened by the stitching stays open.
        if (modo == ModoSenzaBuchi) {
            if (!CuciTabelleSenzaBuchi(fatte))
                segnalato = true;
            return !segnalato;
        }
        // The layouts are checked before anything is written, because AppendiTabelle moves the
        // rows across by position alone.
        if (modo == ModoAppendi) {
            if (!AppendiTabelleCompatibili(fatte)) {
                Operatore.avvisa(MsgNonAppendibili);
                segnalato = true;
                return false;
            }
            AppendiTabelle(fatte, rtmp);
            return selezionaRtmp();
        }
    } catch (const ParadoxError &e) {
        Operatore.avvisa(e.Messaggio());
        segnalato = true;
        return false;
    }
    // a block with no known mode runs nothing, silently
    segnalato = true;
    return false;
}

// Opens one answer that sets the parts side by side, joined on the common fields. The first part
// is on the left of each join, so its rows all stay: with codes 1 and 2 in the first part and 2
// and 3 in the second, code 3 is not in the answer.
bool TFunzQuerForm::CuciTabelleSenzaBuchi(int parti)
{
    ChiudiRisposta();
    const QString cartella = CartellaPartiPiena();
    auto percorso = [&](int k) { return cartella + NomeRispostaParziale(k); };
    // the first part's fields named through its table (SQLite knows no unqualified name of two tables)
    auto primo = [&](const QString &campo) { return '"' + percorso(1) + QStringLiteral("\".\"") + campo + '"'; };
    QStringList voci, usati;
    QStringList comuni;
    {
        // The common fields go first, ahead of the first part's other fields.
        // CreaIndiceTabellaRisposta and CuciTabelleConBuchi rely on this, as they take the leading
        // columns for the key.
        const QStringList nomi = nomiCampi(percorso(1));
        for (const QString &n : nomi)
            if (CampoComune(n, *Griglia()))
                comuni << n;
        for (const QString &n : comuni) {
            voci << primo(n);
            usati << n;
        }
        for (const QString &n : nomi)
            if (!comuni.contains(n)) {
                voci << primo(n);
                usati << n;
            }
    }
    QStringList from{'"' + percorso(1) + '"'};
    QString id;
    for (int k = 2; k <= parti; ++k) {
        // The second part gets the letter A and the third B; the first has no letter and is named
        // by its path.
        id = IncrementaIdentificatore(id);
        const QString lettera = id.left(1);
        // The common fields of later parts are left out, since the join makes them equal to the
        // first part's, already listed.
        for (const QString &n : nomiCampi(percorso(k))) {
            if (CampoComune(n, *Griglia()))
                continue;
            // the same name of another part gets a name of its own in the answer
            QString nome = n;
            // With "Importo" in two parts, the second comes out as "Importo_1"; the suffix grows
            // until the name is free in all the parts listed so far.
            for (int s = 1; usati.contains(nome, Qt::CaseInsensitive); ++s)
                nome = n + QStringLiteral("_%1").arg(s);
            usati << nome;
            voci << id + n + (nome == n ? QString() : QStringLiteral(" AS ") + nome);
        }
        QStringList on;
        for (const QString &c : comuni)
            on << '(' + id + c + '=' + primo(c) + ')';
        // the joins nest from the left
        if (k > 2) {
            // With three parts the text becomes (first LEFT JOIN second ON ...) LEFT JOIN third ON
            // ...: the opening bracket goes before the first table and the closing one after the
            // last condition written.
            from.front().prepend('(');
            from.back().append(')');
        }
        from << QStringLiteral("LEFT JOIN \"") + percorso(k) + QStringLiteral("\" ") + lettera;
        // With no common field the condition is true for each pair, so each row of the answer so
        // far meets each row of this part: 3 rows and 4 rows give 12.
        from << QStringLiteral("ON ") + (on.isEmpty() ? QStringLiteral("(1=1)") : on.join(QStringLiteral(" AND ")));
    }
    QStringList sql{QStringLiteral("SELECT")};
    for (int i = 0; i < voci.size(); ++i)
        sql << voci[i] + (i + 1 < voci.size() ? QStringLiteral(",") : QString());
    sql << QStringLiteral("FROM");
    sql << from;
    sqlRisposta() = sql;
    cartellaRisposta_ = cartella;
    const Esito aperta = apriRisposta(sqlRisposta());
    if (aperta)
        return true;
    // The message is given here, so callers only need to mark the failure as already told.
    Operatore.avvisa(testoFallimento(aperta.Testo()));
    return false;
}

// Rebuilds the table with its common fields as the key. Paradox keys are made of a table's first
// fields, so the count stops at the first field that is not common.
void TFunzQuerForm::CreaIndiceTabellaRisposta(const QString &tabella)
{
    Contenuto c = leggi(tabella);
    int j = 0;
    while (j < int(c.campi.size()) && CampoComune(c.campi[size_t(j)].nome, *Griglia()))
        ++j;
    // With no common field there is nothing to key on, and the table stays as it was written.
    if (j == 0)
        return;
    TabellaParadox::Crea(tabella, c.campi, j, std::move(c.righe));
}

// Completes the stitched table with the rows that the left join dropped. Each part is read again:
// a row whose common values are already there fills its part's columns, any other gets a new row
// with empty cells for the other parts.
void TFunzQuerForm::CuciTabelleConBuchi(int parti, const QString &tabella)
{
    Contenuto rtmp = leggi(tabella);
    const int campiRtmp = int(rtmp.campi.size());
    // Since the stitching put the common fields first, this count also gives their positions, 0 to
    // j-1.
    int j = 0;
    for (const CampoParadox &c : rtmp.campi)
        if (CampoComune(c.nome, *Griglia()))
            ++j;
    // A key is the text of the common values, each followed by a separator character. Without it
    // the values "AB", "C" and "A", "BC" would give the same key.
    auto chiave = [&](const std::vector<QVariant> &valori, const std::vector<int> &indici,
                      const std::vector<CampoParadox> &campi) {
        QString k;
        for (int i : indici)
            k += TestoParadox(valori[size_t(i)], campi[size_t(i)].tipo) + QChar(0x1f);
        return k;
    };
    std::vector<int> chiaviRtmp;
    for (int i = 0; i < j; ++i)
        chiaviRtmp.push_back(i);
    std::unordered_map<QString, size_t> indice;
    // common values shared by several rows of the stitched answer: those rows
    // are already whole, and matching one of them would overwrite it with another
    std::unordered_set<QString> condivise;
    // The index maps a key to a row's position. emplace keeps the first row of a repeated key, and
    // its refusal is what marks the key as shared.
    for (size_t r = 0; r < rtmp.righe.size(); ++r) {
        const QString k = chiave(rtmp.righe[r], chiaviRtmp, rtmp.campi);
        if (!indice.emplace(k, r).second)
            condivise.insert(k);
    }
    const QString cartella = CartellaPartiPiena();
    for (int i = 0; i < parti; ++i) {
        const Contenuto p = leggi(cartella + NomeRispostaParziale(i + 1));
        const int f = int(p.campi.size());
        auto campoDi = [&](const QString &nome) {
            for (int k = 0; k < f; ++k)
                if (p.campi[size_t(k)].nome.compare(nome, Qt::CaseInsensitive) == 0)
                    return k;
            return -1;
        };
        // The common fields may stand in another order or place in this part, so they are looked
        // up by name.
        std::vector<int> chiaviParte;
        for (int k = 0; k < j; ++k)
            chiaviParte.push_back(campoDi(rtmp.campi[size_t(k)].nome));
        // A part that lacks one of the common fields cannot be matched and is passed over whole.
        if (std::find(chiaviParte.begin(), chiaviParte.end(), -1) != chiaviParte.end())
            continue;
        for (const auto &riga : p.righe) {
            const QString k = chiave(riga, chiaviParte, p.campi);
            if (condivise.count(k))
                continue;
            auto it = indice.find(k);
            // A row met for the first time gets its common values and goes into the index, so a
            // later part with the same values fills this row instead of adding another.
            if (it == indice.end()) {
                std::vector<QVariant> nuova(static_cast<size_t>(campiRtmp));
                for (int c = 0; c < j; ++c)
                    nuova[size_t(c)] = riga[size_t(chiaviParte[size_t(c)])];
                rtmp.righe.push_back(std::move(nuova));
                it = indice.emplace(k, rtmp.righe.size() - 1).first;
            }
            // The reference is taken after the push_back, which may move the whole vector. The
            // index holds positions for the same reason.
            auto &dest = rtmp.righe[it->second];
            for (int e = 1; e <= f - j; ++e) {
                // Each part has f - j columns of its own, placed one block after the other. With
                // one common field and parts of 3 fields, the second part (i = 1) writes to
                // columns 3 and 4, while the names looked up are those of columns 1 and 2, the
                // first part's block.
                const int nome = j + e - 1, pos = j + e - 1 + i * (f - j);
                if (nome >= campiRtmp || pos >= campiRtmp)
                    continue;
                // The value is found by its name within the part, not by its position; a name the
                // part does not have leaves the cell as it is.
                const int da = campoDi(rtmp.campi[size_t(nome)].nome);
                if (da >= 0 && dest[size_t(pos)] != riga[size_t(da)])
                    dest[size_t(pos)] = riga[size_t(da)];
            }
        }
    }
    TabellaParadox::Crea(tabella, rtmp.campi, rtmp.chiavi, std::move(rtmp.righe));
}

// The parts can be appended when fields, names and types agree in order. Lengths are not compared,
// because AppendiTabelle widens the text fields by itself.
bool TFunzQuerForm::AppendiTabelleCompatibili(int parti)
{
    const QString cartella = CartellaPartiPiena();
    const auto primo = TabellaParadox::Struttura(cartella + NomeRispostaParziale(1));
    for (int k = 2; k <= parti; ++k) {
        const auto campi = TabellaParadox::Struttura(cartella + NomeRispostaParziale(k));
        if (campi.size() != primo.size())
            return false;
        for (size_t i = 0; i < campi.size(); ++i)
            if (campi[i].nome != primo[i].nome || campi[i].tipo != primo[i].tipo)
                return false;
    }
    return true;
}

void TFunzQuerForm::AppendiTabelle(int parti, const QString &tabella)
{
    const QString cartella = CartellaPartiPiena();
    // The first part gives the fields, and its rows come first; those of the other parts follow in
    // part order, moved and not copied.
    Contenuto tutto = leggi(cartella + NomeRispostaParziale(1));
    for (int k = 2; k <= parti; ++k) {
        Contenuto p = leggi(cartella + NomeRispostaParziale(k));
        for (auto &riga : p.righe)
            tutto.righe.push_back(std::move(riga));
    }
    // a text field takes the longest of the parts' widths
    for (size_t i = 0; i < tutto.campi.size(); ++i)
        if (tutto.campi[i].tipo == TipoCampoParadox::Alfa)
            for (const auto &r : tutto.righe)
                tutto.campi[i].lunghezza = std::max(tutto.campi[i].lunghezza, int(r[i].toString().size()));
    // The table is made with no key fields, so equal rows coming from different parts do not
    // clash.
    TabellaParadox::Crea(tabella, tutto.campi, 0, std::move(tutto.righe));
}

// ---- the stored aspect -------------------------------------------------------------------

void TFunzQuerForm::richiamaAspetto()
{
    // The aspect is recalled only after the check on its field names. A table error is shown to
    // the operator and goes no further, so it cannot stop the caller.
    const int c1 = Codice1Corrente();
    const double c2 = Codice2Corrente();
    try {
        if (EsisteAspettoCompatibile(c1, c2))
            RecuperaAspettodaStorico(c1, c2);
    } catch (const ParadoxError &e) {
        Operatore.avvisa(e.Messaggio());
    }
}

// An aspect fits when its fields and the answer's are the same set of names, in any order and any
// case. A single field more on either side refuses it.
bool TFunzQuerForm::EsisteAspettoCompatibile(int codice1, double codice2)
{
    const QString file = FileStoAsp(CartellaDati);
    if (!TabellaParadox::Esiste(file))
        return false;
    TabellaParadox t;
    t.Apri(file);
    t.SetIndice();
    // The same pair at both ends of the range keeps just the rows of this one query.
    t.SetRange({codice1, codice2}, {codice1, codice2});
    if (t.RecordCount() == 0)
        return false;
    const QStringList campi = NomiCampiRisposta();
    QStringList memorizzati;
    for (t.First(); !t.Eof(); t.Next()) {
        const QString nome = t.Testo(QStringLiteral("NomeCampo"));
        if (!contiene(campi, nome))
            return false;
        memorizzati << nome;
    }
    // The loop above found each stored name in the answer; this one looks for answer fields that
    // the aspect does not know.
    for (const QString &c : campi)
        if (!contiene(memorizzati, c))
            return false;
    return true;
}

void TFunzQuerForm::RecuperaAspettodaStorico(int codice1, double codice2)
{
    if (codice1 == 1000)
        return;
    TabellaParadox t;
    t.Apri(FileStoAsp(CartellaDati));
    InizializzaRaggruppa(t, codice1, codice2);
    const QStringList nomi = NomiCampiRisposta();
    bool ordinata = false;
    // One column with a code of 100 or more is enough to ask for a sort.
    for (int c = 0; c < nomi.size(); ++c)
        ordinata = ordinata || Codice(c) >= 100;
    if (ordinata) {
        // each key in the direction of its own column's code; a place beyond 31 has no slot
        QStringList posti(31);
        for (int c = 0; c < nomi.size(); ++c) {
            // Slot p - 1 takes the column whose place is p; when two columns claim the same place,
            // the later one stays.
            const int p = EstraiPosizioneOrdinamento(Codice(c));
            if (p >= 1 && p <= 31)
                posti[p - 1] = nomi[c] + (Codice(c) > 9999 ? QStringLiteral(" DESCENDING") : QString());
        }
        // Empty slots go, so columns at places 1 and 3 become the first and second sort keys.
        posti.removeAll(QString());
        QStringList sql = sqlRisposta();
        // ORDER BY takes one line and each key one more. The way back after a failure counts on
        // this: with 2 keys it cuts the last 3 lines to get the statement without the sort.
        sql << QStringLiteral("ORDER BY");
        for (int i = 0; i < posti.size(); ++i)
            sql << posti[i] + (i + 1 < posti.size() ? QStringLiteral(", ") : QString());
        if (const Esito riaperta = RiapriRisposta(sql); riaperta) {
            OrdinamentoApplicato = true;
        } else {
            Operatore.avvisa(testoFallimento(riaperta.Testo()));
            // back to the answer without the sort; the operator was told already
            if (const Esito indietro = RiapriRisposta(sql.mid(0, sql.size() - posti.size() - 1)); !indietro)
                qWarning().noquote() << "Risposta non riaperta senza l'ordinamento:" << indietro.Testo();
        }
    }
    // The table was handed to InizializzaRaggruppa above, so the index and range are set again
    // before the rows are read from the start.
    t.SetIndice();
    t.SetRange({codice1, codice2}, {codice1, codice2});
    LayoutRichiamato.clear();
    int n = 0;
    for (t.First(); !t.Eof() && n < nomi.size(); t.Next(), ++n)
        LayoutRichiamato.push_back({t.Testo(QStringLiteral("NomeCampo")), t.Valore(QStringLiteral("Dim")).toInt(),
                                    t.Valore(QStringLiteral("Vis")).toInt(), t.Valore(QStringLiteral("Pos")).toInt()});
}

// ---- a changed query and its successive query ---------------------------------------------

bool TFunzQuerForm::ValidazioneNuovaRisposta()
{
    // Compares the grid just run with its stored form and decides whether the run may go on. A
    // successive query reads this answer's fields, so a change here may force a change there;
    // false means the new grid is refused. SuccessivaValidata stays 0 when nothing has changed.
    SuccessivaValidata = 0;
    const ChiaveStorico k{Codice1Corrente(), Codice2Corrente()};
    const QString file = FileStoInt(CartellaDati);
    const std::vector<RigaGriglia> memorizzate = LeggiInterrogazione(file, k);
    const std::vector<RigaGriglia> griglia = Griglia()->Righe();
    if (!diverse(memorizzate, griglia))
        return true;
    // Searched from the end, so the last row that names a successive query counts.
    for (auto it = griglia.rbegin(); it != griglia.rend(); ++it)
        if (it->Mostra == Mostra::Successiva && it->Nome == NomeQuerySuccessiva) {
            SuccessivaValidata = it->Condizione.toDouble();
            break;
        }
    // The answer to the question only decides whether the grid is stored; the run goes on in both
    // cases.
    auto chiediESalva = [&] {
        if (Operatore.chiedi(MsgAggiornareStorico))
            ScriviInterrogazione(file, k, griglia);
        return true;
    };
    if (SuccessivaValidata == 0)
        return chiediESalva();
    const std::vector<RigaGriglia> successiva =
        LeggiInterrogazione(file, {FamigliaStorico::Successiva, SuccessivaValidata});
    const QStringList campi = NomiCampiRisposta();
    bool mancante = false, rifiutata = false, usato = false;
    // Only the rows before the first linked table are checked, since those are the fields taken
    // from this answer. The first missing field ends the search.
    for (const RigaGriglia &r : successiva) {
        if (r.Mostra == Mostra::TabellaLeft)
            break;
        if (r.Mostra != Mostra::Nascosto && r.Mostra != Mostra::Mostrato)
            continue;
        if (contiene(campi, r.Nome)) {
            // a field found whose name a raw condition uses makes every later missing field refused
            for (const RigaGriglia &c : successiva)
                if (c.Condizione.startsWith('(') && c.Condizione.contains(r.Nome, Qt::CaseInsensitive))
                    usato = true;
            continue;
        }
        mancante = true;
        // A missing field that the successive query shows is refused. A hidden one is refused only
        // if `usato` was set before it; otherwise the stored query can be rewritten without it.
        rifiutata = r.Mostra == Mostra::Mostrato || usato;
        break;
    }
    // A field is new when no row of the successive query bears its name, whatever that row's kind.
    bool nuovo = false;
    for (const QString &c : campi)
        nuovo = nuovo || std::none_of(successiva.begin(), successiva.end(), [&](const RigaGriglia &r) {
                    return r.Nome.compare(c, Qt::CaseInsensitive) == 0;
                });
    if (!mancante && !nuovo)
        return chiediESalva();
    if (mancante && rifiutata) {
        if (Operatore.chiedi(MsgRipristinoQuery)) {
            // The flag goes back to the value it had, not to false, because a caller may already
            // have set it.
            const bool interna = Griglia()->ModificaInterna;
            Griglia()->ModificaInterna = true;
            Griglia()->Imposta(memorizzate);
            Griglia()->ModificaInterna = interna;
        }
        // The run is refused whether or not the operator took back the stored grid.
        return false;
    }
    // The successive query is fitted to the new fields and this grid is stored with it, with no
    // question, so that the two stored forms agree.
    ModificaStoQuerySucc(SuccessivaValidata);
    ScriviInterrogazione(file, k, griglia);
    return true;
}

// Rebuilds the successive query's stored grid on the fields of the current answer. Fields still
// there keep their state and condition, new ones come in hidden and without condition, vanished
// ones drop out, and the rows after the fields are carried over.
void TFunzQuerForm::ModificaStoQuerySucc(double successiva)
{
    const QString file = FileStoInt(CartellaDati);
    const ChiaveStorico k{FamigliaStorico::Successiva, successiva};
    const std::vector<RigaGriglia> memorizzate = LeggiInterrogazione(file, k);
    TGrigliaCampi nuova;
    nuova.ModificaInterna = true;
    size_t inizio = 0;
    std::vector<RigaGriglia> righe;
    // A leading row for the next successive query must stay first. It is set apart here, and
    // `inizio` keeps it from being copied a second time below.
    if (!memorizzate.empty() && memorizzate.front().Mostra == Mostra::Successiva) {
        righe.push_back(memorizzate.front());
        inizio = 1;
    }
    nuova.Imposta(righe);
    for (const QString &campo : NomiCampiRisposta()) {
        int mostra = Mostra::Nascosto;
        QString condizione;
        // When a name occurs more than once, the first row gives the state and condition.
        for (const RigaGriglia &r : memorizzate)
            if (r.Nome.compare(campo, Qt::CaseInsensitive) == 0) {
                mostra = r.Mostra;
                condizione = r.Condizione;
                break;
            }
        nuova.Aggiungi(campo, mostra, condizione);
    }
    // the rows after the fields, each once: from the first linked table, or
    // from the row after the last field of the main table, whichever comes first
    size_t primaTabella = memorizzate.size(), dopoCampi = inizio;
    // With a leading row at 0, fields at 1 to 3 and a block row at 4, dopoCampi ends at 4 and the
    // copy starts from the block row. With no field rows it stays at `inizio`, and all the rows
    // after the leading one are copied.
    for (size_t i = inizio; i < memorizzate.size(); ++i) {
        if (memorizzate[i].Mostra == Mostra::TabellaLeft) {
            primaTabella = i;
            break;
        }
        if (RigaCampo(memorizzate[i].Mostra))
            dopoCampi = i + 1;
    }
    for (size_t i = std::min(primaTabella, dopoCampi); i < memorizzate.size(); ++i)
        nuova.Aggiungi(memorizzate[i].Nome, memorizzate[i].Mostra, memorizzate[i].Condizione);
    ScriviInterrogazione(file, k, nuova.Righe());
}

// ---- stored queries ---------------------------------------------------------------------

std::unique_ptr<RispostaCatena> OttieniUltimaRisposta(const InterlocutoreMotore &operatore, const QString &cartellaDati,
                                                      const QString &cartellaLavoro, const QString &tabella,
                                                      const QString &percorso, double codice)
{
    // Runs a stored query and then, one by one, the successive queries it leads to, and returns
    // the object holding the last answer. Grid, table and engine live together in it because the
    // engine keeps pointers to the other two; being on the heap, they do not move when the result
    // is returned.
    auto c = std::make_unique<RispostaCatena>();
    // A table name without a dot gets the Paradox extension.
    const QString file = tabella.contains('.') ? tabella : tabella + QStringLiteral(".DB");
    c->Tabella.Apri(PercorsoParadox(CartellaScritta(percorso, cartellaDati, cartellaLavoro), QString(), file));
    c->Motore = std::make_unique<TFunzQuerForm>(nullptr, &c->Griglia, &c->Tabella, cartellaDati, cartellaLavoro);
    TFunzQuerForm &m = *c->Motore;
    m.Operatore = operatore;
    // The chain writes its partial and successive answers in a folder of its own, apart from those
    // of the query that asked for it.
    m.CartellaSuccessive = m.CartellaParti = CartellaCatena;
    m.Storico = true;
    m.Codice1 = FamigliaStorico::QueryMemorizzata;
    m.Codice2 = codice;
    const QString stoint = FileStoInt(cartellaDati);
    // 0 stands for the stored query itself; later turns hold the number of the successive query
    // being run.
    double corrente = 0;
    // The loop ends at the first grid that names no successive query, or at a run that fails.
    for (int n = 0;; ++n) {
        const ChiaveStorico k = corrente == 0 ? ChiaveStorico{FamigliaStorico::QueryMemorizzata, codice}
                                              : ChiaveStorico{FamigliaStorico::Successiva, corrente};
        const std::vector<RigaGriglia> righe = LeggiInterrogazione(stoint, k);
        double prossimo = 0;
        bool blocco = false, piuParti = false;
        for (const RigaGriglia &r : righe) {
            if (r.Mostra == Mostra::Successiva && r.Nome == NomeQuerySuccessiva)
                prossimo = r.Condizione.toDouble();
            // A block row alone does not make several parts: some row other than a
            // successive-query one must follow it.
            if (blocco && r.Mostra != Mostra::Successiva)
                piuParti = true;
            if (r.Mostra == Mostra::Blocco)
                blocco = true;
        }
        c->Griglia.ModificaInterna = true;
        c->Griglia.Imposta(righe);
        c->Griglia.ModificaInterna = false;
        m.Livello = n;
        m.Codice2Successiva = corrente;
        if (!m.EseguiInterrogazione(piuParti)) {
            operatore.avvisa(MsgErroreQueryCollegata);
            return nullptr;
        }
        // Each answer is saved under its level before the next query runs: the stored query's as
        // RSUCC00.DB, the first successive one's as RSUCC01.DB. The last one is saved too.
        m.CopiaRisposta(ConSeparatore(PercorsoParadox(ConSeparatore(cartellaLavoro) + CartellaCatena)) +
                        NomeRispostaSuccessiva(n));
        if (prossimo == 0)
            return c;
        corrente = prossimo;
    }
}

// Makes sure that each stored query linked in the grid has its answer in a table, running those
// that have none yet. It must come before the run, which reads these tables by name.
bool TFunzQuerForm::TestQueryCollegate()
{
    bool esito = true;
    const std::vector<RigaGriglia> righe = Griglia()->Righe();
    try {
        for (const RigaGriglia &r : righe) {
            if (r.Mostra != Mostra::TabellaLeft || r.Nome != NomeQueryMemorizzata)
                continue;
            const QString cartella = ConSeparatore(PercorsoParadox(ConSeparatore(CartellaLavoro) + CartellaCollegate));
            // The file name takes the first four characters as written, zeros included, while the
            // catalogue is searched by number: "0042" means 0042.DB and code 42.
            const QString file = cartella + r.Condizione.left(4) + QStringLiteral(".DB");
            // once made, a linked stored query's answer serves every later run
            if (TabellaParadox::Esiste(file))
                continue;
            const double codice = codiceQuattroCifre(r.Condizione);
            const std::vector<VoceStoQuer> catalogo = LeggiStoQuer(CartellaDati);
            const auto voce = std::find_if(catalogo.begin(), catalogo.end(),
                                           [&](const VoceStoQuer &v) { return v.Codice == codice; });
            if (voce == catalogo.end()) {
                Operatore.avvisa(MsgQueryMemorizzataAssente(codice));
                // The operator has just been told which query is absent, so the general message at
                // the end is skipped.
                return false;
            }
            // The chain is needed only until its last answer is copied to the file; it is freed at
            // the end of this turn.
            auto catena =
                OttieniUltimaRisposta(Operatore, CartellaDati, CartellaLavoro, voce->Tabella, voce->Percorso, codice);
            esito = catena != nullptr;
            if (esito)
                catena->Motore->CopiaRisposta(file);
        }
    } catch (const ParadoxError &e) {
        Operatore.avvisa(e.Messaggio());
        esito = false;
    }
    if (!esito)
        Operatore.avvisa(MsgErroreQueryCollegate);
    return esito;
}

} // namespace curavel
