// curavel-aree: finestre (the query tool's engine, which has no data target)
#include "query/MotoreQuery.h"
#include "query/CatenaRisposte.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "foundation/ModelloQuery.h"
#include "foundation/TabelleLavoro.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"
#include "platform/Paradox.h"
#include "query/CampiCalcolati.h"
#include "query/SQLParadox.h"

namespace curavel {

namespace {

// A statement the engine refuses or the Paradox tables could not run, in
// "Errore.sql" as the database layer writes every failed statement.
void scriviErrore(const QStringList &sql)
{
    // The query has no database and is not run; it just carries the text that ScriviErrore writes.
    IBQuery q;
    q.SQL = sql;
    q.ScriviErrore();
}

// Brings Paradox types to the TipoCampo codes the Firebird engine uses too, so the code that
// builds statements and computed columns handles one set. paradoxDiTipo goes the other way when a
// computed answer needs a table.
int tipoParadox(TipoCampoParadox t)
{
    switch (t) {
    case TipoCampoParadox::Alfa: return TipoCampo::Testo;
    case TipoCampoParadox::Data: return TipoCampo::Data;
    case TipoCampoParadox::Breve: return TipoCampo::Breve;
    case TipoCampoParadox::Lungo: return TipoCampo::Intero;
    case TipoCampoParadox::Valuta: return TipoCampo::Valuta;
    case TipoCampoParadox::Numero: return TipoCampo::Virgola;
    case TipoCampoParadox::Logico: return TipoCampo::Logico;
    case TipoCampoParadox::Memo: return TipoCampo::Memo;
    case TipoCampoParadox::Blob: return TipoCampo::Blob;
    case TipoCampoParadox::Ora: return TipoCampo::Ora;
    case TipoCampoParadox::DataOra: return TipoCampo::DataOra;
    case TipoCampoParadox::AutoIncremento: return 14;
    case TipoCampoParadox::BCD: return TipoCampo::Decimale;
    case TipoCampoParadox::Byte: return 12;
    }
    return TipoCampo::NonTrovato;
}

// The linked-table row above a linked field's row: its table name and folder.
const RigaGriglia *tabellaDelCampo(const TGrigliaCampi &g, const QString &nome, bool conRight)
{
    // The fields of a linked table stand below its row, so the nearest such row above is the right
    // one. With rows "CODICE", "CLIENTI = A", "A.NOME", the name "A.NOME" is at 2 and the search
    // stops at 1. A name not in the grid gives -1 and the loop does not run. Without conRight a
    // RIGHT JOIN row is passed over and the search goes on upwards.
    const int i = g.IndiceDiNome(nome);
    for (int k = i - 1; k >= 0 && i >= 0; --k) {
        const int m = g.Riga(k).Mostra;
        if (m == Mostra::TabellaLeft || (conRight && m == Mostra::TabellaRight))
            return &g.Riga(k);
    }
    return nullptr;
}

QString nomeTabellaDi(const RigaGriglia &r)
{
    // "CLIENTI = A" gives "CLIENTI"; a name without " =" is returned whole.
    const int uguale = r.Nome.indexOf(QLatin1String(" ="));
    return uguale < 0 ? r.Nome : r.Nome.left(uguale);
}

// Firebird's SQL types of an answer's columns.
constexpr int SqlVarying = 448, SqlText = 452, SqlDouble = 480, SqlFloat = 482, SqlLong = 496, SqlShort = 500,
              SqlTimestamp = 510, SqlBlob = 520, SqlDFloat = 530, SqlTime = 560, SqlDate = 570, SqlInt64 = 580,
              SqlBoolean = 32764;

// The way back from tipoParadox is not exact: Intero and Lungo both become a Paradox Lungo, and a
// code not listed becomes text.
TipoCampoParadox paradoxDiTipo(int tipo)
{
    switch (tipo) {
    case TipoCampo::Breve: return TipoCampoParadox::Breve;
    case TipoCampo::Intero:
    case TipoCampo::Lungo: return TipoCampoParadox::Lungo;
    case TipoCampo::Virgola: return TipoCampoParadox::Numero;
    case TipoCampo::Valuta: return TipoCampoParadox::Valuta;
    case TipoCampo::Decimale: return TipoCampoParadox::BCD;
    case TipoCampo::Data: return TipoCampoParadox::Data;
    case TipoCampo::Ora: return TipoCampoParadox::Ora;
    case TipoCampo::DataOra: return TipoCampoParadox::DataOra;
    case TipoCampo::Logico: return TipoCampoParadox::Logico;
    case TipoCampo::Memo: return TipoCampoParadox::Memo;
    case TipoCampo::Blob: return TipoCampoParadox::Blob;
    default: return TipoCampoParadox::Alfa;
    }
}

} // namespace

// A column's code is read as five decimal digits: the second and third are the sort position, the
// fourth the total printing, the fifth the grouping type. 1234 becomes "01234": position 12, total
// 3, grouping 4. The sign is dropped, and of a longer number the last five digits count.
QString CifreCodice(int codice)
{
    const QString t = QStringLiteral("00000") + QString::number(codice < 0 ? -codice : codice);
    return t.right(5);
}

int EstraiPosizioneOrdinamento(int codice) { return CifreCodice(codice).mid(1, 2).toInt(); }
int EstraiStampaTotale(int codice) { return CifreCodice(codice).mid(3, 1).toInt(); }

int TipoCampoColonna(const IBQuery::Colonna &c)
{
    // Firebird sets the lowest bit of the type when the column can be null: 449 is a nullable 448.
    // Clearing it lets one case serve both.
    switch (c.tipo & ~1) {
    case SqlVarying:
    case SqlText: return TipoCampo::Testo;
    case SqlDouble:
    case SqlFloat:
    case SqlDFloat: return TipoCampo::Virgola;
    // NUMERIC and DECIMAL columns arrive as whole numbers with a negative scale: 12345 with scale
    // -2 is 123.45. The same test serves the three integer sizes.
    case SqlShort: return c.scala < 0 ? TipoCampo::Decimale : TipoCampo::Breve;
    case SqlLong: return c.scala < 0 ? TipoCampo::Decimale : TipoCampo::Intero;
    case SqlInt64: return c.scala < 0 ? TipoCampo::Decimale : TipoCampo::Lungo;
    case SqlTimestamp: return TipoCampo::DataOra;
    case SqlDate: return TipoCampo::Data;
    case SqlTime: return TipoCampo::Ora;
    case SqlBlob: return c.sottotipo == 1 ? TipoCampo::Memo : TipoCampo::Blob;
    case SqlBoolean: return TipoCampo::Logico;
    default: return TipoCampo::NonTrovato;
    }
}

// Takes the type codes as the system table RDB$FIELDS stores them, which differ from those of an
// open answer handled by TipoCampoColonna: a VARCHAR is 37 here and 448 there. Both functions must
// give the same TipoCampo for the same column.
int TipoCampoFirebird(int tipo, int sottotipo, int scala)
{
    switch (tipo) {
    case 7: return scala < 0 ? TipoCampo::Decimale : TipoCampo::Breve;
    case 8: return scala < 0 ? TipoCampo::Decimale : TipoCampo::Intero;
    case 16: return scala < 0 ? TipoCampo::Decimale : TipoCampo::Lungo;
    case 10:
    case 27: return TipoCampo::Virgola;
    case 12: return TipoCampo::Data;
    case 13: return TipoCampo::Ora;
    case 35: return TipoCampo::DataOra;
    case 14:
    case 37: return TipoCampo::Testo;
    case 23: return TipoCampo::Logico;
    case 261: return sottotipo == 1 ? TipoCampo::Memo : TipoCampo::Blob;
    default: return 40 + tipo; // none of the codes above
    }
}

// ---- the engine -------------------------------------------------------------------

TMotoreQuery::TMotoreQuery(QObject *owner, TGrigliaCampi *griglia, const QString &cartellaDati,
                           const QString &cartellaLavoro)
    : QObject(owner), CartellaDati(cartellaDati), CartellaLavoro(cartellaLavoro), griglia_(griglia)
{
    setObjectName(QStringLiteral("FunzQuerForm"));
}

TMotoreQuery::~TMotoreQuery() = default;

int TMotoreQuery::Codice(int colonna) const
{
    // A column without a stored code counts as 0, so CodiciRaggruppa may be shorter than the
    // answer.
    return colonna >= 0 && size_t(colonna) < CodiciRaggruppa.size() ? CodiciRaggruppa[size_t(colonna)] : 0;
}

void TMotoreQuery::ImpostaCodice(int colonna, int codice)
{
    if (colonna < 0)
        return;
    // The gap is filled with zeros: setting column 4 when two codes are stored makes five, with 2
    // and 3 at 0.
    if (size_t(colonna) >= CodiciRaggruppa.size())
        CodiciRaggruppa.resize(size_t(colonna) + 1, 0);
    CodiciRaggruppa[size_t(colonna)] = codice;
}

int TMotoreQuery::TipoRaggruppamento(int colonna) const { return CifreCodice(Codice(colonna)).mid(4, 1).toInt(); }
bool TMotoreQuery::ControlloSuTotali(int colonna) const { return EstraiStampaTotale(Codice(colonna)) == 1; }

void TMotoreQuery::AggTipoRaggruppamento(int colonna, const QString &testo)
{
    // Just the first character of the text counts, and it must be a digit; otherwise the code
    // stays as it is.
    if (testo.isEmpty() || !testo.at(0).isDigit())
        return;
    QString cifre = CifreCodice(Codice(colonna));
    // The fifth digit alone changes: code 1234 with "2" goes from "01234" to "01232" and is stored
    // as 1232. The leading zero lost in the number comes back through CifreCodice.
    cifre[4] = testo.at(0);
    ImpostaCodice(colonna, cifre.toInt());
}

void TMotoreQuery::InizializzaRaggruppa(TabellaParadox &aspetto, int codice1, double codice2)
{
    // Columns with no row in the table must end at 0, not at the code of the layout used before.
    std::fill(CodiciRaggruppa.begin(), CodiciRaggruppa.end(), 0);
    aspetto.SetIndice();
    // The same pair as lower and upper bound limits the loop to the rows of that one layout. The
    // range is cancelled at the end, because the table belongs to the caller.
    aspetto.SetRange({codice1, codice2}, {codice1, codice2});
    for (aspetto.First(); !aspetto.Eof(); aspetto.Next())
        ImpostaCodice(aspetto.Valore(QStringLiteral("NCampo")).toInt(),
                      aspetto.Valore(QStringLiteral("Raggruppa")).toInt());
    aspetto.CancelRange();
}

QString TMotoreQuery::Rifiuto(const QStringList &sql)
{
    // the accounting program's tables are read by the local SQL, which has no generators or routines
    if (dialetto() != Dialetto::Firebird)
        return {};
    switch (RischioScrittura(sql.join('\n'), routineArchivio())) {
    case RischioSQL::Nessuno: return {};
    case RischioSQL::Generatore: return MsgGeneratoreQuery;
    case RischioSQL::Routine: return MsgRoutineQuery;
    case RischioSQL::Illeggibile: return MsgIlleggibileQuery;
    }
    // Reached by a value outside the enumeration, which is refused like an unreadable statement.
    return MsgIlleggibileQuery;
}

Esito TMotoreQuery::RiapriRisposta(const QStringList &sql)
{
    // Cleared before anything else: a stop left from an earlier run would turn a real failure here
    // into the message of an interrupted query.
    interrotta_ = false;
    if (const QString rifiuto = Rifiuto(sql); !rifiuto.isEmpty()) {
        scriviErrore(sql);
        return Esito::Avviso(rifiuto);
    }
    // Stored after the check, so a refused statement leaves the previous one in sql_.
    sql_ = sql;
    Esito aperta = apriRisposta(sql_);
    if (!aperta && interrotta_)
        return Esito::Avviso(MsgQueryInterrotta);
    return aperta;
}

TMotoreQuery::Esecuzione::Esecuzione(TMotoreQuery &m) : m_(m)
{
    // Readings can be nested, and the outermost one counts: going from 0 to 1 clears the stop and
    // tells the window, going from 1 to 2 does neither, so an inner reading cannot erase a stop
    // given during the outer one.
    if (m_.esecuzioni_++ > 0)
        return;
    // a stop counts for the reading it came in
    m_.interrotta_ = false;
    if (m_.CambioEsecuzione)
        m_.CambioEsecuzione(true);
}

TMotoreQuery::Esecuzione::~Esecuzione()
{
    // Being a destructor, this also runs when the reading ends with an exception, so the window is
    // told of the end in that case too.
    if (--m_.esecuzioni_ == 0 && m_.CambioEsecuzione)
        m_.CambioEsecuzione(false);
}

std::optional<int> TMotoreQuery::ContaRispostaTutta()
{
    int righe = 0;
    // An empty result means that the operator has already been told why; 0 is a count like the
    // others.
    if (const Esito contate = contaTutta(righe); !contate) {
        Operatore.avvisa(testoFallimento(contate.Testo()));
        return std::nullopt;
    }
    return righe;
}

Esito TMotoreQuery::contaTutta(int &righe)
{
    // The rows are all fetched before they are counted. When that fails righe keeps the value it
    // had.
    Esito letta = leggiTutta();
    if (letta)
        righe = ContaRisposta();
    return letta;
}

void TMotoreQuery::Interrompi()
{
    // A stop outside a reading is dropped, so it does not mark a reading that has not begun.
    if (!InEsecuzione())
        return;
    // Set before the engine is stopped: the failure that the stop provokes may be examined at
    // once, and must be found to be a stop.
    interrotta_ = true;
    interrompi();
}

QString TMotoreQuery::testoFallimento(const QString &errore) const
{
    if (interrotta_)
        return MsgQueryInterrotta;
    return errore.isEmpty() ? MsgSintassiQuery : MsgSintassiQuery + QStringLiteral("\r\n\r\n") + errore;
}

bool TMotoreQuery::EseguiInterrogazione(bool piuParti)
{
    // Runs before the grid and the settings are looked at, so that what it changes counts in this
    // run.
    if (Sincronizza)
        Sincronizza(*this);
    interrotta_ = false;
    errore_.clear();
    LayoutRichiamato.clear();
    // Comes before verificaTabella because the Paradox engine opens here the table of the previous
    // level, which that check then looks at.
    inizioEsecuzione();
    if (const Esito tabella = verificaTabella(); !tabella) {
        Operatore.avvisa(tabella.Testo());
        return false;
    }
    const auto &righe = griglia_->Righe();
    // True once the operator has been told of a failure, so that the general message below is not
    // shown on top of the specific one. An empty grid leaves it false and gets the general
    // message.
    bool segnalato = false;
    bool ok = false;
    if (righe.empty()) {
        ok = false;
    } else if (!piuParti) {
        OrdinamentoApplicato = false;
        // First and last Numero of the grid: the whole of it is one query.
        ok = interroga(righe.front().Numero, righe.back().Numero, segnalato);
    } else {
        ok = eseguiParti(segnalato);
    }
    if (!ok && !segnalato)
        Operatore.avvisa(testoFallimento(errore_));
    // The stored layout is recalled on an answer that is open; copying the text opens none.
    if (ok && Storico && !ModoCopiaSql)
        richiamaAspetto();
    return ok;
}

bool TMotoreQuery::eseguiParti(bool &segnalato)
{
    std::vector<QStringList> parti;
    // Each part is run by itself and leaves its statement in sql_, from where it is collected.
    // Outside copy mode the part is also opened, so a failing one stops the run before the parts
    // are joined.
    for (const auto &[primo, ultimo] : PartiGriglia(griglia_->Righe())) {
        OrdinamentoApplicato = false;
        // the parts' statements are joined: computed columns belong to a single query
        if (!interroga(primo, ultimo, segnalato, false))
            return false;
        parti.push_back(sql_);
    }
    // The answer of the last part is still open and gives way to the joined one.
    ChiudiRisposta();
    sql_ = UnisciParti(parti);
    if (ModoCopiaSql) {
        // Replaces the text that interroga left for the last part alone.
        TestoCopia = testoCopia(sql_).join('\n');
        return true;
    }
    const Esito aperta = apriRisposta(sql_);
    errore_ = aperta.Testo();
    return bool(aperta);
}

bool TMotoreQuery::Interroga(int primo, int ultimo)
{
    bool segnalato = false;
    return interroga(primo, ultimo, segnalato);
}

bool TMotoreQuery::interroga(int primo, int ultimo, bool &segnalato, bool calcola)
{
    ChiudiRisposta();
    const SQLInterrogazione s = CostruisciSQL(
        dialetto(), griglia_->Righe(), primo, ultimo, NomeTabella(), CartellaDati,
        [this](const QString &n) { return DeterminaTipoCampo(n); },
        [this](const QStringList &sql) -> std::optional<QString> {
            // Totals are read while the statement is still being built, before the finished one is
            // checked further down, so they need the check here. An empty result says that the
            // operator has been told.
            if (!Rifiuto(sql).isEmpty()) {
                scriviErrore(sql);
                Operatore.avvisa(MsgErroreSumNoGroup);
                return std::nullopt;
            }
            return totale(sql);
        });
    if (!s.Errore.isEmpty()) {
        // Without this, sql_ would still hold the statement of the run before.
        sql_.clear();
        Operatore.avvisa(s.Errore);
        segnalato = true;
        return false;
    }
    sql_ = s.Righe;
    // Copy mode ends here: the finished statement is turned into text without being checked or
    // opened. Totals needed to build it have been read by now.
    if (ModoCopiaSql) {
        TestoCopia = testoCopia(sql_).join('\n');
        return true;
    }
    if (const QString r = Rifiuto(sql_); !r.isEmpty()) {
        scriviErrore(sql_);
        Operatore.avvisa(r);
        segnalato = true;
        return false;
    }
    if (const Esito aperta = apriRisposta(sql_); !aperta) {
        // The error is kept and segnalato stays false, so the caller words the message and can
        // tell a stop from a failure.
        errore_ = aperta.Testo();
        return false;
    }
    if (calcola && (s.SommaProg || s.Intero))
        return campiCalcolati(primo, ultimo, segnalato);
    return true;
}

bool TMotoreQuery::campiCalcolati(int primo, int ultimo, bool &segnalato)
{
    QStringList somme, interi;
    for (const RigaGriglia &r : griglia_->Righe()) {
        if (r.Numero < primo || r.Numero > ultimo)
            continue;
        // The request is looked for in Condizione of the rows in this part's range. One holding
        // both names goes to the running sums, tested first.
        const QString c = EstraiCalc(r.Condizione);
        if (c.toUpper().contains(QLatin1String("SOMMAPROG")))
            somme << c;
        else if (c.toUpper().contains(QLatin1String("INTERORVM")))
            interi << c;
    }
    auto fallito = [&](const QString &testo) {
        Operatore.avvisa(testo);
        segnalato = true;
        return false;
    };
    // The computed columns need the whole answer, while the grid may have fetched just its first
    // rows. ContaRisposta below is read after this for the same reason.
    if (const Esito letta = leggiTutta(); !letta)
        return fallito(testoFallimento(letta.Testo()));
    // one copy of the answer in memory, whichever archive it came from
    TabellaCalcolata t;
    t.Nomi = NomiCampiRisposta();
    for (int c = 0; c < t.Nomi.size(); ++c)
        t.Tipi.push_back(TipoCampoRisposta(c));
    const int n = ContaRisposta();
    t.Righe.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        std::vector<QVariant> riga(size_t(t.Nomi.size()));
        for (int c = 0; c < t.Nomi.size(); ++c)
            riga[size_t(c)] = ValoreRisposta(r, c);
        t.Righe.push_back(std::move(riga));
    }
    auto campoMancante = [&](const QString &campo) {
        return fallito(QStringLiteral("Il campo %1 non è un campo della risposta.").arg(campo));
    };
    if (!somme.isEmpty()) {
        // the last request's ordering counts; only names of the answer's fields are taken
        QString ordinamento, campo;
        for (const QString &c : somme)
            EstraiNomeCampoDaSommare(c, ordinamento, campo);
        // An ordering that cannot be applied gives a warning and no more: the sums are then made
        // in the order the rows have.
        if (!ordinamento.isEmpty() && !OrdinaTabellaCalcolata(t, ordinamento))
            Operatore.avvisa(MsgOrdinamentoSommaProg);
        for (const QString &c : somme) {
            QString o;
            // The ordering goes into a throwaway string here, since it has been applied to the
            // whole table above; just the field name is wanted.
            EstraiNomeCampoDaSommare(c, o, campo);
            if (!AggiungiSommaProgressiva(t, campo, EstraiNomeCampoSommaProg(c)))
                return campoMancante(campo);
        }
        // Published after all the sums are added, so a missing field leaves the answer as it was
        // opened. sql_ passes by reference and afterwards holds the statement that reads the work
        // table.
        if (const Esito pubblicata = pubblicaCalcolata(t, QStringLiteral("SUMPROG"), sql_); !pubblicata)
            return fallito(pubblicata.Testo());
    }
    // Works on the same t, which already has the running sums. When both kinds are asked for, this
    // second table contains the columns of the first and takes its place as the answer.
    if (!interi.isEmpty()) {
        for (const QString &c : interi) {
            const QString campo = EstraiNomeCampoDaCalcolareIntero(c);
            if (!AggiungiParteIntera(t, campo, EstraiNomeCampoSommaProg(c)))
                return campoMancante(campo);
        }
        if (const Esito pubblicata = pubblicaCalcolata(t, QStringLiteral("INTERO"), sql_); !pubblicata)
            return fallito(pubblicata.Testo());
    }
    return true;
}

