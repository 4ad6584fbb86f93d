// Copying an appointment into other slots ("F&3 Duplica", "Riempi come riga
// sopra") and editing the texts of a slot: free editing in a dialog, spread
// over new rows one minute apart, and the quick-edit box over the cell.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

#include "agenda/AgendaForm.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/EditazioneRapida.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/SegniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Shared by the free editing and by the quick-edit box, so a failed write reads the same from
// either of them.
const QString ErroreTesto = QStringLiteral("Errore interno durante l'inserimento del testo");
const QString SelezionareOrario = QStringLiteral("Selezionare un orario");
const QString ColonnaNonConsentita = QStringLiteral("Operazione non consentita per questa colonna");

// The text columns that can be edited and their limits.
int limiteColonna(const QString &colonna)
{
    // Limits are in characters. The comparison is case sensitive, so callers must pass the column
    // name in upper case, as the two editors and the key handler do.
    if (colonna == QLatin1String("COGNOMENOME"))
        return 64;
    if (colonna == QLatin1String("NOTE") || colonna == QLatin1String("NOTE1"))
        return 40;
    if (colonna == QLatin1String("TEL"))
        return 30;
    if (colonna == QLatin1String("INF"))
        return 3;
    // Zero also means "not editable": a column not listed above, or an empty name, ends here and
    // the callers stop on it.
    return 0;
}

// Texts travel to the accounting program's Latin tables: other scripts are refused.
bool testoLatino(const QString &t)
{
    // The test goes by UTF-16 unit: "è" (0xE8) passes, "€" (0x20AC) does not, and a character
    // outside the basic plane fails through its surrogates. The first offender ends the scan.
    for (const QChar c : t)
        if (c.unicode() > 0xFF) {
            // The message is given here, so a caller that gets false has only to give up the
            // write.
            Avviso(QStringLiteral("Attenzione: il testo contiene caratteri non consentiti "
                                  "(sono ammesse solo lettere dell'alfabeto latino)"));
            return false;
        }
    return true;
}

// Reads a row by its 0-based index instead of the current one, which lets the callers look at the
// rows above or below. An unknown column gives an empty string, just as an empty value does.
QString valore(IBQuery *q, int riga, const char *campo)
{
    const int i = q->IndiceCampo(QString::fromLatin1(campo));
    return i < 0 ? QString() : q->ValoreRiga(riga, i).toString();
}

// The counterpart of valore for the current row. A closed query, an empty one and an unknown
// column all give an empty string, so callers can test isEmpty() alone.
QString campo(IBQuery *q, const char *nome)
{
    const int i = q->IndiceCampo(QString::fromLatin1(nome));
    return i < 0 || !q->Active() || q->IsEmpty() ? QString() : q->Fields(i).AsString();
}

// Drops the seconds: 09:30:45 becomes 09:30. Slots are addressed by an "hh:mm" text, and the
// minute-by-minute checks compare times at that precision. An invalid time stays invalid.
QTime alMinuto(const QTime &t) { return QTime(t.hour(), t.minute()); }

} // namespace

// ---------------------------------------------------------------- F3 Duplica (page 2)

