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
    QString TimeToStr(const QTime &t) const;
    QString DateTimeToStr(const QDateTime &dt) const;
    std::optional<QDate> StrToDate(const QString &s) const;   // nullopt when not a date
    std::optional<QTime> StrToTime(const QString &s) const;   // "hh:nn" or "hh:nn:ss"

    // Numbers in the library's formats (decimal comma, no thousands separator
    // when reading unless the text carries it in the right places).
    QString FloatToStr(double v) const;                       // shortest form, "1,5"
    QString FormatFloat(double v, int decimali) const;        // fixed decimals, "1,50"
    QString FormatImporto(double v, int decimali = 2) const;  // with thousands, "1.234,50"
    std::optional<double> StrToFloat(const QString &s) const;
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
