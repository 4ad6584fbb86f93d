// What every automatic-row writer shares: the numbering after the committed
// rows, the one INSERT per row and the end of the writer's work; and the two
// text routines.
#include "document_output/DataModuleTesti.h"

#include <QVector>

#include "document_data/IstruzioneDocumento.h"
#include "document_data/ScrittureDocumenti.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

constexpr const char *PuntoRipristino = "TESTO_AUTOMATICO";

constexpr int LarghezzaRiga = TDataModuleTesti::LarghezzaDescrizione;

bool separatore(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// One line of text (no line break in it) wrapped into rows.
QStringList avvolgi(const QString &l)
{
    const int n = int(l.size());
    // a stretch between a quote and its twin is never broken; a quote left
    // alone (an apostrophe inside a word) is an ordinary character
    QVector<bool> citato(n, false);
    for (int i = 0; i < n; ++i) {
        const QChar c = l[i];
        if (c != QLatin1Char('"') && c != QLatin1Char('\''))
            continue;
        const int j = int(l.indexOf(c, i + 1));
        if (j < 0)
            continue;
        for (int k = i; k <= j; ++k)
            citato[k] = true;
        i = j;
    }
    auto taglio = [&](int i) { return separatore(l[i]) && !citato[i]; };

    QStringList righe;
    int inizio = 0;
    while (n - inizio > LarghezzaRiga) {
        // the last break within the row's 50 characters, not at its first place
        int fine = -1;
        for (int i = inizio + LarghezzaRiga - 1; i > inizio; --i)
            if (taglio(i)) {
                fine = i;
                break;
            }
        // none: the row runs on to its next break, so that no word is cut
        if (fine < 0)
            for (int i = inizio + LarghezzaRiga; i < n; ++i)
                if (taglio(i)) {
                    fine = i;
                    break;
                }
        if (fine < 0 || fine == n - 1)
            break;
        righe << l.mid(inizio, fine - inizio + 1);
        inizio = fine + 1;
    }
    righe << l.mid(inizio);
    return righe;
}

} // namespace

TDataModuleTesti::TDataModuleTesti(TDataModuleCuravelF *dm) : dm_(dm)
{
    lettura_ = std::make_unique<TransazionePropria>(nullptr, dm->TabX()->IBDatabase1());
    lettura_->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
}

TDataModuleTesti::~TDataModuleTesti() { ChiudiLettura(); }

TDataModuleTesti::RigaTesto TDataModuleTesti::RigaTesto::Descrittiva(const QString &testo)
{
    RigaTesto r;
    if (!testo.isEmpty())
        r.descrizione = testo;
    return r;
}

int TDataModuleTesti::PrimaRigaLibera(const DescrittoreDocumento &d, qint64 id, IBTransaction *salvataggio)
{
    // a snapshot started now: the rows others committed, none still pending
    ChiudiLettura();
    if (!salvataggio)
        lettura_->StartTransaction();
    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : lettura_.get());
    q.SQL = {QStringLiteral("SELECT MAX(NRIGA) AS MAX_NRIGA"), QStringLiteral("FROM %1").arg(d.Righe()),
             QStringLiteral("WHERE IDFATTURA=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    int piuAlta = 0;
    try {
        q.Open();
        piuAlta = q.FieldByName(QStringLiteral("MAX_NRIGA")).AsInteger();
        q.Close();
    } catch (const IBError &) {
        ChiudiLettura();
        throw;
    }
    return piuAlta > 0 ? piuAlta + 1 : 1;
}

int TDataModuleTesti::NumeroRighe(const DescrittoreDocumento &d, qint64 id, IBTransaction *salvataggio)
{
    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : TabX()->IBTransaction1());
    q.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT_RIGHE"), QStringLiteral("FROM %1").arg(d.Righe()),
             QStringLiteral("WHERE IDFATTURA=:ID")};
    q.SetParam(QStringLiteral("ID"), id);
    q.Open();
    return q.FieldByName(QStringLiteral("TOT_RIGHE")).AsInteger();
}

void TDataModuleTesti::ChiudiLettura()
{
    if (!lettura_ || !lettura_->InTransaction())
        return;
    try {
        GuardiaScrittura g(lettura_.get(), GuardiaScrittura::Fine::Chiudendo);
        g.Conferma();
    } catch (const IBError &) {
        // only read: a transaction that cannot end is dropped by the engine
    }
}

Esito TDataModuleTesti::ScriviRighe(const DescrittoreDocumento &d, qint64 id, int primaRiga,
                                    const std::vector<RigaTesto> &righe, bool commit, const QString &messaggio,
                                    IBTransaction *salvataggio)
{
    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBTransaction *tr = salvataggio ? salvataggio : TabX()->IBTransaction1();
    commit = commit && !salvataggio;
    if (DopoNumerazione)
        DopoNumerazione();

    bool ok = true;
    // without the commit flag the caller's work stays open: a failure goes
    // back to here only, so that none of this writer's rows is left behind
    const bool ripristino = !commit;
    try {
        if (ripristino) {
            tr->Assicura();
            tr->Savepoint(PuntoRipristino);
        }
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        return Esito::Avviso(messaggio);
    }

    std::vector<RigaDocumento> daScrivere;
    int numero = primaRiga;
    for (const RigaTesto &r : righe)
        daScrivere.push_back({numero++,
                              r.quantita,
                              r.descrizione,
                              r.prezzoUnitario,
                              r.importo,
                              r.codicePrestazione,
                              r.percentuale,
                              r.aliquotaIva,
                              {},
                              {},
                              {},
                              {},
                              {},
                              {}});
    try {
        InserisciRigheDocumento(tr, d, id, daScrivere);
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        // a text too long for its column is refused before it is sent: the same failure
        ok = false;
    }

    try {
        if (commit) {
            if (tr->Active()) {
                GuardiaScrittura scrittura(tr);
                if (ok)
                    scrittura.Conferma();
                else
                    scrittura.Annulla();
            }
        } else if (ripristino) {
            if (ok)
                tr->ReleaseSavepoint(PuntoRipristino);
            else
                tr->RollbackToSavepoint(PuntoRipristino);
        }
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw;
        ok = false;
    }
    return ok ? Esito(true) : Esito::Avviso(messaggio);
}

void TDataModuleTesti::SuddividiInRigheTesto(const QString &testo, QStringList &righe)
{
    righe.clear();
    if (testo.isEmpty())
        return;
    QString t = testo;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QStringList linee = t.split(QLatin1Char('\r'));
    // a trailing line break adds no row
    if (linee.last().isEmpty())
        linee.removeLast();
    for (const QString &l : linee) {
        if (l.isEmpty())
            righe << QString();
        else
            righe << avvolgi(l);
    }
}

void TDataModuleTesti::EstraiDatoDalleNote(const QString &note, const QString &tag, QString &valore)
{
    valore.clear();
    const QString chiave = QStringLiteral("***") + tag;
    const qsizetype i = note.indexOf(chiave);
    if (i < 0)
        return;
    const qsizetype inizio = i + chiave.size();
    // with no "*" after it the value runs to the end of the note
    const qsizetype fine = note.indexOf(QLatin1Char('*'), inizio);
    valore = fine < 0 ? note.mid(inizio) : note.mid(inizio, fine - inizio);
}

} // namespace curavel
