// Invoicing of an agenda appointment: the client's invoice (or the
// professional's own invoice) of the appointment's service, with its rows,
// totals, stamp duty and internal documents, and the appointment marked as
// invoiced. The agenda's F7 reaches it through the opener installed below.
#include <QVariant>
#include <memory>
#include <optional>

#include "document_data/DataModuleDocumenti.h"
#include "document_data/IstruzioneDocumento.h"
#include "document_output/DataModuleTesti.h"
#include "documents/DialoghiDocumenti.h"
#include "documents/DlgFattForm.h"
#include "documents/InsDataForm.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/KitForm.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreFatturazione = QStringLiteral("Errore interno durante la fatturazione dell'appuntamento.");
const QString MarcaProfessionista = QStringLiteral("<FATTURA EMESSA DAL PROFESSIONISTA>");
const QString MarcaNoTesto = QStringLiteral("<NO TESTO>");
const QString Fatturato = QStringLiteral("++");

QVariant testoONull(const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s); }

// The slot's time as the column holds it; the text itself when it is not a time.
QVariant oraSlot(const QString &ora)
{
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora.trimmed());
    return t ? QVariant(QTime(t->hour(), t->minute(), t->second())) : QVariant(ora);
}

// What the invoicing reads of the appointment, its professional and the table of its kind.
struct DatiAppuntamento {
    QDate dataAppuntamento, ultimaData;
    QString cliente, prestazione, nota, professionista, esistente;
    bool testoAutomatico = true;
    int tipo = TipoFattura;
};

