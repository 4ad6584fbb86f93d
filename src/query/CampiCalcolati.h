#pragma once
// The answer columns computed after a query has run: progressive sums
// (SOMMAPROG) and integer parts (INTERORVM) of an answer column. Both work on
// one in-memory copy of the answer, whichever archive it came from; the
// engine then points its answer at the copy (a Paradox work table, or a
// table in memory for the main archive).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace curavel {

struct TabellaCalcolata {
    QStringList Nomi;
    std::vector<int> Tipi; // TipoCampo codes
    std::vector<std::vector<QVariant>> Righe;
    // The column of a name, in any case; a linked field "A.NOME" also by NOME. -1 when absent.
    int Colonna(const QString &nome) const;
};

// Every blank of the text removed, in place.
void EliminaSpazzi(QString &testo);
// The name after "AS " up to the next closing parenthesis, blanks removed; "XXXXXX" without AS.
QString EstraiNomeCampoSommaProg(const QString &calc);
// SOMMAPROG(campo, ordinamento...): the field and the ordering (empty without a comma).
void EstraiNomeCampoDaSommare(const QString &calc, QString &ordinamento, QString &campo);
QString EstraiNomeCampoDaCalcolareIntero(const QString &calc);

// The rows ordered by the comma-separated answer fields (ascending, empty
// values first, rows of equal keys in their order). False, nothing moved,
// when an item is not a field of the answer.
bool OrdinaTabellaCalcolata(TabellaCalcolata &t, const QString &ordinamento);

// A column `nome` appended with the running total of the column `campo`
// over the rows in their order (an empty value counts 0), or with its
// integer part (towards zero; empty gives 0). False when `campo` is not a column.
bool AggiungiSommaProgressiva(TabellaCalcolata &t, const QString &campo, const QString &nome);
bool AggiungiParteIntera(TabellaCalcolata &t, const QString &campo, const QString &nome);

} // namespace curavel
