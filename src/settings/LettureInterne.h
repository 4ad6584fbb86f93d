#pragma once
// The maintenance's reads of internal documents: a line's documents split
// into several internal ones, the totals of a document's internal documents,
// those left without a professional, and the professionals that offer a
// service. The check reads in the transaction it is given (its one snapshot);
// the header table is one of the check's lines, never a typed name. Each
// throws IBError on failure.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

// A document of several internal ones.
struct DocumentoConInterne {
    QDate data;
    QString numero;
    Importo totaleImporti;
};

// The internal documents of a document: how many, what they total, their VAT.
struct TotaliInterne {
    qint64 quante = 0;
    Importo totaleDocumenti, totaleIva;
};

struct InternaSenzaProfessionista {
    qint64 id = 0;
    QDate data;
    QString numero, prestazione;
};

// A professional's price list holding a service: the professional's code and
// name, both empty when the list's professional is not in the registry.
struct OffertaPrestazione {
    QString professionista, ragioneSociale;
};

// The reads of one line's check, each statement prepared once for all its documents.
class LettureInterne {
public:
    LettureInterne(IBDatabase *db, IBTransaction *tr, const QString &tabella);

    // The line's documents of several internal ones ('STD MOLTI') dated in the range.
    qint64 ContaDocumenti(const QDate &inizio, const QDate &fine);
    // The same documents, each handed over in turn while the list stays open.
    void PerDocumento(const QDate &inizio, const QDate &fine,
                      const std::function<void(const DocumentoConInterne &)> &azione);
    // The internal documents of the document: its date, numbers starting with prefisso.
    TotaliInterne Totali(const QDate &data, const QString &prefisso);
    std::vector<InternaSenzaProfessionista> SenzaProfessionista(const QDate &data, const QString &prefisso);
    std::vector<OffertaPrestazione> Offerte(const QString &prestazione);

private:
    QStringList condizioni() const;
    IBDatabase *db_;
    IBTransaction *tr_;
    QString tabella_;
    IBQuery importi_, mancanti_, servizio_;
};

// The codes of the professionals whose price list holds the service, read in
// a snapshot of its own.
QStringList ProfessionistiPrestazione(IBDatabase *db, const QString &prestazione);

} // namespace curavel
