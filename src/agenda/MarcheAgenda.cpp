// Marks and values of an appointment (invoiced, paid, value, payment code,
// status, progressive) and its hand-off to invoicing. Every write takes the
// slot's row lock first and releases it right before the UPDATE, so that a
// row another user holds is refused with the data module's message.
#include <QTableView>

#include "agenda/AgendaForm.h"
#include "agenda/DataModuleAgenda.h"
#include "agenda/DialoghiAgenda.h"
#include "agenda/MarcheAgenda.h"
#include "agenda/OperazioniAgenda.h"
#include "agenda/SegniAgenda.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FatturazioneAgenda.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreSettaggio = QStringLiteral("Errore interno durante il settaggio dell'appuntamento");
const QString RigaLibera = QStringLiteral("La riga non contiene un'appuntamento");

// Seconds are dropped: "09:30:15" becomes 09:30. A text that isn't a time is passed on unchanged,
// so the key then simply carries what was given.
QVariant oraSlot(const QString &ora)
{
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora.trimmed());
    return t ? QVariant(QTime(t->hour(), t->minute())) : QVariant(ora);
}

// One column of a slot written and committed by the agenda's facet, which lets
// go of the slot's row lock the command holds right before writing.
bool scriviSlot(TDataModuleCuravelF *dm, const QString &colonna, const QVariant &valore, const QString &idScheda,
                const QString &ora, const QString &stanza, const QString &errore)
{
    return MostraEsito(Agenda(dm).Segna({idScheda, ora, stanza}, colonna, valore, errore));
}

// A note that would not fit its column is refused before anything is written.
bool notaAccettabile(const QString &nota)
{
    // The limit is inclusive: a note of exactly LunghezzaNota characters still passes.
    if (nota.size() <= LunghezzaNota)
        return true;
    Avviso(QStringLiteral("Attenzione: la nota risultante supera i %1 caratteri consentiti: operazione annullata")
               .arg(LunghezzaNota));
    return false;
}

QString campo(IBQuery *q, const char *nome)
{
    // A column the list doesn't have, a closed list and an empty one all give an empty text. The
    // tests stand before Fields, which is reached only with a valid index and a current row.
    const int i = q->IndiceCampo(QString::fromLatin1(nome));
    return i < 0 || !q->Active() || q->IsEmpty() ? QString() : q->Fields(i).AsString();
}

bool slotLibero(IBQuery *q)
{
    // One filled column is enough to make the slot taken: a name typed without a client code
    // counts as an appointment.
    return campo(q, "CODICECLIENTE").isEmpty() && campo(q, "COGNOMENOME").isEmpty() &&
           campo(q, "CODICEPRESTAZIONE").isEmpty();
}

} // namespace

// ---------------------------------------------------------------- routines

std::optional<bool> SettaTogliFatturato(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                                        const QString &stanza, const QString &nota)
{
    // The invoiced mark is a sign inside the note, so the whole note is written again. It is built
    // on the nota passed in, which must therefore be the row's present one; segnaRiga makes sure
    // of that with BloccaRigaVista.
    const QString nuova = InvertiSegno(nota, SegnoNota::Fatturato);
    // Here nullopt means that no write was tried, while false means that one was tried and failed.
    // segnaRiga reads the row again only in the second case or on success.
    if (!notaAccettabile(nuova))
        return std::nullopt;
    return scriviSlot(dm, QStringLiteral("NOTE"), NotaPerScrittura(nuova), idScheda, ora, stanza, ErroreSettaggio);
}

std::optional<bool> SettaTogliPagato(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                                     const QString &stanza, const QString &tipoPrestazione)
{
    // The payment mark lives in TIPOPRESTAZIONE, not in the note, so there is no length to check
    // and the result always holds a value.
    return scriviSlot(dm, QStringLiteral("TIPOPRESTAZIONE"), NotaPerScrittura(SegnaPagato(tipoPrestazione)), idScheda,
                      ora, stanza, ErroreSettaggio);
}

