#pragma once
// The query library's INI file and its keys. The callers name the file
// "c:\windows\plimbar.ini" (IniQueryPredefinito); it lives in the one place
// that name stands for (PercorsoLocale, ApriQuery.h). Each company has a
// section of its own; a missing file, section or key gives the key's default,
// and nothing is written in advance. Keys keep their blanks as written.
//
// Two stores hold the same keys: a window that holds a context of its own
// (ContestoPrivato, the Firebird window opened for a user number) keeps them
// as company parameters of its user; any other window keeps them in the INI,
// in the section of its company. LeggiParametroQuery and ScriviParametroQuery
// choose between the two; the print options always use the INI.
#include <QString>
#include <utility>
#include <vector>

namespace curavel {

class TQueryForm;

struct ChiaveIniQuery {
    QString Nome;
    QString Predefinito;
};

namespace IniQuery {
// lines per page of the paged text tables, as typed
inline const ChiaveIniQuery RigheStampaQuery{QStringLiteral("RigheStampaQuery"), QStringLiteral("50")};
// report file name without folder and extension
inline const ChiaveIniQuery ReportQuery{QStringLiteral("ReportQuery"), {}};
inline const ChiaveIniQuery NoteStampaDefault{QStringLiteral("NoteStampaDefault"), {}};
// "Si" or "No": memo fields printed or exported in full
inline const ChiaveIniQuery StampaMemoEstesi{QStringLiteral("StampaMemoEstesi"), QStringLiteral("No")};
// 0 advanced project, 1 simple project, 2 template over the text tables
inline const ChiaveIniQuery TipoStampa{QStringLiteral("TipoStampa"), QStringLiteral("0")};
// 0 portrait, 1 landscape
inline const ChiaveIniQuery OrientamentoStampa{QStringLiteral("OrientamentoStampa"), QStringLiteral("0")};
// what takes the place of a memo's line breaks in exports
inline const ChiaveIniQuery StampaMemoEstesiTag{QStringLiteral("StampaMemoEstesiTag"), {}};
inline const ChiaveIniQuery DirectoryTabelleTemporanee{QStringLiteral("Directory tabelle temporanee"), {}};
// the export's default; the window's entry reads it with "C:\WINDOWS" (ApriQuery.cpp)
inline const ChiaveIniQuery DirectoryBin{QStringLiteral("Directory bin"), {}};
// its default is the folder the export finds from the two above
inline const ChiaveIniQuery DirectoryExportQuery{QStringLiteral("Directory export Query"), {}};
inline const ChiaveIniQuery ProgrammaRiferimentoExcel{QStringLiteral("Programma riferimento Excel"), {}};
inline const ChiaveIniQuery ExcelPreimpostato{QStringLiteral("Excel Preimpostato"), {}};
inline const ChiaveIniQuery DirectoryDiLavoro{QStringLiteral("Directory di lavoro"), QStringLiteral("C:\\WINDOWS")};
} // namespace IniQuery

// The query library's INI as a path of this machine: the running account's
// own (XDG_CONFIG_HOME, else ~/.config, then curavel/plimbar.ini), made at
// the first write; plimbar.ini in the program's folder is only read, for
// the keys the account's file lacks (LeggiIni, ApriQuery.h).
QString FileIniQuery();

// The query windows' own files and work tables: CartellaPropriaAccount and
// CartellaLavoroPropria (platform/IniFile.h).

// A key of the company's section; the key's default when it is missing.
QString LeggiIniQuery(const QString &ditta, const ChiaveIniQuery &chiave);
// A whole number; the key's default when the text is not one.
int LeggiIniQueryIntero(const QString &ditta, const ChiaveIniQuery &chiave);
// Writes the keys in the order given; false (and the rest left unwritten)
// when the file cannot be saved.
bool ScriviIniQuery(const QString &ditta, const std::vector<std::pair<ChiaveIniQuery, QString>> &valori);

// The dual store of a window: its user's company parameter when it holds a
// context of its own, else the INI's key in the window's company section. An
// empty or missing value gives the default.
QString LeggiParametroQuery(const TQueryForm &f, const QString &chiave, const QString &predefinito = {});
QString LeggiParametroQuery(const TQueryForm &f, const ChiaveIniQuery &chiave);
// False when the INI cannot be saved, or when a company parameter cannot be
// written, which is told to the user.
bool ScriviParametroQuery(const TQueryForm &f, const QString &chiave, const QString &valore);

} // namespace curavel
