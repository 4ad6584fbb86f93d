/*
 * Settles which file a work table uses by rewriting Nome in the caller's struct, which Percorso,
 * the opening and the later deletion all read.
 */
#include "foundation/TabelleLavoro.h"

#include <QDir>

#include "foundation/Utilita.h"

namespace curavel {

QString TabellaLavoro::Percorso() const { return QDir(Cartella).filePath(Nome); }

namespace {

// Exclusive and emptied; false when another workstation holds it.
bool prendiLibera(TabellaLavoro &t)
{
    if (!t.Tabella.ApriEsclusivaSeLibera(t.Percorso()))
        return false;
    t.Tabella.Svuota();
    return true;
}

} // namespace

QString StatoTabella(TabellaLavoro &t)
{
    t.Tabella.Chiudi();
    if (!TabellaParadox::Esiste(t.Percorso()))
        return StatoNonEsiste;
    if (prendiLibera(t))
        return StatoEsisteLibera;
    for (;;) {
        t.Nome = NomeTabellaSuccessivo(t.Nome);
        // The file test comes first, so a name with no file ends the search without an attempt to
        // open it.
        if (!TabellaParadox::Esiste(t.Percorso()) || prendiLibera(t))
            break;
    }
    return StatoEsisteOccupata;
}

void EliminaTabella(TabellaLavoro &t, const QString &nomeStandard)
{
    // Case is ignored: qutmp1.db counts as QUTMP1.DB and is kept, still open if it was.
    if (t.Nome.compare(nomeStandard, Qt::CaseInsensitive) == 0)
        return;
    t.Tabella.Chiudi();
    if (TabellaParadox::Esiste(t.Percorso()))
        TabellaParadox::Elimina(t.Percorso());
}

} // namespace curavel
