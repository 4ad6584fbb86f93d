// curavel-aree: finestre (decodes into the window's fields (QLineEdit))
#include "documents/DecodificheDocumento.h"

#include "foundation/Decodifiche.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QStringList leggi(IBQuery *q, const QStringList &sql,
                  const std::initializer_list<std::pair<const char *, QString>> &valori)
{
    q->Close();
    q->SQL = sql;
    for (const auto &[nome, valore] : valori)
        q->SetParam(QString::fromLatin1(nome), ApostrofoInAcuto(valore));
    q->Transaction()->Assicura();
    q->Open();
    QStringList l;
    if (!q->Eof())
        for (int i = 0; i < q->FieldCount(); ++i)
            l << q->Fields(i).AsString();
    q->Close();
    return l;
}

} // namespace

QStringList DecodificaCliente(IBQuery *q, const QString &codice)
{
    return leggi(q,
                 {QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF"), QStringLiteral("FROM CLIENTI"),
                  QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")},
                 {{"CODICE", codice}});
}

QStringList DecodificaProfessionista(IBQuery *q, const QString &codice)
{
    q->Close();
    const auto p = Professionista(q->Database(), q->Transaction(), ApostrofoInAcuto(codice));
    if (!p)
        return {};
    return {p->ragioneSociale, p->titolo, p->iscrizioneOrdine, p->specialita};
}

QStringList DecodificaPrestazione(IBQuery *q, const QString &professionista, const QString &prestazione)
{
    q->Close();
    const auto d = DescrizionePrestazione(q->Database(), q->Transaction(), ApostrofoInAcuto(professionista),
                                          ApostrofoInAcuto(prestazione));
    if (!d)
        return {};
    return {d->descrizione1, d->descrizione2};
}

} // namespace curavel
