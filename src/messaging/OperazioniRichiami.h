#pragma once
// The send page's statements on the recalls: the list of the recalls the
// filter chooses, the locks and reads of the selected ones and their marks
// as signalled; the recalls' search criteria. Each works in the caller's
// transaction, commits nothing and throws IBError on failure.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace curavel {

class IBQuery;
class IBTransaction;

// The send list's conditions: the range of the recall's date, texts the
// codes and names contain (empty for any), and the status.
struct FiltroRichiami {
    std::optional<QDate> inizio, fine;
    QString codiceProfessionista, nomeProfessionista, codicePrestazione, nomePrestazione, codiceCliente, nomeCliente;
    QString status;
};
// The filter's recalls, every column, on the window's list.
void PreparaElencoRichiamiDaInviare(IBQuery &q, const FiltroRichiami &f);

// A recall as it is sent.
struct RichiamoDaInviare {
    QString id, nome, cellulare, email, testo;
};
// The filter's recalls locked, then read, in two statements.
QHash<QString, RichiamoDaInviare> BloccaRichiamiFiltro(IBTransaction *tr, const FiltroRichiami &f);
// The recalls of the IDs locked and read a batch at a time (one statement per
// batch, prepared once), added to letti; a deleted one is not read. When a
// batch is refused, its recalls are tried one by one and the first held by
// another workstation is returned (the batch's first when none is refused
// alone), the transaction left to the caller to end; empty when every one is locked.
QString BloccaRichiami(IBTransaction *tr, const QStringList &id, QHash<QString, RichiamoDaInviare> &letti);

// The recalls marked as signalled today, a batch at a time.
void SegnaRichiamiSegnalati(IBTransaction *tr, const QStringList &id);
// One recall marked as signalled today.
void SegnaRichiamoSegnalato(IBTransaction *tr, const QString &id);

// The recalls' search, as criteria lines and summary: the days of creation,
// of the recall and of the sending (a text that is no date is left out;
// shown as typed), the client's, the professional's and the service's names
// and the launch's title contained in any case, the launch's identifier as
// typed.
struct RicercaRichiami {
    struct Giorno {
        std::optional<QDate> data;
        QString digitato;
    };
    Giorno creazione, richiamo, invio;
    QString paziente, professionista, prestazione, idLancio, titoloLancio;
};
void CriteriRicercaRichiami(const RicercaRichiami &r, QStringList &sql, QString &sommario);

} // namespace curavel