std::optional<bool> InserisciValore(QWidget *owner, TDataModuleCuravelF *dm, const QString &idScheda,
                                    const QString &ora, const QString &stanza, const QString &nota)
{
    // The box opens with what the present note suggests as value, and InputQuery replaces testo
    // with the text entered. Cancelling leaves the row alone.
    QString testo = ValoreVisitaProposto(nota);
    if (!InputQuery(QStringLiteral("Inserimento importo"), QStringLiteral("Impostare un valore:"), testo, owner))
        return std::nullopt;
    // The test below asks whether a number was read, not whether it differs from zero: an amount
    // of 0 read from the text goes on to be written.
    const std::optional<double> valore = LeggiValoreVisita(testo);
    if (!valore) {
        Avviso(QStringLiteral("Inserire un valore numerico valido"));
        return std::nullopt;
    }
    // The amount is kept inside the note as well, so it can push the note over its limit and is
    // checked like the invoiced mark.
    const QString nuova = ImpostaValoreVisita(nota, *valore);
    if (!notaAccettabile(nuova))
        return std::nullopt;
    return scriviSlot(dm, QStringLiteral("NOTE"), NotaPerScrittura(nuova), idScheda, ora, stanza, ErroreSettaggio);
}

bool AssegnaValorePC(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora, const QString &stanza,
                     const QString &carattere)
{
    if (carattere.isEmpty())
        return false;
    // Only the first character is kept: "pz" is stored as "P".
    QChar c = carattere.at(0);
    // the marker travels to the accounting program's Latin texts
    if (c.unicode() > 0xFF || !c.isPrint()) {
        Avviso(QStringLiteral("Attenzione: carattere non consentito nella colonna PC."));
        return false;
    }
    // Only a to z are raised. A general conversion could leave the range checked above: ÿ, the
    // last character allowed, has a capital beyond 0xFF.
    if (c >= 'a' && c <= 'z')
        c = c.toUpper();
    // An apostrophe is the one character replaced here, by the acute accent, which is still within
    // the allowed range.
    const QString valore = ApostrofoInAcuto(QString(c));
    return scriviSlot(dm, QStringLiteral("TIPOPRESTAZIONE"), valore, idScheda, ora, stanza,
                      QStringLiteral("Errore interno durante l'assegnazione del valore PC"));
}

bool SettaStatusAppuntamento(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora,
                             const QString &stanza, const QString &nota, int status)
{
    // The position in this array is the status number: 0 came, 1 delivered, 2 justified absence, 3
    // unjustified absence. The table of ButtonFatturazF7_Pagina1Click counts on this order.
    static const QString segni[] = {SegnoNota::Venuto, SegnoNota::Erogata, SegnoNota::AssenteGiust,
                                    SegnoNota::AssenteIngiust};
    // Guards the index into segni, so its upper bound must follow the array's size. An unknown
    // status is refused without a message.
    if (status < 0 || status > 3)
        return false;
    const QString nuova = ImpostaSegnoStatus(nota, segni[status]);
    if (!notaAccettabile(nuova))
        return false;
    return scriviSlot(dm, QStringLiteral("NOTE"), NotaPerScrittura(nuova), idScheda, ora, stanza, ErroreSettaggio);
}

bool SettaProgressivoNote(TDataModuleCuravelF *dm, const QString &idScheda, const QString &ora, const QString &stanza,
                          const QString &valore)
{
    // the note as the row holds it now: the list may be older
    IBDatabase *db = dm->TabX()->IBDatabase1();
    // A row that isn't found counts as having an empty note. The time is bound through oraSlot, as
    // a time value whenever the text can be read as one.
    const QString nota =
        NotaRigaAgenda(db, db->DefaultTransaction(), {idScheda, oraSlot(ora), stanza}).value_or(QString());
    // The progressive goes in front: "1/10" and the note "abc" give "1/10 abc". With an empty note
    // the trim removes the space left at the end.
    const QString nuova = (ApostrofoInAcuto(valore) + QLatin1Char(' ') + nota).trimmed();
    if (!notaAccettabile(nuova))
        return false;
    return scriviSlot(dm, QStringLiteral("NOTE"), NotaPerScrittura(nuova), idScheda, ora, stanza, ErroreSettaggio);
}

// Works only with the accident-insurance option on. The list isn't read again here: the result
// tells the caller whether the row was written.
bool TAgendaForm::ProgressivoNoteTuttiApp(const QString &idScheda, const QString &ora, const QString &stanza)
{
    if (!Impostazione::Attiva(TabX(), Chiave::OpzioneInfortunistica))
        return false;
    // every row of the list counts, not only those shown
    QString valore = QStringLiteral("1/") + QString::number(QueryTuttiApp->RecordCount());
    // With ten rows in the list the box proposes "1/10"; the user may replace it with any text.
    if (!InputQuery(QStringLiteral("Inserimento progressivo"), QStringLiteral("Impostare un valore:"), valore, this))
        return false;
    return SettaProgressivoNote(DataModule(), idScheda, ora, stanza, valore);
}

