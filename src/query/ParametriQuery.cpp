/*
 * Reads and writes the query settings, one INI section per company, with the key's own default
 * standing in for what is missing. Reads go through LeggiIni under the file's stock name, while
 * writes open the account's own file through iniScrivibile. The functions that take a window first
 * ask it ParametriUtente() and then use either its user parameters or the INI.
 */
#include "query/ParametriQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/Esito.h"
#include "platform/IniFile.h"
#include "query/ApriQuery.h"
#include "query/QueryForm.h"

namespace curavel {

QString FileIniQuery()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/curavel/plimbar.ini");
}

namespace {
// the account's own file, its folder made when missing
IniFile iniScrivibile()
{
    QDir().mkpath(QFileInfo(FileIniQuery()).path());
    return IniFile(FileIniQuery());
}
} // namespace

QString LeggiIniQuery(const QString &ditta, const ChiaveIniQuery &chiave)
{
    return LeggiIni(IniQueryPredefinito, ditta, chiave.Nome, chiave.Predefinito);
}

int LeggiIniQueryIntero(const QString &ditta, const ChiaveIniQuery &chiave)
{
    bool ok = false;
    const int n = LeggiIniQuery(ditta, chiave).trimmed().toInt(&ok);
    // Text such as "50 righe", an empty value or a number beyond int fails the conversion and
    // gives the default; an empty default gives 0.
    return ok ? n : chiave.Predefinito.toInt();
}

bool ScriviIniQuery(const QString &ditta, const std::vector<std::pair<ChiaveIniQuery, QString>> &valori)
{
    // Keys written before a failure stay written: this is no all-or-nothing batch.
    IniFile ini = iniScrivibile();
    for (const auto &[chiave, valore] : valori)
        if (!ini.WriteString(ditta, chiave.Nome, valore))
            return false;
    return true;
}

QString LeggiParametroQuery(const TQueryForm &f, const QString &chiave, const QString &predefinito)
{
    // No default is passed to either store, so the one test below serves both.
    QString valore =
        f.ParametriUtente() ? f.ParametroUtente(chiave) : LeggiIni(IniQueryPredefinito, f.Impostazioni().Ditta, chiave);
    return valore.isEmpty() ? predefinito : valore;
}

QString LeggiParametroQuery(const TQueryForm &f, const ChiaveIniQuery &chiave)
{
    return LeggiParametroQuery(f, chiave.Nome, chiave.Predefinito);
}

bool ScriviParametroQuery(const TQueryForm &f, const QString &chiave, const QString &valore)
{
    if (f.ParametriUtente())
        return MostraEsito(f.ScriviParametroUtente(chiave, valore));
    return iniScrivibile().WriteString(f.Impostazioni().Ditta, chiave, valore);
}

} // namespace curavel