void TAgendaForm::ButtonDuplicaF3Click()
{
    AggiornaGrigliaTuttiApp();
    IBQuery *lista = QueryTuttiApp;
    if (!lista->Active() || lista->IsEmpty())
        return Avviso(QStringLiteral("Selezionare un'appuntamento"));
    if (!Conferma(QStringLiteral("Confermare avvio procedura di riporto cliente e prestazione in tutti gli "
                                 "appuntamenti liberi seguenti?")))
        return;
    // Must succeed before the RigaIdScheda, RigaOra and RigaStanza members are read: they are the
    // key of the slot in use.
    if (!RiempiSlotCorrente())
        return;
    // Kept in locals because the source slot is needed once more at the end, to bring the list
    // back to it after the writing.
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    const QString cliente = campo(lista, "CODICECLIENTE"), nome = campo(lista, "COGNOMENOME"),
                  prestazione = campo(lista, "CODICEPRESTAZIONE"), tel = campo(lista, "TEL");
    QString nota = campo(lista, "NOTE");
    // The note is left out of this test: a row holding nothing but a note counts as having no data
    // to duplicate.
    if (cliente.isEmpty() && nome.isEmpty() && prestazione.isEmpty() && tel.isEmpty())
        return Avviso(QStringLiteral("La riga selezionata non contiene dati da duplicare"));
    // Notes are carried to the other rows only as a progressive, which takes both the setting and
    // a note on the source row to start from.
    const bool progressivo = Impostazione::Attiva(TabX(), Chiave::OpzioneInfortunistica) && !nota.isEmpty();

    // RecNo counts from 1 and valore from 0, so the number of the current row is the index of the
    // next: with the source on the third row RecNo is 3, and index 3 is the fourth row. On the
    // last row prima equals righe and the loop does not run.
    const int prima = lista->RecNo(); // the row after the source, 0-based
    const int righe = lista->RecordCount();
    TDataModuleAgenda &agenda = Agenda(DataModule());
    IBTransaction *tr = QueryAux1->Transaction();
    try {
        // One guard spans the whole loop. Being local to the try block it is destroyed before the
        // catch clause runs, so the error message never waits with the transaction still under the
        // guard.
        GuardiaScrittura g(tr);
        for (int r = prima; r < righe; ++r) {
            // a booked row (a client code or a name) is never overwritten
            if (!valore(lista, r, "CODICECLIENTE").isEmpty() || !valore(lista, r, "COGNOMENOME").isEmpty())
                continue;
            if (cliente.isEmpty() && nome.isEmpty())
                continue;
            // A free row may already carry a service or a note of its own: these two flags make
            // the copy fill the gaps and leave what is there.
            const bool senzaPrestazione = valore(lista, r, "CODICEPRESTAZIONE").isEmpty();
            const bool notaVuota = valore(lista, r, "NOTE").isEmpty();
            ValoriAppuntamento v;
            // With a client code the telephone is written even when the source has none, so that a
            // number left on the free row does not end up beside another client. With a bare name
            // the telephone only fills an empty field.
            if (!cliente.isEmpty()) {
                v.push_back({QStringLiteral("CODICECLIENTE"), cliente, {}});
                v.push_back({QStringLiteral("TEL"), TestoONull(tel), {}});
            } else if (valore(lista, r, "TEL").isEmpty() && !tel.isEmpty()) {
                v.push_back({QStringLiteral("TEL"), tel, {}});
            }
            v.push_back({QStringLiteral("COGNOMENOME"), TestoONull(nome), {}});
            if (senzaPrestazione && !prestazione.isEmpty())
                v.push_back({QStringLiteral("CODICEPRESTAZIONE"), prestazione, {}});
            // The incremented text goes back into nota, so the next filled row continues from it.
            // Booked rows and rows that keep their own note do not use up a step.
            if (notaVuota && progressivo) {
                nota = IncrementaProgressivoNote(nota);
                v.push_back({QStringLiteral("NOTE"), nota, {}});
            }
            v.push_back({QStringLiteral("OPERATORE"), TabX()->NumUser(), {}});
            // Takes the raw value from row r, not from the current row: the key of the slot to
            // write must belong to the row the loop has reached.
            const auto cella = [&](const char *c) {
                return lista->ValoreRiga(r, lista->IndiceCampo(QString::fromLatin1(c)));
            };
            // The time is rebuilt as "hh:mm" without seconds, the same form in which the other
            // methods here pass a slot's time.
            agenda.AggiornaAppuntamento({cella("ID").toString(),
                                         alMinuto(cella("ORA").toTime()).toString(QStringLiteral("hh:mm")),
                                         cella("CODICESTANZA").toString()},
                                        v);
        }
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        // the whole run goes: no row of it stays written
        MessageDlg(QStringLiteral("Errore interno durante la duplicazione"), TipoMsg::Error, mbOK);
        return;
    }
    RiapriERiposiziona(id, ora, stanza);
    MessageDlg(QStringLiteral("Duplicazione effettuata"), TipoMsg::Information, mbOK);
}

// ---------------------------------------------------------------- Riempi come riga sopra

