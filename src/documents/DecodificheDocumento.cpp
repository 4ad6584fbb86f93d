// curavel-aree: finestre (decodes into the window's fields (QLineEdit))
#include "documents/DecodificheDocumento.h"

#include "foundation/Decodifiche.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

QStringList DecodificaCliente(IBQuery *q, const QString &codice)
{
    // The caller's query only lends its database and transaction; it is closed first, and the
    // decoding does not leave its rows in it.
    q->Close();
    return LeggiDecodifica(q->Database(), q->Transaction(),
                           {QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF"),
                            QStringLiteral("FROM CLIENTI"),
                            QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
                           {{QStringLiteral("CODICE"), ApostrofoInAcuto(codice)}})
        .value_or(QStringList());
}

QStringList DecodificaProfessionista(IBQuery *q, const QString &codice)
{
    q->Close();
    const auto p = Professionista(q->Database(), q->Transaction(), ApostrofoInAcuto(codice));
    // An unknown code gives an empty list, which MostraProfessionista tests before indexing, so
    // the fields keep their text.
    if (!p)
        return {};
    // The order is a contract: MostraProfessionista reads these four values by position, 0 to 3.
    return {p->ragioneSociale, p->titolo, p->iscrizioneOrdine, p->specialita};
}

QStringList DecodificaPrestazione(IBQuery *q, const QString &professionista, const QString &prestazione)
{
    q->Close();
    const auto d = DescrizionePrestazione(q->Database(), q->Transaction(), ApostrofoInAcuto(professionista),
                                          ApostrofoInAcuto(prestazione));
    // Both codes must match together, since a service is looked up within one professional's list;
    // otherwise the list is empty.
    if (!d)
        return {};
    return {d->descrizione1, d->descrizione2};
}

} // namespace curavel
