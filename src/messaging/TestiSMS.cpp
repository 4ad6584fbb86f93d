// The messages composed from their templates, numbers and prefixes cleaned.
#include <stdexcept>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Utilita.h"
#include "messaging/DataModuleSMS.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString Cifre = QStringLiteral("0123456789");

// Keeps the ten ASCII digits in their order and drops the rest, so "333-12 a" gives "33312"; a
// text without digits gives an empty one.
QString soloCifre(const QString &testo)
{
    QString r;
    for (const QChar c : testo)
        if (Cifre.contains(c))
            r += c;
    return r;
}

} // namespace

TDataModuleSMS::TDataModuleSMS(TDataModuleCuravelF *dm) : dm_(dm) {}

TDataModuleSMS::~TDataModuleSMS() = default;

QString TDataModuleSMS::ModelloSMS() { return Impostazione::Testo(dm_->TabX(), Chiave::TestoSMS); }

QString TDataModuleSMS::ComponiTestoSMS(const QString &data, const QString &ora, const QString &ragSoc)
{
    const QString modello = ModelloSMS();
    // Tested before the hour is read: with no template the answer is an empty message, even for an
    // hour that would throw below.
    if (modello.isEmpty())
        return {};
    const std::optional<QTime> t = FormatiLibreria().StrToTime(ora);
    if (!t)
        throw std::invalid_argument(QStringLiteral("'%1' non è un orario valido").arg(ora).toStdString());
    return ComponiTestoSMS(modello, data, *t, ragSoc);
}

QString TDataModuleSMS::ComponiTestoSMS(const QString &modello, const QString &data, const QTime &ora,
                                        const QString &ragSoc)
{
    if (modello.isEmpty())
        return {};
    QString testo = modello;
    testo.replace(QStringLiteral("RAGSOC"), ragSoc);
    testo.replace(QStringLiteral("DATAAPPUNTAMENTO"), data);
    testo.replace(QStringLiteral("ORAAPPUNTAMENTO"), ora.toString(QStringLiteral("hh:mm")));
    // Done last, so that it also reaches the name and the date just put in, not only the template.
    return AcutoInApostrofo(testo);
}

// The result is not passed through AcutoInApostrofo, unlike the appointment's message. An empty
// template gives an empty text.
QString TDataModuleSMS::ComponiTestoRichiami(const QString &nomeVisita, const QString &nomeProfessionista)
{
    QString testo = Impostazione::Testo(dm_->TabX(), Chiave::TestoRichiamiSMS);
    if (!testo.isEmpty()) {
        testo.replace(QStringLiteral("NOMEVISITA"), nomeVisita);
        testo.replace(QStringLiteral("NOMEPROFESSIONISTA"), nomeProfessionista);
    }
    return testo;
}

// The zero is looked for before the other signs are dropped: "0333-12" gives "33312", but with a
// space in front the zero stays and the result is "033312".
QString TDataModuleSMS::PuliziaNumeroCell(const QString &numero)
{
    // only the very first zero goes (a national trunk zero)
    return soloCifre(numero.startsWith('0') ? numero.mid(1) : numero);
}

// No zero is removed here: "+39" gives "39" and "0039" stays "0039".
QString TDataModuleSMS::PuliziaPrefissoCell(const QString &prefisso) { return soloCifre(prefisso); }

} // namespace curavel