// Takes the row's lock itself, so a caller that holds one on the same row has to release it first,
// as both F7 handlers do. Returns true only when the invoicing succeeded.
bool AvviaFatturazione(QWidget *owner, TDataModuleCuravelF **rifDm, const QString &idScheda, const QString &ora,
                       const QString &stanza, const QString &codiceProfColl)
{
    TDataModuleCuravelF *dm = *rifDm;
    // held through the invoicing, which releases it right before it writes the row
    BloccoRiga blocco = BloccoAgeRig(dm, idScheda, ora, stanza);
    if (!blocco)
        return false;
    RichiestaFatturaAppuntamento r;
    r.idScheda = idScheda;
    r.ora = ora;
    r.codiceStanza = stanza;
    EsitoFatturaAppuntamento esito;
    // The call fills esito, which is read further down only when the result is true.
    const bool fatto = FatturazioneAppuntamento()(dm, r, esito);
    // Let go whatever the outcome, and before the document's window is called, so that the row
    // isn't held while the user works there.
    blocco.Rilascia();
    if (fatto)
        DocumentoDaAgenda()(owner, rifDm, esito.fatturaProfessionista ? 4 : 0, codiceProfColl, esito.idDocumento);
    return fatto;
}

// ---------------------------------------------------------------- handlers of the marks

void TAgendaForm::segnaRiga(bool pagina1, GenereSegno genere)
{
    // Brings the page's list up to date with the selection before its current row is read.
    if (pagina1)
        AggiornaGriglia();
    else
        AggiornaGrigliaTuttiApp();
    IBQuery *lista = pagina1 ? QueryDettagli : QueryTuttiApp;
    // The order matters: the time is read only once the list is known to be open and to have a
    // row.
    if (!lista->Active() || lista->IsEmpty() || lista->FieldByName(QStringLiteral("ORA")).IsNull()) {
        Avviso(QStringLiteral("Selezionare un orario"));
        return;
    }
    if (slotLibero(lista)) {
        Avviso(RigaLibera);
        return;
    }
    if (!RiempiSlotCorrente())
        return;
    // Copies of the members filled by RiempiSlotCorrente. They keep the slot's key for the
    // reopening below, whatever happens to the members meanwhile.
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    // Taken from the list before the lock, yet fit to build the new text on: BloccaRigaVista
    // refuses the row if it has changed since the list showed it.
    const QString nota = campo(lista, "NOTE"), tipo = campo(lista, "TIPOPRESTAZIONE");
    BloccoRiga blocco = BloccaRigaVista(lista, id, ora, stanza);
    if (!blocco)
        return;
    TDataModuleCuravelF *dm = DataModule();
    std::optional<bool> esito;
    switch (genere) {
    case Fatturato: esito = SettaTogliFatturato(dm, id, ora, stanza, nota); break;
    case Pagato: esito = SettaTogliPagato(dm, id, ora, stanza, tipo); break;
    default: esito = InserisciValore(this, dm, id, ora, stanza, nota); break;
    }
    // a write tried, done or not, shows the row as it is now
    if (esito)
        RiapriERiposiziona(id, ora, stanza);
    // A cancelled or refused entry counts as not done, so the selection stays where it is.
    const bool fatto = esito.value_or(false);
    blocco.Rilascia();
    // repeated presses mark the rows that follow
    if (fatto && genere != Valore && lista->Active() && lista->RecNo() < lista->RecordCount()) {
        QTableView *g = pagina1 ? GridDettagli : GridTuttiApp;
        auto *m = static_cast<TModelloAgenda *>(g->model());
        // RecNo counts from 1 and the model's rows from 0, so the same number is already the next
        // row: on record 3, index 3 is the fourth row. The test above makes sure that there is
        // one.
        const int riga = lista->RecNo();
        // The list is fetched in parts, so the row has to be loaded before an index to it can be
        // made.
        m->PrelevaFino(riga);
        // Without a current cell the column is -1; the first column is then used.
        g->setCurrentIndex(m->index(riga, std::max(0, g->currentIndex().column())));
    }
}

// ---------------------------------------------------------------- F7 and the cycle invoicing