// ---- Firebird ---------------------------------------------------------------------

TIBFQuerForm::TIBFQuerForm(QObject *owner, int utente, IBDatabase *db, TGrigliaCampi *griglia, const QString &tabella,
                           const QString &cartellaDati, const QString &cartellaLavoro, const QString &ditta,
                           const QString &cartellaBin)
    : TMotoreQuery(owner, griglia, cartellaDati, cartellaLavoro), utente_(utente), db_(db), tabella_(tabella),
      ditta_(ditta), bin_(cartellaBin)
{
    setObjectName(QStringLiteral("IBFQuerForm"));
    lettura_ = std::make_unique<TransazionePropria>(nullptr, db_);
    // A snapshot for reading: the rows do not change under the grid while others write, and every
    // fetch of one answer sees the same state.
    lettura_->Params = {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    risposta_ = std::make_unique<IBQuery>(nullptr, db_, lettura_.get());
    risposta_->setObjectName(QStringLiteral("RISPTMP"));
    modello_ = std::make_unique<TModelloQuery>();
    modello_->SetQuery(risposta_.get());
}

TIBFQuerForm::~TIBFQuerForm()
{
    // The model reads from the query, so it is detached before the query goes; the query in turn
    // goes before its transaction is ended.
    modello_->SetQuery(nullptr);
    risposta_.reset();
    // curavel-aree: fine (the answer's read ends with the window or a computed answer)
    if (lettura_->InTransaction())
        lettura_->Rollback();
}

QAbstractItemModel *TIBFQuerForm::ModelloRisposta() const
{
    // While a computed answer exists it stands in for the archive's one. The other methods on the
    // answer make the same test, and ChiudiRisposta ends it by dropping calcolata_.
    return calcolata_ ? static_cast<QAbstractItemModel *>(calcolata_.get()) : modello_.get();
}

bool TIBFQuerForm::RispostaAperta() const { return calcolata_ ? calcolata_->Attiva() : risposta_->Active(); }

void TIBFQuerForm::ChiudiRisposta()
{
    // a new run reads the archive again
    calcolata_.reset();
    colonneCalcolate_.clear();
    if (risposta_->Active()) {
        risposta_->Close();
        modello_->Ricarica();
    }
}

int TIBFQuerForm::ContaRisposta()
{
    if (calcolata_)
        return calcolata_->Attiva() ? calcolata_->rowCount() : 0;
    return risposta_->Active() ? risposta_->RecordCount() : 0;
}

QVariant TIBFQuerForm::ValoreRisposta(int riga, int colonna)
{
    if (calcolata_)
        return calcolata_->Valore(riga, colonna);
    return risposta_->Active() ? risposta_->ValoreRiga(riga, colonna) : QVariant();
}

std::vector<IBQuery::Colonna> TIBFQuerForm::ColonneRisposta() const
{
    // The table in memory knows Paradox types, so the Firebird descriptions of the columns are
    // kept beside it for callers that need them.
    if (calcolata_)
        return calcolata_->Attiva() ? colonneCalcolate_ : std::vector<IBQuery::Colonna>{};
    return risposta_->Active() ? risposta_->Colonne() : std::vector<IBQuery::Colonna>{};
}

QStringList TIBFQuerForm::NomiCampiRisposta() const
{
    QStringList nomi;
    for (const IBQuery::Colonna &c : ColonneRisposta())
        nomi << c.nome;
    return nomi;
}

int TIBFQuerForm::TipoCampoRisposta(int colonna)
{
    const auto colonne = ColonneRisposta();
    return colonna >= 0 && size_t(colonna) < colonne.size() ? TipoCampoColonna(colonne[size_t(colonna)])
                                                            : TipoCampo::NonTrovato;
}

std::optional<QString> TIBFQuerForm::totale(const QStringList &sql)
{
    try {
        LetturaIsolata l(db_, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
        IBQuery &q = l.Apri(sql, {});
        // SUM over no rows gives NULL, which counts as 0 in the statement being built.
        if (q.Eof() || q.Fields(0).IsNull())
            return QStringLiteral("0");
        // the sum as the engine gives it: a NUMERIC's exact digits, a whole
        // number's (a BIGINT beyond a double's 53 bits), a float's value
        const auto &c = q.Colonne()[0];
        if (c.scala < 0)
            return q.Fields(0).AsImporto().NumeroSQL();
        if (const QVariant v = q.Fields(0).Value(); v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(v.toLongLong());
        return Formati::NumeroSQL(q.Fields(0).AsFloat()); // curavel-importi: consenti (a FLOAT or DOUBLE column)
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        Operatore.avvisa(MsgErroreSumNoGroup);
        return std::nullopt;
    }
}

QSet<QString> TIBFQuerForm::routineArchivio()
{
    // read for every statement: a routine made meanwhile by another workstation counts too
    QSet<QString> nomi;
    LetturaIsolata l(db_, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    // Procedures, functions and packages go into one set of names. The system tables pad their
    // names with blanks, hence TRIM: a padded name would not match the one in a statement.
    IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES UNION "
                                        "SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS UNION "
                                        "SELECT TRIM(RDB$PACKAGE_NAME) FROM RDB$PACKAGES")});
    for (; !q.Eof(); q.Next())
        nomi.insert(q.Fields(0).AsString());
    return nomi;
}

Esito TIBFQuerForm::pubblicaCalcolata(const TabellaCalcolata &t, const QString &nome, QStringList &sql)
{
    // the work table lives in memory: the answer reads it as a table of its own
    std::vector<IBQuery::Colonna> colonne = ColonneRisposta();
    // Just the columns past those of the present answer are described anew. With 3 answer columns
    // and 4 names, c = 3 alone is added; at a second publication the present answer is the first
    // computed one, whose columns are kept.
    for (int c = int(colonne.size()); c < t.Nomi.size(); ++c) {
        IBQuery::Colonna nuova;
        nuova.nome = t.Nomi[c];
        nuova.tipo = SqlDouble;
        colonne.push_back(nuova);
    }
    std::vector<TipoCampoParadox> tipi;
    for (int tipo : t.Tipi)
        tipi.push_back(paradoxDiTipo(tipo));
    auto nuova = std::make_unique<TRispostaParadox>();
    nuova->ImpostaTabella(nome, t.Nomi, tipi, t.Righe);
    // Replaced when the new table is filled; the descriptions above had to be taken before, as
    // ColonneRisposta reads the present answer.
    calcolata_ = std::move(nuova);
    colonneCalcolate_ = std::move(colonne);
    // The rows are now in memory, so the cursor and then its transaction can end and the archive
    // is not held by an old snapshot.
    risposta_->Close();
    // curavel-aree: fine (the answer's read ends with the window or a computed answer)
    if (lettura_->InTransaction())
        lettura_->Commit();
    modello_->Ricarica();
    // The caller's statement becomes that of the table in memory, which apriRisposta runs while
    // calcolata_ exists.
    sql = calcolata_->SQL;
    return true;
}

std::vector<std::pair<QString, int>> TIBFQuerForm::CampiTabella(const QString &tabella)
{
    // Fields are read once for each table and then taken from tipi_, since DeterminaTipoCampo asks
    // for the whole list at every field. An empty list, for a table that is not there, is kept as
    // well.
    auto it = tipi_.find(tabella);
    if (it != tipi_.end())
        return it->second;
    std::vector<std::pair<QString, int>> campi;
    LetturaIsolata l(db_, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                                        "F.RDB$FIELD_SCALE"),
                         QStringLiteral("FROM RDB$RELATION_FIELDS RF"),
                         QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
                         QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELLA"),
                         QStringLiteral("ORDER BY RF.RDB$FIELD_POSITION")},
                        {{QStringLiteral("TABELLA"), tabella}});
    for (; !q.Eof(); q.Next())
        campi.emplace_back(q.Fields(0).AsString(), TipoCampoFirebird(q.Fields(1).AsInteger(), q.Fields(2).AsInteger(),
                                                                     q.Fields(3).AsInteger()));
    tipi_.emplace(tabella, campi);
    return campi;
}

