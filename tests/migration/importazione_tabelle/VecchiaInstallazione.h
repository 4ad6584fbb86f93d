#pragma once
// An older installation laid out by the tests: Paradox tables written through
// the project's own Paradox layer, one folder per table family, the folders and
// files in another case than the list gives them; and an older Vintrel archive
// made from a schema of the tests' own.
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/Paradox.h"

namespace curavel::test {

using Righe = std::vector<std::vector<QVariant>>;

struct VecchiaInstallazione {
    QString lavoro;   // the folder of the tables, with its final separator
    QString archivio; // the older archive's file, once made

    explicit VecchiaInstallazione(const QString &cartella);

    // Writes NOME (".DB" name of the list) under its folder of the list
    // (backslashes), the first `chiavi` fields the key.
    void Tabella(const QString &percorso, const QString &nome, const std::vector<CampoParadox> &campi, int chiavi,
                 Righe righe = {});
    // Every Paradox table of the list not written yet, with one field and no rows.
    void AltreTabelle();
    // The older archive with the tables the list looks for there.
    void ArchivioVecchio();
    // Runs statements on the older archive.
    void SQLVecchio(const QStringList &sql);
    // The path on disk of a table of the list.
    QString File(const QString &percorso, const QString &nome) const;

    // The agenda tables with their fields.
    void AGETEST(Righe righe, bool conStatus = true);
    void AGERIG(Righe righe);
};

// Field lists of the agenda family.
std::vector<CampoParadox> CampiAGETEST(bool conStatus = true);
std::vector<CampoParadox> CampiAGERIG();
std::vector<CampoParadox> CampiSTOAGE();
std::vector<CampoParadox> CampiSETTB();
std::vector<CampoParadox> CampiPROFAPP();
std::vector<CampoParadox> CampiCOLORI();
std::vector<CampoParadox> CampiC1PAPP();
// Document headers (FTPROF with NFtProf; the five optional fields or not) and rows.
std::vector<CampoParadox> CampiTestata(bool conNFtProf = false, bool conFacoltativi = true);
std::vector<CampoParadox> CampiRighe();
// The Paradox clients' 32 fields, texts and dates.
std::vector<CampoParadox> CampiClientiPX();

} // namespace curavel::test