void TAgendaForm::riempiComeRigaSopra(bool pagina1)
{
    // Each page has its own list. The one in use is refreshed first, so that the checks below
    // judge the row as it is now.
    if (pagina1)
        AggiornaGriglia();
    else
        AggiornaGrigliaTuttiApp();
    IBQuery *lista = pagina1 ? QueryDettagli : QueryTuttiApp;
    if (!lista->Active() || lista->IsEmpty())
        return Avviso(QStringLiteral("Nessun appuntamento presente"));
    // Only a client code stops the command here. A row with a bare name passes this check, whereas
    // the duplication skips such a row.
    if (!campo(lista, "CODICECLIENTE").isEmpty())
        return Avviso(QStringLiteral("Attenzione: la riga corrente presenta un codice cliente"));
    if (!RiempiSlotCorrente())
        return;
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    // The lock is held by a local object through the question to the operator and the write that
    // follows, so the slot stays reserved while the dialog waits.
    BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
    if (!blocco)
        return;
    // Worked out after the lock, since taking it can read the list again. RecNo counts from 1, so
    // the row above has index RecNo - 2: on the fifth row that is 3, the fourth row. On the first
    // row it is -1 and there is nothing to copy.
    const int sopra = lista->RecNo() - 2;
    if (sopra < 0)
        return Avviso(QStringLiteral("Nessun appuntamento precedente presente"));
    const QString cliente = valore(lista, sopra, "CODICECLIENTE");
    // The row above must have a client code: a bare name there is not enough to fill from.
    if (cliente.isEmpty())
        return Avviso(QStringLiteral("Attenzione: l'appuntamento precedente non presenta un codice cliente"));
    if (!Conferma(QStringLiteral("Riempire come la riga sopra?")))
        return;
    // The note of the row above is not carried over. The colour is read from CODCOLORE and written
    // to COLORE.
    RiempiAppuntamento(id, ora, stanza, cliente, valore(lista, sopra, "COGNOMENOME"),
                       valore(lista, sopra, "CODICEPRESTAZIONE"), valore(lista, sopra, "TEL"),
                       valore(lista, sopra, "CODCOLORE"));
}

// Books the slot with all the values in one call and returns the outcome. The client code is
// passed as it is, without TestoONull like the optional texts, so the caller has to make sure it
// is not empty.
bool TAgendaForm::RiempiAppuntamento(const QString &idScheda, const QString &ora, const QString &stanza,
                                     const QString &cliente, const QString &nome, const QString &prestazione,
                                     const QString &telefono, const QString &colore)
{
    const bool fatto =
        MostraEsito(Agenda(DataModule())
                        .Prenota({idScheda, ora, stanza},
                                 {{QStringLiteral("OPERATORE"), TabX()->NumUser(), {}},
                                  {QStringLiteral("CODICECLIENTE"), cliente, {}},
                                  {QStringLiteral("COGNOMENOME"), TestoONull(nome), {}},
                                  {QStringLiteral("CODICEPRESTAZIONE"), TestoONull(prestazione), {}},
                                  {QStringLiteral("TEL"), TestoONull(telefono), {}},
                                  {QStringLiteral("COLORE"), TestoONull(colore), {}}},
                                 QStringLiteral("Errore interno durante il riempimento dell'appuntamento")));
    // Done after a failure too, so that the grid shows what is really stored in the slot.
    RiapriERiposiziona(idScheda, ora, stanza);
    return fatto;
}

// ---------------------------------------------------------------- editing the texts (page 1)

void TAgendaForm::Editazioneestesa1Click()
{
    if (Impostazione::Attiva(TabX(), Chiave::EditazioneRapida))
        EditazioneRapida();
    else
        EditazioneLibera();
}

