#include "agenda/OperazioniAgenda.h"

#include "agenda/DialoghiAgenda.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "registries/ScrittureRegistri.h"

namespace curavel {

namespace {

// An item of a selection list as the dialogs hand it (between apostrophes, or
// bare), written back as an SQL literal of the stored code: a code holding an
// apostrophe cannot break the statement.
QString letteraleCodice(QString voce) { return LetteraleSQL(CodiceDaVoce(voce.remove('"'))); }

QString listaIn(const QStringList &lista)
{
    QStringList r;
    for (const QString &v : lista)
        r << letteraleCodice(v);
    return r.join(',');
}

// Weekdays 1 (Monday) .. 7 (Sunday) as EXTRACT(WEEKDAY) counts them (Sunday 0).
QString listaGiorni(const QStringList &lista)
{
    QStringList r;
    for (const QString &v : lista) {
        QString t = v;
        t.remove('"').remove('\'');
        const std::optional<qint64> n = FormatiLibreria().StrToInt(t);
        if (!n || *n < 1 || *n > 7)
            continue;
        r << QString::number(*n == 7 ? 0 : *n);
    }
    return r.join(',');
}

QStringList testoSchede(int modo, const ValoriSelezione &s)
{
    QStringList t = {"SELECT A.DATA,A.CODICEPROFESSIONISTA,A.TIPOTEMPO,",
                     "A.FLAGCOLLEGAMENTO,A.ID,A.STATUS,",
                     "B.DESCRIZIONE AS DESCRPROFAPP,",
                     "B.CODICECOLLEGAMENTO AS CODCOLLPROF",
                     "FROM AGETEST A LEFT JOIN PROFAPP B ON",
                     "(A.CODICEPROFESSIONISTA=B.CODICE)",
                     "WHERE (A.ID IS NOT NULL)"};
    if (modo == 0) {
        t << "AND(A.DATA=:DATA)";
    } else {
        t << "AND(A.DATA>=:DATA)"
          << "AND(A.DATA<=:DATAFINE)";
        if (modo == 2 && !s.professionisti.isEmpty())
            t << "AND(A.CODICEPROFESSIONISTA IN (" + listaIn(s.professionisti) + "))";
    }
    t << "ORDER BY A.DATA,A.CODICEPROFESSIONISTA";
    return t;
}

QStringList testoRighe(const QString &idScheda, ColonneElenchi c)
{
    QStringList t = {"SELECT A.ORA,"};
    if (c.lettereStanze)
        t << "COALESCE(D.LETTERAST,A.CODICESTANZA) AS STANZA,D.COLOREST,";
    else
        t << "A.CODICESTANZA AS STANZA,";
    if (c.progressivo)
        t << "A.PROGRESSIVO,";
    t << "A.OPERATORE,A.CODICEPRESTAZIONE,A.TIPOPRESTAZIONE,"
      << "A.CODICECLIENTE,C.DATIINCOMPLETI,A.COGNOMENOME,A.NOTE,A.NOTE1,"
      << "A.TEL,B.COLORE,A.IDAGENDA,A.CODICESTANZA,A.DATAULTIMAMODIFICA,"
      << "A.COLORE AS CODCOLORE,A.CODICECOLLEGAMENTO"
      << ",A.INF"
      << "FROM AGERIG A LEFT JOIN COLORI B ON"
      << "(A.COLORE=B.CODICE)"
      << "LEFT JOIN CLIENTI C ON"
      << "(A.CODICECLIENTE=C.CODICE)";
    if (c.lettereStanze)
        t << "LEFT JOIN STANZE D ON"
          << "(A.CODICESTANZA=D.CODICE)";
    if (idScheda.isEmpty())
        t << "WHERE (A.IDSCHEDA IS NULL)";
    else
        t << "WHERE (A.IDSCHEDA=:IDSCHEDA)";
    t << "ORDER BY A.ORA,STANZA";
    return t;
}

// The filters of mode 4 on the sheets, and on the rows.
void filtriSchede(QStringList &t, const ValoriSelezione &s)
{
    const QString giorni = listaGiorni(s.giorni);
    if (!giorni.isEmpty())
        t << "AND(EXTRACT(WEEKDAY FROM A.DATA) IN (" + giorni + "))";
    if (!s.professionisti.isEmpty())
        t << "AND(A.CODICEPROFESSIONISTA IN (" + listaIn(s.professionisti) + "))";
}

void filtriRighe(QStringList &t, const ValoriSelezione &s)
{
    if (!s.prestazioni.isEmpty())
        t << "AND(B.CODICEPRESTAZIONE IN (" + listaIn(s.prestazioni) + "))";
    if (!s.colori.isEmpty())
        t << "AND(B.COLORE IN (" + listaIn(s.colori) + "))";
    if (s.filtro == 1)
        t << "AND(COALESCE(B.CODICECLIENTE,'')='')";
    else if (s.filtro == 2)
        t << "AND(COALESCE(B.CODICECLIENTE,'')<>'')";
}

QStringList testoTuttiApp(int modo, const ValoriSelezione &s, ColonneElenchi c)
{
    QStringList t = {"SELECT A.DATA,B.ORA,"};
    if (c.lettereStanze)
        t << "COALESCE(E.LETTERAST,B.CODICESTANZA) AS STANZA,E.COLOREST,";
    else
        t << "B.CODICESTANZA AS STANZA,";
    if (c.progressivo)
        t << "B.PROGRESSIVO,";
    t << "B.OPERATORE,A.CODICEPROFESSIONISTA,B.CODICEPRESTAZIONE,"
      << "B.TIPOPRESTAZIONE,B.CODICECLIENTE,C.DATIINCOMPLETI,"
      << "B.COGNOMENOME,B.NOTE,B.NOTE1,B.TEL,D.COLORE,A.STATUS,"
      << "B.CODICESTANZA,A.ID,F.CODICECOLLEGAMENTO AS CODCOLLPROF,"
      << "B.COLORE AS CODCOLORE"
      << ",B.INF,B.CODICECOLLEGAMENTO"
      << "FROM AGETEST A LEFT JOIN AGERIG B ON"
      << "(A.ID=B.IDSCHEDA)"
      << "LEFT JOIN CLIENTI C ON"
      << "B.CODICECLIENTE=C.CODICE"
      << "LEFT JOIN COLORI D ON"
      << "(B.COLORE=D.CODICE)";
    if (c.lettereStanze)
        t << "LEFT JOIN STANZE E ON"
          << "(B.CODICESTANZA=E.CODICE)";
    t << "LEFT JOIN PROFAPP F ON"
      << "(A.CODICEPROFESSIONISTA=F.CODICE)"
      << "WHERE (A.ID IS NOT NULL)";
    t << "AND(A.DATA>=:DATA)"
      << "AND(A.DATA<=:DATAFINE)";
    if (modo == 4)
        filtriSchede(t, s);
    t << "AND(B.ORA>=:ORAINIZIO)"
      << "AND(B.ORA<=:ORAFINE)";
    if (modo == 4)
        filtriRighe(t, s);
    t << "ORDER BY A.DATA,A.CODICEPROFESSIONISTA,B.ORA,STANZA";
    return t;
}

} // namespace

void PreparaElencoSchede(IBQuery &q, int modo, const ValoriSelezione &s)
{
    q.SQL = testoSchede(modo, s);
    q.SetParam("DATA", s.dataInizio);
    if (modo != 0)
        q.SetParam("DATAFINE", s.dataFine);
}

void PreparaElencoRighe(IBQuery &q, const QString &idScheda, ColonneElenchi c)
{
    q.SQL = testoRighe(idScheda, c);
    if (!idScheda.isEmpty()) {
        const std::optional<qint64> id = FormatiLibreria().StrToInt(idScheda);
        q.SetParam("IDSCHEDA", id ? QVariant(*id) : QVariant());
    }
}

void PreparaElencoTuttiApp(IBQuery &q, int modo, const ValoriSelezione &s, ColonneElenchi c)
{
    q.SQL = testoTuttiApp(modo, s, c);
    q.SetParam("DATA", s.dataInizio);
    q.SetParam("DATAFINE", s.dataFine);
    q.SetParam("ORAINIZIO", QTime(s.oraInizio.hour(), s.oraInizio.minute()));
    q.SetParam("ORAFINE", QTime(s.oraFine.hour(), s.oraFine.minute()));
}

std::optional<QDate> UltimoGiornoSchede(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    tr->Assicura();
    q.SQL = {"SELECT DATA", "FROM AGETEST", "ORDER BY DATA DESC"};
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return q.Fields(0).AsDate();
}

void AssicuraPrestazioniStatus(IBDatabase *db, IBTransaction *tr)
{
    IBQuery q(nullptr, db, tr);
    for (const char *codice : {"FERIE", "INDISP", "DISPSUPP"}) {
        q.Close();
        q.SQL = {"SELECT * FROM PRESTSTD", "WHERE CODICEPRESTAZIONE=:CODICE"};
        q.SetParam("CODICE", QString::fromLatin1(codice));
        q.Open();
        const bool trovata = !q.IsEmpty();
        q.Close();
        if (trovata)
            continue;
        AggiungiPrestazioneStandard(tr, QString::fromLatin1(codice));
        tr->CommitRetaining();
    }
}

} // namespace curavel
