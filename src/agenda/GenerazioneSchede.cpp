// Day sheets and time rows generated from the weekly templates, the checks and
// inserts of single time rows, and the numbering of a sheet's rows.
// curavel-aree: finestre (its dialogs share its header (DialoghiSchede.h))
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiSchede.h"
#include "foundation/Calendario.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/InfoElabForm.h"
#include "foundation/KitForm.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"

namespace curavel {

namespace {

// Firebird's codes for a duplicate primary or unique key.
constexpr long IscUniqueKeyViolation = 335544665;
constexpr long IscNoDup = 335544349;

bool chiaveDuplicata(const IBError &e) { return e.HaCodice(IscUniqueKeyViolation) || e.HaCodice(IscNoDup); }

const QString ErroreInserimentoRiga = QStringLiteral("Errore interno durante l'inserimento del nuovo record in AGERIG");

// A bound of the standard working hours; empty (or unreadable) means no bound.
std::optional<QTime> limiteOrario(TTabXForm *tx, Chiave chiave) { return Impostazione::Ora(tx, chiave); }

QTime alMinuto(const QTime &t) { return QTime(t.hour(), t.minute()); }

// A sheet's rows and their inserts, prepared once and reused for every row.
class RigheAgenda {
public:
    // curavel-aree: contesto (the sheets' rows inserted in the agenda's writes, the generation's guard commits)
    explicit RigheAgenda(TTabXForm *tx)
        : inizio_(limiteOrario(tx, Chiave::OraInizioDefault)), fine_(limiteOrario(tx, Chiave::OraFineDefault)),
          inserimento_(nullptr, tx->IBDatabase1(), tx->IBTransaction1())
    {
        inserimento_.SQL = {QStringLiteral("INSERT INTO AGERIG (IDSCHEDA,ORA,CODICESTANZA,DATA,COLORE)"),
                            QStringLiteral("VALUES(:IDSCHEDA,:ORA,:CODICESTANZA,:DATA,:COLORE)")};
    }

    enum EsitoRiga { Inserita, GiaPresente, Fallita };

    // oraTesto is the time as the caller gave it, for the message; a failure's
    // reason in motivo.
    EsitoRiga Inserisci(qint64 idScheda, const QTime &ora, const QString &oraTesto, int stanza, const QDate &data,
                        const QString &colore, bool duplicatoPresente, Esito &motivo)
    {
        if ((inizio_ && ora < *inizio_) || (fine_ && ora > *fine_)) {
            motivo = Esito::Avviso(QStringLiteral("Attenzione: l'orario ") + oraTesto + QStringLiteral(" non è ") +
                                   QStringLiteral("pervisto nell'orario standard"));
            return Fallita;
        }
        try {
            inserimento_.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
            inserimento_.SetParam(QStringLiteral("ORA"), alMinuto(ora));
            inserimento_.SetParam(QStringLiteral("CODICESTANZA"), stanza);
            inserimento_.SetParam(QStringLiteral("DATA"), data.isValid() ? QVariant(data) : QVariant());
            inserimento_.SetParam(QStringLiteral("COLORE"), TestoONull(colore));
            inserimento_.ExecSQL();
            return Inserita;
        } catch (const IBError &e) {
            // another workstation added the same row meanwhile: the row is there, as wanted
            if (duplicatoPresente && chiaveDuplicata(e))
                return GiaPresente;
            motivo = Esito::Errore(ErroreInserimentoRiga);
            return Fallita;
        }
    }

private:
    std::optional<QTime> inizio_, fine_;
    IBQuery inserimento_;
};

struct RigaModello {
    QTime ora;
    QString oraTesto;
    int stanza = 0;
    QString colore;
};

// The professional's time unit, read on the generation's snapshot.
int tempoProfessionista(IBDatabase *db, IBTransaction *verifica, const QString &codiceProfessionista)
{
    IBQuery q(nullptr, db, verifica);
    q.SQL = {QStringLiteral("SELECT TEMPO"), QStringLiteral("FROM PROFAPP"),
             QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), codiceProfessionista);
    q.Open();
    if (!q.Eof())
        return q.FieldByName(QStringLiteral("TEMPO")).AsInteger();
    return 0;
}

// The weekly template's rows of the day's weekday, by time and room.
std::vector<RigaModello> leggiModello(IBDatabase *db, IBTransaction *verifica, const QString &codiceProfessionista,
                                      const QDate &giorno)
{
    const Formati &f = FormatiLibreria();
    std::vector<RigaModello> r;
    IBQuery q(nullptr, db, verifica);
    q.SQL = {QStringLiteral("SELECT ORA,CODICESTANZA,COLORE"), QStringLiteral("FROM SETTB"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))"),
             QStringLiteral("AND(GIORNO=:GIORNO)"), QStringLiteral("ORDER BY ORA,CODICESTANZA")};
    q.SetParam(QStringLiteral("CODICE"), codiceProfessionista);
    q.SetParam(QStringLiteral("GIORNO"), CodiceGiorno(giorno));
    for (q.Open(); !q.Eof(); q.Next()) {
        RigaModello m;
        m.ora = alMinuto(q.FieldByName(QStringLiteral("ORA")).AsTime());
        m.oraTesto = f.TimeToStr(m.ora);
        m.stanza = q.FieldByName(QStringLiteral("CODICESTANZA")).AsInteger();
        m.colore = q.FieldByName(QStringLiteral("COLORE")).AsString();
        r.push_back(std::move(m));
    }
    return r;
}

