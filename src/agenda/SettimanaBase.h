#pragma once
// The professionals' weekly templates (SETTB) as TSettBForm edits them: the
// profiles' list and the day list (the window's grids show them: prepared
// here, opened there), the week's table, and the reads and writes of one
// slot; the rooms to choose from are the room occupancy's. Each works in the transaction given, commits
// nothing and throws IBError on failure.
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace curavel {

class IBDatabase;
class IBQuery;
class IBTransaction;

// One slot of a professional's template: a weekday ("LUN" ... "DOM"), a time (whole minutes) and a room.
struct ChiaveSlotSettimana {
    QString professionista, giorno;
    QTime ora;
    int stanza = 0;
};

// CODICE, TEMPO of every agenda profile, by code.
void PreparaProfiliSettimana(IBQuery &q);
// ORA, CODICESTANZA, CODCOLORE (the colour code) and COLORE (its value) of a professional's
// weekday, by time and room.
void PreparaGiornoSettimana(IBQuery &q, const QString &professionista, const QString &giorno);

// The times of a professional's template, each once, in order.
std::vector<QTime> OreSettimana(IBDatabase *db, IBTransaction *tr, const QString &professionista);
// What the week's table shows for a weekday at a time: the room (the lowest, when several),
// its colour code and the colour's value (null without one).
struct CellaSettimana {
    int stanza = 0;
    QString codiceColore;
    QVariant colore;
};
// The seven weekdays at a time, Monday first; none where the professional has no slot.
std::array<std::optional<CellaSettimana>, 7> RigaSettimana(IBDatabase *db, IBTransaction *tr,
                                                           const QString &professionista, const QTime &ora);

bool EsisteSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot);
// The latest time of a professional's weekday; none on an empty day.
std::optional<QTime> UltimaOraSettimana(IBDatabase *db, IBTransaction *tr, const QString &professionista,
                                        const QString &giorno);
// The last slot of a professional's weekday (at the latest time, the highest room) and its colour code.
struct UltimoSlotSettimana {
    QTime ora;
    int stanza = 0;
    QString colore;
};
std::optional<UltimoSlotSettimana> UltimoSlotDelGiorno(IBDatabase *db, IBTransaction *tr, const QString &professionista,
                                                       const QString &giorno);
// The first slot of a professional's weekday (earliest time, lowest room): time and room.
std::optional<std::pair<QTime, QString>> PrimoSlotDelGiorno(IBDatabase *db, IBTransaction *tr,
                                                            const QString &professionista, const QString &giorno);

// The professional has template rows (on the weekday giorno, when given).
bool SettimanaBaseConOrari(IBDatabase *db, IBTransaction *tr, const QString &professionista,
                           const std::optional<QString> &giorno);
// The professionals with a weekly template, by code.
QStringList ProfessionistiConSettimanaBase(IBDatabase *db, IBTransaction *tr);

// ---- writes

// A new slot; an empty colour code is written NULL.
void InserisciSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot, const QString &colore);
// One column of a slot changed: its room, its colour code (NULL for a null value) or its time.
enum class ColonnaSlotSettimana { Stanza, Colore, Ora };
void AggiornaSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot,
                           ColonnaSlotSettimana colonna, const QVariant &valore);
// The slot moved to another time.
void SpostaSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot, const QTime &nuovaOra);
void EliminaSlotSettimana(IBDatabase *db, IBTransaction *tr, const ChiaveSlotSettimana &slot);
// Every slot of the professional.
void EliminaSettimanaProfessionista(IBDatabase *db, IBTransaction *tr, const QString &professionista);

} // namespace curavel