// The reads, in a snapshot of their own: false, after the warning, for an
// appointment without a client.
bool leggiAppuntamento(TTabXForm *tx, const QString &idScheda, const QString &ora, const QString &codiceStanza,
                       const QString &codiceProfessionista, DatiAppuntamento &a)
{
    LetturaIsolata s(tx->IBDatabase1);
    IBQuery &q = s.Query();
    q.SQL = {QStringLiteral("SELECT A.DATA,B.CODICEPRESTAZIONE,B.CODICECLIENTE,B.NOTE,"),
             QStringLiteral("C.CODICECOLLEGAMENTO AS COD_PROFESS,D.NOTE AS NOTE_PROF"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON"),
             QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
             QStringLiteral("LEFT JOIN PROFESS D ON"),
             QStringLiteral("(C.CODICECOLLEGAMENTO=D.CODICE)"),
             QStringLiteral("WHERE (A.ID=:IDSCHEDA)"),
             QStringLiteral("AND(B.ORA=:ORA)"),
             QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")};
    q.SetParam(QStringLiteral("IDSCHEDA"), idScheda);
    q.SetParam(QStringLiteral("ORA"), oraSlot(ora));
    q.SetParam(QStringLiteral("CODICESTANZA"), codiceStanza);
    q.Open();
    if (!q.Eof()) {
        a.dataAppuntamento = q.FieldByName(QStringLiteral("DATA")).AsDate();
        a.cliente = q.FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
        a.prestazione = q.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
        a.nota = q.FieldByName(QStringLiteral("NOTE")).AsString();
        a.professionista = q.FieldByName(QStringLiteral("COD_PROFESS")).AsString();
    }
    q.Close();
    if (!codiceProfessionista.isEmpty())
        a.professionista = codiceProfessionista;
    a.testoAutomatico = !a.nota.toUpper().contains(MarcaNoTesto);

    if (a.cliente.trimmed().isEmpty()) {
        Avviso(QStringLiteral("Manca il codice paziente"));
        return false;
    }

    q.SQL = {QStringLiteral("SELECT NOTE"), QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), a.professionista);
    q.Open();
    if (!q.Eof() && q.FieldByName(QStringLiteral("NOTE")).AsString().toUpper().contains(MarcaProfessionista))
        a.tipo = TipoFatturaProf;
    q.Close();
    const DescrittoreDocumento &d = *Descrittore(a.tipo);

    q.SQL = {QStringLiteral("SELECT MAX(DATAFATTURA) AS MAX_DATA"), QStringLiteral("FROM %1").arg(d.Testata())};
    q.Open();
    a.ultimaData = q.FieldByName(QStringLiteral("MAX_DATA")).AsDate();
    q.Close();

    q.SQL = {QStringLiteral("SELECT ID"), QStringLiteral("FROM %1").arg(d.Testata()),
             QStringLiteral("WHERE (DATAFATTURA=:DATA)"), QStringLiteral("AND(CODICECLIENTE=:CLIENTE)")};
    if (d.numeroProfessionista)
        q.SQL << QStringLiteral("AND(CODICEPROFESSIONISTA=:PROFESSIONISTA)");
    q.SQL << QStringLiteral("ORDER BY ID");
    q.SetParam(QStringLiteral("DATA"), a.dataAppuntamento.isValid() ? QVariant(a.dataAppuntamento) : QVariant());
    q.SetParam(QStringLiteral("CLIENTE"), a.cliente);
    if (d.numeroProfessionista)
        q.SetParam(QStringLiteral("PROFESSIONISTA"), a.professionista);
    q.Open();
    if (!q.Eof())
        a.esistente = q.FieldByName(QStringLiteral("ID")).AsString();
    q.Close();
    return true;
}

// The new document's client, professional, service and last 730 consent
// (none below 0); false when the write failed.
bool scriviTestataAppuntamento(TTabXForm *tx, const DescrittoreDocumento &d, const DatiAppuntamento &a, int consenso,
                               qint64 chiave)
{
    IBTransaction *tr = tx->IBTransaction1;
    QStringList sql = {QStringLiteral("UPDATE %1 SET").arg(d.Testata())};
    if (!d.numeroProfessionista)
        sql << QStringLiteral("CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA,");
    sql << QStringLiteral("CODICECLIENTE=:CODICECLIENTE,");
    if (consenso >= 0)
        sql << QStringLiteral("CONSENSO730=:CONSENSO730,");
    sql << QStringLiteral("CODICEPRESTAZIONE=:CODICEPRESTAZIONE") << QStringLiteral("WHERE ID=:ID");
    IstruzioneDocumento u(tx->IBDatabase1, tr, sql);
    if (!d.numeroProfessionista)
        u.Param(QStringLiteral("CODICEPROFESSIONISTA"), testoONull(a.professionista));
    u.Param(QStringLiteral("CODICECLIENTE"), a.cliente);
    if (consenso >= 0)
        u.Param(QStringLiteral("CONSENSO730"), consenso);
    u.Param(QStringLiteral("CODICEPRESTAZIONE"), testoONull(a.prestazione));
    u.Param(QStringLiteral("ID"), chiave);
    try {
        GuardiaScrittura g(tr);
        u.Esegui();
        g.Conferma();
    } catch (const IBError &) {
        return false;
    }
    return true;
}

// The appointment's note with the invoiced mark (and, when set, the document's total).
QString notaFatturata(TTabXForm *tx, const DescrittoreDocumento &d, const QString &nota, qint64 chiave)
{
    QString nuova = nota;
    if (Impostazione::Testo(tx, Chiave::PersonalizzazioneF7) == QLatin1String("2")) {
        const qsizetype uguale = nuova.indexOf(QLatin1String("=="));
        if (uguale >= 0)
            nuova.remove(uguale, 2);
        const qsizetype chiocciola = nuova.indexOf(QLatin1String("@@"));
        if (chiocciola >= 0)
            nuova.remove(chiocciola, 2);
    }
    nuova += Fatturato;
    if (Impostazione::Attiva(tx, Chiave::RiportaImportoFattAge)) {
        IBQuery q(nullptr, tx->IBDatabase1, tx->IBTransaction1);
        q.SQL = {QStringLiteral("SELECT TOTALEFATTURA"), QStringLiteral("FROM %1").arg(d.Testata()),
                 QStringLiteral("WHERE ID=:ID")};
        q.SetParam(QStringLiteral("ID"), chiave);
        q.Open();
        const Importo totale = q.Eof() ? Importo() : q.FieldByName(QStringLiteral("TOTALEFATTURA")).AsImporto();
        nuova += QLatin1Char('(') + totale.FormattaMigliaia(2) + QLatin1Char(')');
    }
    return nuova;
}

} // namespace

int TDataModuleDocumenti::DeterminaUltimoConsenso730(const QString &codiceCliente, const QString &idEscluso, int tipo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    if (codiceCliente.isEmpty() || !d)
        return -1;
    const std::optional<qint64> escluso = IdDocumento(idEscluso);
    LetturaIsolata s(TabX()->IBDatabase1);
    IBQuery &q = s.Query();
    q.SQL = {QStringLiteral("SELECT FIRST 1 CONSENSO730"), QStringLiteral("FROM %1").arg(d->Testata()),
             QStringLiteral("WHERE (CODICECLIENTE=:CLIENTE)"), QStringLiteral("AND(CONSENSO730 IS NOT NULL)")};
    if (escluso)
        q.SQL << QStringLiteral("AND(ID<>:ID)");
    q.SQL << QStringLiteral("ORDER BY DATAFATTURA DESC,NFATTURA DESC");
    q.SetParam(QStringLiteral("CLIENTE"), codiceCliente);
    if (escluso)
        q.SetParam(QStringLiteral("ID"), *escluso);
    q.Open();
    return q.Eof() ? -1 : q.FieldByName(QStringLiteral("CONSENSO730")).AsInteger();
}

