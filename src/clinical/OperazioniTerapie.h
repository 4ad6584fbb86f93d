#pragma once
// The therapy plans' reads and writes: a plan (TERAPIE) with its client and
// totals, its lines (RIGHTER) read and written back whole, the lines drawn
// from the client's agenda appointments, the lines still to be booked with
// the free agenda slots, and the plans an invoice may be linked to; the
// plans' search criteria. The lists a window shows are prepared here and
// opened by the window. Each
// works in the caller's transaction (those that read in a snapshot of their
// own say so), commits nothing and throws IBError on failure.
#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <optional>
#include <vector>

#include "platform/Importo.h"

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;
struct ChiaveAppuntamento;

// One line of a plan, as the lines page holds it until a save.
struct RigaTerapia {
    int NumeroRiga = 0;
    QDate Data;
    QTime Ora;
    QString Professionista, Prestazione, Note, PC;
    bool PrestFis = false;
    QString ProfPers, DescrPers;
    std::optional<Importo> ImportoPers;
    // the agenda slot booked for the line: all three or none
    QVariant Age_IDScheda, Age_Ora, Age_CodiceStanza;
};

// ---- a plan

// Whether an invoice bills the plan, in a snapshot of its own.
bool PianoFatturato(IBDatabase *db, qint64 id);
// Whether the plan has lines.
bool EsistonoRighePiano(IBTransaction *tr, qint64 id);
// The new plan's number.
void NumeraPiano(IBTransaction *tr, qint64 id, const QString &numero);
// DATA and NUMERO of the plan as text (empty when it is gone).
struct DataNumeroPiano {
    QString data, numero;
};
DataNumeroPiano LeggiDataNumeroPiano(IBTransaction *tr, qint64 id);
// The client's name, address, postcode, city, province, VAT number, fiscal
// code, health booklet, exemption and ASL, in this order; none without the
// client. The code is bound as given.
std::optional<QStringList> DatiClientePiano(IBTransaction *tr, const QString &codice);
// The plan's lines at their own or their price list's amounts; nothing for no line.
Importo TotalePiano(IBTransaction *tr, qint64 id);
// The invoices' totals billing the plan.
Importo TotaleFatturatoPiano(IBTransaction *tr, qint64 id);
// Date and number (as text), client's code and name of the plan; none when it is gone.
struct TestataPiano {
    QString data, numero, cliente, ragioneSociale;
};
std::optional<TestataPiano> LeggiTestataPiano(IBTransaction *tr, qint64 id);
// What the generation of lines from the agenda takes from the plan; none when it is gone.
struct PianoDaGenerare {
    QString cliente;
    bool soloEseguito = false;
    QDate inizio, fine;
};
std::optional<PianoDaGenerare> LeggiPianoDaGenerare(IBTransaction *tr, qint64 id);

// ---- its lines

std::vector<RigaTerapia> LeggiRighePiano(IBTransaction *tr, qint64 id);
// The lines written back whole: the plan's lines deleted, these inserted;
// texts stored with "´", empty as NULL, times to the minute.
void ScriviRighePiano(IBTransaction *tr, qint64 id, const std::vector<RigaTerapia> &righe);
// The client's appointments of the date range with a physiotherapy
// professional (or with any other) appended to righe as lines booked on their
// slots, numbered after the highest; only the visits marked done when
// soloEseguito. A failure leaves the lines appended so far.
void AggiungiRigheDaAgenda(IBTransaction *tr, bool fisioterapia, const PianoDaGenerare &piano,
                           std::vector<RigaTerapia> &righe);

// ---- lines to book into the agenda

// A line with a professional and a service and no slot.
struct RigaDaPrenotare {
    QString prestazione, descrizione;
    int numeroRiga = 0;
    QDate data;
    QTime ora;
    QString professionista;
};
// A free slot of an agenda professional: a day sheet without rows has no time nor room.
struct PostoLibero {
    int giornoSettimana = 0; // 0 Sunday
    QDate data;
    QVariant ora, codiceStanza;
    int idScheda = 0;
    QString professionista;
};
struct DaPrenotare {
    QStringList professionisti;
    std::vector<RigaDaPrenotare> righe;
    std::vector<PostoLibero> posti;
};
// The plan's lines to book by professional, and each professional's free
// slots from the plan's first day (not before oggi) to its last; no slot
// while the plan misses a date.
DaPrenotare LeggiDaPrenotare(IBTransaction *tr, qint64 idTerapia, const QDate &oggi);

// ---- the plans an invoice may be linked to