void TAgendaForm::ButtonFatturazF7_Pagina1Click()
{
    AggiornaGriglia();
    if (!QueryAppuntamenti->Active() || QueryAppuntamenti->IsEmpty())
        return Avviso(QStringLiteral("Selezionare una giornata"));
    if (!QueryDettagli->Active() || QueryDettagli->IsEmpty())
        return Avviso(QStringLiteral("Selezionare un'appuntamento"));
    if (slotLibero(QueryDettagli))
        return Avviso(RigaLibera);
    if (!RiempiSlotCorrente())
        return;
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    const QString profColl = campo(QueryAppuntamenti, "CODCOLLPROF");
    const QString nota = campo(QueryDettagli, "NOTE");
    bool fatto = false;
    // Invoicing starts at once unless the setting is "2" and the note has no invoiced mark yet;
    // only then is the user asked what to do.
    if (Impostazione::Testo(TabX(), Chiave::PersonalizzazioneF7) != QLatin1String("2") ||
        ContieneSegno(nota, SegnoNota::Fatturato)) {
        // a row another user holds, or changed meanwhile, is told as it is now, not invoiced
        BloccoRiga blocco = BloccaRigaVista(QueryDettagli, id, ora, stanza);
        if (!blocco)
            return;
        // The lock served to check the row. It has to go now, because AvviaFatturazione takes its
        // own.
        blocco.Rilascia();
        fatto = AvviaFatturazione(this, RifDataModule, id, ora, stanza, profColl);
    } else {
        // a row another user holds, or changed meanwhile, is refused before the choice
        BloccoRiga blocco = BloccaRigaVista(QueryDettagli, id, ora, stanza);
        if (!blocco)
            return;
        // The lock stays held while the choice is open, so the note read above is still the row's
        // when a status is written into it.
        TPersF7Form scelta(this);
        if (ExecModal(&scelta) != mrOk)
            return;
        const int azione = scelta.Azione();
        if (azione == TPersF7Form::Fattura) {
            blocco.Rilascia();
            fatto = AvviaFatturazione(this, RifDataModule, id, ora, stanza, profColl);
        } else {
            // The action is the index, so it must lie between 0 and 4: action 1 gives status 1,
            // action 2 gives 0, action 4 gives 3. The lock isn't released here, as scriviSlot's
            // write does it.
            static const int status[] = {0, 1, 0, 2, 3}; // by action: delivered 1, came 0, absences 2 and 3
            fatto = SettaStatusAppuntamento(DataModule(), id, ora, stanza, nota, status[azione]);
        }
    }
    if (fatto)
        RiapriERiposiziona(id, ora, stanza);
}

// Unlike the first page, this one goes straight to invoicing whatever the F7 setting says, and
// takes the linked professional from the list's own row.
void TAgendaForm::ButtonFatturazF7_Pagina2Click()
{
    AggiornaGrigliaTuttiApp();
    if (!QueryTuttiApp->Active() || QueryTuttiApp->IsEmpty())
        return Avviso(QStringLiteral("Selezionare un'appuntamento"));
    if (!RiempiSlotCorrente())
        return;
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    const QString profColl = campo(QueryTuttiApp, "CODCOLLPROF");
    // no free-slot guard here: the invoicing refuses a slot without client
    // itself; a row another user holds, or changed meanwhile, is told as it is now
    BloccoRiga blocco = BloccaRigaVista(QueryTuttiApp, id, ora, stanza);
    if (!blocco)
        return;
    blocco.Rilascia();
    if (AvviaFatturazione(this, RifDataModule, id, ora, stanza, profColl))
        RiapriERiposiziona(id, ora, stanza);
}

void TAgendaForm::Fatturazioneciclo1Click()
{
    AggiornaGriglia();
    if (!QueryDettagli->Active() || QueryDettagli->IsEmpty() ||
        QueryDettagli->FieldByName(QStringLiteral("ORA")).IsNull())
        return Avviso(QStringLiteral("Selezionare un appuntamento"));
    // A name alone isn't enough here: the cycle is invoiced by client code.
    const QString cliente = campo(QueryDettagli, "CODICECLIENTE");
    if (cliente.isEmpty())
        return Avviso(QStringLiteral("La riga non contiene un cliente"));
    if (!RiempiSlotCorrente())
        return;
    const QString id = RigaIdScheda, ora = RigaOra, stanza = RigaStanza;
    // The date comes from the day selected in the sheets' list, not from the appointment's row. No
    // row lock is taken at this point.
    FatturazioneCiclo()(this, RifDataModule, QueryAppuntamenti->FieldByName(QStringLiteral("DATA")).AsDate(), cliente);
    // The outcome isn't looked at: the list is read again even when nothing was invoiced.
    RiapriERiposiziona(id, ora, stanza);
}

} // namespace curavel