bool TDataModuleDocumenti::FatturaAppuntamentoAgenda(const QString &idScheda, const QString &ora,
                                                     const QString &codiceStanza, const QString &codiceProfessionista,
                                                     bool ciclo, bool &fatturaProf, QString &id)
{
    fatturaProf = false;
    TTabXForm *tx = TabX();
    const Formati &fmt = FormatiLibreria();
    const QDate oggi = Oggi();

    DatiAppuntamento a;
    const bool letto = leggiAppuntamento(tx, idScheda, ora, codiceStanza, codiceProfessionista, a);
    fatturaProf = a.tipo == TipoFatturaProf;
    if (!letto)
        return false;
    const int tipo = a.tipo;
    const DescrittoreDocumento &d = *Descrittore(tipo);

    QString scelta = QStringLiteral("NUOVA");
    if (!a.esistente.isEmpty()) {
        id = a.esistente;
        TDlgFattForm dlg;
        dlg.LabelDlgFatt->setText(a.cliente + QStringLiteral(" in data ") + fmt.DateToStr(a.dataAppuntamento));
        ExecModal(&dlg);
        scelta = dlg.Risultato;
    }
    QDate dataDocumento = a.dataAppuntamento;
    // a first document of the table has no earlier date to respect
    if (scelta == QLatin1String("NUOVA") && a.ultimaData.isValid() && a.dataAppuntamento < a.ultimaData) {
        TInsDataForm dlg(nullptr, fmt.DateToStr(a.ultimaData), oggi);
        if (ExecModal(&dlg) == mrOk)
            dataDocumento = dlg.DataFattura();
        else
            scelta = QStringLiteral("ANNULLA");
    }
    if (scelta == QLatin1String("ANNULLA"))
        return false;
    if (scelta == QLatin1String("CARICA"))
        return true;

    if (dataDocumento != oggi &&
        !Conferma(QStringLiteral("Attenzione: si sta per generare una fattura con data diversa da data corrente. "
                                 "Procedere lo stesso?")))
        return false;

    const EsitoDocumento inserito = d.numeroProfessionista
                                        ? InserisciFatturaProf(id, a.professionista, dataDocumento, 0)
                                        : InserisciFattura(id, 0, dataDocumento);
    MostraSegnalazione(inserito.Messaggio());
    if (!inserito)
        return false;

    // from here on a failure leaves the document, which the operator is told to delete
    QString errore;
    bool esito = true;
    const std::optional<qint64> chiave = IdDocumento(id);

    const int consenso = Impostazione::Attiva(tx, Chiave::AbilitaConsenso730)
                             ? DeterminaUltimoConsenso730(a.cliente, QString(), tipo)
                             : -1;
    if (!scriviTestataAppuntamento(tx, d, a, consenso, chiave.value_or(0))) {
        errore = ErroreFatturazione;
        esito = false;
    }

    TDataModuleTesti &testi = TestiDocumenti(DataModule());
    bool timbro = false;
    if (esito && a.testoAutomatico) {
        if (d.testi.timbro)
            timbro = testi.ValutaGenTestoTimbro(tipo, id);
        if (testi.ValutaGenTestoPrestaz(tipo, id))
            esito = testi.GeneraTestoPrestaz(tipo, id, true, errore);
    }
    if (esito)
        esito = testi.ValutaAggiuntaRigaPers(tipo, ciclo, id, true, errore);
    if (esito && timbro)
        esito = testi.GeneraTestoTimbro(tipo, id, true, errore);
    if (esito) {
        // told as the totals tell it, and passed on
        const EsitoDocumento totali = CalcolaImportiTotali(tipo, id, true);
        MostraSegnalazione(totali.Messaggio());
        errore = totali.Testo();
        esito = bool(totali);
    }
    if (esito) {
        // told once, in the closing warning
        const EsitoDocumento bollo = testi.VerificaEAssegnaBollo(tipo, id, ChiediRimozioneBollo);
        errore = bollo.Testo();
        esito = bool(bollo);
    }
    // its own messages only: nothing to add
    if (esito) {
        const EsitoDocumento interne =
            CheckFattureInterne(id, tipo, [](const QString &domanda) { return Conferma(domanda); });
        MostraSegnalazione(interne.Messaggio());
        esito = bool(interne);
    }

    if (esito && !a.nota.contains(Fatturato)) {
        const QString nuova = notaFatturata(tx, d, a.nota, chiave.value_or(0));
        // the agenda writes its own row, letting go of its lock on it first
        if (!MostraEsito(ScrittureAppuntamenti().SegnaFatturato(DataModule(), {idScheda, ora, codiceStanza}, nuova))) {
            errore = ErroreFatturazione;
            esito = false;
        }
    }

    if (!esito && !errore.isEmpty())
        Avviso(errore + QStringLiteral("\r\r") + QStringLiteral("Eliminare manualmente la fattura con ") +
               QStringLiteral("ID ") + id);
    return esito;
}

} // namespace curavel