// The professional's sheets of the range, by day.
std::map<QDate, qint64> schedeDelPeriodo(IBDatabase *db, IBTransaction *verifica, const QString &codiceProfessionista,
                                         const QDate &dataInizio, const QDate &dataFine)
{
    std::map<QDate, qint64> schede;
    IBQuery q(nullptr, db, verifica);
    q.SQL = {QStringLiteral("SELECT ID,DATA"), QStringLiteral("FROM AGETEST"),
             QStringLiteral("WHERE (DATA>=:DATAINIZIO)"), QStringLiteral("AND(DATA<=:DATAFINE)"),
             QStringLiteral("AND(CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))")};
    q.SetParam(QStringLiteral("DATAINIZIO"), dataInizio);
    q.SetParam(QStringLiteral("DATAFINE"), dataFine);
    q.SetParam(QStringLiteral("CODICE"), codiceProfessionista);
    for (q.Open(); !q.Eof(); q.Next())
        schede.emplace(q.Fields(1).AsDate(), q.Fields(0).AsInt64());
    return schede;
}

// A day with no rows in the weekly template: one row at the time the caller
// gives. False when it gives none, or a time that is not one.
bool rigaSingolaData(const OraRigaSingola &chiedi, RigaModello &riga)
{
    const std::optional<QString> data = chiedi();
    if (!data)
        return false;
    const auto t = FormatiLibreria().StrToTime(data->trimmed());
    if (!t)
        return false;
    riga.ora = alMinuto(*t);
    riga.oraTesto = data->trimmed();
    return true;
}

// The statements of one generation, prepared once: the look-up of a sheet and of
// its rows on the snapshot, the new sheet and its key on the default transaction.
struct IstruzioniSchede {
    IstruzioniSchede(IBDatabase *db, IBTransaction *verifica, IBTransaction *principale)
        : cercaScheda(nullptr, db, verifica), righeScheda(nullptr, db, verifica), nuovaScheda(nullptr, db, principale),
          generatore(nullptr, db, principale)
    {
        cercaScheda.SQL = {QStringLiteral("SELECT ID"), QStringLiteral("FROM AGETEST"),
                           QStringLiteral("WHERE (DATA=:DATA)"),
                           QStringLiteral("AND(CODICEPROFESSIONISTA=CAST(:CODICE AS VARCHAR(255)))")};
        righeScheda.SQL = {QStringLiteral("SELECT ORA,CODICESTANZA"), QStringLiteral("FROM AGERIG"),
                           QStringLiteral("WHERE IDSCHEDA=:IDSCHEDA")};
        nuovaScheda.SQL = {QStringLiteral("INSERT INTO AGETEST (ID,DATA,CODICEPROFESSIONISTA,"),
                           QStringLiteral("TIPOTEMPO) VALUES(:ID,:DATA,:CODICE,:TIPOTEMPO)")};
        generatore.SQL = {QStringLiteral("SELECT GEN_ID(IDAGETESTCOUNTER,1) FROM RDB$DATABASE")};
    }

    IBQuery cercaScheda, righeScheda, nuovaScheda, generatore;
};

enum class EsitoScheda { Nuova, Esistente, Interrotta };

