#pragma once
// Number, date and time formats of the library's own run time. Every exported
// entry sets them; every conversion between text and number, date or time goes
// through here, so the host's own formats never leak into the system.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace curavel {

struct Formati {
    QChar DecimalSeparator = ',';
    QChar ThousandSeparator = '.';
    QChar DateSeparator = '/';
    QString ShortDateFormat = "dd/MM/yyyy";
    QChar TimeSeparator = ':';
    QString LongTimeFormat = "hh:nn:ss";

    // The six formats that every entry assigns, in this order.
    void ImpostaFormatiLibreria();

    // Date and time texts in the library's formats.
    QString DateToStr(const QDate &d) const;
    // The same into `testo`, its room reused: who writes many makes no string for each.
    void DateToStr(const QDate &d, QString &testo) const;
    QString TimeToStr(const QTime &t) const;
    QString DateTimeToStr(const QDateTime &dt) const;
    // nullopt when not a date; the year has four digits, or two as the date
    // edits complete them (00-49: 2000-2049, 50-99: 1950-1999).
    std::optional<QDate> StrToDate(const QString &s) const;
    std::optional<QTime> StrToTime(const QString &s) const; // "hh:nn" or "hh:nn:ss"

    // A number typed in the library's formats, split into its sign and the
    // digits either side of the decimal comma: what every reading of a typed
    // number (StrToFloat, Importo::DaTesto) goes through. A "." is the
    // thousands separator only where it groups thousands: a first group of
    // one to three digits that is not 0 nor begins with 0, then groups of
    // three, all left of the comma ("1.234", "12.345.678", "1.234,5").
    // Otherwise, in a text without a comma, one "." is the decimal separator
    // ("1.5", "0.125", ".500", "1234.5"); anything else is no number
    // ("1.23,4", "1,234.5", "1.2.3", "1e5").
    struct NumeroLetto {
        bool negativo = false;
        QString intera;   // digits only, maybe empty (",5")
        QString decimali; // digits only, maybe empty
    };
    std::optional<NumeroLetto> LeggiNumero(const QString &s) const;

    // Numbers in the library's formats.
    QString FloatToStr(double v) const;                       // shortest form, "1,5"
    void FloatToStr(double v, QString &testo) const;          // the same into `testo`, its room reused
    QString FormatFloat(double v, int decimali) const;        // fixed decimals, "1,50"
    QString FormatImporto(double v, int decimali = 2) const;  // with thousands, "1.234,50"
    std::optional<double> StrToFloat(const QString &s) const; // read by LeggiNumero
    std::optional<qint64> StrToInt(const QString &s) const;

    // SQL literal forms: dates 'mm/dd/yyyy', times 'hh:nn', numbers with a point.
    static QString DataSQL(const QDate &d);
    static QString OraSQL(const QTime &t);
    static QString NumeroSQL(double v);

private:
    QString qtDateFormat() const;
    QString qtTimeFormat() const;
};

// The process-wide formats shared by every window of the library.
Formati &FormatiLibreria();

} // namespace curavel
