#pragma once
// The Italian names of weekdays and months and the weekday codes of the week
// templates, in one place for every window and routine that shows or stores them.
// Weekdays count as QDate::dayOfWeek does: 1 Monday .. 7 Sunday.
#include <QDate>
#include <QString>
#include <QStringList>

namespace curavel {

inline constexpr const char *NomiGiorno[7] = {"Lunedì",  "Martedì", "Mercoledì", "Giovedì",
                                              "Venerdì", "Sabato",  "Domenica"};
// As the week templates (SETTB.GIORNO) and the sheet generation store them.
inline constexpr const char *CodiciGiorno[7] = {"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};
inline constexpr const char *NomiMese[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                             "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};

// Empty outside 1..7 (1..12): an invalid date gives no name.
inline QString NomeGiorno(int giorno)
{
    return giorno >= 1 && giorno <= 7 ? QString::fromUtf8(NomiGiorno[giorno - 1]) : QString();
}
inline QString NomeGiorno(const QDate &data) { return NomeGiorno(data.dayOfWeek()); }
inline QString CodiceGiorno(const QDate &data)
{
    const int g = data.dayOfWeek();
    return g >= 1 && g <= 7 ? QString::fromLatin1(CodiciGiorno[g - 1]) : QString();
}
// The seven codes, Monday first, joined as a set of days to generate.
inline QString CodiciSettimana(QChar separatore)
{
    QStringList c;
    for (const char *g : CodiciGiorno)
        c << QString::fromLatin1(g);
    return c.join(separatore);
}
inline QString NomeMese(int mese)
{
    return mese >= 1 && mese <= 12 ? QString::fromUtf8(NomiMese[mese - 1]) : QString();
}

} // namespace curavel
