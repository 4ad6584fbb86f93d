#pragma once
// Where the secrets of an archive's settings live (the catalogue's keys of
// scope Riservata): the archive's identity (a TABX key written once), the clear
// copies an older version left in the archive's TABX, and the values kept in
// the users database (IMPOSTAZIONIRISERVATE, made on first use) under the
// archive's identity. Each runs in a transaction of its own on the database it
// is given, read committed and no wait: what the caller holds pending is
// neither committed nor seen, what another workstation committed is, and a
// lock never waits. A write commits its own transaction. Failures throw
// IBError, unless said otherwise.
#include <QString>
#include <QStringList>
#include <optional>

namespace curavel {

class IBDatabase;

// The archive's identity: the oldest non-empty row of the key, so that two
// workstations making it at once agree. Empty when there is none and not
// crea; with crea, a new random one is written first.
QString LeggiIdentitaArchivio(IBDatabase *archivio, bool crea);

// IMPOSTAZIONIRISERVATE made in the users database when it is missing (a users
// database of an older version); another workstation making it at the same
// moment is no failure.
void AssicuraTabellaSegreti(IBDatabase *utenti);

// The value of a clear copy in the archive's TABX, when there is one.
std::optional<QString> CopiaSegretoInChiaro(IBDatabase *archivio, const QString &nome);
// The clear copies removed; one that cannot go now (a lock) stays, silently.
void RimuoviCopieSegretoInChiaro(IBDatabase *archivio, const QString &nome);
// Which of the names have a clear copy in the archive's TABX.
QStringList SegretiInChiaroPresenti(IBDatabase *archivio, const QStringList &nomi);

// The value kept for the archive, when there is one.
std::optional<QString> SegretoConservato(IBDatabase *utenti, const QString &archivio, const QString &nome);
// The value kept for the archive (inserted or replaced); an empty one as NULL.
void ConservaSegreto(IBDatabase *utenti, const QString &archivio, const QString &nome, const QString &valore);

} // namespace curavel