// Edits one text column in a dialog and spreads the result over the slot and new rows after it.
// All checks (characters, line widths, hours, occupied minutes) come before the first write, so a
// refusal leaves the agenda untouched. Returns true only once the rows are committed.
bool TAgendaForm::EditazioneLibera()
{
    // Read before the refresh, which could move the current cell away from the column the operator
    // chose.
    const QString colonna = SourceDettagli->NomeCampo(GridDettagli->currentIndex().column()).toUpper();
    AggiornaGriglia();
    IBQuery *lista = QueryDettagli;
    if (!lista->Active() || lista->IsEmpty() || lista->FieldByName(QStringLiteral("ORA")).IsNull()) {
        Avviso(SelezionareOrario);
        return false;
    }
    const int limite = limiteColonna(colonna);
    if (limite == 0) {
        Avviso(ColonnaNonConsentita);
        return false;
    }
    if (!RiempiSlotCorrente())
        return false;
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    // Colour and date are not edited: they are read from the slot and its sheet to be given to the
    // new rows.
    const QString colore = campo(lista, "CODCOLORE");
    const QDate data = QueryAppuntamenti->FieldByName(QStringLiteral("DATA")).AsDate();
    QString testo;
    {
        // The lock lives in this inner block and covers the time the dialog is open. Checks and
        // messages further down run without it.
        BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
        if (!blocco)
            return false;
        TEditLiberaForm d(this);
        d.LabelEditazione->setText(colonna);
        d.MemoEditazione->setPlainText(campo(lista, colonna.toLatin1().constData()));
        const int esito = ExecModal(&d);
        // Released before the result is looked at, so that cancelling and confirming both free the
        // row at once.
        blocco.Rilascia();
        if (esito != mrOk)
            return false;
        testo = d.MemoEditazione->toPlainText();
    }
    if (!testoLatino(testo))
        return false;
    // lines are separated by carriage returns alone
    testo = ApostrofoInAcuto(testo);
    // The pair goes first: "a\r\nb" becomes "a\rb". With the single line feed replaced first it
    // would become "a\r\rb", an empty line and so an extra row.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    testo.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // The size tested is that of the whole text, separators included, so several short lines can
    // go through the wrapping too. Names wrap at the full 64, notes at 39 and telephones at 29,
    // one below their limits. INF is cut at three characters and never wrapped.
    if (colonna == QLatin1String("COGNOMENOME") && testo.size() > 64)
        testo = AvvolgiTesto(testo, 64);
    else if ((colonna == QLatin1String("NOTE") || colonna == QLatin1String("NOTE1")) && testo.size() > 40)
        testo = AvvolgiTesto(testo, 39);
    else if (colonna == QLatin1String("TEL") && testo.size() > 30)
        testo = AvvolgiTesto(testo, 29);
    else if (colonna == QLatin1String("INF"))
        testo = testo.left(3);
    const QStringList righe = RigheTesto(testo);
    const int n = int(righe.size());

    // every line must fit: the text is written whole or not at all
    for (int k = 0; k < n; ++k) {
        // A copy, so that trailing blanks can be left out of the measure without touching the line
        // itself.
        QString riga = righe[k];
        while (riga.endsWith(QLatin1Char(' ')))
            riga.chop(1);
        if (riga.size() > limite) {
            Avviso(QStringLiteral("Attenzione: la riga %1 del testo supera i %2 caratteri della colonna: "
                                  "non sarà possibile procedere all'inserimento del testo")
                       .arg(k + 1)
                       .arg(limite));
            return false;
        }
    }
    const std::optional<QTime> t0 = FormatiLibreria().StrToTime(ora);
    if (!t0)
        return false;
    const QTime inizio = alMinuto(*t0);
    // Either hour may be unset, and then that side of the working day puts no limit on the new
    // rows.
    const std::optional<QTime> oraInizio = Impostazione::Ora(TabX(), Chiave::OraInizioDefault);
    const std::optional<QTime> oraFine = Impostazione::Ora(TabX(), Chiave::OraFineDefault);
    // Starts from 1 because the slot itself already exists. Three lines from 09:30 need 09:31 and
    // 09:32 to be free and allowed.
    for (int k = 1; k < n; ++k) {
        // Minutes are counted apart because addSecs wraps at midnight: one minute after 23:59 is
        // 1440 here, which the test catches, while t reads 00:00.
        const int minuti = inizio.hour() * 60 + inizio.minute() + k;
        const QTime t = inizio.addSecs(k * 60);
        const QString testoOra = t.toString(QStringLiteral("hh:mm"));
        // a new row past midnight or outside the working hours is refused as "Nuovo +1" refuses it
        if (minuti >= 24 * 60 || (oraInizio && t < *oraInizio) || (oraFine && t > *oraFine)) {
            Avviso(QStringLiteral("Attenzione: l'orario ") + testoOra + QStringLiteral(" non è ") +
                   QStringLiteral("pervisto nell'orario standard"));
            return false;
        }
        // One occupied minute in the same sheet and room refuses the whole text: existing rows are
        // neither overwritten nor skipped.
        if (Agenda(DataModule()).VerificaEsistenzaRecordAgeRig(id, testoOra, stanza)) {
            Avviso(QStringLiteral("E' stata trovata una riga alle ") + testoOra +
                   QStringLiteral(": non sarà possibile procedere all'") +
                   QStringLiteral("inserimento del testo (composto da ") + QString::number(n) +
                   QStringLiteral(" righe)"));
            return false;
        }
    }

    // the slot, then a new row a minute after the one before for each further line, committed once
    IBQuery *q = QueryAux1;
    IBTransaction *tr = q->Transaction();
    // Follows the last row written, where the list is positioned at the end.
    QTime ultima = inizio;
    try {
        GuardiaScrittura g(tr);
        for (int k = 0; k < n; ++k) {
            const QTime t = inizio.addSecs(k * 60);
            if (k == 0) {
                // The first line goes into the existing slot and sends this one column. An empty
                // line passes through TestoONull.
                Agenda(DataModule())
                    .AggiornaAppuntamento({id, t.toString(QStringLiteral("hh:mm")), stanza},
                                          {{colonna, TestoONull(righe[k]), {}}});
                ultima = t;
                continue;
            }
            q->Close();
            InserisciRigaConTesto(q->Database(), tr, {id, t, stanza}, data, colore, colonna, righe[k]);
            ultima = t;
        }
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(ErroreTesto, TipoMsg::Error, mbOK);
        // Back to the starting slot, since none of the new rows was kept.
        RiapriERiposiziona(id, ora, stanza);
        return false;
    }
    // Three lines from 09:30 leave the list on 09:32.
    RiapriERiposiziona(id, ultima.toString(QStringLiteral("hh:mm")), stanza);
    return true;
}