QStringList TIBFQuerForm::TabelleCollegabili()
{
    QStringList out;
    if (!db_)
        return out;
    if (!db_->Connected())
        db_->Open();
    LetturaIsolata l(db_, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    // Views are left out by the empty RDB$VIEW_BLR and system tables by the flag; the names come
    // padded with blanks and are trimmed.
    IBQuery &q = l.Apri({QStringLiteral("Select RDB$RELATION_NAME from RDB$RELATIONS  where RDB$VIEW_BLR is NULL and "
                                        "RDB$SYSTEM_FLAG = 0 ORDER BY RDB$RELATION_NAME")});
    for (; !q.Eof(); q.Next())
        out << q.Fields(0).AsString().trimmed();
    return out;
}

QString TIBFQuerForm::NomeArchivio() const { return db_->DatabaseName; }

QString TIBFQuerForm::FileArchivioDelServer()
{
    // The path as the server sees it, which can differ from the connection string given by
    // NomeArchivio. It is read in the answer's own transaction.
    IBQuery q(nullptr, db_, lettura_.get());
    q.SQL = QStringList{QStringLiteral("SELECT MON$DATABASE_NAME AS FILENAME"), QStringLiteral("FROM MON$DATABASE")};
    q.Open();
    return q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString().trimmed();
}

QString TIBFQuerForm::UtenteArchivio()
{
    LetturaIsolata l(db_, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    // RDB$DATABASE has exactly one row, so the expression comes back once.
    return l.Apri({QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")}).Fields(0).AsString().trimmed();
}

OpzioniTransazione TIBFQuerForm::OpzioniLettura() const { return lettura_->Params; }

std::optional<int> TIBFQuerForm::RigheTutteLette() const
{
    if (calcolata_)
        return calcolata_->Attiva() ? calcolata_->rowCount() : 0;
    // The number is given when the last row has been fetched; before that the result is empty, and
    // nothing is fetched to find out.
    if (risposta_->Active() && risposta_->FetchedAll())
        return risposta_->FetchedCount();
    return std::nullopt;
}

int TIBFQuerForm::RigheLette() const
{
    if (calcolata_)
        return calcolata_->Attiva() ? calcolata_->rowCount() : 0;
    // Rows fetched so far, which may be fewer than the answer has.
    return risposta_->Active() ? risposta_->FetchedCount() : 0;
}

TIBFQuerForm::Rilettura::Rilettura(TIBFQuerForm &motore)
    : q_(std::make_unique<IBQuery>(nullptr, motore.db_, motore.lettura_.get()))
{
    // the statement is made of literals only: no parameters in it
    q_->ParamCheck = false;
    // A second cursor on the answer's statement, in the same transaction and therefore the same
    // snapshot. It goes forward on its own, and the grid's query keeps its place.
    q_->SoloAvanti = true;
    q_->SQL = motore.SQLRisposta();
    // The transaction may have ended in the meantime, as pubblicaCalcolata commits it, so it is
    // seen to before the opening.
    motore.lettura_->Assicura();
    q_->Open();
    q_->First();
}

TIBFQuerForm::Rilettura::~Rilettura() = default;

const std::vector<IBQuery::Colonna> &TIBFQuerForm::Rilettura::Colonne() const { return q_->Colonne(); }
bool TIBFQuerForm::Rilettura::Fine() const { return q_->Eof(); }
void TIBFQuerForm::Rilettura::Avanti() { q_->Next(); }
const QVariant &TIBFQuerForm::Rilettura::Valore(int colonna) const { return q_->valoreCorrente(colonna); }
std::optional<QByteArrayView> TIBFQuerForm::Rilettura::Testo(int colonna) const { return q_->TestoCorrente(colonna); }

Esito TIBFQuerForm::verificaTabella()
{
    if (!db_ || !db_->Connected())
        return Esito::Avviso(QStringLiteral("L'archivio non è collegato: impossibile eseguire la query."));
    // A table that does not exist has no rows in the system tables, so an empty field list is the
    // test for it.
    if (CampiTabella(tabella_).empty())
        return Esito::Avviso(QStringLiteral("La tabella %1 non esiste nell'archivio.").arg(tabella_));
    return true;
}

int TIBFQuerForm::DeterminaTipoCampo(const QString &nome)
{
    QString tabella = tabella_, campo = nome;
    if (nome.contains('.')) {
        const RigaGriglia *t = tabellaDelCampo(*Griglia(), nome, true);
        if (!t)
            return TipoCampo::NonTrovato;
        tabella = nomeTabellaDi(*t);
        // The identifier is one letter and a dot: "A.CODICE" becomes "CODICE", looked up in the
        // table named by the row above. Names are compared with their case, as Firebird stores
        // them.
        campo = nome.mid(2);
    }
    for (const auto &[n, tipo] : CampiTabella(tabella))
        if (n == campo)
            return tipo;
    return TipoCampo::NonTrovato;
}

bool TIBFQuerForm::RiempiTabIntTmp(TGrigliaCampi &griglia)
{
    // Lists the fields of the main table numbered from 1, all shown and without conditions. With
    // no fields the grid is left as it was.
    const auto campi = CampiTabella(tabella_);
    if (campi.empty())
        return false;
    std::vector<RigaGriglia> righe;
    int n = 0;
    for (const auto &c : campi)
        righe.push_back({++n, c.first, Mostra::Mostrato, {}});
    griglia.Imposta(std::move(righe));
    return true;
}

Esito TIBFQuerForm::apriRisposta(const QStringList &sql)
{
    // With a computed answer the statement is for its table in memory, and the archive is not
    // touched. ChiudiRisposta must run first for a query to reach the archive again.
    if (calcolata_) {
        calcolata_->SQL = sql;
        Esito aperta;
        {
            Esecuzione e(*this);
            aperta = attesaGuardata() ? calcolata_->ApriInAttesa() : calcolata_->Apri();
        }
        // A stop asked for by the operator is not a failed statement and is not written down.
        if (!aperta && !Interrotta())
            scriviErrore(sql);
        return aperta;
    }
    // The cursor belongs to the transaction that is restarted below, so it is closed first.
    risposta_->Close();
    // the grids read nothing of the answer while the worker fills it
    modello_->SetQuery(nullptr);
    // every run reads a fresh snapshot
    risposta_->SQL = sql;
    Esito aperta;
    try {
        RiavviaTransazione(lettura_.get());
        Esecuzione e(*this);
        // the rows of the grid's first screen come with it
        if (attesaGuardata())
            risposta_->OpenInAttesa(TModelloQuery::Blocco);
        else
            risposta_->Open();
    } catch (const IBError &e) {
        // a failure on a row comes after the statement was opened
        if (!e.Annullata())
            risposta_->ScriviErrore();
        // Closed after ScriviErrore, because the failure may have come on a row with the query
        // still open.
        risposta_->Close();
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        aperta = Esito::Errore(e.Messaggio());
    }
    // Given back after an error turned into a result too; the query is then closed and the grid
    // shows no rows.
    modello_->SetQuery(risposta_.get());
    return aperta;
}

void TIBFQuerForm::interrompi()
{
    // Either reading may be the one in progress, so both the archive's statement and the table in
    // memory are told to stop.
    db_->AnnullaIstruzione();
    if (calcolata_)
        calcolata_->Interrompi();
}

Esito TIBFQuerForm::leggiTutta()
{
    // Nothing to do for rows already in memory, for a reading that is not guarded, for a closed
    // answer or for one read to its end.
    if (calcolata_ || !attesaGuardata() || !risposta_->Active() || risposta_->FetchedAll())
        return true;
    modello_->SetQuery(nullptr);
    Esito letta;
    try {
        Esecuzione e(*this);
        risposta_->PrelevaTuttoInAttesa();
    } catch (const IBError &e) {
        // An answer read in part is dropped, so that its rows are not taken for the whole.
        risposta_->Close();
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        letta = Esito::Errore(e.Messaggio());
    }
    modello_->SetQuery(risposta_.get());
    return letta;
}

Esito TIBFQuerForm::contaTutta(int &righe)
{
    // The same cases in which leggiTutta has nothing to fetch: the plain count is enough.
    if (calcolata_ || !attesaGuardata() || !risposta_->Active() || risposta_->FetchedAll())
        return TMotoreQuery::contaTutta(righe);
    // the engine counts over the answer's own statement, in its snapshot:
    // nothing of the answer is read; its columns named, as a derived table
    // wants them whatever the statement calls them
    QStringList colonne;
    // Three columns give "SELECT COUNT(*) FROM (", the statement, then ") RISPOSTA (C1,C2,C3)". A
    // derived table cannot have two columns of one name or an expression without a name, and the
    // list settles both.
    for (int i = 1; i <= risposta_->FieldCount(); ++i)
        colonne << QStringLiteral("C%1").arg(i);
    IBQuery conta(nullptr, db_, lettura_.get());
    // Parameter handling and values follow the answer's query, or the count could be over other
    // rows than those shown.
    conta.ParamCheck = risposta_->ParamCheck;
    conta.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM (")} + risposta_->SQL;
    conta.SQL << ") RISPOSTA (" + colonne.join(',') + ")";
    for (const auto &[nome, valore] : risposta_->ValoriParametri())
        conta.SetParam(nome, valore);
    try {
        Esecuzione e(*this);
        conta.OpenInAttesa(1);
        righe = conta.Fields(0).AsInteger();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // a statement the engine cannot count this way (not a plain query) is counted by reading it
        if (!e.Annullata() && !Interrotta())
            return TMotoreQuery::contaTutta(righe);
        // A stopped count comes here and does not fall back on reading every row;
        // ContaRispostaTutta then words it as an interruption.
        return Esito::Errore(e.Messaggio());
    }
    return true;
}

// ---- Paradox ----------------------------------------------------------------------

TFunzQuerForm::TFunzQuerForm(QObject *owner, TGrigliaCampi *griglia, TabellaParadox *tabella,
                             const QString &cartellaDati, const QString &cartellaLavoro, const QString &ditta,
                             const QString &cartellaBin)
    : TMotoreQuery(owner, griglia, cartellaDati, cartellaLavoro), tabella_(tabella), ditta_(ditta), bin_(cartellaBin)
{
    risposta_ = std::make_unique<TRispostaParadox>();
}

TFunzQuerForm::~TFunzQuerForm() = default;

void TFunzQuerForm::CreaTabIntTmp(TabellaParadox &t, const QString &cartella, const QString &nome)
{
    CreaTabIntTmp2(cartella, nome);
    t.Apri(QDir(cartella).filePath(nome));
}

void TFunzQuerForm::CreaTabIntTmp2(const QString &cartella, const QString &nome)
{
    QDir().mkpath(cartella);
    TGrigliaCampi::CreaTabellaParadox(QDir(cartella).filePath(nome));
}

QAbstractItemModel *TFunzQuerForm::ModelloRisposta() const { return risposta_.get(); }
bool TFunzQuerForm::RispostaAperta() const { return risposta_->Attiva(); }

void TFunzQuerForm::ChiudiRisposta()
{
    // The two names below are emptied with it: while cartellaRisposta_ is set, apriRisposta would
    // look for the tables in the work folder and not beside the source table.
    risposta_->Chiudi();
    // a new run reads the table's folder again
    cartellaRisposta_.clear();
    fileCalcolato_.clear();
}

int TFunzQuerForm::ContaRisposta() { return risposta_->Attiva() ? risposta_->rowCount() : 0; }
QVariant TFunzQuerForm::ValoreRisposta(int riga, int colonna) { return risposta_->Valore(riga, colonna); }
QStringList TFunzQuerForm::NomiCampiRisposta() const { return risposta_->NomiCampi(); }

int TFunzQuerForm::TipoCampoRisposta(int colonna)
{
    if (colonna < 0 || colonna >= risposta_->NomiCampi().size())
        return TipoCampo::NonTrovato;
    return tipoParadox(risposta_->TipoColonna(colonna));
}

std::optional<QString> TFunzQuerForm::totale(const QStringList &sql)
{
    // A separate answer object, so that the total does not disturb the one the window shows.
    TRispostaParadox t;
    t.SQL = sql;
    t.Cartella = cartellaTabella();
    if (!t.Apri() || t.columnCount() < 1) {
        scriviErrore(sql);
        Operatore.avvisa(MsgErroreSumNoGroup);
        return std::nullopt;
    }
    const QVariant v = t.Valore(0, 0);
    // Whole numbers are written from their integer value, as a double is exact just up to 53 bits.
    // A null sum counts as 0.
    if (v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    return Formati::NumeroSQL(v.isNull() ? 0.0 : v.toDouble());
}

Esito TFunzQuerForm::pubblicaCalcolata(const TabellaCalcolata &t, const QString &nome, QStringList &sql)
{
    // the work table of the answer's columns and the computed ones, in the
    // window's work folder; a numbered one while another window holds it
    std::vector<TipoCampoParadox> tipi;
    for (const int tipo : t.Tipi)
        tipi.push_back(paradoxDiTipo(tipo));
    const std::vector<CampoParadox> campi = CampiTabellaRisposta(t.Nomi, tipi, t.Righe);
    TabellaLavoro w;
    w.Cartella = ConSeparatore(CartellaLavoro) + QStringLiteral("QUERY/RISPTMP/") + nome;
    w.Nome = nome + QStringLiteral(".DB");
    try {
        QDir().mkpath(w.Cartella);
        // May change w.Nome to a numbered one and may leave the table open. It is closed again
        // because the file is deleted and created anew with the columns of this answer.
        StatoTabella(w);
        w.Tabella.Chiudi();
        if (TabellaParadox::Esiste(w.Percorso()))
            TabellaParadox::Elimina(w.Percorso());
        TabellaParadox::Crea(w.Percorso(), campi, t.Righe);
    } catch (const ParadoxError &e) {
        return Esito::Errore(e.Messaggio());
    }
    // Set before apriRisposta, which takes the folder from here.
    cartellaRisposta_ = ConSeparatore(w.Cartella);
    fileCalcolato_ = w.Percorso();
    // Uses w.Nome and not nome, since the table may be a numbered one: FROM "SUMPROG.DB" in the
    // plain case.
    sql = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM \"") + w.Nome + '"'};
    return apriRisposta(sql);
}

TabellaParadox *TFunzQuerForm::Sorgente() const
{
    // The order of choice is a part in progress, then the answer of the previous level, then the
    // window's own table. The name, the folder and the field types all come from here, so they
    // agree on one table.
    if (parte_)
        return parte_.get();
    return livello_ ? livello_.get() : tabella_;
}

QString TFunzQuerForm::NomeTabella() const
{
    const TabellaParadox *t = Sorgente();
    return t ? QFileInfo(t->Percorso()).fileName() : QString();
}

QString TFunzQuerForm::cartellaTabella() const
{
    const TabellaParadox *t = Sorgente();
    return t ? QFileInfo(t->Percorso()).path() + '/' : QString();
}

QString TFunzQuerForm::CartellaSuccessivePiena() const
{
    return ConSeparatore(PercorsoParadox(ConSeparatore(CartellaLavoro) + CartellaSuccessive));
}

QString TFunzQuerForm::CartellaPartiPiena() const
{
    return ConSeparatore(PercorsoParadox(ConSeparatore(CartellaLavoro) + CartellaParti));
}

void TFunzQuerForm::inizioEsecuzione()
{
    parte_.reset();
    // At level 0 the query reads the window's own table, so a table left from a deeper level is
    // let go.
    if (Livello <= 0) {
        livello_.reset();
        return;
    }
    // the answer of the level before, kept by the window when it passed on;
    // still open here from that passage or the last run, it is read again only if changed
    const QString nome = QStringLiteral("RSUCC%1.DB").arg(Livello - 1, 2, 10, QLatin1Char('0'));
    // Level 1 reads RSUCC00.DB, level 2 reads RSUCC01.DB: each level starts from the answer
    // numbered one below it.
    const QString percorso = CartellaSuccessivePiena() + nome;
    auto apertaSu = [&](const std::unique_ptr<TabellaParadox> &t) {
        return t && t->Aperta() && QDir::cleanPath(t->Percorso()) == QDir::cleanPath(percorso);
    };
    // The table handed over by the window comes first, then the one of the last run if it is on
    // this same file; otherwise a new object is made and opened below.
    if (apertaSu(conservata_))
        livello_ = std::move(conservata_);
    else if (!apertaSu(livello_))
        livello_ = std::make_unique<TabellaParadox>();
    try {
        if (livello_->Aperta())
            livello_->Aggiorna();
        else
            livello_->Apri(percorso);
    } catch (const ParadoxError &) {
        // told by the check of the source table, with the table's name
        livello_->Chiudi();
    }
    // If it was not taken over it is on another file, and is closed here so as not to hold it.
    conservata_.reset();
    if (!livello_->Aperta())
        livelloMancante_ = nome;
}

Esito TFunzQuerForm::verificaTabella()
{
    const TabellaParadox *t = Sorgente();
    const QString mancante = QStringLiteral("La tabella %1 non è disponibile: impossibile eseguire la query.");
    // Tested apart from the general case because the level's table failed to open, so the message
    // uses the name noted by inizioEsecuzione.
    if (livello_ && !livello_->Aperta())
        return Esito::Avviso(mancante.arg(livelloMancante_));
    // The file itself is checked too: an open table does not prove that its file is still in the
    // folder.
    if (!t || !t->Aperta() || !QFileInfo::exists(t->Percorso()))
        return Esito::Avviso(mancante.arg(NomeTabella()));
    return true;
}

int TFunzQuerForm::DeterminaTipoCampo(const QString &nome)
{
    if (!nome.contains('.')) {
        const TabellaParadox *s = Sorgente();
        // Fields without an identifier are looked up in the table already open, with no reading of
        // files.
        const int i = s ? s->IndiceCampo(nome) : -1;
        return i < 0 ? TipoCampo::NonTrovato : tipoParadox(s->Campi()[size_t(i)].tipo);
    }
    const RigaGriglia *t = tabellaDelCampo(*Griglia(), nome, false);
    if (!t)
        return TipoCampo::NonTrovato;
    // Condizione of a linked-table row holds its folder. One with a colon or a leading slash, like
    // "/dati/", is taken as it is; "ARCH/" is put after CartellaDati.
    const bool intera = t->Condizione.contains(':') || t->Condizione.startsWith('/');
    const QString cartella = intera ? t->Condizione : CartellaDati + t->Condizione;
    // the linked-table row names the file with its extension
    QString file = nomeTabellaDi(*t);
    if (!file.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        file += QStringLiteral(".DB");
    try {
        for (const CampoParadox &c : TabellaParadox::Struttura(PercorsoParadox(cartella, QString(), file)))
            if (c.nome.compare(nome.mid(2), Qt::CaseInsensitive) == 0)
                return tipoParadox(c.tipo);
        return TipoCampo::NonTrovato;
    } catch (const ParadoxError &e) {
        // An unreadable table is logged and its field counts as not found, so the caller handles
        // one kind of failure.
        qWarning().noquote() << "Struttura della tabella" << file << "non letta:" << e.Messaggio();
        return TipoCampo::NonTrovato;
    }
}

bool TFunzQuerForm::RiempiTabIntTmp(TGrigliaCampi &griglia)
{
    if (!tabella_ || !tabella_->Aperta())
        return false;
    std::vector<RigaGriglia> righe;
    int n = 0;
    // Taken from the window's own table and not from Sorgente(), so the list does not depend on
    // the level or the part in progress.
    for (const CampoParadox &c : tabella_->Campi())
        righe.push_back({++n, c.nome, Mostra::Mostrato, {}});
    griglia.Imposta(std::move(righe));
    return true;
}

Esito TFunzQuerForm::apriRisposta(const QStringList &sql)
{
    risposta_->SQL = sql;
    // A computed answer is read from its work folder, any other from the folder of the source
    // table.
    risposta_->Cartella = cartellaRisposta_.isEmpty() ? cartellaTabella() : cartellaRisposta_;
    risposta_->ConservaInSql = ConservaRisposta;
    Esito aperta;
    {
        Esecuzione e(*this);
        aperta = attesaGuardata() ? risposta_->ApriInAttesa() : risposta_->Apri();
    }
    if (!aperta && !Interrotta())
        scriviErrore(sql);
    return aperta;
}

void TFunzQuerForm::interrompi() { risposta_->Interrompi(); }

QStringList TFunzQuerForm::testoCopia(const QStringList &sql) const
{
    // table names written relative to the data folder
    QStringList m = sql;
    const int k = int(CartellaDati.size());
    // What is left of the source table's folder after as many characters as the data folder has:
    // "/dati/ARCH/" with "/dati/" gives "ARCH/".
    const QString rel = cartellaTabella().mid(k);
    int from = -1;
    for (int i = 0; i < m.size(); ++i)
        if (m[i].contains(QLatin1String("FROM"), Qt::CaseInsensitive)) {
            from = i;
            break;
        }
    // The folder goes in after the first character, which is taken to be the opening quote:
    // "CLIENTI.DB" becomes "ARCH/CLIENTI.DB", quotes included. Lines without quotes stay as they
    // are.
    auto relativa = [&](QString &riga) {
        if (riga.contains('"'))
            riga = riga.left(1) + rel + riga.mid(1);
    };
    for (int i = 1; i < (from < 0 ? int(m.size()) : from); ++i)
        relativa(m[i]);
    if (from >= 0 && from + 1 < m.size())
        relativa(m[from + 1]);
    // The 11 is the length of LEFT JOIN with its blank and opening quote, and k that of the data
    // folder. With "C:/DATI/" k is 8, so the first 19 characters go and the line restarts at the
    // path inside the data folder.
    if (from >= 0 && from + 2 < m.size() && m[from + 2].contains(QLatin1String("LEFT JOIN")))
        m[from + 2] = QStringLiteral("LEFT JOIN \"") + m[from + 2].mid(k + 11);
    return m;
}

} // namespace curavel