// The day's sheet: the one already there, else a new one. When another workstation
// wrote the same new sheet at the same moment, that one once it is committed
// (Esistente); otherwise Interrotta, its reason in motivo, with what has been done so far kept.
EsitoScheda schedaDelGiorno(const std::map<QDate, qint64> &schede, IstruzioniSchede &s, TransazionePropria &verifica,
                            const QDate &giorno, const QString &codiceProfessionista, int tempo, qint64 &idScheda,
                            Esito &motivo)
{
    const auto esistente = schede.find(giorno);
    if (esistente != schede.end()) {
        idScheda = esistente->second;
        return EsitoScheda::Esistente;
    }
    s.generatore.Open();
    idScheda = s.generatore.Fields(0).AsInt64();
    s.generatore.Close();
    try {
        s.nuovaScheda.SetParam(QStringLiteral("ID"), idScheda);
        s.nuovaScheda.SetParam(QStringLiteral("DATA"), giorno);
        s.nuovaScheda.SetParam(QStringLiteral("CODICE"), codiceProfessionista);
        s.nuovaScheda.SetParam(QStringLiteral("TIPOTEMPO"), tempo);
        s.nuovaScheda.ExecSQL();
        return EsitoScheda::Nuova;
    } catch (const IBError &e) {
        if (!chiaveDuplicata(e) && !e.ConflittoLock()) {
            motivo = Esito::Errore(QStringLiteral("Errore interno: aggiornamento interrotto"));
            return EsitoScheda::Interrotta;
        }
        RiavviaTransazione(&verifica);
        s.cercaScheda.SetParam(QStringLiteral("DATA"), giorno);
        s.cercaScheda.SetParam(QStringLiteral("CODICE"), codiceProfessionista);
        s.cercaScheda.Open();
        if (s.cercaScheda.Eof()) {
            s.cercaScheda.Close();
            motivo = Esito::Avviso(QStringLiteral("Attenzione: la scheda del professionista ") + codiceProfessionista +
                                   QStringLiteral(" del ") + FormatiLibreria().DateToStr(giorno) +
                                   QStringLiteral(" è in corso di creazione da parte di un altro utente.\r\n"
                                                  "Ripetere la generazione più tardi"));
            return EsitoScheda::Interrotta;
        }
        idScheda = s.cercaScheda.Fields(0).AsInt64();
        s.cercaScheda.Close();
        return EsitoScheda::Esistente;
    }
}

using RighePresenti = std::set<std::pair<QTime, int>>;

// The rows already in an existing sheet, read once instead of one check per row.
RighePresenti righePresenti(IBQuery &righeScheda, qint64 idScheda)
{
    RighePresenti presenti;
    righeScheda.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
    for (righeScheda.Open(); !righeScheda.Eof(); righeScheda.Next())
        presenti.emplace(alMinuto(righeScheda.Fields(0).AsTime()), righeScheda.Fields(1).AsInteger());
    righeScheda.Close();
    return presenti;
}

// The rows missing from the sheet; false at the first that could not be written, its reason in motivo.
bool aggiungiRighe(RigheAgenda &righe, qint64 idScheda, const QDate &giorno, const std::vector<RigaModello> &orari,
                   RighePresenti &presenti, bool &daConfermare, Esito &motivo)
{
    for (const RigaModello &m : orari) {
        if (presenti.count({m.ora, m.stanza}))
            continue;
        const auto esito = righe.Inserisci(idScheda, m.ora, m.oraTesto, m.stanza, giorno, m.colore, true, motivo);
        if (esito == RigheAgenda::Fallita)
            return false;
        presenti.emplace(m.ora, m.stanza);
        daConfermare = daConfermare || esito == RigheAgenda::Inserita;
    }
    return true;
}

} // namespace

