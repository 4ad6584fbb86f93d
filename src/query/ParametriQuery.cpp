#include "query/ParametriQuery.h"

#include "foundation/Esito.h"
#include "platform/IniFile.h"
#include "query/ApriQuery.h"
#include "query/QueryForm.h"

namespace curavel {

QString FileIniQuery() { return PercorsoLocale(IniQueryPredefinito); }

QString LeggiIniQuery(const QString &ditta, const ChiaveIniQuery &chiave)
{
    return IniFile(FileIniQuery()).ReadString(ditta, chiave.Nome, chiave.Predefinito);
}

int LeggiIniQueryIntero(const QString &ditta, const ChiaveIniQuery &chiave)
{
    bool ok = false;
    const int n = LeggiIniQuery(ditta, chiave).trimmed().toInt(&ok);
    return ok ? n : chiave.Predefinito.toInt();
}

bool ScriviIniQuery(const QString &ditta, const std::vector<std::pair<ChiaveIniQuery, QString>> &valori)
{
    IniFile ini(FileIniQuery());
    for (const auto &[chiave, valore] : valori)
        if (!ini.WriteString(ditta, chiave.Nome, valore))
            return false;
    return true;
}

QString LeggiParametroQuery(const TQueryForm &f, const QString &chiave, const QString &predefinito)
{
    QString valore = f.ParametriUtente() ? f.ParametroUtente(chiave)
                                         : IniFile(FileIniQuery()).ReadString(f.Impostazioni().Ditta, chiave);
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
    return IniFile(FileIniQuery()).WriteString(f.Impostazioni().Ditta, chiave, valore);
}

} // namespace curavel