// Opens the box over the cell and returns at once: the text is written later by
// EditEditazioneRapidaKeyPress, or dropped by EditEditazioneRapidaExit.
bool TAgendaForm::EditazioneRapida()
{
    IBQuery *lista = QueryDettagli;
    if (!lista->Active() || lista->IsEmpty() || lista->FieldByName(QStringLiteral("ORA")).IsNull()) {
        Avviso(SelezionareOrario);
        return false;
    }
    const QModelIndex cella = GridDettagli->currentIndex();
    const QString colonna = SourceDettagli->NomeCampo(cella.column()).toUpper();
    const int limite = limiteColonna(colonna);
    if (limite == 0) {
        Avviso(ColonnaNonConsentita);
        return false;
    }
    if (!RiempiSlotCorrente())
        return false;
    // A box still open on another cell is closed before the new lock is handed to it.
    EditEditazioneRapida->Chiudi();
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    // The box takes over the lock, which therefore outlives this method. A local one would end at
    // the return, while the operator is still typing.
    if (!EditEditazioneRapida->Blocca(BloccaRigaVista(lista, id, ora, stanza)))
        return false;
    // the list read again: the slot's cell where it is now
    const QModelIndex adesso = GridDettagli->currentIndex();
    // The field index given here is what the key handler gets back from Colonna() to know which
    // column to write.
    EditEditazioneRapida->Apri(lista->IndiceCampo(colonna), limite, campo(lista, colonna.toLatin1().constData()),
                               GridDettagli->visualRect(adesso));
    return true;
}

// Confirms the quick edit. Column and text are taken from the box before it is closed, and only
// then written. Without a column the box is not in use and nothing happens.
void TAgendaForm::EditEditazioneRapidaKeyPress()
{
    const int campoEditato = EditEditazioneRapida->Colonna();
    if (campoEditato < 0)
        return;
    EditEditazioneRapida->Rilascia();
    // With the list closed the name stays empty, limiteColonna gives 0 and the method ends without
    // writing.
    const QString colonna = QueryDettagli->Active() ? SourceDettagli->NomeCampo(campoEditato).toUpper() : QString();
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    QString testo = EditEditazioneRapida->text();
    EditEditazioneRapida->Chiudi();
    const int limite = limiteColonna(colonna);
    if (limite == 0)
        return;
    testo = testo.left(limite);
    if (testoLatino(testo))
        MostraEsito(Agenda(DataModule())
                        .ScriviNota({id, ora, stanza}, colonna, TestoONull(ApostrofoInAcuto(testo)), ErroreTesto));
    // Reached after refused characters or a failed write too, so that the cell goes back to
    // showing the stored text.
    AggiornaGriglia();
}

// Leaving the box drops the text without writing it. The first test ends the call when the box has
// no column or is no longer visible, as when another path has closed it.
void TAgendaForm::EditEditazioneRapidaExit()
{
    if (EditEditazioneRapida->Colonna() < 0 || !EditEditazioneRapida->isVisible())
        return;
    EditEditazioneRapida->Chiudi();
    // Starts the countdown that hides the patient's name, if it is armed, has an interval and the
    // name is showing. A running timer is left alone, because start() would begin its count again.
    if (!nomeNascosto_ && TimerNascondiNomePazienteAuto->property("armato").toBool() &&
        TimerNascondiNomePazienteAuto->interval() > 0 && !TimerNascondiNomePazienteAuto->isActive())
        TimerNascondiNomePazienteAuto->start();
}

} // namespace curavel