bool TDataModuleAgenda::VerificaEsistenzaRecordAgeRig(const QString &idScheda, const QString &ora,
                                                      const QString &codiceStanza)
{
    const auto t = FormatiLibreria().StrToTime(ora.trimmed());
    const auto id = FormatiLibreria().StrToInt(idScheda.trimmed());
    const auto stanza = FormatiLibreria().StrToInt(codiceStanza.trimmed());
    if (!t || !id || !stanza)
        return false;
    LetturaIsolata lettura(TabX()->IBDatabase1());
    IBQuery &q = lettura.Query();
    q.SQL = {QStringLiteral("SELECT * FROM AGERIG"), QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"),
             QStringLiteral("AND(ORA=:ORA)"), QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    q.SetParam(QStringLiteral("IDSCHEDA"), *id);
    q.SetParam(QStringLiteral("ORA"), alMinuto(*t));
    q.SetParam(QStringLiteral("CODICESTANZA"), *stanza);
    q.Open();
    return !q.IsEmpty();
}

bool TDataModuleAgenda::VerificaPrestazioneRadiologica(const QString &codicePrestazione)
{
    // curavel-aree: contesto (the x-ray list read in the agenda's writes, where the appointment is then written)
    IBQuery q(nullptr, TabX()->IBDatabase1(), TabX()->IBTransaction1());
    // curavel-aree: contesto (the agenda's writes begun for the x-ray list's read before the appointment's write)
    TabX()->IBTransaction1()->Assicura();
    q.SQL = {QStringLiteral("SELECT * FROM NOMIRAD"),
             QStringLiteral("WHERE (CODICELISTINO=CAST(:CODICE AS VARCHAR(255)))")};
    q.SetParam(QStringLiteral("CODICE"), codicePrestazione);
    q.Open();
    return !q.Eof();
}

Esito TDataModuleAgenda::InserisciRecordAgeRig(const QString &idScheda, const QString &ora, const QString &codiceStanza,
                                               const QString &colore)
{
    const auto t = FormatiLibreria().StrToTime(ora.trimmed());
    if (!t)
        return Esito::Avviso(QStringLiteral("Specificare un'ora valida"));
    const auto id = FormatiLibreria().StrToInt(idScheda.trimmed());
    const auto stanza = FormatiLibreria().StrToInt(codiceStanza.trimmed());
    if (!id || !stanza)
        return Esito::Errore(ErroreInserimentoRiga);
    TTabXForm *tx = TabX();
    RigheAgenda righe(tx);
    QDate data;
    {
        // a fresh snapshot: the sheet may be another user's, newer than the default transaction
        LetturaIsolata lettura(tx->IBDatabase1());
        IBQuery &q = lettura.Query();
        q.SQL = {QStringLiteral("SELECT DATA FROM AGETEST"), QStringLiteral("WHERE ID=:ID")};
        q.SetParam(QStringLiteral("ID"), *id);
        q.Open();
        if (!q.Eof())
            data = q.FieldByName(QStringLiteral("DATA")).AsDate();
    }
    Esito motivo(false);
    // curavel-aree: contesto (a sheet row added in the agenda's writes, committed by its guard or a caller's)
    GuardiaScrittura g(tx->IBTransaction1());
    if (righe.Inserisci(*id, *t, ora, int(*stanza), data, colore, false, motivo) != RigheAgenda::Inserita)
        return motivo;
    g.Conferma();
    return Esito();
}

Esito TDataModuleAgenda::GeneraSchede(const QString &giorni, const QString &codiceProfessionista,
                                      const QDate &dataInizio, const QDate &dataFine, const QString &testoAvanzamento,
                                      const OraRigaSingola &rigaSingola)
{
    TTabXForm *tx = TabX();
    IBDatabase *db = tx->IBDatabase1();
    // curavel-aree: contesto (the sheets written in the agenda's writes, in batches under one guard each)
    IBTransaction *principale = tx->IBTransaction1();

    auto avanzamento = std::make_unique<TInfoElabForm>();
    avanzamento->Label1->setText(QStringLiteral("Generazione schede in corso..."));
    avanzamento->Label2->setText(testoAvanzamento);
    avanzamento->BarraProgresso->setValue(0);
    avanzamento->Mostra();

    // the reads run on a private snapshot started here (and again when a sheet is met twice),
    // so that they see what other users committed after the window's default transaction
    // began: templates changed in the weekly-template window, other workstations' sheets;
    // the writes run on the default transaction
    TransazionePropria verifica(nullptr, db);
    verifica.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    verifica.StartTransaction();
    principale->Assicura();

    const int tempo = tempoProfessionista(db, &verifica, codiceProfessionista);
    IstruzioniSchede istruzioni(db, &verifica, principale);
    RigheAgenda righe(tx);

    // a weekday's template, read once per call
    std::map<int, std::vector<RigaModello>> modelli;
    auto modello = [&](const QDate &giorno) -> const std::vector<RigaModello> & {
        auto it = modelli.find(giorno.dayOfWeek());
        if (it == modelli.end())
            it = modelli.emplace(giorno.dayOfWeek(), leggiModello(db, &verifica, codiceProfessionista, giorno)).first;
        return it->second;
    };

    // the professional's sheets of the range, read once: a sheet that another workstation
    // writes later is met by the archive's unique key on (professional, date) and then
    // looked up again
    const std::map<QDate, qint64> schede = schedeDelPeriodo(db, &verifica, codiceProfessionista, dataInizio, dataFine);

    // the days processed over the days of the range, first and last included,
    // so a one-day range is one step of one
    const qint64 totaleGiorni = dataInizio.daysTo(dataFine) + 1;
    qint64 contatore = 0;
    bool risultato = true;
    Esito motivo(false);       // why it stopped: nothing to tell when the operator did
    bool daConfermare = false; // rows inserted since the last commit

    // Sheets and rows are committed in short batches rather than one by one: a commit is
    // a disk flush, and a year of sheets would spend most of its time there. Every way
    // out of the loop commits what was written, so a failure part-way keeps it.
    // Each batch is a write guard of its own, committed retaining.
    QElapsedTimer dallUltimoCommit;
    dallUltimoCommit.start();
    std::optional<GuardiaScrittura> lotto(std::in_place, principale);
    auto conferma = [&](bool subito) {
        if (!subito && dallUltimoCommit.elapsed() < 250)
            return;
        if (subito || daConfermare) {
            lotto->Conferma();
            if (!subito)
                lotto.emplace(principale);
        }
        daConfermare = false;
        dallUltimoCommit.restart();
    };

    try {
        for (QDate giorno = dataInizio; risultato && giorno <= dataFine; giorno = giorno.addDays(1)) {
            ++contatore;
            avanzamento->Avanzamento(contatore, totaleGiorni);
            if (avanzamento->Annullato) {
                risultato = false;
                break;
            }
            const QString codice = CodiceGiorno(giorno);
            if (!giorni.contains(codice, Qt::CaseInsensitive))
                continue;

            const std::vector<RigaModello> *orari = &modello(giorno);
            std::vector<RigaModello> unaRiga;
            if (orari->empty()) {
                if (!rigaSingola)
                    continue;
                RigaModello riga;
                if (!rigaSingolaData(rigaSingola, riga)) {
                    risultato = false;
                    break;
                }
                unaRiga.push_back(std::move(riga));
                orari = &unaRiga;
            }

            qint64 idScheda = 0;
            const EsitoScheda esito =
                schedaDelGiorno(schede, istruzioni, verifica, giorno, codiceProfessionista, tempo, idScheda, motivo);
            if (esito == EsitoScheda::Interrotta) {
                risultato = false;
                break;
            }
            RighePresenti presenti;
            if (esito == EsitoScheda::Nuova)
                daConfermare = true;
            else
                presenti = righePresenti(istruzioni.righeScheda, idScheda);
            risultato = aggiungiRighe(righe, idScheda, giorno, *orari, presenti, daConfermare, motivo);
            conferma(false);
        }
    } catch (const IBError &e) {
        conferma(true);
        avanzamento.reset();
        return Esito::Errore(e.Messaggio());
    }
    conferma(true);
    avanzamento.reset();
    if (!risultato)
        return motivo;

    if (Impostazione::Attiva(tx, Chiave::AppNum)) {
        if (Esito e = Rinumera(QString(), dataInizio, dataFine); !e)
            return e;
    }
    return Esito();
}

Esito TDataModuleAgenda::Rinumera(const QString &idScheda, const QDate &dataInizio, const QDate &dataFine)
{
    // the rows another user held
    QString tenute;
    TTabXForm *tx = TabX();
    IBDatabase *db = tx->IBDatabase1();
    const Formati &f = FormatiLibreria();

    auto avanzamento = std::make_unique<TInfoElabForm>();
    avanzamento->ButtonAnnulla->hide();
    avanzamento->Label1->setText(QStringLiteral("Numerazione appuntamenti in corso..."));
    avanzamento->BarraProgresso->setValue(0);

    LetturaIsolata istantanea(db);
    IBTransaction &lettura = istantanea.Transazione();

    const bool perScheda = !idScheda.trimmed().isEmpty();
    qint64 id = 0;
    if (perScheda) {
        const auto v = f.StrToInt(idScheda.trimmed());
        if (!v) {
            return Esito::Avviso(QStringLiteral("Nessuna scheda trovata"));
        }
        id = *v;
    }
    auto filtro = [&](IBQuery &q, const QString &alias) {
        if (perScheda) {
            q.SQL << QStringLiteral("WHERE %1ID=:ID").arg(alias);
            q.SetParam(QStringLiteral("ID"), id);
        } else {
            q.SQL << QStringLiteral("WHERE (%1DATA>=:DATAINIZIO)").arg(alias)
                  << QStringLiteral("AND(%1DATA<=:DATAFINE)").arg(alias);
            q.SetParam(QStringLiteral("DATAINIZIO"), dataInizio);
            q.SetParam(QStringLiteral("DATAFINE"), dataFine);
        }
    };

    IBQuery conta(nullptr, db, &lettura);
    conta.SQL = {QStringLiteral("SELECT COUNT(*) AS TOT"), QStringLiteral("FROM AGETEST")};
    filtro(conta, QString());
    conta.Open();
    const qint64 totale = conta.Fields(0).AsInt64();
    conta.Close();
    if (totale == 0) {
        return Esito::Avviso(QStringLiteral("Nessuna scheda trovata"));
    }

    IBQuery righe(nullptr, db, &lettura);
    righe.SQL = {QStringLiteral("SELECT A.ID,B.ORA,B.CODICESTANZA,A.DATA,"), QStringLiteral("A.CODICEPROFESSIONISTA"),
                 QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"), QStringLiteral("(A.ID=B.IDSCHEDA)")};
    filtro(righe, QStringLiteral("A."));
    righe.SQL << QStringLiteral("AND(B.ORA IS NOT NULL)AND(B.CODICESTANZA IS NOT NULL)")
              << QStringLiteral("ORDER BY A.ID,B.ORA,B.CODICESTANZA");
    righe.Open();

    // the updates see every committed row, also those newer than the default transaction's
    // snapshot, and never wait for a row another user holds
    TransazionePropria scrittura(nullptr, db);
    scrittura.Params = {OpzioneTransazione::ReadCommitted, OpzioneTransazione::RecVersion, OpzioneTransazione::NoWait};
    GuardiaScrittura guardia(&scrittura, GuardiaScrittura::Fine::Chiudendo);
    IBQuery aggiorna(nullptr, db, &scrittura);
    aggiorna.SQL = {QStringLiteral("UPDATE AGERIG SET"), QStringLiteral("PROGRESSIVO=:PROGRESSIVO"),
                    QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"), QStringLiteral("AND(ORA=:ORA)"),
                    QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")};
    if (!righe.Eof())
        avanzamento->Mostra();
    qint64 schedaPrecedente = -1, schede = 0;
    int numero = 0;
    for (; !righe.Eof(); righe.Next()) {
        const qint64 scheda = righe.Fields(0).AsInt64();
        if (scheda != schedaPrecedente) {
            numero = 1;
            ++schede;
            schedaPrecedente = scheda;
            avanzamento->Avanzamento(schede, totale);
        } else {
            ++numero;
        }
        const QTime ora = righe.Fields(1).AsTime();
        try {
            aggiorna.SetParam(QStringLiteral("PROGRESSIVO"), numero);
            aggiorna.SetParam(QStringLiteral("IDSCHEDA"), scheda);
            aggiorna.SetParam(QStringLiteral("ORA"), ora);
            aggiorna.SetParam(QStringLiteral("CODICESTANZA"), righe.Fields(2).AsInteger());
            aggiorna.ExecSQL();
            if (aggiorna.RowsAffected() == 0)
                throw IBError(QString(), 0, {}); // deleted meanwhile
        } catch (const IBError &e) {
            if (e.ServerNonRaggiungibile())
                throw; // the window's command wrapper says it
            // a row in use elsewhere keeps its old number; the run goes on
            tenute += QStringLiteral("- Data: ") + f.DateToStr(righe.Fields(3).AsDate()) +
                      QStringLiteral(", profess.: ") + righe.Fields(4).AsString() + QStringLiteral(", ora: ") +
                      f.TimeToStr(ora) + QStringLiteral("\r");
        }
    }
    guardia.Conferma();
    if (tenute.isEmpty())
        return Esito();
    return {true, Segnalazione{tenute, Segnalazione::Genere::Avviso}};
}

} // namespace curavel