// The plan linked to the invoice (FATTURE) while that plan is closed; empty otherwise.
QString PianoChiusoDellaFattura(IBTransaction *tr, qint64 idFattura);
// The invoice's client's plans, by date and number, with their state as a word.
void PreparaElencoPianiCliente(IBQuery &q, qint64 idFattura);
// A plan's lines with professional, service, amount and whether they are booked;
// the window binds IDTERAPIA.
void PreparaElencoRighePiano(IBQuery &q);

// ---- the lines booked into the agenda by the lines page

// Whether the plan has both its first and its last date, in a no-wait snapshot of its own.
bool PianoConDate(IBDatabase *db, qint64 id);
// The plan's client's code; empty when the plan is gone. In a snapshot of its own.
QString ClientePiano(IBDatabase *db, qint64 id);
// The plan's client as a booked slot shows it: code, name, notes and both
// classifications with their first descriptions; none when the plan is gone.
// In a snapshot of its own.
struct ClientePrenotazione {
    QString codice, ragioneSociale, note, classe1, descrizioneClasse1, classe2, descrizioneClasse2;
};
std::optional<ClientePrenotazione> LeggiClientePrenotazione(IBDatabase *db, qint64 id);
// Whether the professional's agenda slot of the day, room and time is still empty.
bool PostoAgendaLibero(IBTransaction *tr, const QDate &data, const QString &professionista,
                       const QVariant &codiceStanza, const QVariant &ora);
// Whether the agenda still has the slot (sheet, time, room).
bool PostoAgendaPresente(IBTransaction *tr, const QVariant &idScheda, const QTime &ora, const QVariant &codiceStanza);
// The line takes the slot's date and time and keeps the link to it; IBError
// (the statement written to the error file) when the plan has no such line.
void CollegaRigaAlPosto(IBTransaction *tr, qint64 idTerapia, int numeroRiga, const QDate &data, const QVariant &ora,
                        int idScheda, const QVariant &codiceStanza);
// The lines linked to an agenda slot.
int ContaRigheCollegate(IBTransaction *tr, qint64 idTerapia);
// The linked lines by number, those of a physiotherapy professional or of
// any other only, when fisioterapia says which.
struct RigaCollegata {
    int numeroRiga = 0;
    QVariant idScheda;
    QTime ora;
    QVariant codiceStanza;
};
std::vector<RigaCollegata> LeggiRigheCollegate(IBTransaction *tr, qint64 idTerapia, std::optional<bool> fisioterapia);
// The line's link to its slot removed.
void ScollegaRiga(IBTransaction *tr, qint64 idTerapia, int numeroRiga);
// The lines linked to slot da follow it when the agenda moves it to a: the
// link, and the line's date and time (those of a's sheet and time).
void SpostaCollegamentiRighe(IBTransaction *tr, const ChiaveAppuntamento &da, const ChiaveAppuntamento &a);

// ---- the physiotherapy synthesis: a professional's physiotherapy lines of a
// plan, the professional bound with "´"

// How many lines the professional has on the day.
int ContaRigheFisioDelGiorno(IBTransaction *tr, qint64 idTerapia, const QString &professionista, const QDate &data);
// The day's lines: their numbers and own amounts.
struct RigaFisio {
    int numeroRiga = 0;
    std::optional<Importo> importo;
};
std::vector<RigaFisio> LeggiRigheFisioDelGiorno(IBTransaction *tr, qint64 idTerapia, const QString &professionista,
                                                const QDate &data);
// The lines of the range's days that hold more than one, by day and number.
struct GiornoRigaFisio {
    QDate data;
    int numeroRiga = 0;
};
std::vector<GiornoRigaFisio> LeggiRigheFisioDaSintetizzare(IBTransaction *tr, qint64 idTerapia,
                                                           const QString &professionista, const QDate &inizio,
                                                           const QDate &fine);
// The kept lines take the group's texts (as stored, empty as NULL) and amount
// and lose their service and agenda slot; the others are deleted. The own
// professional is written only with conProfPers.
struct SintesiRighe {
    bool conProfPers = false;
    QString profPers, descrPers;
    std::optional<Importo> importo;
};
void SintetizzaRigheFisio(IBTransaction *tr, qint64 idTerapia, const std::vector<int> &tenute,
                          const std::vector<int> &eliminate, const SintesiRighe &s);

// The plans' search, as the registry form's criteria lines and summary: each
// value given is one criterion (the date shown in the summary as typed, the
// number contained in any case, the identifier as typed).
struct RicercaTerapie {
    std::optional<QDate> data;
    QString dataDigitata, numero;
    std::optional<qint64> id;
    QString idDigitato;
};
void CriteriRicercaTerapie(const RicercaTerapie &r, QStringList &sql, QString &sommario);
// The plans' list restricted to one client's: its criterion line.
QString CriterioClienteTerapie(const QString &cliente);

} // namespace curavel
