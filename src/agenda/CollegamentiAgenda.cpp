// From the agenda's rows to other windows: the x-ray register entry of an
// appointment and the x-ray labels of a day, the room occupancy, the patient's
// appointments, the first free appointment of a professional, the contact
// notes, the clinical-chart program's chart and estimates, and the patient's
// recall, which the agenda writes itself before it opens the recalls register.
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <exception>

#include "agenda/AgendaForm.h"
#include "agenda/CollegamentiAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/ImpStanForm.h"
#include "agenda/InterfacciaQuirsa.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/StAppPForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/Decodifiche.h"
#include "foundation/FinestreAgenda.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaRicerca.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "patients/ScrittureClienti.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"

namespace curavel {

namespace {

// Reads a column of the current row as text without failing: a column the list lacks, a closed
// query and an empty one all give an empty string. Callers therefore cannot tell a missing column
// from an empty value.
QString campo(IBQuery *q, const char *nome)
{
    const int i = q->IndiceCampo(QString::fromLatin1(nome));
    return i < 0 || !q->Active() || q->IsEmpty() ? QString() : q->Fields(i).AsString();
}

// A closed query counts as empty. The callers test this before FieldByName, which, unlike campo,
// has no such guard around it.
bool vuota(IBQuery *q) { return !q->Active() || q->IsEmpty(); }

// The same three columns decide as in AppuntamentoVisto::Libero, so a row that holds just a note
// or a telephone still counts as free.
bool slotLibero(IBQuery *q)
{
    return campo(q, "CODICECLIENTE").isEmpty() && campo(q, "COGNOMENOME").isEmpty() &&
           campo(q, "CODICEPRESTAZIONE").isEmpty();
}

// A mobile number as a telephone can hold it: digits, blanks and the
// separators "/", "-" and ".", a "+" only in front; at least six digits and
// no more than the fifteen characters that the client's column keeps.
bool cellulareValido(const QString &numero)
{
    // The length limit covers separators too: "+39 333 1234567" is exactly 15 characters with 12
    // digits and passes, while one more blank would have it refused.
    if (numero.size() > 15)
        return false;
    int cifre = 0;
    for (qsizetype i = 0; i < numero.size(); ++i) {
        const QChar c = numero.at(i);
        // Digits are compared with the plain 0 to 9 range, so digits of other scripts are refused.
        // In the test below, a "+" is refused anywhere but at index 0, and other characters unless
        // they are among the separators.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++cifre;
        else if (c == QLatin1Char('+') ? i != 0 : !QStringLiteral(" /-.").contains(c))
            return false;
    }
    return cifre >= 6;
}

// The text repeats the limits coded in cellulareValido; change the two together.
const QString CellulareNonValido =
    QStringLiteral("Numero di cellulare non valido: sono ammessi solo cifre, spazi, i separatori / - . e il + "
                   "iniziale, con almeno 6 cifre e al massimo 15 caratteri");

} // namespace

// ---------------------------------------------------------------- x-ray register entry and labels

bool TAgendaForm::RiportaRadiografia(const QString &idScheda, const QString &ora, const QString &stanza)
{
    // The hook is called with the slot's key, and the lists are reopened on that slot only when it
    // reports success. This method takes no lock itself; riportaRadiografia, spelled with a small
    // initial, locks the row first and then calls it.
    const bool ok = RegistrazioneRadiografia()(this, RifDataModule, idScheda, ora, stanza);
    if (ok)
        RiapriERiposiziona(idScheda, ora, stanza);
    return ok;
}

void TAgendaForm::riportaRadiografia(bool pagina1)
{
    // The list is refreshed before it is examined, so the checks and the lock work on the row as
    // just read rather than on what the grid showed earlier.
    if (pagina1)
        AggiornaGriglia();
    else
        AggiornaGrigliaTuttiApp();
    IBQuery *lista = pagina1 ? QueryDettagli : QueryTuttiApp;
    if (vuota(lista) || lista->FieldByName(QStringLiteral("ORA")).IsNull())
        return Avviso(QStringLiteral("Selezionare un orario"));
    if (slotLibero(lista))
        return Avviso(QStringLiteral("La riga non contiene un'appuntamento"));
    if (!RiempiSlotCorrente())
        return;
    // Local copies keep the lock, the register entry and the repositioning on one slot, even if
    // the Riga members are filled again meanwhile. The lock lives as long as the blocco variable,
    // that is to the end of this method.
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    // the slot stays the operator's while the register entry is open
    BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
    if (!blocco)
        return;
    RiportaRadiografia(id, ora, stanza);
}

void TAgendaForm::abilitaRiportaRadiografia(bool pagina1)
{
    // An empty list leaves the command enabled, and the click then explains that a time must be
    // selected. With a row, the note must contain "--" and a client code must be present.
    IBQuery *lista = pagina1 ? QueryDettagli : QueryTuttiApp;
    QAction *voce = pagina1 ? RiportaRadiografia1 : RiportaRadiografia2;
    voce->setEnabled(vuota(lista) ||
                     (campo(lista, "NOTE").contains(QLatin1String("--")) && !campo(lista, "CODICECLIENTE").isEmpty()));
}

void TAgendaForm::Stampaetichetteradiografie1Click() { EtichetteRadiografie()(this, RifDataModule, DataCorrente()); }

// ---------------------------------------------------------------- room occupancy

void TAgendaForm::Impegnostanze1Click()
{
    // giorno goes in as the day on show and may come back changed; professionista and ora start
    // empty and are used only when the window answers true.
    AggiornaGriglia();
    QDate giorno = DataCorrente();
    QString professionista;
    QTime ora;
    if (!ApriImpStanForm(this, RifDataModule, giorno, professionista, ora))
        return;
    // The day is applied first because the professional and time are looked for among the rows of
    // that day. The time is passed with two digits, so five past nine becomes "09:05".
    ApplicaData(giorno);
    posizionaSu(professionista, ora.toString(QStringLiteral("hh:mm")));
}

// ---------------------------------------------------------------- the patient's appointments

void TAgendaForm::Stampaappuntamentipaziente1Click()
{
    // Without a sheet the window opens on today, and without a selected row it gets an empty
    // client, for which the patient's list shows no rows.
    AggiornaGriglia();
    const QDate data = vuota(QueryAppuntamenti) ? QDate::currentDate()
                                                : QueryAppuntamenti->FieldByName(QStringLiteral("DATA")).AsDate();
    const QString cliente = vuota(QueryDettagli) ? QString() : campo(QueryDettagli, "CODICECLIENTE");
    ApriStAppPForm(this, RifDataModule, cliente, data);
    AggiornaGriglia();
}

// ---------------------------------------------------------------- the first free appointment

void TAgendaForm::Trovaprimoappuntamentodisponibile1Click()
{
    // The professional of the current sheet is handed to the options window as its starting value;
    // it is kept in corrente because the choice is compared with it further down.
    AggiornaGriglia();
    const QString corrente = vuota(QueryAppuntamenti) ? QString() : campo(QueryAppuntamenti, "CODICEPROFESSIONISTA");
    TOpzRicAppForm opzioni(this, RifDataModule, corrente);
    if (ExecModal(&opzioni) != mrOk)
        return;
    // The typed code is converted as stored codes are, with "´" in place of an apostrophe; left as
    // typed, such a code would not match.
    const QString professionista = ApostrofoInAcuto(opzioni.EditProfessionista->text());

    // as committed now, other workstations' bookings among them
    LetturaIsolata lettura(QueryAux1->Database());
    const auto libero =
        PrimoOrarioLibero(QueryAux1->Database(), &lettura.Transazione(), professionista, DataCorrente());
    if (!libero)
        return Avviso(QStringLiteral("Nessun appuntamento trovato"));
    const auto [data, ora] = *libero;

    // When the free time lies in the sheet already on show, the operator's selection of days and
    // professionals is left alone. Otherwise the agenda is narrowed to that one day and
    // professional, which must happen before the row is looked for.
    const bool stessaScheda = !vuota(QueryAppuntamenti) && professionista == corrente &&
                              QueryAppuntamenti->FieldByName(QStringLiteral("DATA")).AsDate() == data;
    if (!stessaScheda)
        ApplicaSelProf(data, data, {LetteraleSQL(professionista)});
    // The row is found by time alone, so with several rooms at the same time the match does not
    // depend on the room. If no row has that time, the selection does not move.
    if (!vuota(QueryDettagli) && QueryDettagli->Locate({QStringLiteral("ORA")}, {ora})) {
        vaiARiga(QueryDettagli, SourceDettagli, GridDettagli);
        notificaCorrente(QueryDettagli);
    }
}

// ---------------------------------------------------------------- contact notes

// ---------------------------------------------------------------- the clinical-chart program

void TAgendaForm::schedaBrimo(bool preventivi)
{
    // preventivi picks both the exported function and the wording of the error text. The settings,
    // the folder, the row and the client are checked in that order before the library is loaded,
    // so a missing one is told without touching the library.
    const char *funzione = preventivi ? "ShowCommessPazienteFormD" : "ShowGestPresPazienteFormD";
    const QString oggetto =
        preventivi ? QStringLiteral("per i preventivi Brimo") : QStringLiteral("per la scheda Brimo");
    TTabXForm *tx = TabX();
    if (!Impostazione::Attiva(tx, Chiave::AttivaBrimo))
        return Avviso(QStringLiteral("Il collegamento con il Brimo non è attivo: abilitarlo in Impostazioni varie"));
    const QString cartella = Impostazione::Testo(tx, Chiave::DirectoryBrimo);
    if (cartella.isEmpty() || !QFileInfo(PercorsoParadox(cartella)).isDir())
        return Avviso(QStringLiteral("Collegamento con il Brimo non valido: controllare il percorso degli archivi in "
                                     "Impostazioni varie"));
    if (vuota(QueryDettagli))
        return Avviso(QStringLiteral("Nessun appuntamento selezionato"));
    const QString cliente = campo(QueryDettagli, "CODICECLIENTE");
    if (cliente.isEmpty())
        return Avviso(QStringLiteral("Nessun paziente collegato all'appuntamento selezionato"));

    // loaded for this call only and freed on every way out
    LibreriaPerChiamata libreria(QString::fromLatin1(LibreriaBrimo));
    if (!libreria.Caricata()) {
        MessageDlg(QStringLiteral("Non trovato il file ") + libreria.NomeFile(), TipoMsg::Error, mbOK);
        return;
    }
    // The cast is unchecked: FunzSchedaPazienteBrimo must match the exported function's parameters
    // and calling convention exactly, as the compiler cannot verify it.
    auto f = reinterpret_cast<FunzSchedaPazienteBrimo>(libreria.Funzione(funzione));
    if (!f) {
        MessageDlg(QStringLiteral("Non trovata funzione ") + QString::fromLatin1(funzione) +
                       QStringLiteral(" nel file ") + libreria.NomeFile(),
                   TipoMsg::Error, mbOK);
        return;
    }
    const QString errore = QStringLiteral("Errore nell'accesso alla DLL esterna ") + oggetto + QStringLiteral("\r\r");
    try {
        // The bytes are held in a named variable because constData points into them and they must
        // outlive the call. Characters outside Latin-1 do not survive the conversion.
        const QByteArray paziente = cliente.toLatin1();
        f(tx->GetNumUser(), paziente.constData());
    } catch (const std::exception &e) {
        MessageDlg(errore + QString::fromLocal8Bit(e.what()), TipoMsg::Error, mbOK);
    } catch (...) {
        MessageDlg(errore, TipoMsg::Error, mbOK);
    }
}

// ---------------------------------------------------------------- the patient's recall

void TAgendaForm::Richiami1Click()
{
    // Both a client and a service are required, since the recall is written with the two codes.
    // Each missing piece has its own message, from the day down to the service.
    AggiornaGriglia();
    if (vuota(QueryAppuntamenti))
        return Avviso(QStringLiteral("Selezionare una giornata"));
    if (vuota(QueryDettagli))
        return Avviso(QStringLiteral("Selezionare un'appuntamento"));
    const QString cliente = campo(QueryDettagli, "CODICECLIENTE");
    const QString prestazione = campo(QueryDettagli, "CODICEPRESTAZIONE");
    if (cliente.isEmpty())
        return Avviso(QStringLiteral("Nessun paziente associato all'appuntamento"));
    if (prestazione.isEmpty())
        return Avviso(QStringLiteral("Nessuna prestazione associata all'appuntamento"));
    // A client code in the time row does not prove that the client is still in the registry, so it
    // is looked up before the recall window is shown.
    if (!DataModule()->VerificaEsistenza(Blocco::Clienti, {cliente}))
        return Avviso(QStringLiteral("Paziente inesistente"));
    // The row's values are copied into a plain structure, so RichiamoDaAppuntamento does not
    // depend on the grid or on which row is current.
    AppuntamentoRichiamo a;
    a.cliente = cliente;
    a.prestazione = prestazione;
    a.paziente = campo(QueryDettagli, "COGNOMENOME");
    a.professionista = campo(QueryAppuntamenti, "CODICEPROFESSIONISTA");
    a.professionistaFatturante = campo(QueryAppuntamenti, "CODCOLLPROF");
    a.giorno = QueryAppuntamenti->FieldByName(QStringLiteral("DATA")).AsDate();
    RichiamoDaAppuntamento(this, RifDataModule, a);
}

// ---------------------------------------------------------------- what the links do

void RichiamoDaAppuntamento(QWidget *owner, TDataModuleCuravelF **rifDm, const AppuntamentoRichiamo &a)
{
    // Gathers what the recall window shows, asks the operator, stores a newly given mobile number
    // on the client, writes the recall and opens the register on it. The number and the recall are
    // confirmed under separate guards, so a failed number does not take the recall with it.
    TDataModuleCuravelF *dm = *rifDm;
    TTabXForm *tx = dm->TabX();
    const QString &cliente = a.cliente, &prestazione = a.prestazione, &professionista = a.professionista;
    // in the lists' own transaction, which the writes below commit
    IBQuery lettura(nullptr, tx->IBDatabase1(), tx->IBDatabase1()->DefaultTransaction());
    IBQuery *q = &lettura;

    DatiRichiamo dati;
    // With an invoicing professional the description comes from that professional's services, and
    // stays empty if the service is not there: the standard list is used only when there is no
    // such professional.
    if (!a.professionistaFatturante.isEmpty()) {
        if (const auto d =
                DescrizionePrestazione(q->Database(), q->Transaction(), a.professionistaFatturante, prestazione))
            dati.descrizioneVisita = d->descrizione1;
    } else {
        dati.descrizioneVisita =
            DescrizionePrestazioneStandard(q->Database(), q->Transaction(), prestazione).value_or(QString());
    }
    dati.paziente = a.paziente;
    dati.medico = professionista;
    dati.cellulare = CellulareRichiamiCliente(q->Database(), q->Transaction(), cliente);
    // Only a client without a number can be given one here; a stored number is shown and reused
    // but not replaced.
    dati.cellulareModificabile = dati.cellulare.isEmpty();

    RispostaRichiamo risposta;
    // Nothing has been written up to this point, so a cancel needs no undoing.
    if (!InserimentoRichiamo()(owner, rifDm, dati, risposta))
        return;
    const QString cellulare = dati.cellulareModificabile ? risposta.cellulare.trimmed() : dati.cellulare;

    // A blank answer skips the client update and the recall goes on without a number. A malformed
    // one ends the whole command before either write.
    if (dati.cellulareModificabile && !cellulare.isEmpty()) {
        // what reaches the client and the recall is a telephone number
        if (!cellulareValido(cellulare))
            return Avviso(CellulareNonValido);
        // only probed, released at once: the UPDATE takes the row itself. The
        // client held by another user keeps its number; the recall goes on
        if (BloccoDi(dm, Blocco::Clienti, {cliente})) {
            try {
                GuardiaScrittura g(q->Transaction());
                ScriviCellulareRichiami(q->Transaction(), cliente, ApostrofoInAcuto(cellulare));
                g.Conferma();
            } catch (const IBError &e) {
                // Only an unreachable server stops the command here. After other database errors
                // the message is shown and the recall is still written, carrying the number the
                // operator typed.
                if (e.ServerNonRaggiungibile())
                    throw; // the window's command wrapper says it
                MessageDlg(QStringLiteral("Impossibile aggiornare il cliente con il cellulare impostato"),
                           TipoMsg::Error, mbOK);
            }
        }
    }

    // a day the target month lacks falls on that month's last day
    const QDate dataRichiamo = a.giorno.addMonths(risposta.mesi);
    const QString nomeProfessionista =
        NomeProfessionista(q->Database(), q->Transaction(), professionista).value_or(QString());
    // Declared outside the try because the register is opened on it after the write.
    int id = 0;
    try {
        // The number is drawn before the insert and a generator is not rolled back, so a recall
        // that fails to be written leaves a gap in the sequence.
        id = tx->ValoreGeneratore(QStringLiteral("IDRICHIAMICOUNTER")).toInt();
        NuovoRichiamo r;
        r.id = id;
        r.dataCreazione = QDate::currentDate();
        r.dataRichiamo = dataRichiamo;
        r.codiceCliente = cliente;
        r.nomeCliente = dati.paziente;
        r.codiceProfessionista = professionista;
        r.nomeProfessionista = nomeProfessionista;
        r.codicePrestazione = prestazione;
        r.nomePrestazione = dati.descrizioneVisita;
        r.testoSuggerito = ApostrofoInAcuto(risposta.testo);
        r.numCell = ApostrofoInAcuto(cellulare);
        GuardiaScrittura g(q->Transaction());
        // A refusal leaves before Conferma, so the write stays unconfirmed and the register is not
        // opened.
        if (!ScritturaRichiamo()(q->Transaction(), r))
            return;
        g.Conferma();
    } catch (const IBError &e) {
        if (e.ServerNonRaggiungibile())
            throw; // the window's command wrapper says it
        MessageDlg(QStringLiteral("Errore interno durante l'inserimento del richiamo"), TipoMsg::Error, mbOK);
        return;
    }
    // Reached only after Conferma, so the recall is already committed when the register is opened
    // on its id.
    RegistroRichiami()(owner, rifDm, id);
}

} // namespace curavel
